// SPDX-License-Identifier: MIT
// All 148 genre names, spelling by spelling, against a list typed out separately from
// the core's table. The odd spellings ("Psychadelic", "Rhytmic Soul", "Trash Metal") are
// what taggers have always stored and matched, so a well-meant correction is a fault
// here too.

#include <gtest/gtest.h>

#include <string>

#include "Genres.h"

namespace {

// By index; the comment gives the index of each line's first name.
// clang-format off
const char* const kGenreNames[] = {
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
    /*  80 */ "Folk", "Folk Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
              "Latin", "Revival", "Celtic", "Bluegrass",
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
    /* 140 */ "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
              "Trash Metal", "Anime", "JPop", "SynthPop",
};
// clang-format on

TEST(GenreNames, EveryNameIsSpelledAsTaggersStoreIt)
{
    constexpr int kCount = static_cast<int>(sizeof(kGenreNames) / sizeof(kGenreNames[0]));
    static_assert(kCount == 148);
    ASSERT_EQ(g_genreCount, kCount);
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(g_genreNames[i]), kGenreNames[i]);
    }
}

}  // namespace
