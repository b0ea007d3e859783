// SPDX-License-Identifier: MIT
#include "StreamFixtures.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "MemoryFileSystem.h"

namespace fixtures {
namespace {

int HeaderByte(const Bytes& frame, int i)
{
    return frame.at(static_cast<std::size_t>(i));
}

// The header fields the CRC's extent depends on, read back from the frame's own bytes.
struct HeaderBits {
    bool mpeg1;
    int layer;  // 1, 2 or 3
    int bitrateIndex;
    int sampleRateIndex;
    int channelMode;
    int modeExtension;
    int Channels() const { return channelMode == 3 ? 1 : 2; }
};

HeaderBits ReadHeaderBits(const Bytes& frame)
{
    // The two layer bits count downwards and code 0 is reserved: a second byte of 0xFB has layer
    // bits 01, which gives Layer III, and version bits 11, which gives MPEG-1.
    static const int kLayerOfCode[4] = {0, 3, 2, 1};
    HeaderBits h{};
    h.mpeg1 = ((HeaderByte(frame, 1) >> 3) & 3) == 3;
    h.layer = kLayerOfCode[(HeaderByte(frame, 1) >> 1) & 3];
    h.bitrateIndex = HeaderByte(frame, 2) >> 4;
    h.sampleRateIndex = (HeaderByte(frame, 2) >> 2) & 3;
    h.channelMode = HeaderByte(frame, 3) >> 6;
    h.modeExtension = (HeaderByte(frame, 3) >> 4) & 3;
    return h;
}

// The size of Layer III side information, which depends only on the version and on mono or not; it
// also sets where an Info tag goes.
int SideInfoBytes(const HeaderBits& h)
{
    if (h.mpeg1)
        return h.Channels() == 1 ? 17 : 32;
    return h.Channels() == 1 ? 9 : 17;
}

// The bits of each subband's allocation in Layer II, as ISO/IEC 11172-3 Tables B.2a to
// B.2d and ISO/IEC 13818-3 Table B.1 list them (written here from those tables, apart
// from the core's copy).
std::vector<int> Layer2AllocationBits(const HeaderBits& h)
{
    auto run = [](std::vector<int>& bits, int count, int width) {
        bits.insert(bits.end(), count, width);
    };
    std::vector<int> bits;
    // 30 subbands whatever the bitrate and sample rate.
    if (!h.mpeg1) {  // Table B.1
        run(bits, 4, 4);
        run(bits, 7, 3);
        run(bits, 19, 2);
        return bits;
    }
    static const int kKbps[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                  128, 160, 192, 224, 256, 320, 384, 0};
    // There is no entry for the reserved sample rate index 3, so an MPEG-1 frame given here must
    // use 0 to 2.
    static const int kHz[3] = {44100, 48000, 32000};
    // The table goes by the rate per channel: index 10 is 192 kbit/s, in stereo 96 for each, which
    // at 44.1 kHz takes the 30 subbands of B.2b and at 48 kHz the 27 of B.2a.
    const int perChannel = kKbps[h.bitrateIndex] / h.Channels();
    const int hz = kHz[h.sampleRateIndex];
    if (perChannel <= 48) {  // B.2c at 44.1 and 48 kHz, B.2d at 32 kHz
        run(bits, 2, 4);
        run(bits, hz == 32000 ? 10 : 6, 3);
        return bits;
    }
    const bool wide = perChannel > 80 && hz != 48000;  // B.2b, else B.2a
    run(bits, 11, 4);
    run(bits, 12, 3);
    run(bits, wide ? 7 : 4, 2);
    return bits;
}

// Bits read most significant first, from a position in a frame.
class BitCursor {
public:
    BitCursor(Bytes& bytes, std::size_t bit)
        : m_bytes(bytes),
          m_bit(bit)
    {
    }

    // Access goes through at(), so running past the end of the frame throws instead of reading
    // other memory.
    unsigned Read(int width)
    {
        unsigned value = 0;
        for (int i = 0; i < width; ++i, ++m_bit)
            value = value << 1 | ((m_bytes.at(m_bit / 8) >> (7 - m_bit % 8)) & 1u);
        return value;
    }

    void Write(unsigned value, int width)
    {
        // Sets or clears one bit at a time, so neighbouring bits in a shared byte keep their
        // values.
        for (int i = width - 1; i >= 0; --i, ++m_bit) {
            const auto mask = static_cast<unsigned char>(0x80u >> (m_bit % 8));
            if (((value >> i) & 1u) != 0)
                m_bytes.at(m_bit / 8) |= mask;
            else
                m_bytes.at(m_bit / 8) &= static_cast<unsigned char>(~mask);
        }
    }

