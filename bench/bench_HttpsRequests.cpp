// 200 sequential GET requests of a small JSON reply from the test cloud: through the synchronous client and the signed
// companion library, against a minimal libcurl loop that reuses one handle for the same requests. Prints client /
// plain loop.
#include "BenchRatio.h"
#include "TestCloud.h"
#include "TestInstallation.h"
#include "Unit_HttpsWithCertCheck.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The count also stands in the benchmark names that main() looks up: with 300 here the run would
// be called "BM_Client/iterations:300/repeats:5", the lookup would miss it and the printed ratio
// would be 0.00.
constexpr int cRequests = 200;
constexpr int cTimeout = 10000;
const QByteArray cReply = R"({"IntegrationGuid":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}","TaskStatus":"Idle"})";

TTestCloud& Cloud() {
    static TTestCloud sCloud(TTestInstallation::Get().Server());
    return sCloud;
}

// The built library, signed by the test installation's signer, checked and loaded once.
const TCompanionLibrary& Library() {
    static const TCompanionLibrary* const sLibrary = [] {
        // A copy is signed, so the built library stays as it was. QFile::copy() does not
        // overwrite, so an existing file of that name ends in the exception.
        const QString path = TTestInstallation::Get().Folder() + QStringLiteral("/libkvnet.so");
        if (!QFile::copy(QStringLiteral(QRV_KVNET_PATH), path))
            throw std::runtime_error("cannot copy the companion library");
        TTestInstallation::Get().Signer().SignFile(path);
        return new TCompanionLibrary(path);
    }();
    return *sLibrary;
}

// Each repetition makes 201 requests, the first of them untimed, and queues one reply just before
// each. Queuing is timed here and in the plain loop alike, so it weighs on both sides.
void BM_Client(benchmark::State& aState) {
    const QString url = Cloud().Url(QStringLiteral("/progress"));
    const QString json = QStringLiteral("application/json");
    // The first request of a run connects; the ones measured find the connection kept.
    Cloud().AddReply({200, cReply});
    THttpsWithCertCheck::GetNoAuth(url, json, cTimeout, Library());
    for (auto _ : aState) {
        Cloud().AddReply({200, cReply});
        const THttpsWithCertCheckResponse response = THttpsWithCertCheck::GetNoAuth(url, json, cTimeout, Library());
        if (response.ResponseStatus != eHttpsWithCertCheckResponseStatusSuccess || response.ResponseBody.isEmpty())
            aState.SkipWithError(response.ResponseBody.toUtf8().constData());
    }
}

// libcurl's write callback. It must return the number of bytes it was given, as any other number
// makes libcurl abort the transfer.
std::size_t Collect(char* aData, std::size_t aSize, std::size_t aCount, void* aBody) {
    static_cast<std::string*>(aBody)->append(aData, aSize * aCount);
    return aSize * aCount;
}

void BM_PlainLibcurl(benchmark::State& aState) {
    const std::string url = Cloud().Url(QStringLiteral("/progress")).toStdString();
    const std::string bundle = TTestInstallation::Get().CaBundlePath().toStdString();
    // The one handle keeps its connection between requests; cleanup at the end of the function
    // closes it, so each repetition connects anew.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    CURL* curl = handle.get();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // curl_easy_setopt() is variadic and reads a long here, hence the cast from int.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(cTimeout));
    Cloud().AddReply({200, cReply});
    curl_easy_perform(curl);
    for (auto _ : aState) {
        Cloud().AddReply({200, cReply});
        // Collect() only appends, so without this the text of an earlier reply would hide an empty
        // one.
        body.clear();
        if (curl_easy_perform(curl) != CURLE_OK || body.empty())
            aState.SkipWithError("the request failed");
    }
}

BENCHMARK(BM_Client)->Iterations(cRequests)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLibcurl)->Iterations(cRequests)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    TTestInstallation::Get();
    // The first call of Library() signs and loads the copy here, before anything is timed.
    if (!Library().IsTrusted()) {
        std::printf("bench_HttpsRequests: the companion library is not trusted: %s\n",
                    Library().ErrorText().toUtf8().constData());
        return 1;
    }
    TBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Ratio() divides the second name's time by the first's, so the plain loop goes first: 300 us
    // for the client and 250 us for the loop print 1.20. The aim is only printed; the exit code
    // stays 0 whatever the figure.
    std::printf("bench_HttpsRequests: %d GET requests through the client over a reused libcurl handle = %.2f (aim: "
                "at most 1.2)\n",
                cRequests,
                reporter.Ratio("BM_PlainLibcurl/iterations:200/repeats:5", "BM_Client/iterations:200/repeats:5"));
    return 0;
}
