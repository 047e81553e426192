#pragma once

#include <QString>

class QWidget;
class TWizardStepDataSourceSettingsFrame;

// The settings page TWizardStepDataSourceSettings + aPage + Frame for the kind aIdentifier, owned by aOwner;
// nullptr when the program has no such page.
TWizardStepDataSourceSettingsFrame* CreateDatasourceSettingsPage(const QString& aPage, QWidget* aOwner,
                                                                 const QString& aIdentifier, const QString& aHeader);
