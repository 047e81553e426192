/*
 * Supplies the fixed name tables of the configuration vocabulary and puts its records back to
 * their initial state. A step's name and its enum value are tied only by position, so the lookup
 * from name to step is a search followed by a cast. Both tables are built on first use and handed
 * out by reference, so callers share one copy.
 */
#include "Unit_QuorvaneConfiguration2014Support.h"

const QStringList& ConfigurationStepNames() {
    // The order must follow the step enum entry by entry: "finish" stands at index 8, the value of
    // eQuorvane2014ConfigurationStepFinish. A name left out or moved would shift the steps after
    // it.
    static const QStringList names = {"application",
                                      "applicationdatasource",
                                      "clientnotification",
                                      "datasourcefields",
                                      "datasourceinformation",
                                      "datasourceoptions",
                                      "datasourcesettings",
                                      "datasourcetype",
                                      "finish",
                                      "scripts",
                                      "scriptcsdparams",
                                      "scriptfindapplication",
                                      "scriptkeystrokes",
                                      "scriptopenapplication",
                                      "scriptopenwebpage",
                                      "scripttype",
                                      ""};
    return names;
}

TQuorvane2014ConfigurationStepEnum ConfigurationStepFromName(const QString& aName) {
    // "scripts" gives 9, the Scripts step; "Scripts" gives -1 and so Undefined. The empty text is
    // found at 16, which is Undefined too.
    const qsizetype index = ConfigurationStepNames().indexOf(aName);
    return index < 0 ? eQuorvane2014ConfigurationStepUndefined : static_cast<TQuorvane2014ConfigurationStepEnum>(index);
}

const QStringList& NotificationCallFieldNames() {
    // QT_TR_NOOP leaves the text as it is and only marks it for translation tools.
    static const QStringList names{QT_TR_NOOP("Caller number"),    QT_TR_NOOP("Caller name"),
                                   QT_TR_NOOP("Device number"),    QT_TR_NOOP("Device name"),
                                   QT_TR_NOOP("Ddi number"),       QT_TR_NOOP("Ddi name"),
                                   QT_TR_NOOP("Start time"),       QT_TR_NOOP("Callrecording id"),
                                   QT_TR_NOOP("Last contact"),     QT_TR_NOOP("Application name")};
    return names;
}

void InitApplicationDatasourceRecord(TQuorvane2014ConfigurationApplicationDatasourceRecord& aRecord) {
    // Assigning an empty value applies the default member values, so lists filled earlier are
    // emptied as well.
    aRecord = {};
}
void InitApplicationRecord(TQuorvane2014ConfigurationApplicationRecord& aRecord) {
    aRecord = {};
}
void InitScriptAvailabilityRecord(TScriptAvailabilityRecord& aRecord) {
    aRecord = {};
}