    std::size_t Bit() const { return m_bit; }

private:
    Bytes& m_bytes;
    std::size_t m_bit;
};

// The four header bytes and the two CRC bytes come first, so the covered fields start at bit 48.
constexpr std::size_t kAfterCrcBit = 6 * 8;

// Writes one field of the allocation and gives its value.
using FieldWriter = std::function<unsigned(int width, BitCursor& bits)>;

// Walks the allocation of a Layer I or II frame (and Layer II's scale-factor selection),
// reading each field, or writing the values `write` gives where it is set. Gives the
// number of bits the CRC covers after its word.
std::size_t WalkAllocation(Bytes& frame, const HeaderBits& h, const FieldWriter& write)
{
    BitCursor bits(frame, kAfterCrcBit);
    const int channels = h.Channels();
    // Both ways move the cursor by the field's width and yield its value, so a writer must return
    // exactly what it wrote: the walk goes on by that value.
    auto field = [&](int width) { return write ? write(width, bits) : bits.Read(width); };
    if (h.layer == 1) {
        // In joint stereo the subbands from the bound on have one allocation for both channels.
        // Mode extension 0 gives bound 4, so 4 * 2 + 28 = 36 fields, 144 bits; plain stereo has 64
        // fields, 256 bits.
        const int bound = h.channelMode == 1 ? 4 * (h.modeExtension + 1) : 32;
        for (int sb = 0; sb < 32; ++sb)
            for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch)
                field(4);
        return bits.Bit() - kAfterCrcBit;
    }
    const std::vector<int> widths = Layer2AllocationBits(h);
    const int limit = static_cast<int>(widths.size());
    // The bound can exceed the subbands a low bitrate has: extension 3 asks for 16 where the table
    // may hold only 8.
    const int bound = h.channelMode == 1 ? std::min(4 * (h.modeExtension + 1), limit) : limit;
    std::vector<unsigned> allocation[2] = {std::vector<unsigned>(widths.size()),
                                           std::vector<unsigned>(widths.size())};
    for (int sb = 0; sb < limit; ++sb) {
        if (sb < bound) {
            for (int ch = 0; ch < channels; ++ch)
                allocation[ch][sb] = field(widths[sb]);
        } else {
            // The shared value is stored for both channels because the scale-factor selection
            // below is still sent for each channel.
            allocation[0][sb] = allocation[1][sb] = field(widths[sb]);
        }
    }
    // This needs a second pass, since the selection fields follow all the allocations. A subband
    // with allocation 0 has none, so the covered length depends on the values themselves.
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocation[ch][sb] != 0)
                field(2);
    return bits.Bit() - kAfterCrcBit;
}

// Layer III covers its fixed-size side information; the other layers have to be walked. The null
// writer makes that walk read only.
std::size_t CoveredBitsOf(Bytes& frame)
{
    const HeaderBits h = ReadHeaderBits(frame);
    if (h.layer == 3)
        return static_cast<std::size_t>(SideInfoBytes(h)) * 8;
    return WalkAllocation(frame, h, nullptr);
}

// Overwrites four bytes already there, most significant first, so the caller makes room
// beforehand; PutLittle32 appends instead.
void Put32(Bytes& to, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value >> (24 - 8 * i));
}

void PutLittle32(Bytes& to, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutText(Bytes& to, const std::string& text)
{
    to.insert(to.end(), text.begin(), text.end());
}

// Pads with zeros on the left, so 42 at width 5 gives 00042; a number longer than the width is not
// cut.
std::string Digits(std::size_t value, std::size_t width)
{
    const std::string digits = std::to_string(value);
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

// Puts a zero behind each 0xFF that could start a sync, that already has a zero behind it, or that
// ends the body: FF E0 becomes FF 00 E0. The zero case lets a reader drop such zeros without
// losing a real one.
Bytes Unsynchronise(const Bytes& body)
{
    Bytes out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        out.push_back(body[i]);
        if (body[i] == 0xFF && (i + 1 == body.size() || body[i + 1] >= 0xE0 || body[i + 1] == 0))
            out.push_back(0);
    }
    return out;
}

// Seven bits to a byte, so 257 becomes 00 00 02 01. Bits from the 28th up do not fit and are
// dropped.
Bytes Syncsafe(std::size_t size)
{
    return {static_cast<unsigned char>((size >> 21) & 0x7F),
            static_cast<unsigned char>((size >> 14) & 0x7F),
            static_cast<unsigned char>((size >> 7) & 0x7F),
            static_cast<unsigned char>(size & 0x7F)};
}

}  // namespace

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        Append(all, part);
    return all;
}

