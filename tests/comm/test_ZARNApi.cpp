/*
 * Drives a TZARNApi codec through the messages it writes and reads. The command tests compare
 * whole JSON texts from its static functions. The other tests use a fixture that installs
 * handlers, feeds in messages, replies or simulated events, and compares the recorded events along
 * with the stored sign-in name and progress states. TakeEvents empties the record, so an
 * expectation covers what happened since the previous call, and events left behind by one step
 * would show up in the next check.
 */
#include "Unit_MaskLogText.h"
#include "Unit_ZARNApi.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using TValues = TQuorvane2014CommunicationIdentifierValueRecordArray;

// The quarter has an exact binary value and the same constant is compared later, so times can be
// tested for equality without a tolerance.
constexpr double cNow = 45000.25;

// Converts to a UTF-8 std::string, which gtest prints readably and compares with plain literals.
std::string S(const QString& aText) {
    return aText.toStdString();
}

// A codec on a fixed clock whose events are written down in order, one line each.
class ZARNApi : public testing::Test {
protected:
    ZARNApi() : mApi([] { return cNow; }) {
        // Makes a handler that records a fixed word. Only the pointer is captured, so the name has
        // to outlive the handler, as the string literals below do.
        const auto note = [this](const char* aName) {
            return [this, aName](QObject* aSender) {
                EXPECT_EQ(aSender, &mApi);
                mEvents.push_back(aName);
            };
        };
        // Records id, reason and result in one line, for example GetData 7|No file|none. A null
        // result pointer is written as none, which tells it from an empty object.
        const auto response = [this](const char* aName) {
            return [this, aName](QObject*, const QString& aId, const QString& aFailReason, const TJsonValue* aResult) {
                mEvents.push_back(std::string(aName) + " " + S(aId) + "|" + S(aFailReason) + "|" +
                                  (aResult != nullptr ? S(JsonToText(*aResult)) : "none"));
            };
        };
        mApi.SetOnAuthMe(note("AuthMe"));
        mApi.SetOnSendSigninData(note("SendSigninData"));
        mApi.SetOnShowLogs(note("ShowLogs"));
        mApi.SetOnStateChanged(note("StateChanged"));
        mApi.SetOnGetDataResponse(response("GetData"));
        mApi.SetOnGetInfoResponse(response("GetInfo"));
        // The id is recorded as the codec passes it on, so that tests can see its case.
        mApi.SetOnIntegrationStateChanged(
            [this](QObject*, const QString& aIntegrationGuid) { mEvents.push_back("State " + S(aIntegrationGuid)); });
        mApi.SetOnSetLocalDatasourceSettings(
            [this](QObject*, const QString& aText) { mEvents.push_back("LocalSettings " + S(aText)); });
    }

    // Processes a message that must be accepted.
    void Process(const QString& aMessage) { EXPECT_EQ(S(mApi.ProcessZARNMessage(aMessage)), "") << S(aMessage); }

    // Takes the JSON message path and sends no ProgressInfo, unlike SimulatedProgressEvent, which
    // gets the fields as arguments. One arg call fills in both values, so a percent sign in the
    // first is not taken for a placeholder.
    void Progress(const char* aIntegrationGuid, const char* aTaskStatus) {
        Process(QString(R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"%1","TaskStatus":"%2"}})")
                    .arg(QString::fromUtf8(aIntegrationGuid), QString::fromUtf8(aTaskStatus)));
    }

    // Gives an empty text when no state is stored, as an unknown id returns the initial record.
    std::string Status(const char* aIntegrationGuid) const {
        return S(mApi.GetZARNIntegrationProgressInfo(aIntegrationGuid).TaskStatus);
    }

    // std::exchange leaves a new empty list in place, where a plain move would leave the old one
    // in an unspecified state.
    std::vector<std::string> TakeEvents() { return std::exchange(mEvents, {}); }

    TZARNApi mApi;
    std::vector<std::string> mEvents;
};

using TEvents = std::vector<std::string>;

} // namespace

// ---- Commands --------------------------------------------------------------------------------------------------

