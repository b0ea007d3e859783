// SPDX-License-Identifier: MIT
#include "StreamSearch.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "CheckWording.h"

namespace stream_search {
namespace {

// The first of the `positions` positions of `chunk` (each with four bytes behind it)
// that holds a plausible header, or `positions`. A header starts with 0xFF, which memchr
// finds far faster than a test at every byte.
std::size_t FirstPlausibleHeader(const unsigned char* chunk, std::size_t positions)
{
    // Searching stops at `positions`, so the four bytes read at `i` stay inside the chunk. A 0xFF
    // that starts no plausible header costs one step, and the next memchr begins at the byte after
    // it.
    for (std::size_t i = 0; i < positions; ++i) {
        const void* ff = std::memchr(chunk + i, 0xFF, positions - i);
        if (ff == nullptr)
            break;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(ff) - chunk);
        if (IsPlausible(BigEndian32(chunk + i)))
            return i;
    }
    return positions;
}

}  // namespace

std::int32_t Stream::LengthOf(std::uint32_t header) const
{
    using namespace frame_header;
    // Bitrate index 0 gives no bitrate to work a length from, so the measured unpadded length is
    // used, plus one slot where the padding bit is set.
    if (FreeFormat())
        return m_freeLength + PaddingBit(header) * SlotBytes(header);
    const MpegVersion version = DecodeVersion(header);
    const std::int32_t layer = DecodeLayer(header);
    return FrameLength(version, layer, LookUpBitrate(version, layer, BitrateIndex(header)),
                       LookUpSampleRate(version, SampleRateIndex(header)), PaddingBit(header));
}

std::string Stream::Name() const
{
    return check_wording::StreamName(Version(), Layer(), SampleRate(), IsMono(m_first));
}

// Puts each pair of bitrate index and padding bit into the first header in place of its own, and
// stores the length under the key `Of` looks up. Index 9 with padding sets 0x9200 and lands in
// entry 9 * 2 + 1 = 19.
void FrameLengths::Build(const Stream& stream)
{
    for (std::uint32_t index = 0; index < 16; ++index) {
        for (std::uint32_t padding = 0; padding < 2; ++padding) {
            const std::uint32_t header = (stream.First() & ~0xF200u) | index << 12 | padding << 9;
            // Carries is asked first, so index 15, or an index of the other format kind, gets 0
            // without a length being worked out.
            m_length[KeyOf(header)] = stream.Carries(header) ? stream.LengthOf(header) : 0;
        }
    }
    m_longest =
        static_cast<std::size_t>(*std::max_element(std::begin(m_length), std::end(m_length)));
}

bool StreamSearch::HeaderAt(FileOffset at, std::uint32_t& header)
{
    const unsigned char* bytes = nullptr;
    std::size_t shown = 0;
    // The header must end by the audio limit, so bytes of a tag behind it are not read as one.
    // False can also mean a failed read, which callers tell apart with Failed().
    if (at + static_cast<FileOffset>(kHeaderBytes) > m_audioLimit
        || !m_window.Look(at, kHeaderBytes, bytes, shown) || shown < kHeaderBytes)
        return false;
    header = BigEndian32(bytes);
    return true;
}

bool StreamSearch::ChainHolds(FileOffset at, std::uint32_t first, const Stream& stream, int links)
{
    std::uint32_t header = first;
    for (int seen = 1; seen < links; ++seen) {
        at += stream.LengthOf(header);
        // The audio's end stands for one header. With three links, a first frame ending here gives
        // 1 + 1 and fails; a second one gives 2 + 1 and holds.
        if (at == m_audioLimit)
            return seen + 1 >= links;
        if (!HeaderAt(at, header) || !stream.Carries(header))
            return false;
    }
    return true;
}

