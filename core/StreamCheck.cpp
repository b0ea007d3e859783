// SPDX-License-Identifier: MIT
// The stream check's walk (StreamCheck.h).
//
// 1. The tags: the ID3v2 tags at the start (each directly behind the one before) give
//    where the audio should start; the tags at the end (EndTags.h) where it must end.
// 2. The first frame: the first place behind the tags where a stream begins, confirmed
//    by the frames that follow (StreamSearch.h). Where it is not where the tags say, the
//    bytes between are explained: the tag's size is wrong (its frames run on, or the
//    first frames lie inside the space it claims), or they are junk.
// 3. The walk, frame by frame: each header must carry the stream; its CRC is compared
//    where it has one; the first frame may be the encoder's header frame, and a later
//    one that is means a second encoding. Where the next header is not the stream's,
//    either a new stream starts right there (confirmed by three headers), or the walk
//    looks for the stream again from just behind the last frame's header (the frame may
//    have been cut short), past any distance, and counts what lies between as a gap.
//    Where nothing follows, the rest is trailing data; where the last frame runs past
//    the end of the audio, it is truncated.
// 4. The end: the header frame's counts against what the walk found, and a varying
//    bitrate without a header.

#include "StreamCheck.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ByteOrder.h"
#include "CheckWording.h"
#include "EndTags.h"
#include "FileSignatures.h"
#include "FrameCrc.h"
#include "Id3v2Header.h"
#include "NativeFileSystem.h"
#include "StreamSearch.h"
#include "StreamWindow.h"
#include "TagFields.h"

namespace wording = check_wording;
using namespace frame_header;
using namespace stream_search;

// Every kind, in the order of the enumeration: its stable name, its verdict, and whether
// it can recur along a stream (and so counts toward the kept problems' limit).
struct ProblemKindRow {
    ProblemKind kind;
    const char* name;
    CheckVerdict verdict;
    bool recurs;
};
// clang-format off
constexpr ProblemKindRow kProblemKinds[] = {
    {ProblemKind::Truncated,       "truncated",         CheckVerdict::Damaged, false},
    {ProblemKind::Gap,             "gap",               CheckVerdict::Damaged, true},
    {ProblemKind::StaleVbrHeader,  "stale-vbr-header",  CheckVerdict::Damaged, false},
    {ProblemKind::StreamChange,    "stream-change",     CheckVerdict::Damaged, true},
    {ProblemKind::JoinedStream,    "joined-stream",     CheckVerdict::Damaged, true},
    {ProblemKind::CrcMismatch,     "crc-mismatch",      CheckVerdict::Damaged, true},
    {ProblemKind::Id3v2Size,       "id3v2-size",        CheckVerdict::Damaged, false},
    {ProblemKind::Id3v2Cut,        "id3v2-cut",         CheckVerdict::Damaged, false},
    {ProblemKind::NotMpeg,         "not-mpeg",          CheckVerdict::Damaged, false},
    {ProblemKind::ReadError,       "read-error",        CheckVerdict::Damaged, false},
    {ProblemKind::JunkBeforeAudio, "junk-before-audio", CheckVerdict::Warning, false},
    {ProblemKind::TrailingData,    "trailing-data",     CheckVerdict::Warning, false},
    {ProblemKind::NoVbrHeader,     "no-vbr-header",     CheckVerdict::Warning, false},
};
// clang-format on
static_assert(sizeof(kProblemKinds) / sizeof(kProblemKinds[0]) == kProblemKindCount);

constexpr bool RowsFollowTheEnumeration()
{
    for (std::size_t i = 0; i < kProblemKindCount; ++i) {
        if (static_cast<std::size_t>(kProblemKinds[i].kind) != i)
            return false;
    }
    return true;
}
static_assert(RowsFollowTheEnumeration());

const char* ProblemKindName(ProblemKind kind)
{
    return kProblemKinds[static_cast<std::size_t>(kind)].name;
}

CheckVerdict VerdictOf(ProblemKind kind)
{
    return kProblemKinds[static_cast<std::size_t>(kind)].verdict;
}

const char* CheckVerdictName(CheckVerdict verdict)
{
    switch (verdict) {
    case CheckVerdict::Ok:
        return "ok";
    case CheckVerdict::Warning:
        return "warning";
    case CheckVerdict::Damaged:
        return "damaged";
    }
    return "";
}

namespace {

// The bytes of a frame the checks of every frame read: the CRC word and what it covers,
// and the places of the header frames' tags.
constexpr std::size_t kFrameLook = frame_crc::kMaxCheckedBytes;
static_assert(kFrameLook >= vbr_header::kTagPlacesEnd);
// The bytes the first frame is looked at for the encoder's header.
constexpr std::size_t kStepLook = std::max(kFrameLook, vbr_header::kReach);

// What the walk's loop keeps of a header of the stream it has met.
struct KeptHeader {
    KeptHeader(std::uint32_t h, std::int32_t frameLength)
        : header(h),
          length(static_cast<std::size_t>(frameLength)),
          protectedFrame(DecodeProtected(h) != 0),
          bitrateBit(1u << BitrateIndex(h))
    {
    }