TEST(ZARNApiCommands, ExactTexts) {
    // Dsn and Flag reach the messages, while the integer 0 of Port and the empty text of Empty are
    // left out. False is a value of its own and stays.
    const TValues settings{{"Dsn", "a/b"}, {"Port", 0}, {"Empty", ""}, {"Flag", false}};
    // Id stands last and is left out when empty, as are an empty kind in WizardGetInfo and empty
    // local settings. Resource follows the settings inside Request. The settings of the local
    // command are JSON text kept inside a string, so their quotes are escaped once more.
    const struct {
        QString mText;
        const char* mExpected;
    } cases[] = {
        {TZARNApi::CheckSchedulerMessage(), R"({"Command":"CheckScheduler"})"},
        {TZARNApi::GetDataMessage("17", "Odbc", settings, 5),
         R"({"Command":"WizardGetData","Params":{"ReturnSize":5,"DatasourceType":"Odbc",)"
         R"("DatasourceSettings":{"Dsn":"a\/b","Flag":false}},"Id":"17"})"},
        // The count and the kind are written also when they are 0 and empty.
        {TZARNApi::GetDataMessage("17", "", {}, 0),
         R"({"Command":"WizardGetData","Params":{"ReturnSize":0,"DatasourceType":"","DatasourceSettings":{}},"Id":"17"})"},
        {TZARNApi::GetInfoMessage("18", "Excel", settings, "Sheets"),
         R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"Excel",)"
         R"("Request":{"Dsn":"a\/b","Flag":false,"Resource":"Sheets"}},"Id":"18"})"},
        {TZARNApi::GetInfoMessage("", "", {}, ""), R"({"Command":"WizardGetInfo","Params":{"Request":{}}})"},
        {TZARNApi::GetPipeExtraPassMessage("S-1-22-1-1000", "Palvoro Tallyline"),
         R"({"command":"extrapass","userkey":"S-1-22-1-1000","product":"Palvoro Tallyline"})"},
        {TZARNApi::SetDatasourceSettingsLocalMessage("g1", R"({"Dsn":"x"})"),
         R"({"command":"SetDatasourceSettingsLocal","Params":{"IntegrationGuid":"g1","DatasourceSettings":"{\"Dsn\":\"x\"}"}})"},
        {TZARNApi::SetDatasourceSettingsLocalMessage("g1", ""),
         R"({"command":"SetDatasourceSettingsLocal","Params":{"IntegrationGuid":"g1"}})"},
        {TZARNApi::SignInMessage("j\u00f6", "QU/J+D==", "Palvoro Tallyline", "Helvaro", "none"),
         R"({"Command":"SignIn","Params":{"Username":"j\u00F6","Password":"QU\/J+D==","Product":"Palvoro Tallyline",)"
         R"("SigninMethod":"Helvaro","PasswordEncryption":"none"}})"},
        {TZARNApi::SignOutMessage(), R"({"Command":"SignOut"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.mText), c.mExpected);
}

// ---- Incoming names --------------------------------------------------------------------------------------------

