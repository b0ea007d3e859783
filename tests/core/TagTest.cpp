// SPDX-License-Identifier: MIT
// The ID3v1 tag: reading it during an analysis, writing, replacing and removing it, and
// leaving the file as it was when a write fails. The files live in the in-memory file
// system, so each case shows exactly the bytes it writes.

#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "MpegAudioFile.h"
#include "RecordingFileSystem.h"

using namespace fixtures;

namespace {

// Each test builds its own file system, so sharing this one name carries no bytes from one test to
// the next.
const std::string kPath = "song.mp3";

// Steps back n bytes from the end, so n must not exceed the file's size. A test that could get a
// shorter file asserts the size first.
Bytes LastBytes(const Bytes& file, std::size_t n)
{
    return Bytes(file.end() - static_cast<std::ptrdiff_t>(n), file.end());
}

Bytes Repeat(char c, std::size_t n)
{
    // The parentheses select the count-and-value constructor: Repeat('c', 28) gives 28 bytes of
    // 0x63.
    return Bytes(n, static_cast<unsigned char>(c));
}

std::string Text(char c, std::size_t n)
{
    return std::string(n, c);
}

// Text goes through the setters, while track and genre are assigned straight to the fields. Values
// no tag byte can hold, such as track 300 or -5, therefore reach WriteTag as they are. The record
// has analysed no file, so the caller must pass WriteTag a name.
CMpegAudioFile RecordWith(const TagFields& t)
{
    CMpegAudioFile record("");
    record.SetTitle(t.title);
    record.SetArtist(t.artist);
    record.SetAlbum(t.album);
    record.SetYear(t.year);
    record.SetComment(t.comment);
    record.m_nTrack = t.track;
    record.m_nGenre = t.genre;
    return record;
}

// One row of the write test. The two field sets differ just where the tag's layout forces a
// change, so a row with equal sets states that nothing is lost.
struct WriteCase {
    const char* name;
    TagFields written;  // the record's fields
    TagFields stored;   // what the 128 bytes must hold, and what reading them gives
};

TEST(WriteTag, FieldsAreCutToTheirPlacesAndReadBackAsStored)
{
    // A track needs bytes 125 and 126, a zero and the number, which is why 30 comment bytes become
    // 28. With 29 bytes and no track, the text fills 97 to 125; byte 125 is then not zero and the
    // whole comment reads back. The track is clamped, 300 to 255, but the genre is masked: 268 &
    // 0xFF is 12.
    const WriteCase cases[] = {
        {"30-byte comment without track keeps the ID3v1.0 form",
         {"Title", "Artist", "Album", "1999", Text('c', 30), 0, 17},
         {"Title", "Artist", "Album", "1999", Text('c', 30), 0, 17}},
        {"29-byte comment without track",
         {"", "", "", "", Text('c', 29), 0, 0},
         {"", "", "", "", Text('c', 29), 0, 0}},
        {"a track cuts a 30-byte comment to 28 bytes",
         {"", "", "", "", Text('c', 30), 7, 147},
         {"", "", "", "", Text('c', 28), 7, 147}},
        {"track 300 is written as 255",
         {"", "", "", "", "x", 300, 255},
         {"", "", "", "", "x", 255, 255}},
        {"full-length fields and over-long ones fill their places without a terminator",
         {Text('t', 31), Text('a', 30), Text('l', 40), "20011", "", 0, 52},
         {Text('t', 30), Text('a', 30), Text('l', 30), "2001", "", 0, 52}},
        {"trailing spaces belong to the value",
         {"Hey  ", " ", "", "99 ", "end ", 1, 255},
         {"Hey  ", " ", "", "99 ", "end ", 1, 255}},
        {"only the low 8 bits of the genre are written",
         {"", "", "", "", "", 0, 256 + 12},
         {"", "", "", "", "", 0, 12}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file system for each case, so a tag from the case before cannot turn an append
        // into a replacement.
        MemoryFileSystem fs;
        const Bytes audio = MakeFrames({}, 3);
        fs.files[kPath] = audio;

        // A failed ASSERT leaves the whole test, so the cases after it do not run; the
        // SCOPED_TRACE name tells which one stopped it.
        ASSERT_TRUE(RecordWith(c.written).WriteTag(kPath, false, fs));

        const Bytes& file = fs.files[kPath];
        // Checked before the iterator arithmetic below, which needs at least 128 bytes in the
        // file.
        ASSERT_EQ(file.size(), audio.size() + 128);
        EXPECT_EQ(Bytes(file.begin(), file.end() - 128), audio);
        // Comparing all 128 bytes also covers the padding after short fields, which reading the
        // values back would not show.
        EXPECT_EQ(LastBytes(file, 128), MakeId3v1Tag(c.stored));

        // Reading into a fresh record makes the values below come from the file and not from the
        // record that wrote them.
        CMpegAudioFile back("");
        ASSERT_TRUE(back.Analyze(kPath, fs));
        // An exact comparison, not a mask: both the tag and the audio must be found, and no other
        // flag may be set.
        EXPECT_EQ(back.m_nValidity, VALID_TAG | VALID_DATA);
        EXPECT_EQ(back.m_strTitle, c.stored.title);
        EXPECT_EQ(back.m_strArtist, c.stored.artist);
        EXPECT_EQ(back.m_strAlbum, c.stored.album);
        EXPECT_EQ(back.m_strYear, c.stored.year);
        EXPECT_EQ(back.m_strComment, c.stored.comment);
        EXPECT_EQ(back.m_nTrack, c.stored.track);
        EXPECT_EQ(back.m_nGenre, c.stored.genre);
    }
}

// The value written and the choice of form are separate decisions: -5 is clamped to 0 for byte
// 126, yet being non-zero it still selects the form with a track, so the comment loses its last
// two bytes.
TEST(WriteTag, NegativeTrackIsWrittenAsZeroButStillShortensTheComment)
{
    MemoryFileSystem fs;
    // With an empty file to start from, the tag is the whole file and offsets in the file equal
    // offsets in the tag.
    fs.files[kPath] = {};
    CMpegAudioFile record = RecordWith({"", "", "", "", Text('c', 30), -5, 255});

    ASSERT_TRUE(record.WriteTag(kPath, false, fs));

    const Bytes& tag = fs.files[kPath];
    ASSERT_EQ(tag.size(), 128u);
    // The comment starts at 97 and 28 bytes take it up to 124, leaving 125 for the zero and 126
    // for the track.
    EXPECT_EQ(Bytes(tag.begin() + 97, tag.begin() + 125), Repeat('c', 28));
    EXPECT_EQ(tag[125], 0);
    EXPECT_EQ(tag[126], 0);

    // Byte 125 is zero, so it reads back as the ID3v1.1 form with "no track".
    CMpegAudioFile back("");
    ASSERT_TRUE(back.Analyze(kPath, fs));
    EXPECT_EQ(back.m_strComment, Text('c', 28));
    EXPECT_EQ(back.m_nTrack, 0);
}

// One row of the read test. Where found is false, the remaining values are those of a record that
// met no tag: empty text, track 0 and genre 255.
struct ReadCase {
    const char* name;
    Bytes file;
    bool found;
    std::string title;
    std::string comment;
    int track;
    int genre;
};

// Builds tags that MakeId3v1Tag cannot express through its fields, by overwriting single bytes of
// an empty one. Offsets must be below 128, as the indexing is unchecked; a repeated offset keeps
// its last value.
Bytes TagWithBytes(std::initializer_list<std::pair<std::size_t, unsigned char>> bytes)
{
    Bytes tag = MakeId3v1Tag({});
    for (const auto& [offset, value] : bytes)
        tag[offset] = value;
    return tag;
}

TEST(ReadTag, FindsTheTagByItsPositionAndFirstThreeBytes)
{
    Bytes lowerCase = MakeId3v1Tag({"Title", "", "", "", "", 0, 3});
    lowerCase[0] = 't';
    lowerCase[1] = 'a';
    lowerCase[2] = 'g';
    // One byte more makes 129, so the last 128 bytes start at the "A" of "TAG" and the marker does
    // not match.
    Bytes tagThenByte = MakeId3v1Tag({"Title", "", "", "", "", 0, 3});
    tagThenByte.push_back(0);
    Bytes tagMinusItsLastByte = MakeId3v1Tag({"Title", "", "", "", "", 0, 3});
    tagMinusItsLastByte.pop_back();
    Bytes fullTitle = MakeId3v1Tag({Text('T', 30), "", "", "", "", 0, 3});
    Bytes afterZero = MakeId3v1Tag({"Ab", "", "", "", "", 0, 3});
    afterZero[6] = 'x';  // beyond the terminator at 5

    // With 'y' in byte 125 the comment spans all 30 bytes, but it still ends at the zero in byte
    // 98, so it reads "a" and the 'z' in 126 is not taken for a track. The values 200 and 254
    // would come out negative if read through a signed char.
    const ReadCase cases[] = {
        {"lower-case \"tag\" is not a tag", lowerCase, false, "", "", 0, 255},
        {"a tag not at the very end is not a tag", tagThenByte, false, "", "", 0, 255},
        {"127 bytes hold no tag", tagMinusItsLastByte, false, "", "", 0, 255},
        {"a 128-byte file that is only a tag", MakeId3v1Tag({"Title", "", "", "", "", 0, 3}), true,
         "Title", "", 0, 3},
        {"a field filled to its length", fullTitle, true, Text('T', 30), "", 0, 3},
        {"a field ends at its first zero byte", afterZero, true, "Ab", "", 0, 3},
        {"byte 125 not zero: 30-byte comment, no track",
         TagWithBytes({{97, 'a'}, {125, 'y'}, {126, 'z'}, {127, 200}}), true, "", "a", 0, 200},
        {"byte 125 zero: track and genre are read unsigned",
         TagWithBytes({{97, 'a'}, {126, 200}, {127, 254}}), true, "", "a", 200, 254},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        fs.files[kPath] = c.file;
        CMpegAudioFile record("");
        // Analyze succeeds even for these files without audio frames; whether a tag was found
        // shows only in the validity flags.
        ASSERT_TRUE(record.Analyze(kPath, fs));
        // Masked, because this test concerns the tag flag alone.
        EXPECT_EQ((record.m_nValidity & VALID_TAG) != 0, c.found);
        EXPECT_EQ(record.m_strTitle, c.title);
        EXPECT_EQ(record.m_strComment, c.comment);
        EXPECT_EQ(record.m_nTrack, c.track);
        EXPECT_EQ(record.m_nGenre, c.genre);
    }
}

// The length tells the three steps apart: 127 + 128 = 255 after the first write, still 255 after
// the second, and 127 again once the tag is removed. A second append would have given 383.
TEST(WriteTag, AppendsOnceThenReplacesInPlace)
{
    MemoryFileSystem fs;
    const Bytes start = Repeat('x', 127);  // too short to hold a tag
    fs.files[kPath] = start;

    ASSERT_TRUE(RecordWith({"First", "", "", "", "", 0, 1}).WriteTag(kPath, false, fs));
    ASSERT_EQ(fs.files[kPath].size(), 255u);
    EXPECT_EQ(Bytes(fs.files[kPath].begin(), fs.files[kPath].begin() + 127), start);

    ASSERT_TRUE(RecordWith({"Second", "", "", "", "", 0, 2}).WriteTag(kPath, false, fs));
    ASSERT_EQ(fs.files[kPath].size(), 255u);
    EXPECT_EQ(LastBytes(fs.files[kPath], 128), MakeId3v1Tag({"Second", "", "", "", "", 0, 2}));

    // Removal needs nothing from the record, so an empty one will do.
    ASSERT_TRUE(CMpegAudioFile("").WriteTag(kPath, true, fs));
    EXPECT_EQ(fs.files[kPath], start);
}

// Having nothing to remove counts as success. The closing "T" checks that a lone first letter of
// the marker is not enough for bytes to be cut off.
TEST(WriteTag, RemovingWhereThereIsNoTagChangesNothing)
{
    MemoryFileSystem fs;
    Bytes file = MakeFrames({}, 2);
    Append(file, Repeat('T', 1));  // ends in "T", not a tag
    fs.files[kPath] = file;

    EXPECT_TRUE(CMpegAudioFile("").WriteTag(kPath, true, fs));
    EXPECT_EQ(fs.files[kPath], file);
}

// With default options a write to an absent name makes a file holding just the 128-byte tag.
// Removal from an absent name succeeds too and leaves no bytes there.
TEST(WriteTag, AMissingFileIsCreated)
{
    MemoryFileSystem fs;
    ASSERT_TRUE(RecordWith({"Only", "", "", "", "", 0, 9}).WriteTag("new.mp3", false, fs));
    EXPECT_EQ(fs.files["new.mp3"], MakeId3v1Tag({"Only", "", "", "", "", 0, 9}));

    ASSERT_TRUE(CMpegAudioFile("").WriteTag("empty.mp3", true, fs));
    EXPECT_EQ(fs.files["empty.mp3"], Bytes{});
}

TEST(WriteTag, AnEmptyNameMeansTheFileLastAnalysed)
{
    MemoryFileSystem fs;
    fs.files[kPath] = MakeFrames({}, 2);
    CMpegAudioFile record("");
    ASSERT_TRUE(record.Analyze(kPath, fs));
    record.SetTitle("Here");
    ASSERT_TRUE(record.WriteTag("", false, fs));
    // Genre 255 is what the record holds when the analysed file had no tag; only the title was set
    // since.
    EXPECT_EQ(LastBytes(fs.files[kPath], 128), MakeId3v1Tag({"Here", "", "", "", "", 0, 255}));

    // A record never analysed has no name to fall back on.
    MemoryFileSystem untouched;
    EXPECT_FALSE(CMpegAudioFile("").WriteTag("", false, untouched));
    // The failed call must not leave an entry behind, not even one under the empty name.
    EXPECT_TRUE(untouched.files.empty());
}

TEST(WriteTag, FailsWhileTheFileIsOpenElsewhere)
{
    MemoryFileSystem fs;
    fs.files[kPath] = MakeFrames({}, 2);
    // The handle has to stay in scope until WriteTag has returned, since it is what keeps the file
    // open.
    const auto reader = fs.OpenForAnalysis(kPath);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(RecordWith({"X", "", "", "", "", 0, 1}).WriteTag(kPath, false, fs));
    EXPECT_EQ(fs.files[kPath], MakeFrames({}, 2));
}

// Undoing differs by case: after a failed append the file must return to its old length, after a
// failed replacement the old tag's bytes must be put back.
TEST(WriteTag, AWriteFailingPartWayLeavesTheFileAsItWas)
{
    struct Case {
        const char* name;
        Bytes file;
        // How many of the 128 bytes still reach the file before the write fails.
        std::size_t keeps;
    };
    Bytes tagged = MakeFrames({}, 2);
    Append(tagged, MakeId3v1Tag({"Old", "Old", "Old", "1970", "Old", 3, 4}));
    const Case cases[] = {
        {"append, nothing written", MakeFrames({}, 2), 0},
        {"append, part written", MakeFrames({}, 2), 50},
        {"append, all but one byte", MakeFrames({}, 2), 127},
        {"replace, part written", tagged, 50},
        {"replace, all but one byte", tagged, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem memory;
        memory.files[kPath] = c.file;
        RecordingFileSystem fs(memory);
        // Just the first write is set to fail, so a later one that restores the old tag can go
        // through.
        fs.FailCall(FileCall::Write, 1, FileError::NoSpace, c.keeps);

        EXPECT_FALSE(RecordWith({"New", "", "", "", "", 0, 1}).WriteTag(kPath, false, fs));
        // Looks at the store beneath the recording layer, where the partly written bytes would
        // have landed.
        EXPECT_EQ(memory.files[kPath], c.file);
        EXPECT_EQ(fs.calls.closes, fs.calls.opens);
        // The caller must see the error of the failed write, not the outcome of the clean-up that
        // followed it.
        EXPECT_EQ(fs.LastError(), FileError::NoSpace);
    }
}

// Removal shortens the file through SetEnd; when that call fails, WriteTag must return false and
// the tag must still be there in full.
TEST(WriteTag, RemovalReportsAFailedTruncation)
{
    MemoryFileSystem memory;
    Bytes tagged = MakeFrames({}, 2);
    Append(tagged, MakeId3v1Tag({"Old", "", "", "", "", 0, 4}));
    memory.files[kPath] = tagged;
    RecordingFileSystem fs(memory);
    fs.FailCall(FileCall::SetEnd, 1);

    EXPECT_FALSE(CMpegAudioFile("").WriteTag(kPath, true, fs));
    EXPECT_EQ(memory.files[kPath], tagged);
}

// A read of the old tag's place that fails (an I/O error, not a file too short for a
// tag) must stop the write: going on as if there were no tag would append a second one
// and make the first part of the audio. Saving and removing alike write nothing.
TEST(WriteTag, AFailedReadOfTheOldTagWritesNothing)
{
    Bytes tagged = MakeFrames({}, 2);
    Append(tagged, MakeId3v1Tag({"Old", "Old", "Old", "1970", "Old", 3, 4}));
    // Runs all four combinations of saving or removing, with or without an old tag. Even a file
    // without one must fail, because the unread bytes leave that question open.
    for (const bool remove : {false, true}) {
        for (const Bytes& file : {tagged, MakeFrames({}, 2)}) {
            SCOPED_TRACE(std::string(remove ? "removing" : "saving") + ", "
                         + (file == tagged ? "with a tag" : "without one"));
            MemoryFileSystem memory;
            memory.files[kPath] = file;
            RecordingFileSystem fs(memory);
            fs.FailCall(FileCall::Read, 1);

            EXPECT_FALSE(RecordWith({"New", "", "", "", "", 0, 1}).WriteTag(kPath, remove, fs));
            EXPECT_EQ(memory.files[kPath], file);
            // Unchanged bytes could also come from a change that was undone. The zero counts show
            // that no write or truncation was even tried.
            EXPECT_EQ(fs.calls.writes, 0);
            EXPECT_EQ(fs.calls.truncations, 0);
            EXPECT_EQ(fs.calls.closes, fs.calls.opens);
        }
    }
}

// The command line's edits: only the fields given change, every other byte of the tag
// the file holds at that moment stays, bytes behind a zero inside a field included.
TEST(WriteTag, OnlyTheGivenFieldsChangeTheirBytes)
{
    Bytes hidden = MakeId3v1Tag({"AB", "Artist", "Album", "1999", "Comment", 0, 17});
    // The explicit length of 12 keeps the text past the embedded zero; built from the bare
    // literal, the string would end after "AB".
    const std::string title = std::string("AB\0CD_hidden", 12);
    // Offset 3 is where the title starts, so the hidden text lies in bytes 6 to 14, behind the
    // zero at 5.
    std::copy(title.begin(), title.end(), hidden.begin() + 3);
    // The 30 letters fill bytes 97 to 126, so byte 125 is 'k' and the tag has no track.
    Bytes v10 = MakeId3v1Tag({"T", "", "", "", std::string(30, 'k'), 0, 5});
    Bytes v11 = MakeId3v1Tag({"T", "", "", "", "Short", 9, 5});
    // Takes the tag by value and returns the patched copy, so hidden, v10 and v11 stay intact for
    // the other rows. Each change must fit within the tag.
    auto with = [](Bytes tag, std::initializer_list<std::pair<std::size_t, Bytes>> changes) {
        for (const auto& [offset, bytes] : changes)
            std::copy(bytes.begin(), bytes.end(),
                      tag.begin() + static_cast<std::ptrdiff_t>(offset));
        return tag;
    };
    // Gives the full contents of a field: text cut to the place, or padded with zeros. field("X",
    // 30) is one letter and 29 zeros, which is what wipes the hidden title bytes.
    auto field = [](const std::string& text, std::size_t place) {
        Bytes bytes(place, 0);
        std::copy(text.begin(),
                  text.begin() + static_cast<std::ptrdiff_t>(std::min(place, text.size())),
                  bytes.begin());
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes before;  // the file's tag, or empty for a file without one
        std::uint32_t fields;
        // Values outside the chosen fields must have no effect: the year row carries genre 0, yet
        // the file keeps its 17.
        TagFields record;
        Bytes after;
    };
    // The form already in the file decides the comment's room. Beside track 9 a 30-byte comment is
    // cut to 28, while track 0 on a tag without a track must change nothing, since a zero in byte
    // 125 would cut the comment. In a fresh tag the genre becomes 255, although the record holds
    // 0.
    const Case cases[] = {
        {"the year alone keeps the bytes behind the title's zero",
         hidden,
         FIELD_YEAR,
         {"", "", "", "2024", "", 0, 0},
         with(hidden, {{93, field("2024", 4)}})},
        {"a shorter title clears the rest of its place",
         hidden,
         FIELD_TITLE,
         {"X", "", "", "", "", 0, 0},
         with(hidden, {{3, field("X", 30)}})},
        {"a track cuts a 30-byte comment to 28",
         v10,
         FIELD_TRACK,
         {"", "", "", "", "", 3, 0},
         with(v10, {{125, {0, 3}}})},
        {"track 0 on an ID3v1.0 tag keeps the comment's last bytes",
         v10,
         FIELD_TRACK,
         {"", "", "", "", "", 0, 0},
         v10},
        {"track 0 on an ID3v1.1 tag clears the track",
         v11,
         FIELD_TRACK,
         {"", "", "", "", "", 0, 0},
         with(v11, {{126, {0}}})},
        {"a comment beside the file's track takes 28 bytes",
         v11,
         FIELD_COMMENT,
         {"", "", "", "", std::string(30, 'n'), 0, 0},
         with(v11, {{97, field(std::string(28, 'n'), 28)}})},
        {"a comment beside no track takes 30 bytes",
         v10,
         FIELD_COMMENT,
         {"", "", "", "", "new", 0, 0},
         with(v10, {{97, field("new", 30)}})},
        {"the genre alone",
         v11,
         FIELD_GENRE,
         {"", "", "", "", "", 0, 147},
         with(v11, {{127, {147}}})},
        {"no tag: a fresh one with only the given field and no genre",
         {},
         FIELD_ARTIST,
         {"", "Only", "", "", "", 0, 0},
         MakeId3v1Tag({"", "Only", "", "", "", 0, 255})},
        {"every field gives the dialog's tag whatever was there",
         hidden,
         FIELD_ALL,
         {"t", "a", "l", "y", "c", 0, 1},
         MakeId3v1Tag({"t", "a", "l", "y", "c", 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        const Bytes audio = MakeFrames({}, 2);
        fs.files[kPath] = audio;
        // An empty tag appends nothing, which gives the row for a file without one.
        Append(fs.files[kPath], c.before);
        TagWriteOptions options;
        // The file exists in every row, so forbidding creation must not get in the way of the
        // edit.
        options.createMissing = false;
        options.fields = c.fields;

        ASSERT_TRUE(RecordWith(c.record).WriteTag(kPath, false, fs, options));

        Bytes expected = audio;
        Append(expected, c.after);
        // Compares the whole file, so a change to the audio or a second tag would show up as well.
        EXPECT_EQ(fs.files[kPath], expected);
    }
}

// With creation switched off, saving and removing alike must fail on an absent name and report
// NotFound.
TEST(WriteTag, WithoutCreatingAMissingFileIsRefused)
{
    MemoryFileSystem fs;
    TagWriteOptions existingOnly;
    existingOnly.createMissing = false;
    for (const bool remove : {false, true}) {
        EXPECT_FALSE(
            RecordWith({"X", "", "", "", "", 0, 1}).WriteTag("new.mp3", remove, fs, existingOnly));
        // Uses count because indexing the map would itself add the entry whose absence is being
        // checked.
        EXPECT_EQ(fs.files.count("new.mp3"), 0u);
        EXPECT_EQ(fs.LastError(), FileError::NotFound);
    }
}

}  // namespace