    std::uint32_t header;
    std::size_t length;
    bool protectedFrame;
    std::uint32_t bitrateBit;
};

// Where a header frame's tag would lie in a frame of a Layer III stream
// (VbrHeader.h), for the look at every frame: the frame must show kTagPlacesEnd bytes.
// The tags are compared as words in the machine's own byte order, as they are loaded.
class TagPlaces {
public:
    explicit TagPlaces(const Stream& stream)
        : m_layer3(stream.Layer() == 3),
          m_xing(vbr_header::XingOffset(stream.Version() == MPEG_1, IsMono(stream.First()))),
          m_xingWord(NativeWord(vbr_header::kXingWord)),
          m_infoWord(NativeWord(vbr_header::kInfoWord)),
          m_vbriWord(NativeWord(vbr_header::kVbriWord))
    {
    }

    bool In(const unsigned char* frame, bool protectedFrame) const
    {
        if (!m_layer3)
            return false;
        const std::uint32_t xing = Load(frame + m_xing);
        if (xing == m_xingWord || xing == m_infoWord
            || Load(frame + vbr_header::kVbriOffset) == m_vbriWord)
            return true;
        if (!protectedFrame)
            return false;
        const std::uint32_t shifted = Load(frame + m_xing + vbr_header::kCrcShift);
        return shifted == m_xingWord || shifted == m_infoWord;
    }

private:
    static std::uint32_t Load(const unsigned char* bytes)
    {
        std::uint32_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    // The word that loading the tag's four bytes from memory gives.
    static std::uint32_t NativeWord(std::uint32_t bigEndian)
    {
        const unsigned char bytes[4] = {static_cast<unsigned char>(bigEndian >> 24),
                                        static_cast<unsigned char>(bigEndian >> 16),
                                        static_cast<unsigned char>(bigEndian >> 8),
                                        static_cast<unsigned char>(bigEndian)};
        return Load(bytes);
    }

    bool m_layer3;
    std::size_t m_xing;
    std::uint32_t m_xingWord;
    std::uint32_t m_infoWord;
    std::uint32_t m_vbriWord;
};

// The ID3v2 tags at the start of the file.
struct LeadingTags {
    std::int64_t count = 0;
    FileOffset lastStart = -1;  // the last tag's header
    FileOffset lastSize = 0;    // what that header says the whole tag takes
    unsigned char lastHeader[id3v2::kHeaderSize] = {};
    FileOffset end = 0;        // behind the last: where the audio should start
    FileOffset brokenAt = -1;  // "ID3" where the tags end, with fields no tag has
};

// The frame before the walk's place.
struct LastFrame {
    FileOffset at = -1;  // -1: none yet
    std::int32_t length = 0;
    bool counted = false;  // audio, not a header frame
};

class Checker {
public:
    Checker(AudioFileHandle& file, CheckResult& result)
        : m_window(file),
          m_search(m_window),
          m_result(result),
          m_facts(result.facts)
    {
    }

    void Run()
    {
        if (m_window.MeasureSize(m_size)) {
            m_search.SetFileSize(m_size);
            m_facts.fileSize = m_size;
            m_facts.audioStart = m_size;
            if (FindAudioStart())
                Walk();
            Finish();
        }
        // Whatever was found up to an I/O error stands; the error ends the check.
        if (m_window.Failed()) {
            const FileOffset at = m_window.FailedAt();
            Report(ProblemKind::ReadError, at, [at] { return wording::ReadError(at); });
        }
        std::stable_sort(
            m_result.problems.begin(), m_result.problems.end(),
            [](const CheckProblem& a, const CheckProblem& b) { return a.offset < b.offset; });
    }

private:
    // --- Problems ---

    // Counts the problem toward the verdict, and keeps it while there is room, only then
    // writing its text.
    template <class MakeText>
    void Report(ProblemKind kind, FileOffset at, MakeText makeText)
    {
        const ProblemKindRow& row = kProblemKinds[static_cast<std::size_t>(kind)];
        m_result.verdict = std::max(m_result.verdict, row.verdict);
        if (row.recurs && m_keptRecurring >= kMaxKeptProblems) {
            ++m_result.dropped[static_cast<std::size_t>(kind)];
            return;
        }
        m_keptRecurring += row.recurs ? 1 : 0;
        m_result.problems.push_back({kind, at, makeText()});
    }

    // --- Reading ---

    bool Look(FileOffset at, std::size_t look, const unsigned char*& bytes, std::size_t& shown)
    {
        if (m_window.Look(at, look, bytes, shown))
            return true;
        m_done = true;
        return false;
    }

