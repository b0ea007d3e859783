// SPDX-License-Identifier: MIT
// The file interface's rules, run against the platform's real files and the in-memory
// fake alike, so that the fake the other tests rely on cannot drift from the real thing.
// Then what only real files show: files larger than 4 GiB.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "ReadBuffer.h"

using namespace fixtures;

namespace {

// Checks opening, seeking, reading, viewing, writing, cutting and sharing through the
// AudioFileSystem interface. Two small backends offer the same members, so a test can put a file
// in place, get a path for one that is not there, open either through Files and look at the bytes
// afterwards without knowing which backend it has. Seeks take a distance from the current position
// or from the end, so a test that wants a fixed place subtracts Position first. The last test uses
// real files alone and goes through CMpegAudioFile as well.
class NativeFiles {
public:
    std::string Put(const std::string& name, const Bytes& bytes)
    {
        return m_dir.Write(name, bytes);
    }
    std::string Missing(const std::string& name) const { return m_dir.File(name); }
    Bytes Contents(const std::string& path) const { return ReadFile(path); }
    AudioFileSystem& Files() { return m_files; }

private:
    TempDir m_dir;
    NativeFileSystem m_files;
};

class MemoryFiles {
public:
    std::string Put(const std::string& name, const Bytes& bytes)
    {
        m_files.files[name] = bytes;
        return name;
    }
    std::string Missing(const std::string& name) const { return name; }
    Bytes Contents(const std::string& path) { return m_files.files[path]; }
    AudioFileSystem& Files() { return m_files; }

private:
    MemoryFileSystem m_files;
};

// 0, 1, 2, ... so every position shows which byte was read.
Bytes Counting(std::size_t n)
{
    Bytes bytes(n);
    // Byte 1 is 7, byte 36 is 252 and byte 37 wraps to 3. The i / 256 term moves the pattern on by
    // one in each block of 256, so byte 256 is 1 where byte 0 is 0, and a read that is off by one
    // block still shows.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    return bytes;
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t n)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// GoogleTest builds a new fixture for each test, so the backend starts afresh and the name f can
// be used again. The base class depends on the template parameter, which is why the tests have to
// write this->backend.
template <class Backend>
class FileInterface : public ::testing::Test {
protected:
    Backend backend;
};

using Backends = ::testing::Types<NativeFiles, MemoryFiles>;
TYPED_TEST_SUITE(FileInterface, Backends);

TYPED_TEST(FileInterface, ReadsAreShortNearTheEndAndEmptyPastIt)
{
    const Bytes bytes = Counting(10);
    auto file = this->backend.Files().OpenForAnalysis(this->backend.Put("f", bytes));
    ASSERT_NE(file, nullptr);

    unsigned char buffer[4] = {};
    std::size_t got = 99;
    // Two of the four bytes asked for are left after position 8. The read still succeeds, reports
    // 2 and moves the position to 10, not 12.
    ASSERT_TRUE(file->SeekRelative(8));
    ASSERT_TRUE(file->Read(buffer, 4, got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(Bytes(buffer, buffer + 2), Slice(bytes, 8, 2));
    EXPECT_EQ(file->Position(), 10);

    ASSERT_TRUE(file->Read(buffer, 4, got));
    EXPECT_EQ(got, 0u);

    ASSERT_TRUE(file->SeekRelative(1000));  // past the end is allowed
    ASSERT_TRUE(file->Read(buffer, 4, got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(file->Position(), 1010);
}

TYPED_TEST(FileInterface, SeeksBeforeTheStartFailAndKeepThePosition)
{
    // With 127 bytes, 128 back from the end is position -1, just as 6 back from position 5 is.
    // Going back exactly 127 lands on 0 and is allowed.
    auto file = this->backend.Files().OpenForAnalysis(this->backend.Put("f", Counting(127)));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->SeekRelative(5));

    EXPECT_FALSE(file->SeekRelative(-6));
    EXPECT_FALSE(file->SeekFromEnd(-128));
    EXPECT_EQ(file->Position(), 5);

    EXPECT_TRUE(file->SeekFromEnd(-127));
    EXPECT_EQ(file->Position(), 0);
    EXPECT_TRUE(file->SeekFromEnd(0));
    EXPECT_EQ(file->Position(), 127);
    EXPECT_TRUE(file->SeekRelative(-127));
    EXPECT_EQ(file->Position(), 0);
}

TYPED_TEST(FileInterface, ReadsMatchTheFileAcrossLongDistances)
{
    // Several read buffers long, read the way the frame walk reads: four bytes, back
    // three, and now and then a long skip forward or back.
    constexpr auto kBuffer = static_cast<FileOffset>(ReadBuffer::kSize);
    const Bytes bytes = Counting(2 * ReadBuffer::kSize + 40000);
    const auto size = static_cast<FileOffset>(bytes.size());
    auto file = this->backend.Files().OpenForAnalysis(this->backend.Put("f", bytes));
    ASSERT_NE(file, nullptr);

    // Several starts sit just before or on the place where one buffer gives way to the next, so a
    // four-byte read has to join bytes from both. The final 3 forces a long way back.
    const FileOffset starts[] = {0, kBuffer - 3, kBuffer, 2 * kBuffer - 1, size - 10, 70000, 3};
    for (const FileOffset start : starts) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(file->SeekRelative(start - file->Position()));
        // Each step goes four forward and three back, so it gains one byte. From size - 10 the
        // eighth step starts at size - 3, reads 3 bytes and then moves one past the end, from
        // where the next start is measured.
        for (int step = 0; step < 8; ++step) {
            unsigned char four[4];
            std::size_t got = 0;
            const FileOffset at = file->Position();
            ASSERT_TRUE(file->Read(four, 4, got));
            const std::size_t expected =
                std::min<std::size_t>(4, bytes.size() - static_cast<std::size_t>(at));
            ASSERT_EQ(got, expected);
            EXPECT_EQ(Bytes(four, four + got), Slice(bytes, static_cast<std::size_t>(at), got));
            ASSERT_TRUE(file->SeekRelative(got == 4 ? -3 : 1));
        }
    }
    unsigned char block[128];
    std::size_t got = 0;
    ASSERT_TRUE(file->SeekFromEnd(-128));
    ASSERT_TRUE(file->Read(block, sizeof block, got));
    ASSERT_EQ(got, 128u);
    EXPECT_EQ(Bytes(block, block + 128), Slice(bytes, bytes.size() - 128, 128));
}

TYPED_TEST(FileInterface, ViewsShowTheFileAtThePositionWithoutMovingIt)
{
    // Across read buffers and up to the end: at least what was asked for, or the rest of
    // the file; never a byte that is not the file's.
    constexpr auto kBuffer = static_cast<FileOffset>(ReadBuffer::kSize);
    const Bytes bytes = Counting(2 * ReadBuffer::kSize + 40000);
    const auto size = static_cast<FileOffset>(bytes.size());
    auto file = this->backend.Files().OpenForAnalysis(this->backend.Put("f", bytes));
    ASSERT_NE(file, nullptr);

    const FileOffset starts[] = {0,     kBuffer - 5, kBuffer - 3, kBuffer,    2 * kBuffer - 1,
                                 70000, size - 10,   size,        size + 100, 3};
    for (const FileOffset start : starts) {
        for (const std::size_t size : {std::size_t{4}, std::size_t{4096}}) {
            SCOPED_TRACE(::testing::Message() << start << " " << size);
            ASSERT_TRUE(file->SeekRelative(start - file->Position()));
            // std::min keeps the unsigned subtraction from wrapping when start lies past the end:
            // for a start 100 past it the rest is 0, for one 10 before it the rest is 10.
            const std::size_t rest =
                bytes.size() - std::min(bytes.size(), static_cast<std::size_t>(start));
            unsigned char scratch[4096];
            const unsigned char* shown = nullptr;
            std::size_t count = 99;
            ASSERT_TRUE(file->View(size, scratch, shown, count));
            // A view may show more than was asked for. With 10 bytes left, a request for 4 may
            // give 4 to 10, while a request for 4096 must give exactly 10.
            EXPECT_GE(count, std::min(size, rest));
            ASSERT_LE(count, rest);
            if (count > 0) {
                EXPECT_EQ(Bytes(shown, shown + count),
                          Slice(bytes, static_cast<std::size_t>(start), count));
            }
            EXPECT_EQ(file->Position(), start);

            unsigned char four[4];
            std::size_t got = 0;
            ASSERT_TRUE(file->Read(four, sizeof four, got));
            EXPECT_EQ(got, std::min<std::size_t>(4, rest));
        }
    }
}

TYPED_TEST(FileInterface, AViewAfterAWriteShowsWhatWasWritten)
{
    const std::string path = this->backend.Put("f", Counting(200));
    auto file = this->backend.Files().OpenForTagWriting(path);
    ASSERT_NE(file, nullptr);
    unsigned char scratch[16];
    const unsigned char* shown = nullptr;
    std::size_t count = 0;
    ASSERT_TRUE(file->View(sizeof scratch, scratch, shown, count));  // fills any read buffer

    const Bytes tag = MakeId3v1Tag({"Title", "", "", "", "", 0, 1});
    std::size_t written = 0;
    // The view left the position at 0, so this goes to 100. Writing 128 bytes from there grows the
    // file from 200 to 228, and 128 back from the new end is 100 again.
    ASSERT_TRUE(file->SeekRelative(100));
    ASSERT_TRUE(file->Write(tag.data(), tag.size(), written));
    ASSERT_TRUE(file->SeekFromEnd(-128));
    ASSERT_TRUE(file->View(sizeof scratch, scratch, shown, count));
    // 16 bytes were asked for, yet both backends must show the whole rest of this small file.
    ASSERT_EQ(count, 128u);
    EXPECT_EQ(Bytes(shown, shown + count), tag);
}

TYPED_TEST(FileInterface, WritesExtendTheFileAndAreReadBack)
{
    const Bytes bytes = Counting(200);
    const std::string path = this->backend.Put("f", bytes);
    {
        auto file = this->backend.Files().OpenForTagWriting(path);
        ASSERT_NE(file, nullptr);
        unsigned char before[128];
        std::size_t got = 0;
        ASSERT_TRUE(file->SeekFromEnd(-128));
        ASSERT_TRUE(file->Read(before, sizeof before, got));  // fills any read buffer

        const Bytes tag = MakeId3v1Tag({"Title", "", "", "", "", 0, 1});
        std::size_t written = 0;
        // The 128 bytes go after the existing 200, hence position 328. Reading them back would
        // fail if the known end of the file, or bytes buffered by the earlier read, were out of
        // date.
        ASSERT_TRUE(file->SeekFromEnd(0));
        ASSERT_TRUE(file->Write(tag.data(), tag.size(), written));
        EXPECT_EQ(written, 128u);
        EXPECT_EQ(file->Position(), 328);

        unsigned char after[128];
        ASSERT_TRUE(file->SeekFromEnd(-128));
        ASSERT_TRUE(file->Read(after, sizeof after, got));
        ASSERT_EQ(got, 128u);
        EXPECT_EQ(Bytes(after, after + 128), tag);

        // 328 - 228 is 100, and SetEndOfFile cuts at the current position, so the new tag and the
        // last 100 original bytes go.
        ASSERT_TRUE(file->SeekFromEnd(-228));
        ASSERT_TRUE(file->SetEndOfFile());
        ASSERT_TRUE(file->SeekFromEnd(0));
        EXPECT_EQ(file->Position(), 100);
        EXPECT_TRUE(file->Close());
        EXPECT_TRUE(file->Close());
    }
    EXPECT_EQ(this->backend.Contents(path), Slice(bytes, 0, 100));
}

TYPED_TEST(FileInterface, OpensForTagWritingCreateButAnalysisDoesNot)
{
    AudioFileSystem& files = this->backend.Files();
    const std::string missing = this->backend.Missing("missing.mp3");
    // This has to come before the open for writing, which creates the file.
    EXPECT_EQ(files.OpenForAnalysis(missing), nullptr);

    auto created = files.OpenForTagWriting(missing);
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->SeekFromEnd(0));
    EXPECT_EQ(created->Position(), 0);
    EXPECT_TRUE(created->Close());
    EXPECT_EQ(this->backend.Contents(missing), Bytes{});
}

// The command line's write: only a file that is there; a missing one stays missing.
TYPED_TEST(FileInterface, AnOpenOfAnExistingFileForWritingCreatesNothing)
{
    AudioFileSystem& files = this->backend.Files();
    const std::string missing = this->backend.Missing("missing.mp3");
    EXPECT_EQ(files.OpenExistingForTagWriting(missing), nullptr);
    EXPECT_EQ(files.LastError(), FileError::NotFound);
    EXPECT_EQ(files.OpenForAnalysis(missing), nullptr);

    const std::string path = this->backend.Put("f", Counting(10));
    auto file = files.OpenExistingForTagWriting(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(files.OpenForAnalysis(path), nullptr) << "the writer shares with nobody";
    EXPECT_EQ(files.LastError(), FileError::InUse);
}

TYPED_TEST(FileInterface, AWriterSharesWithNobody)
{
    AudioFileSystem& files = this->backend.Files();
    const std::string path = this->backend.Put("f", Counting(10));
    {
        auto reader = files.OpenForAnalysis(path);
        auto secondReader = files.OpenForAnalysis(path);
        ASSERT_NE(reader, nullptr);
        EXPECT_NE(secondReader, nullptr);
        EXPECT_EQ(files.OpenForTagWriting(path), nullptr);
    }
    {
        auto writer = files.OpenForTagWriting(path);
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(files.OpenForTagWriting(path), nullptr);
        EXPECT_EQ(files.OpenForAnalysis(path), nullptr);
        // Close, not the end of the writer's life, gives up the claim: after it the file opens
        // again while writer is still in scope.
        EXPECT_TRUE(writer->Close());
        EXPECT_NE(files.OpenForAnalysis(path), nullptr);
    }
}

// A sparse file just over 4 GiB: frames at the start, a tag at the very end. Positions
// that wrapped at 32 bits would read, write or cut somewhere in the middle.
TEST(LargeFile, TagIsReadReplacedAndRemovedAtTheTrueEnd)
{
    TempDir dir;
    const Bytes start = MakeFrames({}, 4);
    const std::string path = dir.Write("big.mp3", start);
    // 2^32 is 4,294,967,296, so the audio part ends at 4,294,968,296 and the tag starts there.
    const FileOffset audioSize = (FileOffset{1} << 32) + 1000;
    std::error_code error;
    // Grows the file with zero bytes, which hold no frame sync, so the frame count below stays at
    // 4.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(audioSize), error);
    if (error)
        GTEST_SKIP() << "this file system cannot hold a 4 GiB file: " << error.message();
    {
        const Bytes tag = MakeId3v1Tag({"Far", "", "", "", "", 0, 7});
        // Opening for input and output together keeps the existing contents; output alone would
        // empty the file. The block closes the stream, and so flushes the tag, before the analysis
        // starts.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(audioSize);
        out.write(reinterpret_cast<const char*>(tag.data()),
                  static_cast<std::streamsize>(tag.size()));
        ASSERT_TRUE(out.good());
    }

    CMpegAudioFile record("");
    ASSERT_TRUE(record.Analyze(path));
    EXPECT_EQ(record.m_nValidity & VALID_TAG, VALID_TAG);
    EXPECT_EQ(record.m_strTitle, "Far");
    EXPECT_EQ(record.m_nFrames, 4u);

    // Only the title changes. The 7 read from the old tag has to come back in the new one, which
    // takes the old one's place: the file stays at audioSize + 128.
    record.SetTitle("Replaced");
    ASSERT_TRUE(record.WriteTag(path, false));
    NativeFileSystem files;
    {
        // This reader must be gone before the next WriteTag, since a writer shares the file with
        // nobody.
        auto file = files.OpenForAnalysis(path);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(file->SeekFromEnd(0));
        EXPECT_EQ(file->Position(), audioSize + 128);
        unsigned char tag[128];
        std::size_t got = 0;
        ASSERT_TRUE(file->SeekFromEnd(-128));
        ASSERT_TRUE(file->Read(tag, sizeof tag, got));
        EXPECT_EQ(Bytes(tag, tag + got), MakeId3v1Tag({"Replaced", "", "", "", "", 0, 7}));
    }

    ASSERT_TRUE(record.WriteTag(path, true));
    auto file = files.OpenForAnalysis(path);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->SeekFromEnd(0));
    EXPECT_EQ(file->Position(), audioSize);

    // A position wrapped at 32 bits would have landed at 1000, inside the frames.
    Bytes expectedHead = start;
    expectedHead.resize(4096, 0);
    Bytes head(4096);
    std::size_t got = 0;
    // The distance itself needs more than 32 bits and must lead exactly to 0.
    ASSERT_TRUE(file->SeekFromEnd(-audioSize));
    ASSERT_TRUE(file->Read(head.data(), head.size(), got));
    EXPECT_EQ(got, head.size());
    EXPECT_EQ(head, expectedHead);
}

}  // namespace
