// SPDX-License-Identifier: MIT
#include "Progress.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "Terminal.h"

namespace {

// Turns the counts of a run into text and keeps one line of it redrawn on standard error. FileDone
// adds to two atomic counters; Update reads them, builds the line with ProgressText and remembers
// how many characters it drew, so that the next Update or Clear can blank them. The drawing
// members are plain ones, so Update, MakeRoom and Finish must not run at the same time as one
// another. MakeRoom has to come before other output to the same screen, and Finish replaces the
// line with the summary.
constexpr std::chrono::milliseconds kRedrawInterval{100};
constexpr std::size_t kDefaultWidth = 80;

// The columns of the terminal on standard error; 80 where it does not say.
std::size_t TerminalWidth()
{
#ifndef _WIN32
    winsize size{};
    // A terminal may report 0 columns when its size is unknown. Update takes one off the width, so
    // 0 must not get through.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return kDefaultWidth;
}

std::string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Rate(std::uint64_t bytes, double seconds)
{
    // No time has passed, so there is nothing to divide by; ProgressText drops an empty part
    // together with its comma.
    if (seconds <= 0.0)
        return "";
    return ByteCount(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) + "/s";
}

// The time the rest takes at the rate so far; empty before anything was done.
std::string TimeLeft(std::uint64_t bytesDone, std::uint64_t bytesFound, double seconds)
{
    // With more done than found, the unsigned subtraction below would wrap round to a huge rest.
    if (bytesDone == 0 || seconds <= 0.0 || bytesDone > bytesFound)
        return "";
    // 250 of 1000 bytes done in 2 seconds leave 750 * 2 / 250 = 6 seconds, shown as "0:06 left".
    const double rest =
        static_cast<double>(bytesFound - bytesDone) * seconds / static_cast<double>(bytesDone);
    return Duration(static_cast<std::uint64_t>(rest + 0.5)) + " left";
}

// A sum of lengths in whole seconds, rounded once at the end.
std::uint64_t WholeSecondsOf(double seconds)
{
    return seconds > 0.0 ? static_cast<std::uint64_t>(std::llround(seconds)) : 0;
}

}  // namespace

std::string ByteCount(std::uint64_t bytes)
{
    constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // 3145728 bytes start as 3072.0 KiB and take one more division to "3.0 MiB". The bound on the
    // unit keeps anything larger in TiB.
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    return OneDecimal(value) + " " + kUnits[unit];
}

std::string Duration(std::uint64_t seconds)
{
    char text[48];
    // 3725 seconds give h = 1, m = 2, s = 5 and so "1:02:05"; below an hour the hours are left
    // out.
    const unsigned long long s = seconds % 60, m = seconds / 60 % 60, h = seconds / 3600;
    if (h == 0)
        std::snprintf(text, sizeof text, "%llu:%02llu", m, s);
    else
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", h, m, s);
    return text;
}

std::string ProgressText(std::size_t filesDone, std::size_t filesFound, std::uint64_t bytesDone,
                         std::uint64_t bytesFound, double seconds)
{
    std::string text = std::to_string(filesDone) + " of " + std::to_string(filesFound) + " files, "
        + ByteCount(bytesDone) + " of " + ByteCount(bytesFound);
    for (const std::string& part :
         {Rate(bytesDone, seconds), TimeLeft(bytesDone, bytesFound, seconds)}) {
        if (!part.empty())
            text += ", " + part;
    }
    return text;
}

std::string SummaryText(const RunTotals& totals, double seconds)
{
    // A check names failed files only when there are some; the other summary gives the count even
    // when it is 0.
    std::string text = totals.checking
        ? std::to_string(totals.files) + " files: " + std::to_string(totals.ok) + " ok, "
            + std::to_string(totals.warnings)
            + (totals.warnings == 1 ? " warning, " : " warnings, ") + std::to_string(totals.damaged)
            + " damaged, " + ByteCount(totals.bytes)
            + (totals.failed != 0 ? ", " + std::to_string(totals.failed) + " failed" : "")
        : std::to_string(totals.files) + " files, " + std::to_string(totals.frames) + " frames, "
            + Duration(WholeSecondsOf(totals.seconds)) + " playing time, " + ByteCount(totals.bytes)
            + ", " + std::to_string(totals.failed) + " failed";
    if (totals.unreadable != 0)
        text += ", " + std::to_string(totals.unreadable) + " unreadable entries";
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    return text + ", " + time;
}

ProgressDisplay::ProgressDisplay(bool shown, const char* program, std::size_t filesFound,
                                 std::uint64_t bytesFound)
    : m_shown(shown),
      m_outputIsTerminal(shown && IsTerminal(stdout)),
      m_prefix(std::string(program) + ": "),
      m_filesFound(filesFound),
      m_bytesFound(bytesFound),
      m_start(std::chrono::steady_clock::now()),
      m_lastDraw(m_start - kRedrawInterval)
{
}

void ProgressDisplay::FileDone(std::uint64_t bytes)
{
    // Relaxed order is enough because the counters publish no other data; a redraw between the two
    // additions merely shows the bytes one file ahead.
    m_bytesDone.fetch_add(bytes, std::memory_order_relaxed);
    m_filesDone.fetch_add(1, std::memory_order_relaxed);
}

void ProgressDisplay::Update(bool now)
{
    if (!m_shown)
        return;
    const auto time = std::chrono::steady_clock::now();
    // After Clear the drawn length is 0, so the next call draws at once instead of waiting out the
    // interval.
    if (!now && m_drawnLength != 0 && time - m_lastDraw < kRedrawInterval)
        return;
    m_lastDraw = time;
    std::string line = m_prefix
        + ProgressText(m_filesDone.load(std::memory_order_relaxed), m_filesFound,
                       m_bytesDone.load(std::memory_order_relaxed), m_bytesFound, Elapsed());
    const std::size_t width = TerminalWidth();
    // The last column stays free: at a width of 80 the line is cut to 79 characters.
    if (line.size() >= width)
        line.resize(width - 1);
    const std::size_t length = line.size();
    // Spaces wipe the tail of a longer earlier line: 60 characters after 64 get four. The length
    // kept below leaves them out.
    if (length < m_drawnLength)
        line.append(m_drawnLength - length, ' ');
    Write("\r" + line);
    m_drawnLength = length;
}

void ProgressDisplay::MakeRoom(bool forStandardError)
{
    if (forStandardError || m_outputIsTerminal)
        Clear();
}

void ProgressDisplay::Clear()
{
    if (m_drawnLength == 0)
        return;
    Write("\r" + std::string(m_drawnLength, ' ') + "\r");
    m_drawnLength = 0;
}

void ProgressDisplay::Finish(const RunTotals& totals)
{
    if (!m_shown)
        return;
    Clear();
    Write(m_prefix + SummaryText(totals, Elapsed()) + "\n");
}

void ProgressDisplay::Write(const std::string& text)
{
    // Standard output may share the screen: what it holds goes first.
    std::cout.flush();
    std::cerr << text << std::flush;
}

double ProgressDisplay::Elapsed() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}
