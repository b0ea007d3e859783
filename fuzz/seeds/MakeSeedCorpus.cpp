// SPDX-License-Identifier: MIT
// Writes the fuzzer's starting files into the directory given: a few frames of every
// version and layer, the odd header values (free format, bitrate index 15, the reserved
// layer, a missing sample rate), CRC and padding, gaps a search just bridges and just
// misses, ID3v2 tags in front and ID3v1 tags of both forms behind, and the short files
// around the tag's size; for the stream check, the encoders' header frames, CRC-protected
// frames of every layer, free format, joined streams, cut and zeroed files, stacked
// ID3v2 tags and the tags that go at the end. Everything is made from the test helpers'
// frames; nothing is downloaded.
//
// LARGE_DIR gets files of more than two read buffers (ReadBuffer::kSize, 256 KiB) for a
// run with a larger input limit: frames whose headers straddle the first buffer's edge
// and the second's, searches across an edge and a walk over several loads.
//
//   quorvane_fuzz_seeds DIR LARGE_DIR

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "ReadBuffer.h"
#include "StreamFixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::Concat;
using fixtures::FrameFields;
using fixtures::Version;

struct Seed {
    std::string name;
    Bytes bytes;
};

constexpr int kFramesPerSeed = 3;

Bytes Tag10()
{
    return fixtures::MakeId3v1Tag({"Title", "Artist", "Album", "1999", "Comment", 0, 17});
}

Bytes Tag11()
{
    return fixtures::MakeId3v1Tag({"Title", "Artist", "Album", "2024", "Comment", 7, 147});
}

// Every version and layer at a middle bitrate, with and without CRC and padding.
void AddVersionsAndLayers(std::vector<Seed>& seeds)
{
    const struct {
        const char* name;
        Version version;
    } versions[] = {
        {"mpeg1", Version::Mpeg1}, {"mpeg2", Version::Mpeg2}, {"mpeg25", Version::Mpeg25}};
    for (const auto& v : versions) {
        for (int layer = 1; layer <= 3; ++layer) {
            FrameFields f;
            f.version = v.version;
            f.layer = layer;
            f.bitrateIndex = 5;
            const std::string base = std::string(v.name) + "-layer" + std::to_string(layer);
            seeds.push_back({base, fixtures::MakeFrames(f, kFramesPerSeed)});
            f.crc = true;
            f.padding = true;
            f.channelMode = 3;
            f.copyright = true;
            f.emphasis = 1;
            seeds.push_back({base + "-crc-padding",
                             Concat({fixtures::MakeFrames(f, kFramesPerSeed), Tag11()})});
        }
    }
}

// The header values the walk must step over rather than measure.
void AddOddHeaders(std::vector<Seed>& seeds)
{
    FrameFields freeFormat;
    freeFormat.bitrateIndex = 0;
    FrameFields bad;
    bad.bitrateIndex = 15;
    FrameFields layer0;
    layer0.layer = 0;
    FrameFields noRate;
    noRate.sampleRateIndex = 3;
    FrameFields reserved;
    reserved.version = Version::Reserved;
    const FrameFields normal;

    const Bytes twoNormal = fixtures::MakeFrames(normal, 2);

    seeds.push_back({"free-format", Concat({fixtures::MakeFrames(freeFormat, 8), twoNormal})});
    seeds.push_back({"bitrate-index-15", Concat({fixtures::MakeFrames(bad, 8), twoNormal})});
    seeds.push_back(
        {"layer0", Concat({fixtures::MakeFrames(layer0, 4), fixtures::Zeros(64), twoNormal})});
    seeds.push_back({"rate-index-3-first", fixtures::MakeFrames(noRate, 2)});
    seeds.push_back(
        {"rate-index-3-later",
         Concat({twoNormal, fixtures::MakeFrameHeader(noRate), fixtures::MakeFrame(normal)})});
    seeds.push_back({"reserved-version", fixtures::MakeFrames(reserved, 2)});
    seeds.push_back({"all-sync", Bytes(512, 0xFF)});
    seeds.push_back({"ends-ff-e0", Concat({twoNormal, Bytes{0xFF, 0xE0}})});
    Bytes cut = twoNormal;
    cut.resize(cut.size() - 100);
    seeds.push_back({"ends-mid-frame", cut});
}

// Gaps without a sync: the search examines the start and 10000 positions after it.
void AddGaps(std::vector<Seed>& seeds)
{
    const Bytes frame = fixtures::MakeFrame(FrameFields{});
    seeds.push_back({"gap-10000", Concat({frame, fixtures::Zeros(10000), frame})});
    seeds.push_back({"gap-10001", Concat({frame, fixtures::Zeros(10001), frame})});
    seeds.push_back({"lead-10000", Concat({fixtures::Zeros(10000), frame, Tag10()})});
    seeds.push_back({"lead-10001", Concat({fixtures::Zeros(10001), frame})});
}