    // How many of the bytes from `from` to `to` are zero.
    std::int64_t ZeroBytes(FileOffset from, FileOffset to)
    {
        std::int64_t zeros = 0;
        while (from < to) {
            const unsigned char* bytes = nullptr;
            std::size_t shown = 0;
            if (!Look(from, kSearchChunk, bytes, shown) || shown == 0)
                break;
            const auto n = static_cast<std::size_t>(
                std::min<FileOffset>(to - from, static_cast<FileOffset>(shown)));
            zeros += static_cast<std::int64_t>(std::count(bytes, bytes + n, 0));
            from += static_cast<FileOffset>(n);
        }
        return zeros;
    }

    // The tag that starts at `at` and ends by `to`: its name and where it ends. Null
    // where there is none.
    const char* TagAt(FileOffset at, FileOffset to, FileOffset& end)
    {
        const unsigned char* b = nullptr;
        std::size_t shown = 0;
        if (!Look(at, kSignatureReach, b, shown))
            return nullptr;
        const auto size = [&](FileOffset bytes) {
            return at + bytes <= to ? (end = at + bytes, true) : false;
        };
        if (shown >= id3v2::kHeaderSize && id3v2::IsHeader(b) && size(id3v2::TotalSize(b)))
            return EndTagName(EndTagKind::Id3v2);
        if (shown >= 3 && std::memcmp(b, "TAG", 3) == 0 && size(static_cast<FileOffset>(kTagSize)))
            return EndTagName(EndTagKind::Id3v1);
        if (shown >= 16 && std::memcmp(b, "APETAGEX", 8) == 0) {
            if (size(ApeSizeIn(b) + kApeHeaderSize))  // the header, then items and footer
                return EndTagName(EndTagKind::Ape);
        }
        return nullptr;
    }

    // What the bytes from `from` to `to` are, where that can be told: tags one after
    // another (two files joined leave the first one's end tags and the next one's
    // ID3v2 tag), a file of another kind, zeros. Empty where nothing can be said.
    std::string Describe(FileOffset from, FileOffset to)
    {
        constexpr int kMostTagsNamed = 4;
        std::string tags;
        FileOffset at = from;
        FileOffset end = 0;
        for (int i = 0; i < kMostTagsNamed && at < to; ++i) {
            const char* name = TagAt(at, to, end);
            if (name == nullptr)
                break;
            tags += (tags.empty() ? "" : ", then ") + std::string(name);
            at = end;
        }
        if (!tags.empty())
            return at == to ? tags : tags + ", then other data";
        const unsigned char* b = nullptr;
        std::size_t shown = 0;
        if (to <= from || !Look(from, kSignatureReach, b, shown))
            return "";
        const auto stretch =
            static_cast<std::size_t>(std::min<FileOffset>(to - from, kSignatureReach));
        if (const FileSignature* s = FindFileSignature(b, std::min(shown, stretch)))
            return s->what;
        const std::int64_t zeros = ZeroBytes(from, to);
        if (zeros == to - from)
            return "all zeros";
        if (zeros * 2 >= to - from)
            return wording::Number(zeros) + " of them zeros";
        return "";
    }

    // Whether the bytes from `from` to `to` are all zero; stops at the first that is not.
    bool AllZero(FileOffset from, FileOffset to)
    {
        while (from < to) {
            const unsigned char* bytes = nullptr;
            std::size_t shown = 0;
            if (!Look(from, kSearchChunk, bytes, shown) || shown == 0)
                return false;
            const auto n = static_cast<std::size_t>(
                std::min<FileOffset>(to - from, static_cast<FileOffset>(shown)));
            if (std::any_of(bytes, bytes + n, [](unsigned char b) { return b != 0; }))
                return false;
            from += static_cast<FileOffset>(n);
        }
        return true;
    }

    void SetAudioLimit(FileOffset limit)
    {
        m_audioLimit = limit;
        m_search.SetAudioLimit(limit);
    }

    // --- The start ---

    bool ReadLeadingTags(LeadingTags& tags)
    {
        FileOffset at = 0;
        while (at <= m_size) {
            const unsigned char* b = nullptr;
            std::size_t shown = 0;
            if (!Look(at, id3v2::kHeaderSize, b, shown))
                return false;
            if (shown < id3v2::kHeaderSize)
                break;
            if (!id3v2::IsHeader(b)) {
                if (std::memcmp(b, "ID3", 3) == 0)
                    tags.brokenAt = at;
                break;
            }
            ++tags.count;
            tags.lastStart = at;
            tags.lastSize = id3v2::TotalSize(b);
            std::memcpy(tags.lastHeader, b, id3v2::kHeaderSize);
            at += tags.lastSize;
        }
        tags.end = at;
        return true;
    }

