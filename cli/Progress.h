// SPDX-License-Identifier: MIT
#pragma once
// The progress line and the closing summary of a run over many files, for a person
// watching a terminal: both go to standard error, and only while it is a terminal, so a
// pipe or a log file gets exactly what a run without them would give.
//
// The line is redrawn in place with a carriage return and overwritten with spaces, which
// every terminal understands (no escape sequences, no terminal database); it is kept
// shorter than the terminal is wide, since a wrapped line cannot be redrawn in place.
// Debian offers no C++ library for such a line, so it is this small one.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// What a run found, added up as its files are handed over.
struct RunTotals {
    std::size_t files = 0;
    std::uint64_t frames = 0;
    double seconds = 0.0;  // play length, the files' exact lengths added up
    std::uint64_t bytes = 0;
    std::size_t failed = 0;      // files that could not be analysed
    std::size_t unreadable = 0;  // entries of folders that could not be read

    // A check's verdicts, which its summary gives instead of frames and playing time.
    bool checking = false;
    std::size_t ok = 0;
    std::size_t warnings = 0;
    std::size_t damaged = 0;
};

// "120 of 413 files, 480.0 MiB of 1.6 GiB, 2.3 GiB/s, 0:01 left"
std::string ProgressText(std::size_t filesDone, std::size_t filesFound, std::uint64_t bytesDone,
                         std::uint64_t bytesFound, double seconds);

// "413 files, 3478125 frames, 27:31:04 playing time, 1.6 GiB, 0 failed, 0.06 s"; for a
// check "413 files: 409 ok, 1 warning, 3 damaged, 1.6 GiB, 0.52 s"
std::string SummaryText(const RunTotals& totals, double seconds);

// "1.6 GiB", "512 bytes"
std::string ByteCount(std::uint64_t bytes);

// "0:07", "27:31:04"
std::string Duration(std::uint64_t seconds);

class ProgressDisplay {
public:
    // Shows nothing at all unless `shown`.
    ProgressDisplay(bool shown, const char* program, std::size_t filesFound,
                    std::uint64_t bytesFound);

    // From any thread: one more file analysed.
    void FileDone(std::uint64_t bytes);

    // Redraws the line when it is due (a few times a second) or `now`.
    void Update(bool now = false);

    // Takes the line away before output that would land on the same screen: anything on
    // standard error, and standard output when it is a terminal too. The next Update
    // draws the line again.
    void MakeRoom(bool forStandardError);

    // Takes the line away and prints the summary.
    void Finish(const RunTotals& totals);

private:
    void Clear();
    void Write(const std::string& text);
    double Elapsed() const;

    const bool m_shown;
    const bool m_outputIsTerminal;
    const std::string m_prefix;
    const std::size_t m_filesFound;
    const std::uint64_t m_bytesFound;
    const std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
    std::size_t m_drawnLength = 0;  // characters of the line on screen, 0 when none
    std::atomic<std::size_t> m_filesDone{0};
    std::atomic<std::uint64_t> m_bytesDone{0};
};
