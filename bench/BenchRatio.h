#pragma once

// A console reporter that keeps every benchmark's run, so a benchmark's speed can be given as a multiple of
// another's once all have run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TBenchRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& aRuns) override {
        ConsoleReporter::ReportRuns(aRuns);
        // With repetitions the median, reported after the single runs, is the one kept.
        for (const Run& run : aRuns) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median))
                mRuns.insert_or_assign(run.run_name.str(), run);
        }
    }

    // The kept runs by benchmark name.
    const std::map<std::string, Run>& Runs() const { return mRuns; }

    // How many times as fast aOurs ran as aOther: aOther's time per iteration over aOurs's; 0 when either did
    // not run.
    double Ratio(const std::string& aOurs, const std::string& aOther) const {
        const auto ours = mRuns.find(aOurs);
        const auto other = mRuns.find(aOther);
        if (ours == mRuns.end() || other == mRuns.end() || ours->second.GetAdjustedRealTime() <= 0)
            return 0;
        return other->second.GetAdjustedRealTime() / ours->second.GetAdjustedRealTime();
    }

private:
    std::map<std::string, Run> mRuns;
};