std::uint16_t BitwiseCrc16(const Bytes& bytes, std::size_t firstBit, std::size_t bits,
                           std::uint16_t crc)
{
    for (std::size_t i = firstBit; i < firstBit + bits; ++i) {
        const unsigned bit = (bytes.at(i / 8) >> (7 - i % 8)) & 1u;
        const unsigned top = (crc >> 15) & 1u;
        crc = static_cast<std::uint16_t>(crc << 1);
        if ((top ^ bit) != 0)
            crc ^= 0x8005;
    }
    return crc;
}

std::uint16_t ExpectedFrameCrc(const Bytes& frame)
{
    // The walk takes a frame it may write to, so it gets a copy; here it only reads.
    Bytes copy = frame;
    const std::size_t covered = CoveredBitsOf(copy);
    // Covers the last two header bytes, then skips the stored CRC word and goes on behind it, so
    // the result does not depend on what the word holds.
    const std::uint16_t afterHeader = BitwiseCrc16(frame, 2 * 8, 16);
    return BitwiseCrc16(frame, kAfterCrcBit, covered, afterHeader);
}

// The same fields and seed give the same bytes each time, so a failing case can be repeated.
Bytes MakeProtectedFrame(FrameFields f, std::uint32_t seed)
{
    f.crc = true;
    Bytes frame = MakeFrame(f);
    std::uint32_t state = seed * 2654435761u + 1;
    auto random = [&state](int width) {
        // The lowest bits of such a generator repeat after few steps, so the value is taken from
        // bit 8 up.
        state = state * 1103515245u + 12345u;
        return (state >> 8) & ((1u << width) - 1);
    };
    const HeaderBits h = ReadHeaderBits(frame);
    if (h.layer == 3) {
        for (int i = 0; i < SideInfoBytes(h); ++i)
            frame.at(6 + static_cast<std::size_t>(i)) = static_cast<unsigned char>(random(8));
    } else {
        // Layer I allocation 15 is forbidden; every Layer II value is allowed.
        WalkAllocation(frame, h, [&](int width, BitCursor& bits) {
            // The same writer fills the allocations and Layer II's selection fields, and returning
            // the value tells the walk which selections follow.
            unsigned value = random(width);
            if (h.layer == 1 && value == 15)
                value = 14;
            bits.Write(value, width);
            return value;
        });
    }
    // Must come after the filling, since the CRC covers those fields and, in Layer II, its extent
    // depends on them.
    const std::uint16_t crc = ExpectedFrameCrc(frame);
    frame.at(4) = static_cast<unsigned char>(crc >> 8);
    frame.at(5) = static_cast<unsigned char>(crc);
    return frame;
}

Bytes MakeProtectedFrames(const FrameFields& f, int count)
{
    Bytes all;
    // Seeds run from 1 to count, so the frames differ in content and in CRC.
    for (int i = 0; i < count; ++i)
        Append(all, MakeProtectedFrame(f, static_cast<std::uint32_t>(i + 1)));
    return all;
}

