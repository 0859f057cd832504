// Glyph bitmap compression: the token format, its extensions and its limits, each
// result decoded again by the job-stream reader's decoder.

#include <gtest/gtest.h>

#include <vector>

#include "gr64/stream/display_list_records.h"
#include "gr64/stream/glyph_compression.h"
#include "tools/job_stream_reader.h"

namespace {

// Checks glyph encodings byte for byte against expected tokens and decodes them back to the same
// bitmap. Compress and Decode serve the token table, while the limit and ring tests call the
// compressor directly with buffers of chosen sizes. CompressGlyphBits reports failure as -1,
// TryCompressGlyphBits as 0.
std::vector<BYTE> Compress(const std::vector<BYTE>& bits, DWORD capacity = 1 << 16) {
    std::vector<BYTE> out(capacity);
    int length = CompressGlyphBits(bits.data(), DWORD(bits.size()), out.data(), capacity);
    // No case in the table expects this pair, so a failed compression shows as a mismatch there.
    if (length < 0) return {0xEE, 0xEE};  // marks a failure
    out.resize(size_t(length));
    return out;
}

// The bitmap decoded from `encoded` as one byte per row, `rows` rows.
std::vector<BYTE> Decode(const std::vector<BYTE>& encoded, size_t rows) {
    std::vector<BYTE> bits;
    EXPECT_TRUE(DecompressGlyphBits(encoded.data(), encoded.size(), 8, int64_t(rows), &bits));
    return bits;
}

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(GlyphCompression, EncodesTokensAsTheReceiverReadsThem) {
    using Bytes = std::vector<BYTE>;
    // Bit 7 of a token selects a run, bits 3 to 6 count the zeros before it, and the low three
    // bits hold the run length less 2 or the literal length less 1. 0xD3 is a run after ten zeros,
    // 3 + 2 = 5 bytes long. A full field (15 or 7) continues in extension bytes, added up until
    // one is below 255: 7 + 255 + 0 + 2 = 264.
    struct {
        const char* name;
        Bytes input, encoded;
    } cases[] = {
        {"ten zeros and a run of five", Concat({Bytes(10, 0), Bytes(5, 0x41)}), {0xD3, 0x41}},
        {"a literal", {1, 2, 3}, {0x02, 1, 2, 3}},
        {"zeros only", Bytes(40, 0), {}},
        {"trailing zeros are left out", {7, 0, 0, 0}, {0x00, 7}},
        {"a literal ends before four equal bytes", {1, 2, 9, 9, 9, 9}, {0x01, 1, 2, 0x82, 9}},
        {"and before three equal bytes and a zero", {1, 2, 9, 9, 9, 0, 5}, {0x01, 1, 2, 0x81, 9, 0x08, 5}},
        {"three equal bytes at the end stay literal", {1, 2, 9, 9, 9}, {0x04, 1, 2, 9, 9, 9}},
        {"fifteen zeros take an extension", Concat({Bytes(15, 0), {3}}), {0x78, 0, 3}},
        {"270 zeros", Concat({Bytes(270, 0), {3}}), {0x78, 255, 0, 3}},
        {"a literal of eight", {1, 2, 3, 4, 5, 6, 7, 8}, {0x07, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a literal of seven", {1, 2, 3, 4, 5, 6, 7}, {0x06, 1, 2, 3, 4, 5, 6, 7}},
        {"a run of eight", Bytes(8, 0x33), {0x86, 0x33}},
        {"a run of nine", Bytes(9, 0x33), {0x87, 0, 0x33}},
        {"a run of 264", Bytes(264, 0x33), {0x87, 255, 0, 0x33}},
    };
    for (const auto& each : cases) {
        Bytes encoded = Compress(each.input);
        EXPECT_EQ(encoded, each.encoded) << each.name;
        // The decoder needs the row count to restore trailing zeros: {0x00, 7} alone does not tell
        // that three more rows follow.
        EXPECT_EQ(Decode(encoded, each.input.size()), each.input) << each.name;
    }
}

TEST(GlyphCompression, FailsRatherThanPassTheBufferOrSixteenBits) {
    std::vector<BYTE> literal = {1, 2, 3};
    EXPECT_EQ(CompressGlyphBits(literal.data(), 3, std::vector<BYTE>(4).data(), 4), 4);
    // The vector is longer than the capacity of 3 passed below, so an overrun would show at
    // out[3].
    std::vector<BYTE> out(8, 0xAA);
    EXPECT_EQ(CompressGlyphBits(literal.data(), 3, out.data(), 3), -1);
    EXPECT_EQ(out[3], 0xAA);
    // Noise of 70,000 bytes encodes to more than 65,535: the caller stores it raw.
    std::vector<BYTE> noise(70000);
    // Values run from 1 to 251 and neighbours differ, which leaves no zeros or runs to shorten.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = BYTE(1 + i % 251);
    std::vector<BYTE> big(100000);
    EXPECT_EQ(CompressGlyphBits(noise.data(), DWORD(noise.size()), big.data(), DWORD(big.size())), -1);
    EXPECT_EQ(TryCompressGlyphBits(noise.data(), 700, 100, big.data(), DWORD(big.size())), 0u);
    // A bitmap of zeros compresses to nothing and is stored raw as well.
    std::vector<BYTE> blank(64, 0);
    EXPECT_EQ(TryCompressGlyphBits(blank.data(), 8, 8, big.data(), 64), 0u);
}

TEST(GlyphCompression, TypicalGlyphsRoundTrip) {
    // A 24 x 30 ring: rows of 3 bytes with runs, literals and zero stretches.
    std::vector<BYTE> glyph(30 * 3, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 24; ++x) {
            // r is the squared distance from the centre, so the ring lies between radii 8 and 11.
            // Pixel (20, 15) has r = 64 and sets 0x08 in byte 47.
            int dx = x - 12, dy = y - 15, r = dx * dx + dy * dy;
            if (r >= 64 && r <= 121) glyph[y * 3 + x / 8] |= BYTE(0x80 >> (x % 8));
        }
    std::vector<BYTE> out(glyph.size());
    DWORD length = TryCompressGlyphBits(glyph.data(), 30, 3, out.data(), DWORD(out.size()));
    ASSERT_GT(length, 0u);
    std::vector<BYTE> bits;
    ASSERT_TRUE(DecompressGlyphBits(out.data(), length, 24, 30, &bits));
    EXPECT_EQ(bits, glyph);
}

}  // namespace