TEST_F(ZARNApi, EveryIncomingNameFiresItsEvent) {
    // The two wizard responses treat Result differently: GetData passes on an object but not an
    // array, while GetInfo also wraps an array or a text as {"Result":...}. For GetInfo a number
    // gives neither result nor reason, a missing Result gives Empty response, and an Error text
    // suppresses the result. SignedOutEvent records nothing here because nobody is signed in.
    const struct {
        const char* mMessage;
        TEvents mEvents;
    } cases[] = {
        {R"({"Event":"authme"})", {"AuthMe"}},
        {R"({"Event":"sendsignindata"})", {"SendSigninData"}},
        {R"({"Event":"ShowLogs"})", {"ShowLogs"}},
        {R"({"Event":"CommandError"})", {}},
        // "Response" names the message when "Event" is absent, empty or no string.
        {R"({"Response":"ShowLogs"})", {"ShowLogs"}},
        {R"({"Event":"","Response":"authme"})", {"AuthMe"}},
        {R"({"Event":1,"Response":"authme"})", {"AuthMe"}},
        {R"({"Event":"authme","Response":"ShowLogs"})", {"AuthMe"}},
        {R"({"Event":"WizardGetDataResponse","Id":"7","Error":"","Result":{"a":1}})", {R"(GetData 7||{"a":1})"}},
        {R"({"Event":"WizardGetDataResponse","Id":"7","Result":["a"]})", {"GetData 7||none"}},
        {R"({"Event":"WizardGetDataResponse","Id":"7","Error":"No file"})", {"GetData 7|No file|none"}},
        {R"({"Event":"WizardGetInfoResponse","Id":"8","Result":["a","b"]})", {R"(GetInfo 8||{"Result":["a","b"]})"}},
        {R"({"Event":"WizardGetInfoResponse","Id":"8","Result":"x"})", {R"(GetInfo 8||{"Result":"x"})"}},
        {R"({"Event":"WizardGetInfoResponse","Id":"8","Result":{"k":"v","k":2}})", {R"(GetInfo 8||{"k":"v","k":2})"}},
        {R"({"Event":"WizardGetInfoResponse","Id":"8"})", {"GetInfo 8|Empty response|none"}},
        {R"({"Event":"WizardGetInfoResponse","Id":"8","Result":5})", {"GetInfo 8||none"}},
        {R"({"Event":"WizardGetInfoResponse","Id":"8","Error":"Denied","Result":["a"]})", {"GetInfo 8|Denied|none"}},
        {R"({"Event":"LocalDatasourceSettings","Result":[{"IntegrationGuid":"g","DatasourceSettings":"s"}]})",
         {"LocalSettings g=s"}},
        {R"({"Event":"LocalDatasourceSettings"})", {"LocalSettings "}},
        {R"({"Event":"SignedInEvent","Result":{"Username":"u"}})", {"StateChanged"}},
        {R"({"Response":"SignInResponse","Result":{"Username":"u"}})", {"StateChanged"}},
        {R"({"Event":"KeepAliveEvent","Result":{"Username":"u","Tasks":[]}})", {"StateChanged"}},
        {R"({"Event":"SignedOutEvent"})", {}},
        {R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"g","TaskStatus":"Running"}})",
         {"State g"}},
    };
    for (const auto& c : cases) {
        Process(c.mMessage);
        EXPECT_EQ(TakeEvents(), c.mEvents) << c.mMessage;
        // Undo what the message stored, so that every row starts from the same state.
        Process(R"({"Event":"SignedOutEvent"})");
        // Removes the state that the progress row stored; after the other rows there is nothing to
        // remove.
        Progress("g", "Idle");
        // The undo steps raise events of their own, StateChanged after a sign-in row and State g
        // after the progress row, and these must not count for the next row.
        TakeEvents();
    }
}