Bytes MakeInfoFrame(const FrameFields& f, const InfoFrameFields& info)
{
    Bytes frame = MakeFrame(f);
    // The tag goes behind the side information counted from the header: byte 36 in MPEG-1 stereo.
    // With a CRC word it moves to 38 only when afterCrc asks for it.
    const std::size_t tag = 4 + static_cast<std::size_t>(SideInfoBytes(ReadHeaderBits(frame)))
        + (info.afterCrc && f.crc ? 2 : 0);
    std::uint32_t flags = 4 | 8;  // a TOC and a quality, as LAME writes them
    if (info.frames >= 0)
        flags |= 1;
    if (info.bytes >= 0)
        flags |= 2;
    Bytes fields;
    PutText(fields, info.tag.substr(0, 4));
    // Makes room for the flags and fills a tag shorter than four characters with zeros.
    fields.resize(8, 0);
    Put32(fields, 4, flags);
    // A negative count leaves its field out, and its flag above stays clear, so flags and fields
    // agree.
    for (const std::int64_t value : {info.frames, info.bytes}) {
        if (value >= 0) {
            fields.resize(fields.size() + 4, 0);
            Put32(fields, fields.size() - 4, static_cast<std::uint32_t>(value));
        }
    }
    // A table rising evenly from 0 to 252, as in a stream of constant bitrate.
    for (int i = 0; i < 100; ++i)
        fields.push_back(static_cast<unsigned char>(i * 255 / 100));
    fields.resize(fields.size() + 4, 0);
    Put32(fields, fields.size() - 4, 57);  // quality
    if (!info.encoder.empty()) {
        // With both counts present the fields are already 8 + 4 + 4 + 100 + 4 = 120 bytes long;
        // otherwise zeros fill up to there, so the encoder name is always at byte 120.
        fields.resize(120, 0);
        PutText(fields, info.encoder.substr(0, 9));
    }
    if (tag + fields.size() > frame.size())
        throw std::runtime_error("the info frame is too short for its fields");
    std::copy(fields.begin(), fields.end(), frame.begin() + static_cast<std::ptrdiff_t>(tag));
    // With a CRC word and the tag at 36, the side information runs from 6 to 37 and the tag
    // overlaps its last two bytes, so the CRC is computed after the copy.
    if (f.crc) {
        const std::uint16_t crc = ExpectedFrameCrc(frame);
        frame.at(4) = static_cast<unsigned char>(crc >> 8);
        frame.at(5) = static_cast<unsigned char>(crc);
    }
    return frame;
}

Bytes MakeVbriFrame(const FrameFields& f, std::uint32_t frames, std::uint32_t bytes)
{
    Bytes frame = MakeFrame(f);
    Bytes fields = {'V', 'B', 'R', 'I', 0, 1, 0, 0, 0, 75};  // version 1, delay 0, quality 75
    fields.resize(fields.size() + 8, 0);
    Put32(fields, 10, bytes);
    Put32(fields, 14, frames);
    Append(fields, Bytes{0, 0, 0, 1, 0, 2, 0, 0});  // no TOC entries, scale 1, 2-byte entries
    // The place is fixed at byte 36, whatever the channel mode; with its 26 bytes of fields the
    // frame needs at least 62.
    if (36 + fields.size() > frame.size())
        throw std::runtime_error("the VBRI frame is too short for its fields");
    std::copy(fields.begin(), fields.end(), frame.begin() + 36);
    return frame;
}

Bytes MakeFramesOfBitrates(FrameFields f, const std::vector<int>& indexes, int count)
{
    Bytes all;
    for (int i = 0; i < count; ++i) {
        // Goes round the list again when count exceeds it; the list must not be empty unless count
        // is 0.
        f.bitrateIndex = indexes[static_cast<std::size_t>(i) % indexes.size()];
        Append(all, MakeFrame(f));
    }
    return all;
}

Bytes MakeFreeFormatFrames(FrameFields f, int length, int count)
{
    f.bitrateIndex = 0;
    Bytes all;
    for (int i = 0; i < count; ++i) {
        f.padding = i % 3 == 2;
        Bytes frame = MakeFrameHeader(f);
        frame.resize(static_cast<std::size_t>(length + (f.padding ? (f.layer == 1 ? 4 : 1) : 0)),
                     0);
        Append(all, frame);
    }
    return all;
}

// The size counts the encoding byte, so "abc" gives 4. Version 2 has a three-byte size and no
// flags, version 4 a syncsafe size, version 3 a plain 32-bit one. The id is copied as given, so
// its length must suit the version.
Bytes MakeId3v2TextFrame(int major, const std::string& id, const std::string& text)
{
    Bytes data = {0};  // ISO-8859-1
    PutText(data, text);
    Bytes frame;
    PutText(frame, id);
    if (major == 2) {
        for (int shift : {16, 8, 0})
            frame.push_back(static_cast<unsigned char>(data.size() >> shift));
    } else {
        if (major == 4)
            Append(frame, Syncsafe(data.size()));
        else
            for (int shift : {24, 16, 8, 0})
                frame.push_back(static_cast<unsigned char>(data.size() >> shift));
        Append(frame, Bytes{0, 0});  // flags
    }
    Append(frame, data);
    return frame;
}