void AddTags(std::vector<Seed>& seeds)
{
    const Bytes frames = fixtures::MakeFrames(FrameFields{}, kFramesPerSeed);
    // A UTF-16 text frame: its byte-order mark FF FE passes the sync test.
    const Bytes textFrame = {'T', 'I', 'T', '2', 0, 0, 0, 7, 0, 0, 1, 0xFF, 0xFE, 'A', 0, 'B', 0};
    seeds.push_back({"id3v2", Concat({fixtures::MakeId3v2Tag(textFrame), frames, Tag10()})});
    seeds.push_back({"id3v2-footer", Concat({fixtures::MakeId3v2Tag(textFrame, true), frames})});
    seeds.push_back({"id3v2-past-end", Concat({fixtures::MakeId3v2Tag(Bytes(20, 0)), frames})});
    seeds.back().bytes[6] = 0x7F;  // a size far beyond the file
    seeds.push_back({"id3v1.0", Concat({frames, Tag10()})});
    seeds.push_back({"id3v1.1", Concat({frames, Tag11()})});
    seeds.push_back({"tag-only", Tag11()});
}

// The lengths around the tag's 128 bytes.
void AddShortFiles(std::vector<Seed>& seeds)
{
    seeds.push_back({"empty", {}});
    const Bytes tag = Tag10();
    for (std::size_t size : {127u, 129u}) {
        Bytes bytes = Concat({Bytes(1, 0xFF), tag});
        bytes.resize(size);
        seeds.push_back({"size-" + std::to_string(size), bytes});
    }
}

// The edges of the read buffer the files on disk go through. The first load starts at
// the file's start, so the first edge lies at kSize. A header across it is then shown
// from a new load, which shows kMaxView bytes from that header on: the second edge lies
// that far behind the first header across an edge.
constexpr std::size_t kFirstEdge = ReadBuffer::kSize;

std::size_t SecondEdge(std::size_t headerAcrossFirstEdge)
{
    return headerAcrossFirstEdge + ReadBuffer::kMaxView;
}

// Past the second edge, by a few frames.
constexpr std::size_t kLargeSize = 2 * ReadBuffer::kSize + 16 * 1024;

// How far ahead of a header the zero bytes that place it go in. A header across an edge
// must be reached by a frame's jump, as the walk meets one in a stream: the search that
// follows zero bytes asks for 4 KiB at a time and would load behind them, before the
// edge, so the zeros lie this far ahead, where the buffer still holds the search's 4 KiB.
constexpr std::size_t kPlacingLead = 8 * 1024;

// Frames from the start until the file holds `size` bytes of them, with fewer zero bytes
// than a frame put in between two frames some way ahead of each of `headerStarts`, so
// that a header begins there. The starts must lie kPlacingLead or more apart.
Bytes FramesWithHeadersAt(const FrameFields& f, std::initializer_list<std::size_t> headerStarts,
                          std::size_t size)
{
    const Bytes frame = fixtures::MakeFrame(f);
    Bytes bytes;
    auto next = headerStarts.begin();
    while (bytes.size() < size) {
        if (next != headerStarts.end() && bytes.size() + kPlacingLead >= *next) {
            fixtures::Append(bytes, fixtures::Zeros((*next - bytes.size()) % frame.size()));
            ++next;
        }
        fixtures::Append(bytes, frame);
    }
    return bytes;
}

// Frames whose header is split `first` + (4 - `first`) by the first edge and `second` +
// (4 - `second`) by the second.
Bytes FramesAcrossBothEdges(const FrameFields& f, std::size_t first, std::size_t second)
{
    const std::size_t atFirst = kFirstEdge - first;
    return FramesWithHeadersAt(f, {atFirst, SecondEdge(atFirst) - second}, kLargeSize);
}