TEST_F(ZARNApi, ErrorTextsEndWithTheWholeMessage) {
    // Replaces the fixture's handler. The exception must not leave ProcessZARNMessage; its text
    // comes back inside the returned error, as the last row shows.
    mApi.SetOnShowLogs([](QObject*) { throw std::runtime_error("no log window"); });
    // Three steps can fail, each with its own wording: reading the message as a JSON object,
    // finding a known name and running the handler. An array is valid JSON but fails the first
    // step, like broken or empty input.
    const struct {
        QString mMessage;
        const char* mError;
    } cases[] = {
        {"not json", "TZARNAPI.ProcessZARNMessage() failed. Message could not be deserialized. Message=not json"},
        {R"(["authme"])",
         R"(TZARNAPI.ProcessZARNMessage() failed. Message could not be deserialized. Message=["authme"])"},
        {R"({"Event":"authme"} x)",
         R"(TZARNAPI.ProcessZARNMessage() failed. Message could not be deserialized. Message={"Event":"authme"} x)"},
        {"", "TZARNAPI.ProcessZARNMessage() failed. Message could not be deserialized. Message="},
        // Names are compared exactly.
        {R"({"Event":"AuthMe"})",
         R"(TZARNAPI.ProcessZARNMessage() failed. Invalid Event/Response. Message={"Event":"AuthMe"})"},
        {R"({"Id":"1"})", R"(TZARNAPI.ProcessZARNMessage() failed. Invalid Event/Response. Message={"Id":"1"})"},
        {R"({"Event":"ShowLogs"})",
         R"(TZARNAPI.ProcessZARNMessage() failed. Error=no log window. Message={"Event":"ShowLogs"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(mApi.ProcessZARNMessage(c.mMessage)), c.mError);
}

TEST_F(ZARNApi, AnErrorTextMaskedWholeShowsNoSecretOfItsMessage) {
    const QString message = R"({"Event":"Other","Params":{"Username":"jo","Password":"secret"}})";
    // The error text repeats the message unchanged, password included, so the masking has to cope
    // with JSON that follows plain words. Only the password's value is replaced; the user name and
    // the error wording stay readable.
    const QString masked = MaskLogText(mApi.ProcessZARNMessage(message));
    EXPECT_EQ(S(masked), R"(TZARNAPI.ProcessZARNMessage() failed. Invalid Event/Response. Message=)"
                         R"({"Event":"Other","Params":{"Username":"jo","Password":"********"}})");
}

// ---- Sign-in state ---------------------------------------------------------------------------------------------

TEST_F(ZARNApi, SignInStateChangesOnlyWhenTheNameDoes) {
    EXPECT_EQ(S(mApi.ZARNSignedInAs()), "");
    // Three kinds of message report the same name, but only the first one changes it, so a single
    // event is expected.
    Process(R"({"Event":"SignedInEvent","Result":{"Username":"u"}})");
    Process(R"({"Response":"SignInResponse","Result":{"Username":"u"}})");
    Process(R"({"Event":"KeepAliveEvent","Result":{"Username":"u"}})");
    EXPECT_EQ(TakeEvents(), TEvents{"StateChanged"});
    EXPECT_EQ(S(mApi.ZARNSignedInAs()), "u");

    // A keep-alive alone can change the name. The change to v and the first sign-out give one
    // event each; the second sign-out finds the name already empty.
    Process(R"({"Event":"KeepAliveEvent","Result":{"Username":"v"}})");
    EXPECT_EQ(S(mApi.ZARNSignedInAs()), "v");
    Process(R"({"Event":"SignedOutEvent"})");
    Process(R"({"Event":"SignedOutEvent"})");
    EXPECT_EQ(TakeEvents(), (TEvents{"StateChanged", "StateChanged"}));
    EXPECT_EQ(S(mApi.ZARNSignedInAs()), "");

    // A sign-in event without a name reads as signed out.
    Process(R"({"Event":"SignedInEvent","Result":{"Username":"u"}})");
    // Without Result the name is read as empty, and that overwrites u.
    Process(R"({"Event":"SignedInEvent"})");
    EXPECT_EQ(S(mApi.ZARNSignedInAs()), "");
}

// ---- Progress states -------------------------------------------------------------------------------------------

TEST_F(ZARNApi, ProgressEventStoresWhatTheServiceReports) {
    Process(R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"g1","TaskStatus":"Running",)"
            R"("ProgressInfo":{"FailReason":"f","Status":"Reading","Progress":120,"Percentage":37.5}}})");
    // The message said g1, so finding the record under G1 shows that the lookup ignores case.
    const TZARNIntegrationProgressInfoRecord record = mApi.GetZARNIntegrationProgressInfo("G1");
    EXPECT_EQ(record.ReceivedTime, cNow);
    EXPECT_EQ(S(record.TaskStatus), "Running");
    EXPECT_EQ(S(record.ProgressInfoStatus), "Reading");
    EXPECT_EQ(record.ProgressInfoProgress, 120);
    EXPECT_EQ(record.ProgressInfoPercentage, 37.5);
    EXPECT_EQ(S(record.FailReason), "f");

    // Members of another kind, a count beyond Integer and no "ProgressInfo" at all read as not reported.
    Process(R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"G1","TaskStatus":"Pending",)"
            R"("ProgressInfo":{"Status":5,"Progress":4294967296,"Percentage":"50"}}})");
    Progress("g2", "Failed");
    // 4294967296 is 2 to the power of 32, so cutting it down to 32 bits would give 0 instead of
    // the expected -1. The text "50" is not converted to a number either. For g1 the earlier
    // Reading, 120 and 37.5 must be gone: a new event replaces the whole record and does not merge
    // into it.
    for (const char* integrationGuid : {"g1", "g2"}) {
        const TZARNIntegrationProgressInfoRecord other = mApi.GetZARNIntegrationProgressInfo(integrationGuid);
        EXPECT_EQ(S(other.ProgressInfoStatus), "");
        EXPECT_EQ(other.ProgressInfoProgress, -1);
        EXPECT_EQ(other.ProgressInfoPercentage, -1.0);
    }
    EXPECT_EQ(Status("g1"), "Pending"); // one line per id, whatever its case
    // The event carries the id as spelled in the message that caused it, so the second one says G1
    // although both share one state.
    EXPECT_EQ(TakeEvents(), (TEvents{"State g1", "State G1", "State g2"}));

    // An unknown id gives the initial record.
    const TZARNIntegrationProgressInfoRecord none = mApi.GetZARNIntegrationProgressInfo("g3");
    // The time 0 tells this record from a stored one, which carries the clock's value.
    EXPECT_EQ(none.ReceivedTime, 0);
    EXPECT_EQ(S(none.TaskStatus), "");
    EXPECT_EQ(none.ProgressInfoProgress, -1);
    EXPECT_EQ(none.ProgressInfoPercentage, -1.0);
}

