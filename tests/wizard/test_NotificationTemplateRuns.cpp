/*
 * Checks how a line of a notification template becomes a list of coloured runs for an editor, and
 * how such runs are read back into a line. Rendering finds the placeholders "$(...)" and "#(...)"
 * and reading puts them back, so for known fields the two must undo each other. Both work with the
 * recognition labels and with captions for the call fields, which are matched to the fixed English
 * names by position. The default template, built from a list of field records, is checked as well.
 */
#include "Unit_NotificationTemplateRuns.h"

#include "Unit_QuorvaneConfiguration2014Support.h"

#include <gtest/gtest.h>

#include <ostream>

// Stands outside the anonymous namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which would not see it in there.
void PrintTo(const TNotificationRun& aRun, std::ostream* aStream) {
    *aStream << "{" << aRun.Kind << ", \"" << aRun.Text.toStdString() << "\"}";
}

// Kind and text must both match, so the way a line is cut into runs counts: two neighbouring runs
// of one kind are not equal to a single joined run.
bool operator==(const TNotificationRun& aA, const TNotificationRun& aB) {
    return aA.Kind == aB.Kind && aA.Text == aB.Text;
}

namespace {

// Short names keep the tables below readable: T is plain text, R a field from the recognition
// labels, C a field of the call itself.
constexpr auto T = eNotificationRunText;
constexpr auto R = eNotificationRunRecognitionField;
constexpr auto C = eNotificationRunCallField;

// Chosen to cause trouble: "Company" begins "Company name", the backslash and the tags would have
// a meaning in a pattern or in HTML, and the empty label must not produce a placeholder.
const QStringList cLabels{"Phone", "Name", "Company", "Company name", "A\\B", "<b>x</b> & y", ""};

// Rendering is given lowercase labels, which lets "$(company NAME)" match whatever its case.
// Reading gets the labels as spelled, since it writes them into the template.
QStringList Lowercase(const QStringList& aLabels) {
    QStringList lowercase;
    for (const QString& label : aLabels)
        lowercase.append(label.toLower());
    return lowercase;
}

const QStringList cEnglish = NotificationCallFieldNames();
// Captions belong to the English names by index: "Durchwahl" at index 4 stands for "Ddi number". A
// list in another order would store the wrong field.
const QStringList cGerman{"Anrufernummer",   "Anrufername",   "Gerätenummer", "Gerätename",
                          "Durchwahl",       "Durchwahlname", "Startzeit",    "Gesprächsaufzeichnungs-ID",
                          "Letzter Kontakt", "Anwendungsname"};

// These names are what the template stores in any display language, and their order ties the
// captions to them.
TEST(NotificationTemplateRunsTest, TheCallFieldsOfTheNotificationKeepTheirOwnOrderAndSpelling) {
    EXPECT_EQ(NotificationCallFieldNames(),
              (QStringList{"Caller number", "Caller name", "Device number", "Device name", "Ddi number", "Ddi name",
                           "Start time", "Callrecording id", "Last contact", "Application name"}));
}

TEST(NotificationTemplateRunsTest, LabelsAreOrderedLongestFirstByExchange) {
    EXPECT_EQ(SortedByLength({"a", "ccc", "bb", "dd"}), (QStringList{"ccc", "bb", "dd", "a"}));
    // "<b>x</b> & y" has 12 characters too, so this also settles which of two equally long labels
    // comes first.
    EXPECT_EQ(SortedByLength(cLabels).first(), "Company name");
}

// A recognition field keeps the spelling of the template, while a call field shows its caption. An
// unknown name loses its marker and joins the plain text around it: "Id: $(Other)" becomes the
// single run "Id: Other". In "$($(Name))" the inner placeholder counts and the outer marks stay as
// text.
TEST(NotificationTemplateRunsTest, RenderingShowsKnownFieldsByColourAndDropsTheOtherMarkers) {
    const struct {
        QString mText;
        QStringList mCaptions;
        TNotificationRunArray mRuns;
    } cases[] = {
        {"Name: $(Name)", cEnglish, {{T, "Name: "}, {R, "Name"}}},
        {"Id: $(Other)", cEnglish, {{T, "Id: Other"}}},
        {"$(company NAME)$(Phone)", cEnglish, {{R, "company NAMEPhone"}}},
        {"Caller number: #(Caller number)", cEnglish, {{T, "Caller number: "}, {C, "Caller number"}}},
        {"#(caller NUMBER)", cGerman, {{C, "Anrufernummer"}}},
        {"#(Callrecording id)#(CallRecordingId)", cEnglish, {{C, "Callrecording id"}, {T, "CallRecordingId"}}},
        {"#(Name) $(Caller number)", cEnglish, {{T, "Name Caller number"}}},
        {"$(A\\B)", cEnglish, {{R, "A\\B"}}},
        {"$(<b>x</b> & y)", cEnglish, {{R, "<b>x</b> & y"}}},
        {"$($(Name))", cEnglish, {{T, "$("}, {R, "Name"}, {T, ")"}}},
        {"#(#(Start time)", cEnglish, {{T, "#("}, {C, "Start time"}}},
        {"$(Name", cEnglish, {{T, "$(Name"}}},
        {")$(Name) #(x", cEnglish, {{T, ")"}, {R, "Name"}, {T, " #(x"}}},
        {"", cEnglish, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderNotificationLine(c.mText, Lowercase(cLabels), c.mCaptions), c.mRuns) << c.mText.toStdString();
}

// The colour decides which list a name is looked up in, and case is ignored. Coloured text that is
// no known name falls back to plain text, so "Namex" gives "$(Name)x". Longer names go first, or
// "Durchwahlname" would be taken for "Durchwahl" with a rest.
TEST(NotificationTemplateRunsTest, ReadingTurnsColouredNamesIntoPlaceholders) {
    const struct {
        TNotificationRunArray mRuns;
        QStringList mCaptions;
        QString mText;
    } cases[] = {
        {{{R, "Company name"}}, cEnglish, "$(Company name)"},
        {{{R, "company NAME"}}, cEnglish, "$(Company name)"},
        {{{R, "Company"}, {R, " name"}}, cEnglish, "$(Company name)"}, // one colour, however it is split
        {{{R, "Namex"}}, cEnglish, "$(Name)x"},
        {{{R, "xName"}}, cEnglish, "x$(Name)"},
        {{{R, "A\\B"}}, cEnglish, "$(A\\B)"},
        {{{R, "<b>x</b> & y"}}, cEnglish, "$(<b>x</b> & y)"},
        {{{T, "$(Name) #(Start time)"}}, cEnglish, "$(Name) #(Start time)"},
        {{{T, "Id: "}, {R, "Name"}, {T, " / "}, {C, "start TIME"}}, cEnglish, "Id: $(Name) / #(Start time)"},
        {{{C, "Anrufernummer"}}, cGerman, "#(Caller number)"},
        {{{C, "Caller number"}}, cGerman, "Caller number"},
        {{{C, "Durchwahlname Durchwahl"}}, cGerman, "#(Ddi name) #(Ddi number)"}, // the longer name first
        {{{C, "Naam doorkiesnummer"}},
         QStringList(cEnglish)
             .replaceInStrings("Ddi name", "Naam doorkiesnummer")
             .replaceInStrings("Ddi number", "Doorkiesnummer"),
         "#(Ddi name)"},
        {{}, cEnglish, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadNotificationLine(c.mRuns, SortedByLength(cLabels), c.mCaptions), c.mText)
            << c.mText.toStdString();
}

// Holds for known names in their listed spelling. "$(Other)" would come back as "Other", and a
// name in another case would return in the spelling of the list.
TEST(NotificationTemplateRunsTest, KnownPlaceholdersSurviveTheWayThroughTheEditor) {
    for (const QStringList& captions : {cEnglish, cGerman}) {
        for (const QString line : {"Name: $(Name), $(Company name) $(Company)", "#(Ddi name)#(Ddi number)",
                                   "$(A\\B) & #(Application name)", "Plain ) text ( $"}) {
            const TNotificationRunArray runs = RenderNotificationLine(line, Lowercase(cLabels), captions);
            EXPECT_EQ(ReadNotificationLine(runs, SortedByLength(cLabels), captions), line) << line.toStdString();
        }
    }
}

// The field typed "Phone number" gets no line, and "City" is left out because two fields have been
// taken by then. The two call fields follow at the end.
TEST(NotificationTemplateRunsTest, TheDefaultTemplateNamesTwoFieldsTheCallerAndTheApplication) {
    using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;
    const auto field = [](const QString& aLabel, const QString& aType) {
        TQuorvane2014CommunicationReplicatorDatasourceFieldRecord record;
        record.FieldLabel = aLabel;
        record.FieldType = aType;
        return record;
    };
    const auto notification =
        DefaultNotificationTemplate(TFields{field("Phone", "Phone number"), field("Name", "Name"),
                                            field("Company", "Custom field"), field("City", "City")},
                                    "Eingehender Anruf");
    EXPECT_EQ(notification.Header, "Eingehender Anruf");
    EXPECT_EQ(notification.Body, (QStringList{"Name: $(Name)", "Company: $(Company)", "Caller number: #(Caller number)",
                                              "Application name: #(Application name)"}));
    // A label is written as it is, as every reader of the template expects it.
    EXPECT_EQ(DefaultNotificationTemplate(TFields{field("Name (first)", ""), field("A\\B", "phone number")}, "").Body,
              (QStringList{"Name (first): $(Name (first))", "A\\B: $(A\\B)", "Caller number: #(Caller number)",
                           "Application name: #(Application name)"}));
}

} // namespace
