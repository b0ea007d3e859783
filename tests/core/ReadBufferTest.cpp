// SPDX-License-Identifier: MIT
// The read buffer behind the platform files, over a load that returns short pieces, as
// a signal or a network file system may: the reads must still see the whole file and
// stop only at its real end.

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "ReadBuffer.h"

using fixtures::Bytes;

namespace {

struct PieceLoad {
    const Bytes& file;
    std::size_t piece;
    bool fails = false;
    int loads = 0;

    bool operator()(FileOffset offset, unsigned char* into, std::size_t capacity, std::size_t& got)
    {
        ++loads;
        got = 0;
        if (fails)
            return false;
        const auto at = static_cast<std::size_t>(offset);
        if (at < file.size())
            got = std::min({capacity, piece, file.size() - at});
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), got, into);
        return true;
    }
};

TEST(ReadBuffer, ShortLoadsInTheMiddleAreNotTheEnd)
{
    Bytes file(3 * ReadBuffer::kSize + 100);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<unsigned char>(i * 13 + i / 256);

    for (const std::size_t piece : {std::size_t{1000}, std::size_t{7}, ReadBuffer::kSize}) {
        SCOPED_TRACE(piece);
        ReadBuffer buffer;
        PieceLoad load{file, piece};
        FileOffset position = 0;
        Bytes read(file.size() + 50);
        std::size_t got = 0;
        ASSERT_TRUE(buffer.Read(position, read.data(), read.size(), got, load));
        EXPECT_EQ(got, file.size());
        read.resize(got);
        EXPECT_EQ(read, file);

        unsigned char four[4];
        ASSERT_TRUE(buffer.Read(position, four, sizeof four, got, load));
        EXPECT_EQ(got, 0u);
    }
}

TEST(ReadBuffer, AFailedLoadFailsTheRead)
{
    const Bytes file(100, 1);
    ReadBuffer buffer;
    PieceLoad load{file, 10, true};
    FileOffset position = 0;
    unsigned char four[4];
    std::size_t got = 99;
    EXPECT_FALSE(buffer.Read(position, four, sizeof four, got, load));
    EXPECT_EQ(got, 0u);
}

}  // namespace