TEST_F(ZARNApi, EndOfAReplicationRemovesItsStateOnce) {
    for (const char* status : {"Idle", "", "Cancelled", "Completed"}) {
        // Running stores the state and raises the first event, the ending status removes it and
        // raises the second, and its repetition finds nothing. The list is empty again after each
        // round, so the next status starts afresh.
        Progress("g1", "Running");
        Progress("g1", status);
        Progress("g1", status); // nothing left to remove: no event
        EXPECT_EQ(Status("g1"), "") << status;
        EXPECT_EQ(TakeEvents(), (TEvents{"State g1", "State g1"})) << status;
    }
    // Without an id nothing happens.
    Process(R"({"Event":"ReplicationProgressEvent","Result":{"TaskStatus":"Running"}})");
    // A Result that is no object has no id to read, so it is ignored like one without the member.
    Process(R"({"Event":"ReplicationProgressEvent","Result":"g1"})");
    EXPECT_EQ(TakeEvents(), TEvents{});
}

TEST_F(ZARNApi, KeepAliveDropsRunningStatesItNoLongerLists) {
    // Leaves six states: a, b and c running, and three finished ones. The finished ones are
    // simulated because a progress message with Completed or Cancelled removes a state instead of
    // storing it.
    const auto fill = [this] {
        for (const char* integrationGuid : {"a", "b", "c"})
            Progress(integrationGuid, "Running");
        mApi.SimulatedProgressEvent("done", "Completed", {}, {}, -1, -1);
        mApi.SimulatedProgressEvent("stop", "Cancelled", {}, {}, -1, -1);
        mApi.SimulatedProgressEvent("fail", "Failed", {}, {}, -1, -1);
        TakeEvents();
    };
    fill();
    // An empty list names no running replication, so a, b and c go, while the Completed, Cancelled
    // and Failed states stay although they are not listed either.
    Process(R"({"Event":"KeepAliveEvent","Result":{"Username":"","Tasks":[]}})");
    EXPECT_EQ(TakeEvents(), (TEvents{"State c", "State b", "State a"})); // from the last to the first
    for (const char* kept : {"done", "stop", "fail"})
        EXPECT_NE(Status(kept), "") << kept;

    // Only a string equal to the id (case counts) keeps a state; no array keeps none.
    fill();
    // Only a is kept: B differs from b in case, 3 is no string, and the c inside an inner array is
    // not looked at.
    Process(R"({"Event":"KeepAliveEvent","Result":{"Tasks":["a","B",3,["c"]]}})");
    EXPECT_EQ(TakeEvents(), (TEvents{"State c", "State b"}));
    // A text in place of the array counts as an empty list, so a goes too, the last running state
    // left.
    Process(R"({"Event":"KeepAliveEvent","Result":{"Tasks":"a"}})");
    EXPECT_EQ(TakeEvents(), TEvents{"State a"});
    fill();
    Process(R"({"Event":"KeepAliveEvent"})");
    EXPECT_EQ(TakeEvents(), (TEvents{"State c", "State b", "State a"}));
}

