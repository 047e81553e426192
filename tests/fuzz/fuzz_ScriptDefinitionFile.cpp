#include "Unit_ScriptDefinitionFile.h"
#include "Unit_ScriptManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QTemporaryDir& Folder() {
    static const QTemporaryDir sFolder;
    return sFolder;
}

// The kinds' list has six entries; the presentation and value kinds are within their enumerations.
bool Sane(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    if (aScript.XmlFile != QStringLiteral("Fuzz.xml") || aScript.CSDParams.size() != aScript.CSDParamDefinitions.size())
        return false;
    for (std::size_t i = 0; i < aScript.CSDParams.size(); ++i) {
        const auto& definition = aScript.CSDParamDefinitions[i];
        if (aScript.CSDParams[i].Identifier != definition.Identifier)
            return false;
        const bool list = definition.PresentationType == eQuorvane2014CommunicationCSDParamPresentationTypeListbox ||
                          definition.PresentationType == eQuorvane2014CommunicationCSDParamPresentationTypeListboxFixed;
        if (!list && !definition.Options.isEmpty())
            return false;
    }
    return true;
}

} // namespace

// Any script file is read or refused without failing, in every language, by the loader and the catalogue, and keeps
// the readers' rules.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    QFile file(Folder().filePath(QStringLiteral("Fuzz.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(aData), static_cast<qint64>(aSize));
    file.close();
    for (const quint16 language : {7, 9, 19}) {
        TQuorvane2014CommunicationReplicatorScriptRecord script;
        LoadScriptRecordFromXml(QStringLiteral("Fuzz.xml"), language, script, Folder().path());
        if (!Sane(script))
            std::abort();
        TScriptManager catalogue;
        catalogue.ReadScripts(Folder().path(), language);
        if (catalogue.ScriptCount() > 1 || catalogue.GetScriptFilename(0) != (catalogue.ScriptCount() ? "Fuzz" : ""))
            std::abort();
    }
    return 0;
}