    // Where the frames of the last leading tag end, read from their headers: 6 bytes
    // (ID3v2.2: a three-letter name and a 24-bit size) or 10 (a four-letter name, a size
    // that is plain in 2.3 and syncsafe in 2.4, two flag bytes) before each frame's data;
    // they end where a name is no name (padding is zeros). -1 where that cannot be
    // told: a 2.2 or 2.3 tag unsynchronised as a whole counts its frames' sizes before
    // that, and so does not match its bytes.
    FileOffset Id3v2FramesEnd(const LeadingTags& tags, FileOffset audio)
    {
        const int major = tags.lastHeader[3];
        const unsigned char flags = tags.lastHeader[5];
        if (major < 2 || major > 4 || (major < 4 && (flags & id3v2::kUnsynchronisationFlag) != 0))
            return -1;
        const std::size_t nameBytes = major == 2 ? 3 : 4;
        const std::size_t headerBytes = major == 2 ? 6 : 10;
        FileOffset at = tags.lastStart + static_cast<FileOffset>(id3v2::kHeaderSize);
        const unsigned char* b = nullptr;
        std::size_t shown = 0;
        if (major > 2 && (flags & id3v2::kExtendedHeaderFlag) != 0) {
            if (!Look(at, 4, b, shown) || shown < 4)
                return -1;
            at += major == 3 ? 4 + static_cast<FileOffset>(BigEndian32(b)) : SyncsafeOrPlain(b);
        }
        while (at < audio) {
            if (!Look(at, headerBytes, b, shown) || shown < headerBytes)
                break;
            const bool named = std::all_of(b, b + nameBytes, [](unsigned char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            });
            if (!named)
                break;
            const FileOffset size = major == 2
                ? static_cast<FileOffset>(BigEndian32(b + 2) & 0xFFFFFFu)
                : major == 3 ? static_cast<FileOffset>(BigEndian32(b + 4))
                             : SyncsafeOrPlain(b + 4);
            at += static_cast<FileOffset>(headerBytes) + size;
        }
        return at <= audio ? at : -1;
    }

    // A 2.4 size, syncsafe as the standard has it, or plain where a byte is above 0x7F,
    // as some taggers wrote it.
    static FileOffset SyncsafeOrPlain(const unsigned char* b)
    {
        if ((b[0] | b[1] | b[2] | b[3]) < 0x80)
            return id3v2::Syncsafe(b);
        return static_cast<FileOffset>(BigEndian32(b));
    }

    // A size too large: the tag claims the first frames. Looks in the last tag's body for
    // a stream whose frames run through the end the tag claims and on to the first frame
    // found behind it (`audio`, or -1 where none was).
    bool FindAudioInsideTag(const LeadingTags& tags, FileOffset audio, Found& found)
    {
        FileOffset cursor = tags.lastStart + static_cast<FileOffset>(id3v2::kHeaderSize);
        const FileOffset claimed = std::min(tags.end, m_audioLimit);
        Found start;
        while (cursor < claimed && m_search.FindStream(cursor, claimed, nullptr, -1, start)) {
            const FileOffset reached = m_search.FollowFrames(start, claimed);
            if (reached >= claimed && (audio < 0 || m_search.FollowFrames(start, audio) == audio)) {
                found = start;
                return true;
            }
            cursor = std::max(reached, start.at + 1);
        }
        return false;
    }

    // The bytes between where the tags say the audio starts and where it does.
    void ExplainLeadingBytes(const LeadingTags& tags, FileOffset audio)
    {
        const FileOffset said = tags.end;
        if (audio == said)
            return;
        if (tags.brokenAt == said) {
            Report(ProblemKind::Id3v2Size, said,
                   [&] { return wording::Id3v2SizeUnreadable(said, audio); });
            return;
        }
        if (tags.count > 0) {
            const FileOffset framesEnd = Id3v2FramesEnd(tags, audio);
            if (framesEnd > said) {
                Report(ProblemKind::Id3v2Size, tags.lastStart, [&] {
                    return wording::Id3v2SizeBeforeAudio(tags.lastStart, said, audio, framesEnd);
                });
                return;
            }
        }
        Report(ProblemKind::JunkBeforeAudio, said, [&] {
            return wording::JunkBeforeAudio(said, audio - said, Describe(said, audio), audio);
        });
    }

    // No audio anywhere: what the file is instead.
    void ReportNoAudio(const LeadingTags& tags)
    {
        const FileOffset from = std::min(tags.end, m_audioLimit);
        const bool behindTag = tags.count > 0;
        const unsigned char* b = nullptr;
        std::size_t shown = 0;
        if (!Look(from, kSignatureReach, b, shown))
            return;
        std::string text;
        if (m_audioLimit <= from)
            text = behindTag || m_audioLimit < m_size ? wording::NotMpegOnlyTags()
                                                      : wording::NotMpegEmpty();
        else if (const FileSignature* s = FindFileSignature(b, shown))
            text = wording::NotMpeg(s->what, behindTag);
        else if (AllZero(from, m_audioLimit))
            text = wording::NotMpegZeros(m_audioLimit - from, behindTag);
        else
            text = wording::NotMpegNothingFound(m_audioLimit - from, behindTag);
        if (!m_window.Failed())
            Report(ProblemKind::NotMpeg, from, [&] { return text; });
    }