Bytes MakeId3v2TagOf(int major, const Bytes& body, unsigned char flags)
{
    const Bytes stored = (flags & 0x80) != 0 ? Unsynchronise(body) : body;
    Bytes tag = {'I', 'D', '3', static_cast<unsigned char>(major), 0, flags};
    // The size is that of the body as stored, after unsynchronisation, and leaves out the header
    // and the footer.
    Append(tag, Syncsafe(stored.size()));
    Append(tag, stored);
    if ((flags & 0x10) != 0) {
        // The footer repeats the header, size and flags included, with its three letters reversed.
        Bytes footer(tag.begin(), tag.begin() + 10);
        footer[0] = '3';
        footer[1] = 'D';
        footer[2] = 'I';
        Append(tag, footer);
    }
    return tag;
}

Bytes MakeApeTag(const std::vector<std::pair<std::string, std::string>>& items, bool withHeader,
                 int version)
{
    Bytes body;
    for (const auto& [key, value] : items) {
        PutLittle32(body, static_cast<std::uint32_t>(value.size()));
        PutLittle32(body, 0);  // a UTF-8 text item
        PutText(body, key);
        body.push_back(0);
        PutText(body, value);
    }
    // Versions below 2000 have no header, so withHeader is ignored for them.
    const bool header = withHeader && version >= 2000;
    auto frame = [&](std::uint32_t flags) {
        Bytes b;
        PutText(b, "APETAGEX");
        PutLittle32(b, static_cast<std::uint32_t>(version));
        // The stored size takes in the items and the 32-byte footer but not the header; header and
        // footer carry the same number.
        PutLittle32(b, static_cast<std::uint32_t>(body.size() + 32));
        PutLittle32(b, static_cast<std::uint32_t>(items.size()));
        PutLittle32(b, flags);
        b.resize(b.size() + 8, 0);
        return b;
    };
    constexpr std::uint32_t kHasHeader = 0x80000000u;
    constexpr std::uint32_t kIsHeader = 0x20000000u;
    Bytes tag;
    if (header)
        Append(tag, frame(kHasHeader | kIsHeader));
    Append(tag, body);
    Append(tag, frame(header ? kHasHeader : 0));
    return tag;
}

Bytes MakeLyrics3v1Tag(const std::string& lyrics)
{
    Bytes tag;
    PutText(tag, "LYRICSBEGIN" + lyrics + "LYRICSEND");
    return tag;
}

Bytes MakeLyrics3v2Tag(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string text = "LYRICSBEGIN";
    for (const auto& [id, value] : fields)
        text += id + Digits(value.size(), 5) + value;
    // The size is taken before the digits are added, so it counts LYRICSBEGIN and the fields only:
    // one field LYR holding "hi" makes 11 + 3 + 5 + 2 = 21, written 000021.
    text += Digits(text.size(), 6) + "LYRICS200";
    Bytes tag;
    PutText(tag, text);
    return tag;
}

CheckResult CheckBytes(const Bytes& bytes)
{
    MemoryFileSystem files;
    files.files["a.mp3"] = bytes;
    return CheckFile("a.mp3", files);
}

// One line for each problem, in the order found; no problems give an empty string.
std::string ProblemLines(const CheckResult& result)
{
    std::string all;
    for (const CheckProblem& p : result.problems)
        all += std::string(ProblemKindName(p.kind)) + " @" + std::to_string(p.offset) + ": "
            + p.text + "\n";
    return all;
}

// The problems must agree in order too, and their numbers are compared first so that the loop
// stays within both lists. Of the facts, only those listed below count, and the seconds must be
// exactly equal, with no tolerance.
bool SameCheck(const CheckResult& a, const CheckResult& b)
{
    if (a.opened != b.opened || a.verdict != b.verdict || a.dropped != b.dropped
        || a.problems.size() != b.problems.size())
        return false;
    for (std::size_t i = 0; i < a.problems.size(); ++i) {
        if (a.problems[i].kind != b.problems[i].kind || a.problems[i].offset != b.problems[i].offset
            || a.problems[i].text != b.problems[i].text)
            return false;
    }
    const StreamFacts& f = a.facts;
    const StreamFacts& g = b.facts;
    return f.fileSize == g.fileSize && f.audioStart == g.audioStart && f.audioEnd == g.audioEnd
        && f.frames == g.frames && f.seconds == g.seconds
        && f.crcFramesChecked == g.crcFramesChecked && f.vbrHeader.kind == g.vbrHeader.kind
        && f.vbrHeader.frames == g.vbrHeader.frames && f.id3v2Tags == g.id3v2Tags
        && f.id3v1Tags == g.id3v1Tags && f.apeTags == g.apeTags && f.lyrics3Tags == g.lyrics3Tags;
}

}  // namespace fixtures
