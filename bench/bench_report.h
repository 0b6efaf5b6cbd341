#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kassolto::bench {

// Both sides of a comparison and how they relate.
struct Ratio {
    double ours = 0;
    double base = 0;
    double value = 0;
};
// Absent when either side did not run.
std::optional<Ratio> ratioOf(std::optional<double> ours, std::optional<double> base);

// Keeps the console output and remembers each benchmark's time per iteration: the single run,
// or with repetitions the aggregate named here ("median" by default; empty keeps single runs
// only).
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    explicit CollectingReporter(std::string aggregate = "median");

    void ReportRuns(const std::vector<Run>& runs) override;

    std::optional<double> nanos(const std::string& name) const;
    std::optional<double> cpuNanos(const std::string& name) const;
    // Ours against the base side, in real time or in processor time.
    std::optional<Ratio> ratio(const std::string& ours, const std::string& base) const;
    // The same in real time over another aggregate of the repetitions ("min", when the benchmark
    // computes it); the single run where a side ran once.
    std::optional<Ratio> ratio(const std::string& ours, const std::string& base,
                               const std::string& aggregate) const;
    std::optional<Ratio> cpuRatio(const std::string& ours, const std::string& base) const;

  private:
    std::string m_aggregate;
    std::map<std::string, double> m_nanos;
    std::map<std::string, double> m_cpuNanos;
    std::map<std::string, std::map<std::string, double>> m_aggregateNanos;
};

// The fastest repetition, as a statistic for ComputeStatistics("min", fastestOf): on a shared
// machine a slow stretch only adds time, so the fastest shows each side's own cost.
double fastestOf(const std::vector<double>& values);

// The mark a figure gets when it misses its target.
inline const char* missedMark(bool met) { return met ? "" : "  MISSED"; }

// "ratio <label> = <r> (target <= <t>)", MISSED when over the target; the target is written with
// one decimal less than the ratio.
void printRatio(const char* label, std::optional<Ratio> ratio, double target, int decimals = 2);

// The command line every bench program reads: --bookings=N and --quick are taken out, and what
// `extra` takes; the rest goes to Google Benchmark, and what it leaves to the Qt application
// (argc must outlive it). Unless the command line sets it, the repetitions of all benchmarks run
// interleaved in random order, so a slow stretch of the shared machine falls on both sides of a
// ratio, not on one.
struct BenchOptions {
    int bookings = 0;
    bool quick = false;
    int argc = 0;
    std::vector<char*> argv;
};
BenchOptions initBench(int argc, char** argv, int defaultBookings,
                       const std::function<bool(const char*)>& extra = {});

}  // namespace kassolto::bench