void AddLargeFiles(std::vector<Seed>& seeds)
{
    const FrameFields normal;
    FrameFields padded;
    padded.padding = true;
    padded.bitrateIndex = 11;
    const Bytes frame = fixtures::MakeFrame(normal);

    // A header's four bytes split 2 + 2, 1 + 3 and 3 + 1 by each edge.
    seeds.push_back({"edges-2-2", Concat({FramesAcrossBothEdges(normal, 2, 2), Tag11()})});
    seeds.push_back({"edges-1-3-then-3-1", FramesAcrossBothEdges(padded, 1, 3)});
    seeds.push_back({"edges-3-1-then-1-3", Concat({FramesAcrossBothEdges(normal, 3, 1), Tag10()})});
    // A search without a sync that starts some 6000 bytes before the first edge, needs a
    // new load midway and finds the next header behind the edge, 9000 bytes after the
    // last frame.
    Bytes gap = fixtures::MakeFrames(normal, static_cast<int>((kFirstEdge - 6000) / frame.size()));
    fixtures::Append(gap, fixtures::Zeros(9000));
    fixtures::Append(
        gap, fixtures::MakeFrames(normal, static_cast<int>(kFirstEdge / frame.size()) + 40));
    seeds.push_back({"search-over-edge", gap});
    // An ID3v2 tag that ends right before the first edge, and frames over the second.
    Bytes led = fixtures::MakeId3v2Tag(Bytes(kFirstEdge - 20, 0xFF));
    fixtures::Append(
        led, fixtures::MakeFrames(normal, static_cast<int>(kFirstEdge / frame.size()) + 40));
    seeds.push_back({"id3v2-to-edge", led});
    // Frames, a gap of 3000 bytes and frames again, over both edges.
    seeds.push_back({"long",
                     Concat({fixtures::MakeFrames(normal, 640), fixtures::Zeros(3000),
                             fixtures::MakeFrames(normal, 640), Tag11()})});
}

// What the stream check looks at beyond the frame walk.
void AddCheckSeeds(std::vector<Seed>& seeds)
{
    const FrameFields normal;
    const Bytes frames = fixtures::MakeFrames(normal, kFramesPerSeed);
    fixtures::InfoFrameFields info;
    info.frames = kFramesPerSeed;
    info.bytes = static_cast<std::int64_t>(frames.size()) + 417;
    const Bytes xing = Concat({fixtures::MakeInfoFrame(normal, info), frames});
    info.tag = "Info";
    info.frames = 50;  // more than there are
    seeds.push_back({"xing", xing});
    seeds.push_back({"info-stale", Concat({fixtures::MakeInfoFrame(normal, info), frames})});
    seeds.push_back({"vbri", Concat({fixtures::MakeVbriFrame(normal, 3, 4 * 417), frames})});
    seeds.push_back({"joined", Concat({xing, xing})});
    FrameFields mpeg2;
    mpeg2.version = Version::Mpeg2;
    seeds.push_back(
        {"stream-change", Concat({frames, fixtures::MakeFrames(mpeg2, kFramesPerSeed)})});
    seeds.push_back({"zero-gap", Concat({frames, fixtures::Zeros(700), frames})});
    Bytes cut = fixtures::MakeFrame(normal);
    cut.resize(150);
    seeds.push_back({"cut-frame", Concat({frames, cut, frames})});
    for (int layer = 1; layer <= 3; ++layer) {
        FrameFields f;
        f.layer = layer;
        f.channelMode = 1;
        f.modeExtension = 1;
        seeds.push_back({"crc-layer" + std::to_string(layer),
                         fixtures::MakeProtectedFrames(f, kFramesPerSeed)});
    }
    seeds.push_back({"free-format-check", fixtures::MakeFreeFormatFrames(normal, 600, 5)});
    const Bytes text = fixtures::MakeId3v2TextFrame(3, "TIT2", "Title");
    seeds.push_back({"id3v2-stacked",
                     Concat({fixtures::MakeId3v2TagOf(3, text),
                             fixtures::MakeId3v2TagOf(4, text, 0x10), frames})});
    seeds.push_back({"id3v2-unsynchronised",
                     Concat({fixtures::MakeId3v2TagOf(3, {0xFF, 0xFB, 0x90}, 0x80), frames})});
    seeds.push_back({"end-tags",
                     Concat({frames, fixtures::MakeApeTag({{"Title", "t"}}),
                             fixtures::MakeLyrics3v2Tag({{"LYR", "la"}}),
                             fixtures::MakeLyrics3v1Tag("la"), Tag10()})});
    seeds.push_back({"flac", Concat({{'f', 'L', 'a', 'C'}, frames})});
}

bool WriteSeed(const std::string& dir, const Seed& seed)
{
    const std::string path = dir + "/" + seed.name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written =
        std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), out) == seed.bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR LARGE_DIR\n", argv[0]);
        return 2;
    }
    std::vector<Seed> seeds;
    AddVersionsAndLayers(seeds);
    AddOddHeaders(seeds);
    AddGaps(seeds);
    AddTags(seeds);
    AddShortFiles(seeds);
    AddCheckSeeds(seeds);
    std::vector<Seed> large;
    AddLargeFiles(large);
    for (const auto& [dir, set] : {std::pair{argv[1], &seeds}, std::pair{argv[2], &large}}) {
        for (const Seed& seed : *set) {
            if (!WriteSeed(dir, seed)) {
                std::fprintf(stderr, "cannot write %s/%s\n", dir, seed.name.c_str());
                return 1;
            }
        }
        std::printf("%zu seed files in %s\n", set->size(), dir);
    }
    return 0;
}