    // A last tag that claims more than the file holds: cut short, or its size is wrong and
    // the audio lies inside the space it claims.
    bool StartBehindCutTag(const LeadingTags& tags, Found& audio)
    {
        if (m_search.FindStream(tags.lastStart + static_cast<FileOffset>(id3v2::kHeaderSize),
                                m_audioLimit, nullptr, -1, audio)) {
            Report(ProblemKind::Id3v2Size, tags.lastStart, [&] {
                return wording::Id3v2SizeInsideAudio(tags.lastStart, tags.end, audio.at);
            });
            return true;
        }
        if (!m_window.Failed()) {
            Report(ProblemKind::Id3v2Cut, tags.lastStart,
                   [&] { return wording::Id3v2Cut(tags.lastStart, tags.lastSize, m_size); });
        }
        return false;
    }

    bool FindAudioStart()
    {
        // The end first: then the walk goes on from the bytes the look at the start
        // loaded, instead of loading them again after a look at the end.
        if (!FindEndTags(m_window, 0, m_size, m_endTags))
            return false;
        LeadingTags tags;
        if (!ReadLeadingTags(tags))
            return false;
        m_facts.id3v2Tags = tags.count;
        const bool tagCut = tags.end > m_size;
        // The tags at the end lie behind those at the start; behind the last one's header
        // where it claims more than the file holds. Tags found reaching below that were
        // bytes inside the tags at the start.
        const FileOffset floor =
            tagCut ? tags.lastStart + static_cast<FileOffset>(id3v2::kHeaderSize) : tags.end;
        if (m_endTags.start < floor && !FindEndTags(m_window, floor, m_size, m_endTags))
            return false;
        SetAudioLimit(m_endTags.start);

        Found audio;
        if (tagCut) {
            if (!StartBehindCutTag(tags, audio))
                return false;
            Begin(audio);
            return true;
        }
        const unsigned char* b = nullptr;
        std::size_t shown = 0;
        if (!Look(tags.end, kSignatureReach, b, shown))
            return false;
        const FileSignature* signature = FindFileSignature(b, shown);
        bool found = !(signature != nullptr && signature->holdsNoFrames)
            && m_search.FindStream(tags.end, m_audioLimit, nullptr, tags.end, audio);
        if (m_window.Failed())
            return false;
        if (tags.count > 0 && (!found || audio.at != tags.end)) {
            Found inside;
            if (FindAudioInsideTag(tags, found ? audio.at : -1, inside)) {
                Report(ProblemKind::Id3v2Size, tags.lastStart, [&] {
                    return wording::Id3v2SizeInsideAudio(tags.lastStart, tags.end, inside.at);
                });
                Begin(inside);
                return true;
            }
        }
        if (!found) {
            ReportNoAudio(tags);
            return false;
        }
        ExplainLeadingBytes(tags, audio.at);
        Begin(audio);
        return true;
    }

    void Begin(const Found& audio)
    {
        m_walked = true;
        m_stream = Stream(audio.header, audio.freeLength);
        m_lengths.Build(m_stream);
        m_pos = audio.at;
        m_lastFrameEnd = audio.at;
        m_facts.audioStart = audio.at;
        m_facts.version = m_stream.Version();
        m_facts.layer = m_stream.Layer();
        m_facts.sampleRate = m_stream.SampleRate();
        m_facts.channels = IsMono(audio.header) ? 1 : 2;
        m_facts.freeFormat = m_stream.FreeFormat();
    }

    // --- The walk ---

    void Walk()
    {
        Step();  // the first frame, which may be the encoder's header frame
        while (!m_done && !m_window.Failed()) {
            RunFast();
            if (!m_done)
                Step();
        }
    }

