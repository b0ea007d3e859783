// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes, as a file on disk, to the analysis, the report and the tag
// writer, and stops at the first thing that must never happen:
//   - the analysis of a regular file fails, or VALID_DATA disagrees with the frame count;
//   - the real file system read through its buffer, the same read one look at a time
//     (through the recording decorator) and the in-memory one give different results,
//     or the walk differs from the plain one-position-at-a-time walk of ReferenceWalk.h;
//   - a header position is examined twice, or a file of n bytes costs more than n + 1
//     header reads;
//   - the report is not the fourteen lines that start with the file's name;
//   - a save does not end the file with a tag that reads back as written, grows it by
//     other than 128 bytes (no tag before) or 0 (a tag before), or touches the bytes in
//     front of the tag;
//   - the removal that follows does not give back the file as it was without its tag;
//   - the stream check gives different results on disk, in memory and read by read, keeps
//     more than its limit of recurring problems, gives a verdict other than the worst of
//     the problems it found, an offset outside the file, problems out of file order,
//     facts that contradict themselves, or "ok" with a problem.
// A crash or a sanitizer report ends the run the same way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Fixtures.h"
#include "InfoReport.h"
#include "MemoryFileSystem.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "RecordingFileSystem.h"
#include "ReferenceWalk.h"
#include "StreamCheck.h"
#include "StreamFixtures.h"

