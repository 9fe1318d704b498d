// Eight bytes a step from eight tables (slicing-by-8), and on x86-64 processors with carry-less multiplication
// sixty-four bytes a step by folding: a large file's check then costs a fraction of reading it.
#include "crc32.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_CRC32_FOLDING 1
#include <immintrin.h>
#endif

namespace Velmora {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;

using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables MakeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? kReflectedPolynomial ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // t[k][i]: the CRC of byte i followed by k zero bytes.
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

const Tables& CrcTables() {
    static const Tables tables = MakeTables();
    return tables;
}

// The register of the CRC (before the final inversion) continued over bytes.
uint32_t SliceBy8(const Tables& t, uint32_t c, const unsigned char* p, size_t size) {
    for (; size >= 8; size -= 8, p += 8) {
        // The bytes in file order whatever the machine's byte order.
        const uint32_t low = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; size > 0; --size, ++p)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

#ifdef VELMORA_CRC32_FOLDING

// Folding. The bytes are a polynomial over GF(2) whose first bit (bit 0 of the first byte) has the highest degree;
// a 16-byte block loaded little-endian holds it with bit k standing for x^(127 - k) counted from the block's end.
// The CRC register is the message times x^32 modulo P, so any shorter polynomial congruent to the message modulo
// P, placed at the message's end, gives the same register. A block followed by d more bits of message is worth
// block * x^d: its two 64-bit halves, multiplied without carries by x^(d + 63) mod P and x^(d - 1) mod P, give a
// 128-bit value congruent to it at the place d bits on (the product of two 64-bit halves stands one degree higher
// than their degrees add up to, hence 63 and -1). What is left at the end, one block, is run through the tables.

// x^n mod P (P = x^32 + ..., the unreflected polynomial 0x104C11DB7) as a 64-bit half in the order above:
// the coefficient of x^j in bit 63 - j.
uint64_t PowerModP(unsigned n) {
    uint32_t r = 1; // x^0
    for (unsigned i = 0; i < n; ++i)
        r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    uint32_t reflected = 0;
    for (int j = 0; j < 32; ++j)
        if (r & (1u << j))
            reflected |= 1u << (31 - j);
    return uint64_t(reflected) << 32;
}

struct FoldKeys {
    uint64_t low, high; // for the low half (the block's first 8 bytes) and the high half
};

FoldKeys KeysFor(unsigned bits) { return {PowerModP(bits + 63), PowerModP(bits - 1)}; }

bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul");
    return can;
}

__attribute__((target("pclmul"))) inline __m128i Fold(__m128i block, __m128i keys) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, keys, 0x00), _mm_clmulepi64_si128(block, keys, 0x11));
}

__attribute__((target("pclmul"))) inline __m128i Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The register continued over at least 64 bytes.
__attribute__((target("pclmul"))) uint32_t Folded(const Tables& t, uint32_t c, const unsigned char* p, size_t size) {
    static const FoldKeys by4 = KeysFor(512), by1 = KeysFor(128);
    const __m128i keys4 = _mm_set_epi64x(static_cast<long long>(by4.high), static_cast<long long>(by4.low));
    const __m128i keys1 = _mm_set_epi64x(static_cast<long long>(by1.high), static_cast<long long>(by1.low));
    // The register so far enters as the first four bytes' partner, as it does in the tables' step.
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        x0 = _mm_xor_si128(Fold(x0, keys4), Load(p));
        x1 = _mm_xor_si128(Fold(x1, keys4), Load(p + 16));
        x2 = _mm_xor_si128(Fold(x2, keys4), Load(p + 32));
        x3 = _mm_xor_si128(Fold(x3, keys4), Load(p + 48));
    }
    x1 = _mm_xor_si128(Fold(x0, keys1), x1);
    x2 = _mm_xor_si128(Fold(x1, keys1), x2);
    x3 = _mm_xor_si128(Fold(x2, keys1), x3);
    for (; size >= 16; p += 16, size -= 16)
        x3 = _mm_xor_si128(Fold(x3, keys1), Load(p));
    unsigned char rest[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x3);
    return SliceBy8(t, SliceBy8(t, 0, rest, sizeof rest), p, size);
}

#endif

} // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
    const Tables& t = CrcTables();
    const auto* p = static_cast<const unsigned char*>(data);
#ifdef VELMORA_CRC32_FOLDING
    if (size >= 256 && CanFold())
        return ~Folded(t, ~crc, p, size);
#endif
    return ~SliceBy8(t, ~crc, p, size);
}

} // namespace Velmora