    // Counts the frames that follow, as long as each carries the stream, ends inside the
    // audio, and has its checked bytes among those shown: the common case, done on local
    // copies. Stops in front of the first frame that needs more (one that may be a header
    // frame, a header that is not the stream's, the last frames), which Step then takes.
    void RunFast()
    {
        const unsigned char* bytes = nullptr;
        std::size_t shown = 0;
        if (m_pos >= m_audioLimit || !Look(m_pos, kFrameLook, bytes, shown))
            return;
        // The places a frame may start at: each with its checked bytes shown, and far
        // enough from the end of the audio that no frame of the stream reaches past it
        // (the last frames are Step's, which tells whether they are whole).
        const auto audioLeft = static_cast<std::size_t>(m_audioLimit - m_pos);
        const std::size_t longest = m_lengths.Longest();
        if (shown < kFrameLook || audioLeft < longest)
            return;
        const std::size_t places = std::min(shown - kFrameLook, audioLeft - longest) + 1;
        const Stream stream = m_stream;
        const TagPlaces tags(stream);
        // The two headers met last (a constant bitrate has two, padded and not), both
        // ones the stream carries.
        const std::uint32_t first = BigEndian32(bytes);
        if (!stream.Carries(first))
            return;
        KeptHeader latest(first, m_lengths.Of(first));
        KeptHeader before = latest;
        std::uint32_t bitrates = latest.bitrateBit;
        std::int64_t frames = 0;
        std::size_t at = 0;
        std::size_t lastStart = 0;
        while (at < places) {
            const std::uint32_t h = BigEndian32(bytes + at);
            const KeptHeader* kept = h == latest.header ? &latest
                : h == before.header                    ? &before
                                                        : nullptr;
            if (kept == nullptr) {
                if (!stream.Carries(h))
                    break;
                before = latest;
                latest = KeptHeader(h, m_lengths.Of(h));
                bitrates |= latest.bitrateBit;
                kept = &latest;
            }
            if (tags.In(bytes + at, kept->protectedFrame))
                break;
            if (kept->protectedFrame)
                CheckCrc(m_pos + static_cast<FileOffset>(at), h, bytes + at,
                         std::min(kept->length, shown - at));
            ++frames;
            lastStart = at;
            at += kept->length;
        }
        if (frames == 0)
            return;
        m_last = {m_pos + static_cast<FileOffset>(lastStart),
                  static_cast<std::int32_t>(at - lastStart), true};
        m_pos += static_cast<FileOffset>(at);
        m_lastFrameEnd = m_pos;
        m_facts.frames += frames;
        m_segmentFrames += frames;
        if (InFirstSegment())
            m_firstBitrates |= bitrates;
    }

    // One frame the general way: the end of the audio, a lost sync, a last frame cut
    // short, the first frame, a frame that may be a header frame.
    void Step()
    {
        if (m_pos >= m_audioLimit) {
            m_done = true;
            return;
        }
        const unsigned char* bytes = nullptr;
        std::size_t shown = 0;
        if (!Look(m_pos, kStepLook, bytes, shown))
            return;
        FileOffset left = m_audioLimit - m_pos;
        if (left < static_cast<FileOffset>(kHeaderBytes) || shown < kHeaderBytes) {
            EndInsideHeader(bytes, std::min(static_cast<std::size_t>(left), shown));
            return;
        }
        const std::uint32_t header = BigEndian32(bytes);
        if (!m_stream.Carries(header)) {
            LostSync(header);
            return;
        }
        const std::int32_t length = m_lengths.Of(header);
        if (length > left) {
            if (!IsAudioNotTag(m_pos + length)) {
                ReportTruncated(length, left);
                return;
            }
            left = m_audioLimit - m_pos;
        }
        const auto inFrame = static_cast<std::size_t>(
            std::min({static_cast<FileOffset>(shown), left, static_cast<FileOffset>(length)}));
        const bool headerFrame = IsHeaderFrame(header, bytes, inFrame, length);
        if (DecodeProtected(header) != 0)
            CheckCrc(m_pos, header, bytes, inFrame);
        if (!headerFrame) {
            ++m_facts.frames;
            ++m_segmentFrames;
            if (InFirstSegment())
                m_firstBitrates |= 1u << BitrateIndex(header);
        }
        m_last = {m_pos, length, !headerFrame};
        m_pos += length;
        m_lastFrameEnd = m_pos;
    }

    // The encoder's header frame: the first frame of the file may be one; a later one
    // starts a second encoding (unless a new stream was found starting right there).
    bool IsHeaderFrame(std::uint32_t header, const unsigned char* frame, std::size_t inFrame,
                       std::int32_t length)
    {
        const bool first = m_firstFrame;
        m_firstFrame = false;
        VbrHeader found = vbr_header::Find(header, frame, inFrame);
        if (found.kind == VbrHeaderKind::None)
            return false;
        if (first) {
            m_facts.vbrHeader = std::move(found);
            m_facts.vbrHeaderOffset = m_pos;
            m_headerFrameLength = length;
        } else if (m_changedAt != m_pos) {
            const FileOffset at = m_pos;
            const char* name = vbr_header::NameOf(found.kind);
            Report(ProblemKind::JoinedStream, at,
                   [at, name] { return wording::JoinedStream(at, name); });
        }
        return true;
    }

    void CheckCrc(FileOffset at, std::uint32_t header, const unsigned char* frame,
                  std::size_t inFrame)
    {
        const frame_crc::CrcResult crc = frame_crc::CheckFrame(header, frame, inFrame);
        if (crc.check == frame_crc::CrcCheck::Unchecked)
            return;
        ++m_facts.crcFramesChecked;
        if (crc.check == frame_crc::CrcCheck::Mismatch) {
            const std::int32_t layer = DecodeLayer(header);
            Report(ProblemKind::CrcMismatch, at,
                   [=] { return wording::CrcMismatch(at, layer, crc.stored, crc.computed); });
        }
    }

