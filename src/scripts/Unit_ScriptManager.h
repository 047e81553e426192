#pragma once

#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QString>

#include <utility>
#include <vector>

// The catalogue of predefined scripts, as the controller and the wizards see it.
class IScriptManager {
public:
    virtual ~IScriptManager() = default;

    // Rebuilds the catalogue from aBaseFolder with captions in aLanguageId.
    virtual void ReadScripts(const QString& aBaseFolder, quint16 aLanguageId) = 0;
    virtual int ScriptCount() const = 0;
    // The key (file name less its final ".xml", in any case) at aIndex; empty when aIndex is out of range.
    virtual QString GetScriptFilename(int aIndex) const = 0;
    // The availability of the first script whose key equals aFilename ignoring case; an initialised record when
    // there is none.
    virtual TScriptAvailabilityRecord GetScriptAvailabilityRecord(const QString& aFilename) const = 0;
};

// The catalogue read from the script definition files of a folder: per file its key, caption in the user's language
// and the conditions under which the script may be offered. Files are visited in name order ignoring case.
class TScriptManager : public IScriptManager {
public:
    void ReadScripts(const QString& aBaseFolder, quint16 aLanguageId) override;
    int ScriptCount() const override { return static_cast<int>(mScripts.size()); }
    QString GetScriptFilename(int aIndex) const override;
    TScriptAvailabilityRecord GetScriptAvailabilityRecord(const QString& aFilename) const override;
    void ClearScripts() { mScripts.clear(); }

private:
    std::vector<std::pair<QString, TScriptAvailabilityRecord>> mScripts;
};
