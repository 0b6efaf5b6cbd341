/*
 * Splits a bench program's command line, gathers the times Google Benchmark reports and prints
 * them as ratios against a target. initBench comes first, the library then calls ReportRuns while
 * the benchmarks run, and the ratio methods read the maps afterwards. A benchmark that was
 * filtered out or failed leaves no entry; that travels as an empty optional through ratioOf to
 * printRatio, which then prints no line.
 */
#include "bench_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kassolto::bench {
namespace {

std::optional<double> find(const std::map<std::string, double>& map, const std::string& name) {
    const auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// The text is static because args keeps a bare pointer to it after the return. Comparing the
// prefix alone means an explicit "=false" counts as given too and is left standing.
void interleaveByDefault(std::vector<char*>& args) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    const char* flag = "--benchmark_enable_random_interleaving";
    const bool given = std::any_of(args.begin(), args.end(), [flag](const char* a) {
        return std::strncmp(a, flag, std::strlen(flag)) == 0;
    });
    if (!given) args.push_back(interleave);
}

}  // namespace

CollectingReporter::CollectingReporter(std::string aggregate) : m_aggregate(std::move(aggregate)) {}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        if (run.run_type == Run::RT_Aggregate && run.iterations > 0) {
            // Accumulated time is in seconds, so 0.5 s over 100 iterations becomes 5,000,000 ns.
            // The key is the bare function name without suffixes such as "/real_time", so lookups
            // use the registered name.
            m_aggregateNanos[run.aggregate_name][run.run_name.function_name] =
                run.real_accumulated_time / static_cast<double>(run.iterations) * 1e9;
        }
        const bool kept = run.run_type == Run::RT_Aggregate && !m_aggregate.empty() &&
                          run.aggregate_name == m_aggregate;
        // Single runs and the chosen aggregate both pass; a later one overwrites an earlier one of
        // the same name.
        if (run.run_type != Run::RT_Iteration && !kept) continue;
        const std::string& name = run.run_name.function_name;
        const auto iterations = static_cast<double>(run.iterations);
        m_nanos[name] = run.real_accumulated_time / iterations * 1e9;
        m_cpuNanos[name] = run.cpu_accumulated_time / iterations * 1e9;
    }
    ConsoleReporter::ReportRuns(runs);
}

std::optional<double> CollectingReporter::nanos(const std::string& name) const {
    return find(m_nanos, name);
}

std::optional<double> CollectingReporter::cpuNanos(const std::string& name) const {
    return find(m_cpuNanos, name);
}

std::optional<Ratio> CollectingReporter::ratio(const std::string& ours,
                                               const std::string& base) const {
    return ratioOf(nanos(ours), nanos(base));
}

std::optional<Ratio> CollectingReporter::ratio(const std::string& ours, const std::string& base,
                                               const std::string& aggregate) const {
    // The two sides fall back separately, so one may supply the aggregate and the other its single
    // run.
    const auto of = [&](const std::string& name) {
        const auto it = m_aggregateNanos.find(aggregate);
        const auto value = it == m_aggregateNanos.end() ? std::nullopt : find(it->second, name);
        return value ? value : nanos(name);
    };
    return ratioOf(of(ours), of(base));
}

std::optional<Ratio> CollectingReporter::cpuRatio(const std::string& ours,
                                                  const std::string& base) const {
    return ratioOf(cpuNanos(ours), cpuNanos(base));
}

std::optional<Ratio> ratioOf(std::optional<double> ours, std::optional<double> base) {
    if (!ours || !base || *base <= 0) return std::nullopt;
    return Ratio{*ours, *base, *ours / *base};
}

// The unrounded value decides: 3.001 against 3.0 prints as 3.00 and is still MISSED.
void printRatio(const char* label, std::optional<Ratio> ratio, double target, int decimals) {
    if (!ratio) return;
    std::printf("ratio %s = %.*f (target <= %.*f)%s\n", label, decimals, ratio->value, decimals - 1,
                target, missedMark(ratio->value <= target));
}

double fastestOf(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

BenchOptions initBench(int argc, char** argv, int defaultBookings,
                       const std::function<bool(const char*)>& extra) {
    BenchOptions options;
    options.bookings = defaultBookings;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--bookings=", 11) == 0) {
            options.bookings = std::atoi(argv[i] + 11);
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            options.quick = true;
        } else if (!extra || !extra(argv[i])) {
            options.argv.push_back(argv[i]);
        }
    }
    interleaveByDefault(options.argv);
    options.argc = static_cast<int>(options.argv.size());
    // Initialize removes the flags it knows and lowers argc, so from here on argc, not
    // argv.size(), is the valid count.
    benchmark::Initialize(&options.argc, options.argv.data());
    return options;
}

}  // namespace kassolto::bench
