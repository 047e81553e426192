// Parsing into and writing from the ordered JSON model, against RapidJSON's own document on the same text:
// a recognition-list reply of 1,000 recognitions.
#include "BenchRatio.h"
#include "Unit_JsonModel.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

TJsonValue Text(const QString& aText) {
    return TJsonValue::MakeString(aText);
}

// Builds an object with its members in the order given. The names are read as Latin-1, so they
// have to be plain literals of that kind.
TJsonValue Object(std::initializer_list<std::pair<const char*, TJsonValue>> aMembers) {
    TJsonValue object = TJsonValue::MakeObject();
    for (const auto& [name, value] : aMembers)
        object.Add(QString::fromLatin1(name), value);
    return object;
}

// Date-time text a number of seconds after the start of 2026-12-16.
QString Stamp(int aSeconds) {
    // For example 90061 seconds give day 16 + 1, hour 25 % 24, minute 1 and second 1: "2026-12-17
    // 01:01:01". The day is not carried into the next month, so the argument has to stay below 16
    // days; the largest one used is 999 * 7 + 86400 = 93393.
    return QStringLiteral("2026-12-%1 %2:%3:%4")
        .arg(16 + aSeconds / 86400)
        .arg(aSeconds / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(aSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(aSeconds % 60, 2, 10, QLatin1Char('0'));
}

// Index 0 gives the web page script, any other the keystroke script. Both carry the same members,
// web address and keystrokes included, and differ only in name and type.
TJsonValue Script(int aIndex) {
    TJsonValue keystrokes = TJsonValue::MakeArray();
    // Three keystrokes with the key values 65, 66 and 67: only the first has a modifier and only
    // the last has an extra text, so empty strings occur in the reply too.
    for (int key = 0; key < 3; ++key)
        keystrokes.Append(Object({{"Modifiers", TJsonValue::MakeInteger(key == 0 ? 2 : 0)},
                                  {"VirtualKey", TJsonValue::MakeInteger(65 + key)},
                                  {"ExtraValue", Text(key == 2 ? QStringLiteral("[PhoneNumber]") : QString())}}));
    return Object({{"Name", Text(aIndex == 0 ? QStringLiteral("Open contact") : QStringLiteral("Log call"))},
                   {"SubHeader", Text(QStringLiteral("Shows the caller's record in the CRM"))},
                   {"ScriptType", Text(aIndex == 0 ? QStringLiteral("WebPage") : QStringLiteral("Keystrokes"))},
                   {"WebPage", Text(QStringLiteral("https://crm.example.org/contacts/search?phone=[PhoneNumber]&"
                                                   "company=[CompanyName]"))},
                   {"CSDParams", TJsonValue::MakeObject()},
                   {"Keystrokes", keystrokes},
                   {"RecognitionFields", TJsonValue::MakeObject()},
                   {"CallFields", TJsonValue::MakeObject()}});
}

// One record of the reply. The index goes into the identifier, the names, the counts and the
// times, so the records differ in content while their structure stays the same.
TJsonValue Recognition(int aIndex) {
    // Index 1 gives "{6F961A00-8B86-D011-B42D-00C04FC90001}": it is added to the first group and
    // written as the last four hex digits. arg() writes hex in lower case, hence toUpper().
    const QString guid = QStringLiteral("{%1-8B86-D011-B42D-00C04FC9%2}")
                             .arg(0x6F9619FF + aIndex, 8, 16, QLatin1Char('0'))
                             .arg(aIndex, 4, 16, QLatin1Char('0'))
                             .toUpper();
    TJsonValue body = TJsonValue::MakeArray();
    for (const char* line :
         {"Company: [CompanyName]", "Contact: [ContactName]", "Phone: [PhoneNumber]", "Open tickets: [TicketCount]"})
        body.Append(Text(QString::fromLatin1(line)));
    // The columns are label, identifier, type and definition, which the loop below reads by
    // position; a new row becomes one more field in each record.
    static const char* const kFields[][4] = {
        {"Company name", "CompanyName", "Text", "accounts.name"},
        {"Contact name", "ContactName", "Text", "contacts.full_name"},
        {"Phone number", "PhoneNumber", "Phone", "contacts.phone"},
        {"Mobile number", "MobileNumber", "Phone", "contacts.mobile"},
        {"E-mail address", "Email", "Text", "contacts.email"},
        {"City", "City", "Text", "accounts.city"},
        {"Open tickets", "TicketCount", "Number", "count(tickets.id)"},
        {"Customer since", "CustomerSince", "Date", "accounts.created_at"},
    };
    TJsonValue fields = TJsonValue::MakeArray();
    for (const auto& field : kFields)
        fields.Append(Object({{"FieldLabel", Text(QString::fromLatin1(field[0]))},
                              {"Identifier", Text(QString::fromLatin1(field[1]))},
                              {"FieldType", Text(QString::fromLatin1(field[2]))},
                              {"FieldDefinition", Text(QString::fromLatin1(field[3]))}}));
    TJsonValue scripts = TJsonValue::MakeArray();
    scripts.Append(Script(0));
    scripts.Append(Script(1));
    // The members mix nested objects, arrays, integers, a fraction, booleans and texts with
    // characters beyond ASCII, so both parsers and writers meet multi-byte UTF-8 as well as plain
    // runs. The computer name repeats after 50 records: index 51 gives "WS-ZH-0001" again.
    return Object({{"ReplicatorId", Text(guid)},
                   {"ApplicationName", Text(QStringLiteral("Kundenverwaltung Z\u00FCrich %1").arg(aIndex))},
                   {"Enabled", TJsonValue::MakeBoolean(true)},
                   {"AutoUpdateFlags", TJsonValue::MakeInteger(3)},
                   {"NumberSettings", Object({{"CountryCode", Text(QStringLiteral("41"))},
                                              {"MinimumLength", TJsonValue::MakeInteger(7)},
                                              {"InternationalPrefix", Text(QStringLiteral("00"))},
                                              {"NationalPrefix", Text(QStringLiteral("0"))},
                                              {"StripLeadingZero", TJsonValue::MakeBoolean(true)}})},
                   {"NotificationTemplate",
                    Object({{"Header", Text(QStringLiteral("Incoming call from [CompanyName]"))}, {"Body", body}})},
                   {"DatasourceType", Text(QStringLiteral("ODBC"))},
                   {"DatasourceFields", fields},
                   {"DatasourceSettings",
                    Object({{"ConnectionString", Text(QStringLiteral("DSN=crm;Server=db01.example.org;Port=5432"))},
                            {"Query", Text(QStringLiteral("SELECT * FROM contacts WHERE phone LIKE '%[PhoneNumber]'"))},
                            {"Timeout", TJsonValue::MakeInteger(30)},
                            {"MaxRows", TJsonValue::MakeInteger(100)},
                            {"CacheHours", TJsonValue::MakeDouble(1.5)},
                            {"Description", Text(QStringLiteral("B\u00FCro Gen\u00E8ve \u2013 Vertrieb"))},
                            {"Owner", Text(QStringLiteral("J\u00F6rg M\u00FCller"))},
                            {"UseCache", TJsonValue::MakeBoolean(true)}})},
                   {"Scripts", scripts},
                   {"WizardSettings", Object({{"LastPage", Text(QStringLiteral("Finish"))},
                                              {"WizardVersion", TJsonValue::MakeInteger(3)}})},
                   {"TimeZone", Text(QStringLiteral("W. Europe Standard Time"))},
                   {"CloudSync", TJsonValue::MakeBoolean(aIndex % 2 == 0)},
                   {"LastUpdateRemark", Text(QStringLiteral("Synchronised %1 records").arg(12000 + aIndex))},
                   {"LastUpdateStarted", Text(Stamp(aIndex * 7))},
                   {"LastUpdateFinished", Text(Stamp(aIndex * 7 + 151))},
                   {"NextUpdate", Text(Stamp(aIndex * 7 + 86400))},
                   {"SynchronizedTimeStamp", Text(Stamp(aIndex * 7 + 151))},
                   {"RecordCount", TJsonValue::MakeInteger(12000 + aIndex)},
                   {"ProgressUrl", Text(QStringLiteral("https://cloud.example.org/progress/") + guid)},
                   {"CreatorComputerName", Text(QStringLiteral("WS-ZH-%1").arg(aIndex % 50, 4, 10, QLatin1Char('0')))},
                   {"CreatorWindowsUserName", Text(QStringLiteral("j.m\u00FCller"))}});
}

// The text is built at the first call and shared by all four benchmarks. It comes from
// JsonToText() itself, so a change in that writer's output also changes what both parsers are
// given.
const QByteArray& ReplyText() {
    static const QByteArray text = [] {
        TJsonValue records = TJsonValue::MakeArray();
        // Room for the loop's 1000 records at once, so the array does not move them while it
        // grows.
        records.Items().reserve(1000);
        for (int i = 0; i < 1000; ++i)
            records.Append(Recognition(i));
        return JsonToText(Object({{"InfoRecords", std::move(records)},
                                  {"ServerTime", Text(QStringLiteral("2026-12-17 10:00:00"))}}))
            .toUtf8();
    }();
    return text;
}

// With the argument "free" 0 the result is destroyed outside the timed part, so the figure is the parse alone
// (glibc still does part of the freeing lazily, inside the next parse); with 1 it includes giving the model's
// memory back, which RapidJSON's pool does at once.
void BM_ParseOurs(benchmark::State& aState) {
    const QByteArray& text = ReplyText();
    for (auto _ : aState) {
        // A new value for each iteration, so no parse can profit from memory held by the result of
        // the one before.
        TJsonValue value;
        if (!JsonParse(text, value))
            aState.SkipWithError("not parsed");
        benchmark::DoNotOptimize(value);
        if (aState.range(0) == 0) {
            aState.PauseTiming();
            // Empties the value while the clock stands still; the destructor at the end of the
            // iteration, which is timed, then has no tree left to free.
            value = TJsonValue();
            aState.ResumeTiming();
        }
    }
    // Counts the UTF-8 bytes of the reply, the same figure as in the RapidJSON benchmark, so the
    // bytes per second of the two compare directly.
    aState.SetBytesProcessed(aState.iterations() * text.size());
}

void BM_ParseRapidJson(benchmark::State& aState) {
    const QByteArray& text = ReplyText();
    for (auto _ : aState) {
        // The optional lets reset() destroy the document inside the pause below. A plain local
        // would be freed only at the end of the iteration, with the clock running again.
        std::optional<rapidjson::Document> document(std::in_place);
        // This form of Parse() copies the strings into the document and leaves the source as it
        // is, so the shared text serves each iteration.
        if (document->Parse(text.constData(), static_cast<std::size_t>(text.size())).HasParseError())
            aState.SkipWithError("not parsed");
        benchmark::DoNotOptimize(*document);
        if (aState.range(0) == 0) {
            aState.PauseTiming();
            document.reset();
            aState.ResumeTiming();
        }
    }
    aState.SetBytesProcessed(aState.iterations() * text.size());
}

// The model is parsed once before the loop, so only the writing is timed. The result is a QString,
// thus UTF-16, while RapidJSON's buffer below holds UTF-8; the byte rate of both is based on the
// UTF-8 size of the reply.
void BM_WriteOurs(benchmark::State& aState) {
    TJsonValue value;
    JsonParse(ReplyText(), value);
    for (auto _ : aState) {
        QString text = JsonToText(value);
        benchmark::DoNotOptimize(text);
    }
    aState.SetBytesProcessed(aState.iterations() * ReplyText().size());
}

void BM_WriteRapidJson(benchmark::State& aState) {
    rapidjson::Document document;
    document.Parse(ReplyText().constData(), static_cast<std::size_t>(ReplyText().size()));
    for (auto _ : aState) {
        // Buffer and writer are made anew each time, so growing the buffer is part of the figure,
        // as is allocating the text in BM_WriteOurs. The writer refers to the buffer and therefore
        // comes after it.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    aState.SetBytesProcessed(aState.iterations() * ReplyText().size());
}

// The argument's name and value become part of the run's name, as in "BM_ParseOurs/free:0", by
// which main() finds it. The two sides of a pair need the same unit, because Ratio() divides the
// times as they stand in that unit.
BENCHMARK(BM_ParseOurs)->ArgName("free")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseRapidJson)->ArgName("free")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRapidJson)->Unit(benchmark::kMicrosecond);

// The figure is a ratio of speeds, not of times: 2 ms for the model and 4 ms for RapidJSON print
// 2.00, so more than 1 means the model is faster. Ratio() gives 0 when a run is missing, for
// instance left out by a filter, and then no line is printed.
void PrintRatio(const TBenchRatioReporter& aReporter, const char* aLabel, const std::string& aOurs,
                const std::string& aRapidJson) {
    if (const double ratio = aReporter.Ratio(aOurs, aRapidJson); ratio > 0)
        std::printf("%s ratio (ours/rapidjson): %.2f\n", aLabel, ratio);
}

} // namespace

int main(int aArgc, char** aArgv) {
    benchmark::Initialize(&aArgc, aArgv);
    // Asking for the size also builds the text here, before the first benchmark starts its clock.
    std::printf("reply text: %lld bytes\n", static_cast<long long>(ReplyText().size()));
    TBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered ones to the letter; a misspelt one only makes its line
    // disappear.
    PrintRatio(reporter, "parse", "BM_ParseOurs/free:0", "BM_ParseRapidJson/free:0");
    PrintRatio(reporter, "parse+free", "BM_ParseOurs/free:1", "BM_ParseRapidJson/free:1");
    PrintRatio(reporter, "write", "BM_WriteOurs", "BM_WriteRapidJson");
    benchmark::Shutdown();
    return 0;
}
