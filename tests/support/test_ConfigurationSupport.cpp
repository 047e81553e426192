/*
 * Checks the lookup between step names and step values, and the Init functions that bring records
 * back to their starting state. Names have to map to steps and back, with the undefined step as
 * the answer for a name that has no match. The record tests fill the fields with values other than
 * the starting ones before they call Init, so a field that Init skips shows up as a leftover.
 */
#include "Unit_QuorvaneConfiguration2014Support.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigurationSupportTest, StepFromNameMatchesExactlyWithCase) {
    // The misses are near ones: other letter case, a trailing space, and "script", which is only
    // the beginning of "scripttype". A lookup that ignored case, trimmed or matched prefixes would
    // return a real step for one of them.
    const struct {
        const char* Name;
        TQuorvane2014ConfigurationStepEnum Step;
    } cases[] = {
        {"application", eQuorvane2014ConfigurationStepApplication},
        {"applicationdatasource", eQuorvane2014ConfigurationStepApplicationDatasource},
        {"datasourceinformation", eQuorvane2014ConfigurationStepDatasourceInformation},
        {"finish", eQuorvane2014ConfigurationStepFinish},
        {"scriptcsdparams", eQuorvane2014ConfigurationStepScriptCSDParams},
        {"scriptkeystrokes", eQuorvane2014ConfigurationStepScriptKeystrokes},
        {"scripttype", eQuorvane2014ConfigurationStepScriptType},
        {"ScriptKeystrokes", eQuorvane2014ConfigurationStepUndefined},
        {"SCRIPTS", eQuorvane2014ConfigurationStepUndefined},
        {"scripts ", eQuorvane2014ConfigurationStepUndefined},
        {"script", eQuorvane2014ConfigurationStepUndefined},
        {"", eQuorvane2014ConfigurationStepUndefined},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ConfigurationStepFromName(testCase.Name), testCase.Step) << testCase.Name;

    // Every step's own name leads back to it.
    const QStringList& names = ConfigurationStepNames();
    // The list is indexed by step value and has an entry for the undefined step too, hence the
    // plus one. This holds only while the undefined step has the highest value and the steps count
    // up from 0 without gaps, so a new step needs its name at the matching position.
    ASSERT_EQ(names.size(), eQuorvane2014ConfigurationStepUndefined + 1);
    for (int step = 0; step < names.size(); ++step)
        EXPECT_EQ(ConfigurationStepFromName(names[step]), step) << names[step].toStdString();
}

TEST(ConfigurationSupportTest, PresetRecordsInitialisedAgainKeepNothing) {
    TQuorvane2014ConfigurationApplicationDatasourceRecord datasource;
    datasource.Id = "id";
    datasource.Description = "description";
    datasource.DatasourceType = "type";
    datasource.BaseSettings = {{"Url", "https://crm.example"}};
    datasource.FieldTypes[eQuorvane2014CommunicationDatasourceFieldTypeCustomField] = QStringList{"Memo"};
    datasource.EnabledScripts = QStringList{"a.xml"};
    datasource.DisabledScripts = QStringList{"b.xml"};
    datasource.PrimaryScript = "a.xml";
    datasource.OpenScript = "c.xml";
    // Set to true because the reset has to turn it into false; starting from false, the check
    // below could not fail.
    datasource.OpenScriptKeys = true;
    datasource.SkipSteps = {eQuorvane2014ConfigurationStepDatasourceOptions};
    datasource.StepHeaders = {{eQuorvane2014ConfigurationStepFinish, "Done"}};
    datasource.StepSubHeaders = {{eQuorvane2014ConfigurationStepScripts, "Pick scripts"}};
    datasource.DefaultClientNotification = QStringList{"$(Name)"};
    datasource.DefaultClientNotificationRequiredFields = QStringList{"Name"};

    TQuorvane2014ConfigurationApplicationRecord application;
    application.DisplayName = "CRM";
    // The list holds a copy, so resetting the application leaves datasource itself filled for the
    // second half of the test.
    application.Datasources = {datasource};
    InitApplicationRecord(application);
    EXPECT_TRUE(application.DisplayName.isEmpty());
    EXPECT_TRUE(application.Datasources.empty());

    InitApplicationDatasourceRecord(datasource);
    EXPECT_TRUE(datasource.StepSubHeaders.empty());
    EXPECT_TRUE(datasource.StepHeaders.empty());
    EXPECT_TRUE(datasource.SkipSteps.empty());
    EXPECT_TRUE(datasource.Id.isEmpty() && datasource.Description.isEmpty() && datasource.DatasourceType.isEmpty());
    EXPECT_TRUE(datasource.PrimaryScript.isEmpty() && datasource.OpenScript.isEmpty());
    EXPECT_FALSE(datasource.OpenScriptKeys);
    EXPECT_TRUE(datasource.BaseSettings.empty());
    // Goes through the lists of all field types, although only the custom field one was filled
    // above, so that a reset which puts something in another list is noticed as well.
    for (const QStringList& fieldTypes : datasource.FieldTypes)
        EXPECT_TRUE(fieldTypes.isEmpty());
    EXPECT_TRUE(datasource.EnabledScripts.isEmpty() && datasource.DisabledScripts.isEmpty());
    EXPECT_TRUE(datasource.DefaultClientNotification.isEmpty() &&
                datasource.DefaultClientNotificationRequiredFields.isEmpty());
}

TEST(ConfigurationSupportTest, ProgressAndAvailabilityStartUnreported) {
    // A value of -1 keeps "nothing reported yet" apart from a real progress of 0. A fresh record
    // and one that went through Init have to agree on it, so both are checked.
    TZARNIntegrationProgressInfoRecord fresh;
    EXPECT_EQ(fresh.ProgressInfoProgress, -1);
    EXPECT_EQ(fresh.ProgressInfoPercentage, -1.0);

    // The values go by position, with 120 as the progress and 42.5 as the percentage, so a member
    // moved in the record changes what they fill. None of them equals a starting value, which lets
    // each check below catch a skipped field.
    TZARNIntegrationProgressInfoRecord progress{45000.5, "running", "reading", 120, 42.5, "timeout"};
    InitIntegrationProgressInfoRecord(progress);
    // The received time returns to 0, unlike the two progress figures, which return to -1.
    EXPECT_EQ(progress.ReceivedTime, 0);
    EXPECT_TRUE(progress.TaskStatus.isEmpty() && progress.ProgressInfoStatus.isEmpty() &&
                progress.FailReason.isEmpty());
    EXPECT_EQ(progress.ProgressInfoProgress, -1);
    EXPECT_EQ(progress.ProgressInfoPercentage, -1.0);

    TScriptAvailabilityRecord availability{
        "Open", true, {"Id"}, {"Name"}, {eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber}};
    InitScriptAvailabilityRecord(availability);
    EXPECT_TRUE(availability.Caption.isEmpty());
    EXPECT_FALSE(availability.UnlinkedScript);
    EXPECT_TRUE(availability.RequiredRecognitionFields.isEmpty() && availability.OptionalRecognitionFields.isEmpty());
    EXPECT_TRUE(availability.RequiredRecognitionTypes.empty());
}

} // namespace
