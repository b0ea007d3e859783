// SPDX-License-Identifier: MIT
#pragma once
// The files the benchmarks analyse, made from frame bytes at start-up so that no encoder
// is needed: one hour of constant 128 kbit/s, one hour whose bitrate changes every frame,
// one hour-sized file whose frames sit 10000 zero bytes apart (each gap is the longest
// the search still crosses: the resynchronising worst case), and 1 MiB and 1 GiB of
// constant-bitrate frames for comparing memory use. Every file ends in an ID3v1 tag.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct BenchFile {
    std::string name;  // short name used in the benchmark's label
    std::string path;
    std::int64_t size = 0;
    std::uint32_t frames = 0;  // frames written, what the walk must count
};

enum class FileKind { Cbr60Minutes, Vbr60Minutes, Resync60Minutes, Cbr1MiB, Cbr1GiB };

// Writes the file of `kind` into `directory` in chunks (never the whole file in memory).
// False when it could not be written.
bool WriteBenchFile(FileKind kind, const std::string& directory, BenchFile& file);

// All of them, in the order above.
bool WriteAllBenchFiles(const std::string& directory, std::vector<BenchFile>& files);

// A music library of `count` files for timing a run over many files: hours of constant
// 128 kbit/s, constant 320 kbit/s and changing bitrate in turn, each cut into files of
// `pieceBytes` (the last of an hour shorter, ending in the tag) in a folder of its own.
// Cut anywhere, most files start inside a frame, as pieces of a longer stream do.
bool WriteLibrary(const std::string& directory, std::size_t count, std::int64_t pieceBytes,
                  std::vector<BenchFile>& files);

}  // namespace bench