    // A frame that runs past the place where the tags at the end begin, and ends exactly
    // where the innermost of them does: when that is an ID3v1 tag, known by three letters
    // only, the letters were the frame's last bytes, and the frame is audio.
    bool IsAudioNotTag(FileOffset frameEnd)
    {
        if (!m_endTags.Any(m_size) || m_endTags.innermost != EndTagKind::Id3v1
            || frameEnd != m_endTags.innermostEnd)
            return false;
        --m_endTags.count[static_cast<int>(EndTagKind::Id3v1)];
        m_endTags.start = m_endTags.innermostEnd;
        m_endTags.innermostEnd = -1;
        SetAudioLimit(m_endTags.start);
        return true;
    }

    const char* EndTagHere() const
    {
        return m_endTags.Any(m_size) ? EndTagName(m_endTags.innermost) : nullptr;
    }

    void ReportTruncated(std::int32_t length, FileOffset have)
    {
        const FileOffset at = m_pos;
        const char* tag = EndTagHere();
        const FileOffset tagStart = m_audioLimit;
        Report(ProblemKind::Truncated, at,
               [=] { return wording::Truncated(at, have, length, tag, tagStart); });
        m_done = true;
    }

    // Fewer than four bytes of audio are left: the start of a header cut short, where
    // they begin as the stream's headers do, else trailing data.
    void EndInsideHeader(const unsigned char* bytes, std::size_t have)
    {
        const unsigned first = (m_stream.First() >> 16) & 0xFEu;  // sync, version, layer
        if (have >= 1 && bytes[0] == 0xFF && (have < 2 || (bytes[1] & 0xFEu) == first)) {
            const FileOffset at = m_pos;
            const char* tag = EndTagHere();
            const FileOffset tagStart = m_audioLimit;
            Report(ProblemKind::Truncated, at, [=] {
                return wording::TruncatedHeader(at, static_cast<std::int64_t>(have), tag, tagStart);
            });
        } else {
            m_trailingStart = m_pos;
        }
        m_done = true;
    }

    // The header at the walk's place is not the stream's.
    void LostSync(std::uint32_t header)
    {
        const FileOffset lost = m_pos;
        std::int32_t freeLength = 0;
        if (m_search.Confirms(lost, header, 3, freeLength)) {
            ChangeStream(lost, header, freeLength);
            return;
        }
        // From behind the last frame's header: the frame may have been cut short.
        const FileOffset from =
            m_last.at >= 0 ? m_last.at + static_cast<FileOffset>(kHeaderBytes) : lost + 1;
        Found found;
        if (!m_search.FindStream(from, m_audioLimit, &m_stream, -1, found)) {
            if (!m_window.Failed())
                m_trailingStart = lost;
            m_done = true;
            return;
        }
        if (found.at < lost)
            ReportCutFrame(found.at);
        else if (found.at > lost)
            ReportGap(lost, found.at);
        if (!m_stream.Carries(found.header))
            ChangeStream(found.at, found.header, found.freeLength);
        m_pos = found.at;
    }

    void ReportGap(FileOffset from, FileOffset to)
    {
        ++m_gaps;
        Report(ProblemKind::Gap, from,
               [&] { return wording::Gap(from, to - from, Describe(from, to), to); });
    }

    // The last frame breaks off where another begins: it is no whole frame.
    void ReportCutFrame(FileOffset next)
    {
        ++m_gaps;
        if (m_last.counted) {
            --m_facts.frames;
            --m_segmentFrames;
        }
        m_lastFrameEnd = m_last.at;
        const LastFrame cut = m_last;
        Report(ProblemKind::Gap, cut.at,
               [&] { return wording::CutFrame(cut.at, next - cut.at, cut.length, next); });
    }

    void ChangeStream(FileOffset at, std::uint32_t header, std::int32_t freeLength)
    {
        const Stream next(header, freeLength);
        Report(ProblemKind::StreamChange, at,
               [&] { return wording::StreamChange(at, m_stream.Name(), next.Name()); });
        EndSegment();
        m_stream = next;
        m_lengths.Build(m_stream);
        m_changedAt = at;
    }

    // Before any change of stream.
    bool InFirstSegment() const { return m_changedAt < 0; }

    void EndSegment()
    {
        if (m_segmentFrames > 0)
            m_facts.seconds += m_stream.Seconds(m_segmentFrames);
        m_segmentFrames = 0;
    }

    // --- The end ---

    void Finish()
    {
        m_facts.id3v1Tags = m_endTags.Count(EndTagKind::Id3v1);
        m_facts.apeTags = m_endTags.Count(EndTagKind::Ape);
        m_facts.lyrics3Tags =
            m_endTags.Count(EndTagKind::Lyrics3v1) + m_endTags.Count(EndTagKind::Lyrics3v2);
        m_facts.id3v2TagsAtEnd = m_endTags.Count(EndTagKind::Id3v2);
        if (!m_walked || m_window.Failed())
            return;  // no audio, or a walk an I/O error cut short: nothing to say about its end
        EndSegment();
        m_facts.audioEnd = m_lastFrameEnd;
        if (m_trailingStart >= 0 && m_trailingStart < m_audioLimit) {
            const FileOffset at = m_trailingStart;
            const char* tag = EndTagHere();
            Report(ProblemKind::TrailingData, at, [&] {
                return wording::TrailingData(at, m_audioLimit - at, Describe(at, m_audioLimit),
                                             tag);
            });
        }
        CheckHeaderCounts();
        CheckBitrates();
    }