namespace {

using fixtures::Bytes;

constexpr std::size_t kTagSize = 128;
constexpr std::size_t kReportLines = 14;

void Check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// One scratch directory per fuzzing process, removed when it ends normally.
const fixtures::TempDir& ScratchDir()
{
    static const fixtures::TempDir dir;
    return dir;
}

bool SameAnalysis(const CMpegAudioFile& a, const CMpegAudioFile& b)
{
    return a.m_nValidity == b.m_nValidity && a.GetTagValues() == b.GetTagValues()
        && a.m_nFrames == b.m_nFrames && a.m_nLength == b.m_nLength && a.m_nVersion == b.m_nVersion
        && a.m_nLayer == b.m_nLayer && a.m_bProtected == b.m_bProtected
        && a.m_nBitrate == b.m_nBitrate && a.m_nSampleRate == b.m_nSampleRate
        && a.m_nChannelMode == b.m_nChannelMode && a.m_nEmphasis == b.m_nEmphasis
        && a.m_bCopyright == b.m_bCopyright && a.m_bOriginal == b.m_bOriginal;
}

bool SameTagFields(const CMpegAudioFile& a, const CMpegAudioFile& b)
{
    return a.GetTagValues() == b.GetTagValues();
}

std::size_t CountLineEnds(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

bool StartsWith(const Bytes& bytes, const Bytes& prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

CMpegAudioFile AnalyzeOnDisk(const std::string& path, const Bytes& input)
{
    NativeFileSystem disk;
    fixtures::RecordingFileSystem recorded(disk);
    recorded.keepReads = true;
    CMpegAudioFile file;
    Check(file.Analyze(path, recorded), "the analysis of a regular file succeeds");
    Check(((file.m_nValidity & VALID_DATA) != 0) == (file.m_nFrames > 0),
          "VALID_DATA is set exactly when frames were counted");
    Check(fixtures::KeepsWorkBound(recorded.SearchReads(), input),
          "each position is examined once, at most n + 1 header reads");

    // The buffer's own View, with its loads and its edges, is what the program uses;
    // the decorator above makes each look a read and a seek back.
    CMpegAudioFile buffered;
    Check(buffered.Analyze(path, disk), "the analysis through the read buffer succeeds");
    Check(SameAnalysis(file, buffered), "the buffered and the read-by-read analysis agree");

    fixtures::MemoryFileSystem memory;
    memory.files[path] = input;
    CMpegAudioFile inMemory;
    Check(inMemory.Analyze(path, memory), "the in-memory analysis succeeds");
    Check(SameAnalysis(file, inMemory), "the disk and the in-memory analysis agree");
    Check(reference::Agrees(file, reference::Walker(input).Run()),
          "the walk agrees with the plain one");
    return file;
}

void CheckReport(const CMpegAudioFile& file, const std::string& path)
{
    const std::string report = BuildInfoReport(file, true, path);
    const std::string firstLine = "File: " + path + "\r\n";
    Check(report.compare(0, firstLine.size(), firstLine) == 0, "the report starts with the file");
    Check(CountLineEnds(report) == kReportLines, "the report has its fourteen lines");
}

// Saves the analysed fields unchanged, as the dialog does when nothing was edited.
void CheckSaveAndRemove(const CMpegAudioFile& analysed, const std::string& path, const Bytes& input)
{
    const bool hadTag = (analysed.m_nValidity & VALID_TAG) != 0;
    const std::size_t audioSize = input.size() - (hadTag ? kTagSize : 0);
    const Bytes audio(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(audioSize));

    CMpegAudioFile saving = analysed;
    Check(saving.WriteTag(path, false), "a save to a regular file succeeds");
    const Bytes saved = fixtures::ReadFile(path);
    Check(saved.size() == audioSize + kTagSize, "the save grows the file by 128 or 0 bytes");
    Check(StartsWith(saved, audio), "the save leaves the bytes before the tag alone");
    Check(saved[audioSize] == 'T' && saved[audioSize + 1] == 'A' && saved[audioSize + 2] == 'G',
          "the last 128 bytes begin with TAG");

    CMpegAudioFile reread;
    Check(reread.Analyze(path), "the saved file can be analysed");
    Check((reread.m_nValidity & VALID_TAG) != 0, "the saved tag is found");
    Check(SameTagFields(reread, analysed), "the saved tag reads back as written");

    CMpegAudioFile removing;
    Check(removing.WriteTag(path, true), "a removal from a regular file succeeds");
    Check(fixtures::ReadFile(path) == audio, "the removal gives back the file without its tag");
}

bool Recurs(ProblemKind kind)
{
    return kind == ProblemKind::Gap || kind == ProblemKind::CrcMismatch
        || kind == ProblemKind::StreamChange || kind == ProblemKind::JoinedStream;
}

void CheckCheckResult(const CheckResult& result, const Bytes& input)
{
    const auto size = static_cast<FileOffset>(input.size());
    Check(result.opened, "the check opens a regular file");
    CheckVerdict worst = CheckVerdict::Ok;
    std::size_t recurring = 0;
    std::size_t onceKinds[kProblemKindCount] = {};
    FileOffset previous = 0;
    bool notMpeg = false;
    for (const CheckProblem& p : result.problems) {
        worst = std::max(worst, VerdictOf(p.kind));
        recurring += Recurs(p.kind) ? 1 : 0;
        if (!Recurs(p.kind))
            ++onceKinds[static_cast<std::size_t>(p.kind)];
        Check(p.offset >= 0 && p.offset <= size, "a problem lies inside the file");
        Check(p.offset >= previous, "the problems come in file order");
        Check(!p.text.empty(), "every problem says what it is");
        previous = p.offset;
        notMpeg = notMpeg || p.kind == ProblemKind::NotMpeg;
    }
    for (std::size_t kind = 0; kind < kProblemKindCount; ++kind) {
        Check(onceKinds[kind] <= 1, "a once-a-file problem comes at most once");
        Check(result.dropped[kind] >= 0, "the dropped counts are counts");
        Check(result.dropped[kind] == 0 || Recurs(static_cast<ProblemKind>(kind)),
              "only recurring problems are dropped");
        if (result.dropped[kind] > 0)
            worst = std::max(worst, VerdictOf(static_cast<ProblemKind>(kind)));
    }
    Check(recurring <= kMaxKeptProblems, "no more recurring problems are kept than the limit");
    Check(recurring == kMaxKeptProblems
              || std::all_of(result.dropped.begin(), result.dropped.end(),
                             [](std::int64_t n) { return n == 0; }),
          "problems are dropped only once the list is full");
    Check(result.verdict == worst, "the verdict is the worst problem's");
    Check((result.verdict == CheckVerdict::Ok) == result.problems.empty(),
          "ok exactly when no problem was found");

    const StreamFacts& f = result.facts;
    Check(f.fileSize == size, "the size is the file's");
    Check(f.frames >= 0 && f.crcFramesChecked >= 0, "the counts are counts");
    Check(!notMpeg || f.frames == 0, "a file without MPEG audio has no frames");
    if (f.frames > 0) {
        Check(f.audioStart <= f.audioEnd && f.audioEnd <= size, "the audio lies inside the file");
        Check(f.seconds > 0.0, "frames play for some time");
    }
}

// The stream check through the buffered file on disk, in memory and one read at a time.
void CheckStreamCheck(const std::string& path, const Bytes& input)
{
    NativeFileSystem disk;
    const CheckResult onDisk = CheckFile(path, disk);
    CheckCheckResult(onDisk, input);

    fixtures::MemoryFileSystem memory;
    memory.files[path] = input;
    Check(fixtures::SameCheck(onDisk, CheckFile(path, memory)), "the check on disk and in memory agree");
    fixtures::RecordingFileSystem readByRead(memory);
    Check(fixtures::SameCheck(onDisk, CheckFile(path, readByRead)), "the check read by read agrees");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, data + size);
    const std::string path = ScratchDir().Write("input.mp3", input);

    const CMpegAudioFile analysed = AnalyzeOnDisk(path, input);
    CheckStreamCheck(path, input);
    CheckReport(analysed, path);
    CheckSaveAndRemove(analysed, path, input);
    return 0;
}