TEST_F(ZARNApi, KeepAliveSurvivesAHandlerThatRemovesStates) {
    for (const char* integrationGuid : {"a", "b", "c"})
        Progress(integrationGuid, "Running");
    TakeEvents();
    // The handler changes the states while the keep-alive is still going through them. Dropping c
    // calls it, and it removes a, which calls it again from within. That inner call tries to
    // remove a once more, finds nothing and raises no event, which ends the nesting.
    mApi.SetOnIntegrationStateChanged([this](QObject*, const QString& aIntegrationGuid) {
        mEvents.push_back("State " + S(aIntegrationGuid));
        mApi.ClearCompletedMessages();
        mApi.SimulatedProgressEvent("a", "Idle", {}, {}, -1, -1);
    });
    Process(R"({"Event":"KeepAliveEvent","Result":{"Tasks":["a"]}})");
    // The order shows the nesting: a is reported during the event for c. With c and a gone, b has
    // moved to the front of the states and must still be found and dropped. That a was on the list
    // does not protect it from the handler.
    EXPECT_EQ(TakeEvents(), (TEvents{"State c", "State a", "State b"}));
}

TEST_F(ZARNApi, ProgressAddressReplies) {
    // A reply carries the progress as JSON text inside the Message string, so it is read in two
    // passes, and an object in place of that string is refused. The result is true when a state
    // was stored, and false both when one was removed and when the reply was unreadable; only the
    // status tells these two apart.
    const struct {
        const char* mReply;
        bool mResult;
        const char* mStatus;
    } cases[] = {
        {R"({"Message":"{\"IntegrationGuid\":\"g1\",\"TaskStatus\":\"Running\"}"})", true, "Running"},
        // Stored here, unlike the service's own event, until the next applied list clears it.
        {R"({"Message":"{\"IntegrationGuid\":\"g1\",\"TaskStatus\":\"Completed\"}"})", true, "Completed"},
        {R"({"Message":"{\"IntegrationGuid\":\"g1\",\"TaskStatus\":\"Cancelled\"}"})", true, "Cancelled"},
        {R"({"Message":"{\"IntegrationGuid\":\"g1\",\"TaskStatus\":\"Idle\"}"})", false, ""},
        {R"({"Message":"{\"IntegrationGuid\":\"g1\"}"})", false, ""},
        // Unreadable replies change nothing.
        {R"({"Message":"{\"TaskStatus\":\"Running\"}"})", false, "Running"},
        {R"({"Message":"not json"})", false, "Running"},
        {R"({"Message":"[1]"})", false, "Running"},
        {R"({"Message":""})", false, "Running"},
        {R"({"Message":{"IntegrationGuid":"g1","TaskStatus":"Idle"}})", false, "Running"},
        {"not json", false, "Running"},
    };
    for (const auto& c : cases) {
        // Each row starts from a stored Running state, so Running after a false result shows that
        // nothing changed. It also overwrites whatever the previous row left.
        mApi.SimulatedProgressEvent("g1", "Running", {}, {}, -1, -1);
        EXPECT_EQ(mApi.ProcessProgressUrl(c.mReply), c.mResult) << c.mReply;
        EXPECT_EQ(Status("g1"), c.mStatus) << c.mReply;
    }

    // The inner text may carry ProgressInfo as well. Its percentage 1E2 is a valid JSON number and
    // is read as 100.
    mApi.ProcessProgressUrl(R"({"Message":"{\"IntegrationGuid\":\"g1\",\"TaskStatus\":\"Running\",)"
                            R"(\"ProgressInfo\":{\"Status\":\"Writing\",\"Progress\":3,\"Percentage\":1E2}}"})");
    const TZARNIntegrationProgressInfoRecord record = mApi.GetZARNIntegrationProgressInfo("g1");
    EXPECT_EQ(S(record.ProgressInfoStatus), "Writing");
    EXPECT_EQ(record.ProgressInfoProgress, 3);
    EXPECT_EQ(record.ProgressInfoPercentage, 100.0);
}

