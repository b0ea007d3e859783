// SPDX-License-Identifier: MIT
#include "AnalysisBenchmarks.h"

#include <benchmark/benchmark.h>

#include "CallCounts.h"
#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "ReadBuffer.h"

namespace bench {
namespace {

// Times the analysis and the report building on generated files. BM_Analyze first runs one
// analysis through a counting wrapper, which fills the counters, and then times fresh records on
// the plain file system, so that counting costs nothing in the timed loop. A failed or miscounting
// first run marks the state with an error, after which the library does not run the loop. The
// report benchmark analyses once outside its loop and times the building alone.
void CountOneAnalysis(benchmark::State& state, const BenchFile& file)
{
    NativeFileSystem posix;
    CountingFileSystem counting(posix);
    counting.passViews = true;
    CMpegAudioFile record("");
    bool opened = false;
    const std::int64_t syscalls =
        ReadSyscallsOf([&] { opened = record.Analyze(file.path, counting); });
    if (!opened)
        state.SkipWithError("the file could not be analysed");

    state.counters["frames"] = record.m_nFrames;
    state.counters["expected_frames"] = file.frames;
    state.counters["if_reads"] = static_cast<double>(counting.calls.reads);
    state.counters["if_views"] = static_cast<double>(counting.calls.views);
    state.counters["if_seeks"] = static_cast<double>(counting.calls.seeks);
    state.counters["read_syscalls"] = static_cast<double>(syscalls);
    // Whole buffer fills plus 30 calls of slack, shown beside the measured count for comparison;
    // nothing here fails when the count exceeds it.
    state.counters["read_syscall_bound"] =
        static_cast<double>(file.size / static_cast<std::int64_t>(ReadBuffer::kSize) + 30);
    if (record.m_nFrames != file.frames)
        state.SkipWithError("the walk did not count the frames written");
}

void BM_Analyze(benchmark::State& state, const BenchFile& file)
{
    CountOneAnalysis(state, file);
    NativeFileSystem files;
    for (auto _ : state) {
        CMpegAudioFile record("");
        benchmark::DoNotOptimize(record.Analyze(file.path, files));
        benchmark::DoNotOptimize(record.m_nFrames);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * file.size);
    // The peak belongs to the whole process, so the figure can come from an earlier, larger
    // benchmark of the same run.
    state.counters["peak_rss_kib"] = static_cast<double>(PeakResidentKiB());
}

void BM_BuildInfoReport(benchmark::State& state, const BenchFile& file)
{
    CMpegAudioFile record("");
    const bool opened = record.Analyze(file.path);
    for (auto _ : state) {
        std::string report = BuildInfoReport(record, opened, file.path);
        benchmark::DoNotOptimize(report);
    }
}

}  // namespace

void RegisterAnalyzeBenchmarks(const std::vector<BenchFile>& files)
{
    for (const BenchFile& file : files) {
        benchmark::RegisterBenchmark(("Analyze/" + file.name).c_str(), BM_Analyze, file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

void RegisterReportBenchmark(const BenchFile& file)
{
    benchmark::RegisterBenchmark(("BuildInfoReport/" + file.name).c_str(), BM_BuildInfoReport,
                                 file);
}

}  // namespace bench