    // What the encoder's header frame says against what the walk found. The conventions
    // accepted, each of which real encoders write:
    //   frames  the audio frames (LAME, ffmpeg: the header frame not counted), or those
    //           and the header frame (Xing's own encoder, some Fraunhofer ones count it).
    //   bytes   from the header frame to the end of the last frame (LAME, ffmpeg), the
    //           same with the ID3v2 tags before it (older LAME versions counted the tag
    //           they wrote), the same without the header frame, or the whole file.
    // The frame count decides where there is one and no gap: players take the length
    // from it, and a byte count that alone disagrees is what a tagger leaves that grew
    // the ID3v2 tag in front of a stream whose encoder counted its tag. Where gaps were
    // found the frames they replaced are unknown, and the byte count decides.
    void CheckHeaderCounts()
    {
        const VbrHeader& says = m_facts.vbrHeader;
        if (says.kind == VbrHeaderKind::None)
            return;
        const FileOffset at = m_facts.vbrHeaderOffset;
        const FileOffset span = m_facts.audioEnd - at;
        const std::int64_t frames = m_facts.frames;
        const bool bytesAgree = says.bytes == span || says.bytes == m_facts.audioEnd
            || says.bytes == span - m_headerFrameLength || says.bytes == m_size;
        const bool framesAgree = says.frames == frames || says.frames == frames + 1;
        const bool stale =
            says.frames >= 0 && m_gaps == 0 ? !framesAgree : says.bytes >= 0 && !bytesAgree;
        if (!stale)
            return;
        const char* name = vbr_header::NameOf(says.kind);
        Report(ProblemKind::StaleVbrHeader, at, [&] {
            return wording::StaleVbrHeader(name, at, says.frames, says.bytes, frames, span);
        });
    }

    // The bitrates of the first stream's audio frames; more than one and no header frame
    // to give the length is worth a warning.
    void CheckBitrates()
    {
        const std::uint32_t indexes = m_firstBitrates & ~1u;  // free format has no bitrate
        if (indexes == 0)
            return;
        int lowest = 1;
        while ((indexes & (1u << lowest)) == 0)
            ++lowest;
        int highest = 14;
        while ((indexes & (1u << highest)) == 0)
            --highest;
        const MpegVersion version = m_facts.version;
        const std::int32_t layer = m_facts.layer;
        m_facts.lowestBitrate = LookUpBitrate(version, layer, lowest);
        m_facts.highestBitrate = LookUpBitrate(version, layer, highest);
        if (lowest != highest && m_facts.vbrHeader.kind == VbrHeaderKind::None) {
            const std::int32_t low = m_facts.lowestBitrate;
            const std::int32_t high = m_facts.highestBitrate;
            Report(ProblemKind::NoVbrHeader, m_facts.audioStart,
                   [=] { return wording::NoVbrHeader(low, high); });
        }
    }

    StreamWindow m_window;
    StreamSearch m_search;
    CheckResult& m_result;
    StreamFacts& m_facts;
    std::size_t m_keptRecurring = 0;
    bool m_done = false;

    FileOffset m_size = 0;
    EndTags m_endTags;
    FileOffset m_audioLimit = 0;  // where the tags at the end begin

    Stream m_stream;
    FrameLengths m_lengths;
    FileOffset m_pos = 0;
    LastFrame m_last;
    FileOffset m_lastFrameEnd = 0;
    FileOffset m_trailingStart = -1;
    FileOffset m_changedAt = -1;  // where the stream last changed
    bool m_walked = false;  // audio was found and walked
    bool m_firstFrame = true;
    std::int32_t m_headerFrameLength = 0;
    std::int64_t m_gaps = 0;
    std::int64_t m_segmentFrames = 0;
    std::uint32_t m_firstBitrates = 0;  // the bitrate indexes seen, one bit each
};

}  // namespace

CheckResult CheckStream(AudioFileHandle& file)
{
    CheckResult result;
    result.opened = true;
    Checker(file, result).Run();
    return result;
}

CheckResult CheckFile(const std::string& path, AudioFileSystem& files)
{
    const std::unique_ptr<AudioFileHandle> file = files.OpenForAnalysis(path);
    if (!file) {
        CheckResult refused;
        refused.openError = files.LastError();
        return refused;
    }
    CheckResult result = CheckStream(*file);
    // What was read stands whatever closing a file opened for reading says.
    static_cast<void>(file->Close());
    return result;
}

CheckResult CheckFile(const std::string& path)
{
    NativeFileSystem files;
    return CheckFile(path, files);
}