bool StreamSearch::FreeFormatHolds(FileOffset at, std::uint32_t first, int links,
                                   std::int32_t& freeLength)
{
    const std::int32_t padding = frame_header::PaddingBit(first) * SlotBytes(first);
    // Length 0 is enough here: this stream is only asked what it carries, which does not depend on
    // the length.
    const Stream shape(first, 0);
    const FileOffset left = m_audioLimit - at;
    const auto reach =
        static_cast<std::size_t>(std::min<FileOffset>(kMaxFreeFormatLength + padding, left));
    // The reach is charged before looking, whether or not the look succeeds, so a file full of
    // free-format headers cannot make the search's cost grow without bound.
    if (m_freeFormatBudget < static_cast<FileOffset>(reach))
        return false;
    m_freeFormatBudget -= static_cast<FileOffset>(reach);
    const unsigned char* b = nullptr;
    std::size_t shown = 0;
    auto d = static_cast<std::size_t>(kMinFreeFormatLength + padding);
    for (int tries = 0; d <= reach && tries < kFreeFormatTries; ++tries) {
        // ChainHolds looks through the same window, so the bytes are asked for anew on each try.
        if (!m_window.Look(at, reach + kHeaderBytes, b, shown))
            return false;
        // A candidate at distance d needs four bytes shown from there. The test before the
        // subtraction keeps the unsigned value from wrapping when fewer are shown.
        const std::size_t scanEnd =
            std::min(reach + 1, shown >= kHeaderBytes ? shown - kHeaderBytes + 1 : 0);
        while (d < scanEnd && !(b[d] == 0xFF && shape.Carries(BigEndian32(b + d))))
            ++d;
        if (d >= scanEnd) {
            // One frame that ends the audio, where nothing of the stream followed.
            if (static_cast<FileOffset>(reach) == left && links <= 2) {
                freeLength = static_cast<std::int32_t>(left) - padding;
                return true;
            }
            return false;
        }
        // The distance includes this frame's own padding: a next header 1,045 bytes on, with one
        // byte of padding, means an unpadded length of 1,044.
        const Stream stream(first, static_cast<std::int32_t>(d) - padding);
        if (ChainHolds(at, first, stream, links)) {
            freeLength = stream.FreeLength();
            return true;
        }
        if (m_window.Failed())
            return false;
        // The rejected header may be a chance match inside the frame, so the scan goes on one byte
        // further, keeping the distances already ruled out.
        ++d;
    }
    return false;
}

bool StreamSearch::Confirms(FileOffset at, std::uint32_t header, int links,
                            std::int32_t& freeLength)
{
    if (!IsPlausible(header))
        return false;
    if (frame_header::BitrateIndex(header) == 0)
        return FreeFormatHolds(at, header, links, freeLength);
    freeLength = 0;
    return ChainHolds(at, header, Stream(header, 0), links);
}

bool StreamSearch::FindStream(FileOffset from, FileOffset before, const Stream* current,
                              FileOffset preferred, Found& found)
{
    FileOffset cursor = from;
    // One past the last position where a whole header fits: with the limit at 1,000, the last
    // header starts at 996 and this is 997.
    const FileOffset lastPlace =
        std::min(before, m_audioLimit - static_cast<FileOffset>(kHeaderBytes) + 1);
    while (cursor < lastPlace) {
        const unsigned char* b = nullptr;
        std::size_t shown = 0;
        if (!m_window.Look(cursor, kSearchChunk + kConfirmReach, b, shown))
            return false;
        const std::size_t positions =
            std::min({shown >= kHeaderBytes ? shown - kHeaderBytes + 1 : 0, kSearchChunk,
                      static_cast<std::size_t>(lastPlace - cursor)});
        // Without this the cursor would not move and the loop would not end.
        if (positions == 0)
            return false;
        const std::size_t i = FirstPlausibleHeader(b, positions);
        if (i == positions) {
            cursor += static_cast<FileOffset>(positions);
            continue;
        }
        const FileOffset at = cursor + static_cast<FileOffset>(i);
        const std::uint32_t header = BigEndian32(b + i);
        const bool carried = current != nullptr && current->Carries(header);
        const int links = carried || at == preferred ? 2 : 3;
        std::int32_t freeLength = 0;
        // A carried header is chained with the length already known for the current stream, which
        // spends none of the free-format budget.
        const bool holds = carried && (!current->FreeFormat() || current->FreeLength() > 0)
            ? ChainHolds(at, header, *current, links)
            : Confirms(at, header, links, freeLength);
        if (holds) {
            found = {at, header, carried ? current->FreeLength() : freeLength};
            return true;
        }
        if (m_window.Failed())
            return false;
        // Only one byte is skipped, since a real header may overlap the rejected one, as after a
        // stray 0xFF.
        cursor = at + 1;
    }
    return false;
}

// Gives the end of the last frame followed, which can lie past `until`, or past the audio limit if
// that frame is cut short. The header at `start` is taken as already confirmed.
FileOffset StreamSearch::FollowFrames(const Found& start, FileOffset until)
{
    const Stream stream(start.header, start.freeLength);
    FileOffset at = start.at;
    std::uint32_t header = start.header;
    while (at < until) {
        const FileOffset next = at + stream.LengthOf(header);
        if (!HeaderAt(next, header) || !stream.Carries(header))
            return next;
        at = next;
    }
    return at;
}

}  // namespace stream_search
