// SPDX-License-Identifier: MIT
// quorvane-bench: makes its files in a fresh temporary directory, runs the benchmarks on
// them and removes them again.
//
//   quorvane-bench [benchmark options]   run (e.g. --benchmark_filter=Analyze/cbr)
//   quorvane-bench --write-files DIR     only write the files into DIR and list them,
//                                        for bench/compare.sh and other tools
//   quorvane-bench --write-library DIR COUNT [PIECE_BYTES]
//                                        write a library of COUNT files cut from hours
//                                        of frames (4 MiB each unless given), for
//                                        bench/compare.sh --library
//   quorvane-bench --analyze FILE        analyse FILE once and print what it cost, for a
//                                        profiler (valgrind --tool=callgrind) or strace
//   quorvane-bench --check FILE          check FILE's stream once and print what it found
//                                        and cost, for the same tools
//   quorvane-bench --time ROUNDS COMMAND...
//                                        time each command line (split at spaces) in
//                                        ROUNDS interleaved rounds after one to warm up,
//                                        and print a line per command: the median, the
//                                        fastest and the slowest round, and the medians
//                                        of user and system time, in milliseconds
//                                        (CommandTimes.h), then how many processors
//                                        other programs kept busy meanwhile, for
//                                        bench/library.sh

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "AnalysisBenchmarks.h"
#include "BenchFiles.h"
#include "CallCounts.h"
#include "CheckBenchmarks.h"
#include "CommandTimes.h"
#ifdef QUORVANE_BENCH_DIALOG
#include "DialogBenchmark.h"
#endif
#include "Fixtures.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "StreamCheck.h"

namespace {

int WriteFilesOnly(const char* directory)
{
    std::vector<bench::BenchFile> files;
    if (!bench::WriteAllBenchFiles(directory, files)) {
        std::fprintf(stderr, "quorvane-bench: cannot write the files into %s\n", directory);
        return 1;
    }
    for (const bench::BenchFile& file : files)
        std::printf("%s\t%lld bytes\t%u frames\n", file.path.c_str(),
                    static_cast<long long>(file.size), file.frames);
    return 0;
}

int WriteLibraryOnly(const char* directory, const char* count, const char* pieceBytes)
{
    char* end = nullptr;
    const unsigned long long files = std::strtoull(count, &end, 10);
    const bool countGood = *count != '\0' && *end == '\0' && files > 0;
    const long long piece = pieceBytes != nullptr ? std::strtoll(pieceBytes, &end, 10) : 4 << 20;
    if (!countGood || (pieceBytes != nullptr && *end != '\0') || piece <= 0) {
        std::fprintf(stderr, "quorvane-bench: --write-library DIR COUNT [PIECE_BYTES]\n");
        return 2;
    }
    std::vector<bench::BenchFile> written;
    const bool good = bench::WriteLibrary(directory, files, piece, written);
    std::int64_t bytes = 0;
    for (const bench::BenchFile& file : written)
        bytes += file.size;
    std::printf("%zu files, %lld bytes in %s\n", written.size(), static_cast<long long>(bytes),
                directory);
    if (!good)
        std::fprintf(stderr, "quorvane-bench: cannot write the library into %s\n", directory);
    return good ? 0 : 1;
}

int AnalyzeOnce(const char* path)
{
    NativeFileSystem posix;
    bench::CountingFileSystem counting(posix);
    counting.passViews = true;
    CMpegAudioFile record("");
    bool opened = false;
    const std::int64_t syscalls =
        bench::ReadSyscallsOf([&] { opened = record.Analyze(path, counting); });
    if (!opened) {
        std::fprintf(stderr, "quorvane-bench: cannot open %s\n", path);
        return 1;
    }
    std::printf(
        "frames %u\ninterface reads %lld\ninterface views %lld\ninterface seeks %lld\n"
        "bytes read %lld\nread system calls %lld\npeak resident KiB %lld\n",
        record.m_nFrames, static_cast<long long>(counting.calls.reads),
        static_cast<long long>(counting.calls.views), static_cast<long long>(counting.calls.seeks),
        static_cast<long long>(counting.calls.bytesRead), static_cast<long long>(syscalls),
        static_cast<long long>(bench::PeakResidentKiB()));
    return 0;
}

int CheckOnce(const char* path)
{
    NativeFileSystem posix;
    bench::CountingFileSystem counting(posix);
    counting.passViews = true;
    CheckResult result;
    const std::int64_t syscalls =
        bench::ReadSyscallsOf([&] { result = CheckFile(path, counting); });
    if (!result.opened) {
        std::fprintf(stderr, "quorvane-bench: cannot open %s\n", path);
        return 1;
    }
    std::printf("verdict %s\nframes %lld\nproblems kept %zu\n", CheckVerdictName(result.verdict),
                static_cast<long long>(result.facts.frames), result.problems.size());
    for (const CheckProblem& problem : result.problems)
        std::printf("  %s: %s\n", ProblemKindName(problem.kind), problem.text.c_str());
    std::printf(
        "interface views %lld\ninterface seeks %lld\nread system calls %lld\n"
        "peak resident KiB %lld\n",
        static_cast<long long>(counting.calls.views), static_cast<long long>(counting.calls.seeks),
        static_cast<long long>(syscalls), static_cast<long long>(bench::PeakResidentKiB()));
    return 0;
}

int TimeCommands(const char* rounds, int count, char** lines)
{
    char* end = nullptr;
    const long n = std::strtol(rounds, &end, 10);
    std::vector<bench::TimedCommand> commands(static_cast<std::size_t>(count));
    bool good = *rounds != '\0' && *end == '\0' && n > 0 && n <= 1000;
    for (int i = 0; i < count && good; ++i)
        good = bench::ParseCommandLine(lines[i], commands[static_cast<std::size_t>(i)]);
    if (!good) {
        std::fprintf(stderr, "quorvane-bench: --time ROUNDS COMMAND...\n");
        return 2;
    }
    std::vector<bench::CommandTimes> times;
    double otherWork = -1;
    if (!bench::TimeInterleaved(commands, static_cast<int>(n), times, otherWork))
        return 1;
    for (std::size_t i = 0; i < times.size(); ++i) {
        std::printf("%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%s\n", times[i].medianMs, times[i].minMs,
                    times[i].maxMs, times[i].userMs, times[i].systemMs, lines[i]);
    }
    std::printf("# other work: %.1f processors busy\n", otherWork);
    return 0;
}

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const fixtures::TempDir directory;
    std::vector<bench::BenchFile> files;
    if (!bench::WriteAllBenchFiles(directory.Path(), files)) {
        std::fprintf(stderr, "quorvane-bench: cannot write the files into %s\n",
                     directory.Path().c_str());
        return 1;
    }
    bench::RegisterAnalyzeBenchmarks(files);
    bench::RegisterCheckBenchmarks(files);
    bench::RegisterReportBenchmark(files.front());
#ifdef QUORVANE_BENCH_DIALOG
    bench::RegisterDialogBenchmark(files.front());
#endif

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-files") == 0)
        return WriteFilesOnly(argv[2]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--write-library") == 0)
        return WriteLibraryOnly(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc == 3 && std::strcmp(argv[1], "--analyze") == 0)
        return AnalyzeOnce(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0)
        return CheckOnce(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "--time") == 0)
        return TimeCommands(argv[2], argc - 3, argv + 3);
#ifdef QUORVANE_BENCH_DIALOG
    return bench::RunWithDialogEnvironment(argc, argv, RunBenchmarks);
#else
    return RunBenchmarks(argc, argv);
#endif
}
