// The host's CRC-32 of document file chunks: every way through it (the byte and eight-byte steps, the folded
// path for longer runs, the continuation of an earlier CRC) gives the bit-by-bit CRC of zip and PNG.
#include "platform/velmora/src/crc32.h"

#include "bitwise_crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

TEST(Crc32Test, KnownCheckValues) {
    const char digits[] = "123456789";
    EXPECT_EQ(Velmora::Crc32(0, digits, 9), 0xCBF43926u);
    EXPECT_EQ(Velmora::Crc32(0, nullptr, 0), 0u);
    // Zeros are no shortcut: every length of them has its own CRC.
    const std::vector<unsigned char> zeros(4096, 0);
    EXPECT_EQ(Velmora::Crc32(0, zeros.data(), zeros.size()), BitwiseCrc32(zeros.data(), zeros.size()));
    const std::vector<unsigned char> ones(1000, 0xFF);
    EXPECT_EQ(Velmora::Crc32(0, ones.data(), ones.size()), BitwiseCrc32(ones.data(), ones.size()));
}

// Every length up to well past the folded path's threshold and its 64- and 16-byte steps, at every alignment.
TEST(Crc32Test, EveryLengthAndAlignmentMatchesTheBitwiseCrc) {
    const std::vector<unsigned char> bytes = RandomBytes(1200, 7);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t size = 0; offset + size <= 1100; ++size) {
            ASSERT_EQ(Velmora::Crc32(0, bytes.data() + offset, size), BitwiseCrc32(bytes.data() + offset, size))
                << "offset " << offset << ", " << size << " bytes";
        }
    }
}

// A chunk's CRC is made piece by piece as the writer fills its buffer: any split gives the CRC of the whole.
TEST(Crc32Test, ContinuedOverPiecesMatchesTheWhole) {
    const std::vector<unsigned char> bytes = RandomBytes(1 << 20, 11);
    const uint32_t whole = BitwiseCrc32(bytes.data(), bytes.size());
    EXPECT_EQ(Velmora::Crc32(0, bytes.data(), bytes.size()), whole);
    std::mt19937 random(3);
    for (int trial = 0; trial < 20; ++trial) {
        uint32_t crc = 0;
        for (size_t at = 0; at < bytes.size();) {
            const size_t piece = std::min<size_t>(bytes.size() - at, random() % (trial < 10 ? 600 : 300000));
            crc = Velmora::Crc32(crc, bytes.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(crc, whole) << "trial " << trial;
    }
}

} // namespace
