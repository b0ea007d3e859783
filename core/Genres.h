// SPDX-License-Identifier: MIT
#pragma once
// The genre names of the ID3v1 tag, by the index stored in its last byte. Spelling is
// kept as taggers have always written it ("Psychadelic", "Rhytmic Soul"), since the
// names are matched and shown as they stand.

#include <cstdint>

// Maps a genre byte to its name by array position and gives the value that stands for no genre.
// The position is the number stored in files, so inserting, removing or reordering a name would
// change what existing tags mean. ReadFields passes the byte on unchecked, so a record can hold
// 148 to 254 as well as 255; an index has to be compared with g_genreCount before it reaches the
// table. 255 lies outside the table and still fits one byte: Reset and EmptyTag start from it, and
// WriteFields keeps it whole through its 0xFF mask.
constexpr std::int32_t GENRE_NONE = 255;

// clang-format off
inline constexpr const char* g_genreNames[] = {
    /*   0 */ "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge",
              "Hip-Hop", "Jazz", "Metal",
    /*  10 */ "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
              "Industrial",
    /*  20 */ "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
              "Ambient", "Trip Hop", "Vocal", "Jazz Funk",
    /*  30 */ "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
              "Sound Clip", "Gospel", "Noise",
    /*  40 */ "Alternative Rock", "Bass", "Soul", "Punk", "Space", "Meditative",
              "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    /*  50 */ "Darkwave", "Techno-Industrial", "Electronic", "Pop Folk", "Eurodance",
              "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
    /*  60 */ "Top 40", "Christian Rap", "Pop Funk", "Jungle", "Native American", "Cabaret",
              "New Wave", "Psychadelic", "Rave", "ShowTunes",
    /*  70 */ "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
              "Musical", "Rock & Roll", "Hard Rock",
    /*  80 */ "Folk", "Folk Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin",
              "Revival", "Celtic", "Bluegrass",
    /*  90 */ "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
              "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening",
              "Acoustic",
    /* 100 */ "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
              "Booty Bass", "Primus", "Porn Groove",
    /* 110 */ "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
              "Power Ballad", "Rhytmic Soul", "Freestyle",
    /* 120 */ "Duet", "Punk Rock", "Drum Solo", "A Capella", "Euro House", "Dance Hall",
              "Goa", "Drum & Bass", "Club House", "Hardcore",
    /* 130 */ "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat",
              "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
    /* 140 */ "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Trash Metal",
              "Anime", "JPop", "SynthPop",
};
// clang-format on

inline constexpr std::int32_t g_genreCount =
    static_cast<std::int32_t>(sizeof(g_genreNames) / sizeof(g_genreNames[0]));
// Stops the build when an entry is lost or added. A missing comma would join two neighbouring
// literals into one name, leaving 147 entries and moving each later genre down by one. The last
// valid index is 147, "SynthPop". Only the count is checked, so two swapped names would still
// compile.
static_assert(g_genreCount == 148);
