// SPDX-License-Identifier: MIT
#include "CheckBenchmarks.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include "CallCounts.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "StreamCheck.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Times the stream check alone and against the analysis of the same file. BM_Check makes one
// counted run for its counters and then times plain runs, while BM_CheckAgainstAnalyze takes its
// own clock readings around both calls in every iteration. It hands only the check's seconds to
// the library and keeps sums of both for the ratio, which is why it must be registered with manual
// time.
double SecondsOf(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void CountOneCheck(benchmark::State& state, const BenchFile& file)
{
    NativeFileSystem posix;
    CountingFileSystem counting(posix);
    counting.passViews = true;
    CheckResult result;
    const std::int64_t syscalls = ReadSyscallsOf([&] { result = CheckFile(file.path, counting); });
    if (!result.opened)
        state.SkipWithError("the file could not be checked");
    // The found and expected frame counts are only shown side by side; unlike in the analysis
    // benchmark, a difference does not stop the run.
    state.counters["frames"] = static_cast<double>(result.facts.frames);
    state.counters["expected_frames"] = file.frames;
    state.counters["problems"] = static_cast<double>(result.problems.size());
    state.counters["if_views"] = static_cast<double>(counting.calls.views);
    state.counters["if_seeks"] = static_cast<double>(counting.calls.seeks);
    state.counters["read_syscalls"] = static_cast<double>(syscalls);
}

void BM_Check(benchmark::State& state, const BenchFile& file)
{
    CountOneCheck(state, file);
    NativeFileSystem files;
    for (auto _ : state) {
        const CheckResult result = CheckFile(file.path, files);
        benchmark::DoNotOptimize(result.facts.frames);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * file.size);
    state.counters["peak_rss_kib"] = static_cast<double>(PeakResidentKiB());
}

// Both on the same file in every iteration, in alternating order; the time reported is
// the check's.
void BM_CheckAgainstAnalyze(benchmark::State& state, const BenchFile& file)
{
    NativeFileSystem files;
    double check = 0.0;
    double analyze = 0.0;
    bool checkFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            // With checkFirst true, turn 0 checks and turn 1 analyses; with it false, turn 0
            // analyses and turn 1 checks. Either way both run once per iteration.
            if (checkFirst == (turn == 0)) {
                const CheckResult result = CheckFile(file.path, files);
                benchmark::DoNotOptimize(result.facts.frames);
                // Read while the result is still alive, so destroying it is not part of the time.
                const double seconds = SecondsOf(Clock::now() - start);
                check += seconds;
                state.SetIterationTime(seconds);
            } else {
                CMpegAudioFile record("");
                benchmark::DoNotOptimize(record.Analyze(file.path, files));
                analyze += SecondsOf(Clock::now() - start);
            }
        }
        checkFirst = !checkFirst;
    }
    // A ratio of sums, not a mean of ratios: 30 s of checks against 20 s of analyses gives 1.5. It
    // is 0 when no analysis time was gathered.
    state.counters["check_to_analyze"] = analyze > 0.0 ? check / analyze : 0.0;
}

}  // namespace

void RegisterCheckBenchmarks(const std::vector<BenchFile>& files)
{
    for (const BenchFile& file : files) {
        benchmark::RegisterBenchmark(("Check/" + file.name).c_str(), BM_Check, file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("CheckAgainstAnalyze/" + file.name).c_str(),
                                     BM_CheckAgainstAnalyze, file)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
}

}  // namespace bench