TEST_F(ZARNApi, SimulatedProgressAndClearingCompletedStates) {
    // The fields have different values, so swapped arguments would show: Queued is the progress
    // status, why the fail reason, 12 the count and 40.5 the percentage.
    mApi.SimulatedProgressEvent("g1", "Pending", "Queued", "why", 12, 40.5);
    const TZARNIntegrationProgressInfoRecord record = mApi.GetZARNIntegrationProgressInfo("g1");
    EXPECT_EQ(record.ReceivedTime, cNow);
    EXPECT_EQ(S(record.TaskStatus), "Pending");
    EXPECT_EQ(S(record.ProgressInfoStatus), "Queued");
    EXPECT_EQ(S(record.FailReason), "why");
    EXPECT_EQ(record.ProgressInfoProgress, 12);
    EXPECT_EQ(record.ProgressInfoPercentage, 40.5);

    // Two completed states in a row: a clearing loop that moves on by one after removing g2 would
    // skip g3.
    mApi.SimulatedProgressEvent("g2", "Completed", {}, {}, -1, -1);
    mApi.SimulatedProgressEvent("g3", "Completed", {}, {}, -1, -1);
    mApi.SimulatedProgressEvent("g4", "Failed", {}, {}, -1, -1);
    mApi.SimulatedProgressEvent("g5", "Running", {}, {}, -1, -1);
    // An empty status ends the replication, so this removes g5 again and gives it a second event.
    mApi.SimulatedProgressEvent("g5", "", {}, {}, -1, -1);
    EXPECT_EQ(TakeEvents(), (TEvents{"State g1", "State g2", "State g3", "State g4", "State g5", "State g5"}));

    // Clearing raises no event, unlike a removal by a progress message, and takes only Completed
    // states; Pending and Failed stay.
    mApi.ClearCompletedMessages();
    EXPECT_EQ(TakeEvents(), TEvents{});
    EXPECT_EQ(Status("g1"), "Pending");
    EXPECT_EQ(Status("g2"), "");
    EXPECT_EQ(Status("g3"), "");
    EXPECT_EQ(Status("g4"), "Failed");
}

// ---- Local data-source settings ----------------------------------------------------------------------------------

TEST_F(ZARNApi, LocalDatasourceSettingsComeBackWhole) {
    // Holds blanks, commas, quotes and backslashes, which clash with a list separated by commas.
    // The \\r\\n stands for backslashes with letters, as in JSON text, not for a real line break.
    const QString awkward = "{\"Dsn\":\"my source\",\"Sql\":\"select a, \\\"b\\\"\\r\\nfrom t\"}";
    TJsonValue message = TJsonValue::MakeObject();
    message.Add("Event", TJsonValue::MakeString("LocalDatasourceSettings"));
    // A reference into message. Nothing more is added to message itself, so the reference can be
    // used until all elements are in.
    TJsonValue& result = message.Add("Result", TJsonValue::MakeArray());
    const auto add = [&result](const QString& aIntegrationGuid, const QString& aSettings) {
        TJsonValue element = TJsonValue::MakeObject();
        element.Add("IntegrationGuid", TJsonValue::MakeString(aIntegrationGuid));
        element.Add("DatasourceSettings", TJsonValue::MakeString(aSettings));
        result.Append(std::move(element));
    };
    // From here the order matters. G2 matches g2 without regard to case, keeps its second place
    // and brings its own spelling and value, and g4 is added and then removed by its empty
    // settings. What remains is g1 followed by G2.
    add("g1", awkward);
    add("g2", "plain");
    add("", "no id");
    add("g3", "");         // adds nothing
    add("G2", "replaced"); // the same id keeps its place
    add("g4", "x");
    add("g4", ""); // removes it again
    // An element that is a text and not an object is skipped, even though it looks like a finished
    // entry.
    result.Append(TJsonValue::MakeString("g5=y"));

    Process(JsonToText(message));
    const TEvents events = TakeEvents();
    // All entries arrive in one event. The count is asserted because events[0] is read next.
    ASSERT_EQ(events.size(), 1u);
    // Cuts off the word that the fixture's handler puts in front, leaving the text the codec
    // delivered.
    const QString text = QString::fromStdString(events[0]).mid(QStringLiteral("LocalSettings ").size());
    // Reading the list back must give the entries unchanged, inner quotes and commas included.
    EXPECT_EQ(CommaTextToStrings(text), (QStringList{"g1=" + awkward, "G2=replaced"}));
    // Fixes the written form as well: an entry with special characters is enclosed in quotes with
    // its inner quotes doubled, while a simple one such as G2=replaced stays bare.
    EXPECT_EQ(S(text), S("\"g1=" + QString(awkward).replace("\"", "\"\"") + "\",G2=replaced"));
}
