// Applying and showing the recognition list: the controller reads a list reply, merges it with the held list, sorts
// it and repaints the configuration window's menu (offscreen). The time per recognition at 10,000 recognitions over
// that at 1,000 shows whether any step grows faster than n log n.
#include "BenchRatio.h"
#include "Unit_QuorvaneConfiguration2014.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

// The controller's inside, for the benchmark.
class TQuorvaneConfiguration2014Probe {
public:
    explicit TQuorvaneConfiguration2014Probe(TQuorvaneConfiguration2014& aController) : mController(aController) {}
    void ShowWindow() { mController.mConfigurationForm->SetVisible(true); }
    void ListAnswered(const QString& aResponse) { mController.ReplicatorListAnswered(aResponse); }
    std::size_t Held() const { return mController.mReplicatorList.size(); }

private:
    TQuorvaneConfiguration2014& mController;
};

namespace {

// A list reply of aCount recognitions; aRound changes every name, so every apply repaints the menu.
QString ListReply(int aCount, int aRound) {
    QString reply = QStringLiteral("{\"InfoRecords\":[");
    for (int index = 0; index < aCount; ++index) {
        if (index > 0)
            reply += u',';
        // Names in no particular order, so that sorting has work to do.
        const int key = (index * 7919 + aRound) % aCount;
        reply += QStringLiteral("{\"ReplicatorId\":\"{%1-0000-4000-8000-%2}\",\"ApplicationName\":\"Recognition %3 %4\","
                                "\"Enabled\":true,\"DatasourceType\":\"hubspot simple\",\"CloudSync\":true,"
                                "\"CreatorComputerName\":\"PC-%5\",\"LastUpdateFinished\":\"2026-12-16 10:00:00\"}")
                     .arg(index, 8, 16, QLatin1Char('0'))
                     .arg(aRound, 12, 16, QLatin1Char('0'))
                     .arg(key)
                     .arg(aRound)
                     .arg(index % 5);
    }
    return reply + QStringLiteral("],\"ServerTime\":\"2026-12-16 10:00:00\"}");
}

TQuorvaneConfiguration2014* sController = nullptr;

void BM_ApplyAndShow(benchmark::State& aState) {
    const int count = static_cast<int>(aState.range(0));
    const QString replies[] = {ListReply(count, 1), ListReply(count, 2)};
    TQuorvaneConfiguration2014Probe probe(*sController);
    int round = 0;
    for (auto _ : aState) {
        probe.ListAnswered(replies[round++ % 2]);
        QCoreApplication::processEvents();
    }
    if (probe.Held() != static_cast<std::size_t>(count))
        aState.SkipWithError("the list was not applied");
    aState.SetItemsProcessed(aState.iterations() * count);
}
BENCHMARK(BM_ApplyAndShow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TQuorvaneConfiguration2014 controller;
    sController = &controller;
    TQuorvaneConfiguration2014Probe(controller).ShowWindow();
    TBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Time per recognition at 10,000 over that at 1,000: the run times' ratio over the counts' ratio.
    const double growth = reporter.Ratio("BM_ApplyAndShow/1000", "BM_ApplyAndShow/10000") / 10;
    std::printf("bench_ReplicatorList: time per recognition at 10,000 over that at 1,000 = %.2f (aim: at most 1.3)\n",
                growth);
    return 0;
}
