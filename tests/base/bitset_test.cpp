// Qor::Bitset: growth, counting, range operations, the set algebra with fill words, and the stored form.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "base/bin_stream.h"
#include "base/bitset.h"
#include "base/xqor.h"

#include "thrown_code.h"

namespace {

// Checks a bit set that stands for an endless bit sequence: a run of stored 32-bit words, then one
// fill word repeated without end. Make builds a set from a word list, and Words reads its stored
// words back, so a comparison covers both the values and how far the set has grown. StoredWords
// and FromWords convert between word lists and the little-endian bytes of the stream form. The
// streams here are opened with false, so no header word comes before the set's own data.
constexpr ULONG kOnes = 0xFFFFFFFFu;

// A set with exactly these stored words and fill.
Qor::Bitset Make(std::vector<ULONG> words, ULONG fill) {
    Qor::Bitset b;
    // A new set already has two words, so a list shorter than two leaves the remaining ones stored
    // as 0.
    for (unsigned k = 0; k < words.size(); ++k)
        b.WordRef(k) = words[k];
    b.SetFill(fill);
    return b;
}

std::vector<ULONG> Words(const Qor::Bitset& b) {
    std::vector<ULONG> w;
    for (unsigned k = 0; k < b.GetWordCount(); ++k)
        w.push_back(b.GetWord(k));
    return w;
}

// Writes the set and regroups the bytes into words, low byte first: FE FF FF FF becomes
// 0xFFFFFFFE. The BYTE casts keep a negative char from spreading its sign into the higher bytes.
std::vector<ULONG> StoredWords(const Qor::Bitset& b) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out);
    Qor::BinOStream out(&buf, false);
    EXPECT_EQ(b.Write(out), S_OK);
    const std::string s = buf.str();
    std::vector<ULONG> words;
    for (std::size_t i = 0; i + 4 <= s.size(); i += 4)
        words.push_back(ULONG(BYTE(s[i])) | ULONG(BYTE(s[i + 1])) << 8 | ULONG(BYTE(s[i + 2])) << 16 |
                        ULONG(BYTE(s[i + 3])) << 24);
    return words;
}

// The inverse of StoredWords: 0xFFFFFFFD becomes the bytes FD FF FF FF.
std::string FromWords(const std::vector<ULONG>& words) {
    std::string s;
    for (ULONG w : words)
        for (int i = 0; i < 4; ++i)
            s.push_back(char(BYTE(w >> (8 * i))));
    return s;
}

} // namespace

TEST(Bitset, NewSetAndWordRefGrowthTakeTheFill) {
    Qor::Bitset b;
    EXPECT_EQ(b.GetWordCount(), 2u);
    EXPECT_EQ(b.GetFill(), 0u);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetRep()->GetRefCount(), 1);

    // Index 5 needs six words, so the set grows from two, and the words in between take the fill,
    // 0.
    b.WordRef(5) = 0x10;
    EXPECT_EQ(Words(b), (std::vector<ULONG>{0, 0, 0, 0, 0, 0x10}));

    Qor::Bitset infinite;
    // The fill is set before the growth: words 0 and 1 were already stored and stay 0, word 2 is
    // new and takes the ones, and word 3 is new but overwritten at once.
    infinite.SetFill(kOnes);
    infinite.WordRef(3) = 0;
    EXPECT_EQ(Words(infinite), (std::vector<ULONG>{0, 0, kOnes, 0}));
    // Bit 200 lies in word 6, past the four stored words, so the answer comes from the fill.
    EXPECT_TRUE(infinite.Test(200)); // past the stored words
}

TEST(Bitset, CopiesAreDeep) {
    Qor::Bitset a = Make({1, 2, 3}, 0);
    Qor::Bitset b(a);
    b.WordRef(0) = 9;
    EXPECT_EQ(a.GetWord(0), 1u);
    EXPECT_NE(a.GetRep(), b.GetRep());
    a = b;
    EXPECT_EQ(a.GetWord(0), 9u);
    EXPECT_NE(a.GetRep(), b.GetRep());
}

TEST(Bitset, CountIsMinusOneWhenInfinite) {
    EXPECT_EQ(Make({0x0000000F, 0x80000000}, 0).Count(), 5);
    // The stored words are all zero, yet the ones fill makes the set infinite, which -1 reports.
    EXPECT_EQ(Make({0, 0}, kOnes).Count(), -1);
    EXPECT_EQ(Qor::Bitset().Count(), 0);
}

TEST(Bitset, SetFirstBitsAndClearRange) {
    Qor::Bitset b;
    // The first argument leaves no trace in the result: 33 bits counted from bit 0 fill word 0 and
    // set one bit of word 1.
    b.SetFirstBits(99, 33);
    EXPECT_EQ(Words(b), (std::vector<ULONG>{kOnes, 1}));
    b.SetFirstBits(0, 0);
    EXPECT_EQ(Words(b), (std::vector<ULONG>{kOnes, 1}));
    b.SetFirstBits(0, 64);
    EXPECT_EQ(Words(b), (std::vector<ULONG>{kOnes, kOnes}));
    // Bit 64 is the first bit of a third word, so the set has to grow.
    b.SetFirstBits(0, 65);
    EXPECT_EQ(Words(b), (std::vector<ULONG>{kOnes, kOnes, 1}));

    struct Case {
        unsigned from, to;
        std::vector<ULONG> after;
    } cases[] = {
        {3, 3, {kOnes, kOnes}},
        {5, 3, {kOnes, kOnes}},
        {0, 64, {0, 0}},
        {4, 8, {0xFFFFFF0F, kOnes}},
        {30, 34, {0x3FFFFFFF, 0xFFFFFFFC}},
        {32, 1000, {kOnes, 0}}, // zero fill: nothing past the stored words to clear, no growth
    };
    // The range includes from and excludes to, and does nothing when from is not below to. For
    // 30..34, bits 30 and 31 of word 0 and bits 0 and 1 of word 1 are cleared, giving 0x3FFFFFFF
    // and 0xFFFFFFFC.
    for (const Case& c : cases) {
        Qor::Bitset s = Make({kOnes, kOnes}, 0);
        s.ClearRange(c.from, c.to);
        EXPECT_EQ(Words(s), c.after) << c.from << ".." << c.to;
    }

    // With an all-ones fill the cleared bits past the stored words must be stored.
    Qor::Bitset inf = Make({kOnes, kOnes}, kOnes);
    // Bits 64 to 99 existed only through the fill. Clearing them takes stored words up to word 3,
    // whose bits from 100 on must still read as ones.
    inf.ClearRange(60, 100);
    EXPECT_FALSE(inf.Test(60));
    EXPECT_FALSE(inf.Test(99));
    EXPECT_TRUE(inf.Test(100));
    EXPECT_TRUE(inf.Test(59));
}

TEST(Bitset, EqualityComparesTheInfiniteSequences) {
    EXPECT_TRUE(Make({0, 0}, 0) == Make({0, 0, 0, 0}, 0));
    // These two differ only from bit 128 on, where one still reads 0 and the other has reached its
    // ones fill.
    EXPECT_FALSE(Make({0, 0}, 0) == Make({0, 0, 0, 0}, kOnes));
    EXPECT_TRUE(Make({1, kOnes}, kOnes) == Make({1, kOnes, kOnes, kOnes}, kOnes));
    EXPECT_FALSE(Make({1, 0}, 0) == Make({1, 0, 4}, 0));
    EXPECT_TRUE(Make({1, 0}, 0) != Make({2, 0}, 0));
}

TEST(Bitset, OrAndXorCombineFillWords) {
    // Each case: a, b, the first 160 bits of a op b computed bit by bit, and the expected fill.
    struct Case {
        Qor::Bitset a, b;
    } cases[] = {
        {Make({0x1, 0}, 0), Make({0x2, 0, 0x4, 0}, 0)},
        {Make({0x1, 0}, 0), Make({0, 0, 0, 0x8}, kOnes)}, // longer operand with ones fill over a zero fill
        {Make({0x1, 0, 0, 0, 0x5}, kOnes), Make({0x3, 0}, 0)},
        {Make({0x1, 0, 0, 0, 0x5}, 0), Make({0x3, kOnes}, kOnes)},
        {Make({kOnes, 0}, kOnes), Make({0, kOnes, 0}, kOnes)},
    };
    for (const Case& c : cases) {
        for (bool isXor : {false, true}) {
            Qor::Bitset r(c.a);
            if (isXor)
                r ^= c.b;
            else
                r |= c.b;
            // The longest operand stores 160 bits, so going to 320 also compares the part where
            // both sides are pure fill.
            for (unsigned i = 0; i < 320; ++i) {
                const bool want = isXor ? c.a.Test(i) != c.b.Test(i) : c.a.Test(i) || c.b.Test(i);
                ASSERT_EQ(r.Test(i), want) << (isXor ? "xor" : "or") << " bit " << i;
            }
            const bool fillA = c.a.GetFill() != 0, fillB = c.b.GetFill() != 0;
            // The fills combine like ordinary bits: two ones fills give ones under or, but zero
            // under xor.
            EXPECT_EQ(r.GetFill() != 0, isXor ? fillA != fillB : fillA || fillB);
        }
    }
    // A word that does not change the target does not grow it.
    Qor::Bitset small = Make({0xFF, 0}, 0);
    small |= Make({0x0F, 0, 0, 0}, 0);
    EXPECT_EQ(small.GetWordCount(), 2u);
}

// The stored order is version 1, fill, count, check word, then the words. Count and check add up
// to 0 modulo 2^32, as in 2 + 0xFFFFFFFE.
TEST(Bitset, StoredForm) {
    EXPECT_EQ(StoredWords(Qor::Bitset()), (std::vector<ULONG>{1, 0, 2, 0xFFFFFFFE, 0, 0}));
    EXPECT_EQ(StoredWords(Make({7, 0, 9}, kOnes)), (std::vector<ULONG>{1, kOnes, 3, 0xFFFFFFFD, 7, 0, 9}));

    // Round trip; words of the target past the stored ones keep their values.
    std::stringbuf buf(FromWords({1, kOnes, 3, 0xFFFFFFFD, 7, 0, 9}), std::ios_base::in);
    Qor::BinIStream in(&buf, false);
    // The target is longer than the stored set, so the read replaces words 0 to 2 without
    // shrinking it.
    Qor::Bitset target = Make({0, 0, 0, 0, 0x55}, 0);
    EXPECT_EQ(target.Read(in), S_OK);
    EXPECT_EQ(Words(target), (std::vector<ULONG>{7, 0, 9, 0, 0x55}));
    EXPECT_EQ(target.GetFill(), kOnes);
}

// Passing the check word is not enough. 0x40000001 + 0xBFFFFFFF wraps to 0 as required, but four
// bytes per word would wrap to 4 in 32-bit arithmetic, so such a count has to be held against what
// the stream contains. Count 0 also passes its check and is still refused, as is a fill other than
// 0 or all ones.
TEST(Bitset, CorruptOrNewerStoredSetsAreRefused) {
    struct Case {
        const char* what;
        std::vector<ULONG> stored;
        HRESULT code;
    } cases[] = {
        {"version 2", {2, 0, 2, 0xFFFFFFFE, 0, 0}, QOR_E_NEWER_VERSION},
        {"count 3 with check 0", {1, 0, 3, 0, 1, 2, 3}, QOR_E_CORRUPT_DATA},
        {"count 0", {1, 0, 0, 0}, QOR_E_CORRUPT_DATA},
        {"huge count over a short stream", {1, 0, 0x40000001, 0xBFFFFFFF, 1, 2}, QOR_E_CORRUPT_DATA},
        {"count 0xFFFFFFFF", {1, 0, 0xFFFFFFFF, 1, 1}, QOR_E_CORRUPT_DATA},
        {"one word short", {1, 0, 3, 0xFFFFFFFD, 1, 2}, QOR_E_CORRUPT_DATA},
        {"fill word 5", {1, 5, 2, 0xFFFFFFFE, 1, 0}, QOR_E_CORRUPT_DATA},
        {"fill word 0x80000000", {1, 0x80000000, 2, 0xFFFFFFFE, 1, 0}, QOR_E_CORRUPT_DATA},
    };
    for (const Case& c : cases) {
        std::stringbuf buf(FromWords(c.stored), std::ios_base::in);
        Qor::BinIStream in(&buf, false);
        Qor::Bitset target = Make({0xA, 0xB}, 0);
        EXPECT_EQ(ThrownCode([&] { target.Read(in); }), c.code) << c.what;
        EXPECT_EQ(target.GetWordCount(), 2u) << c.what;
        EXPECT_EQ(target.GetWord(0), 0xAu) << c.what;
    }
}

// The fill word comes before the checks in the stored form; a refused set must not take it.
TEST(Bitset, RefusedReadLeavesTheFillWordAsItWas) {
    const std::vector<ULONG> refused[] = {
        {1, 0, 3, 0, 1, 2, 3},                // count fails its check
        {1, 0, 0x40000001, 0xBFFFFFFF, 1, 2}, // count beyond the stream
        {1, 0, 0, 0},                         // count 0
        {1, 0x00FF00FF, 2, 0xFFFFFFFE, 1, 2}, // fill neither 0 nor all ones
    };
    for (const std::vector<ULONG>& stored : refused) {
        std::stringbuf buf(FromWords(stored), std::ios_base::in);
        Qor::BinIStream in(&buf, false);
        // The target's ones fill differs from each stored fill below, so storing it before the
        // checks would show.
        Qor::Bitset target = Make({0xA, 0xB}, kOnes);
        EXPECT_EQ(ThrownCode([&] { target.Read(in); }), QOR_E_CORRUPT_DATA) << stored[2];
        EXPECT_EQ(target.GetFill(), kOnes) << stored[2];
        EXPECT_EQ(Words(target), (std::vector<ULONG>{0xA, 0xB})) << stored[2];
    }
}

// Two bytes of a version word are no version: the stream failed, nothing newer was stored.
TEST(Bitset, StreamEndingInsideTheHeaderIsAFailedRead) {
    // The first stream breaks off in the version word, the second halfway through the fill word.
    // The lengths are given because the text contains zero bytes. The first leaves a partial value
    // of 5, which would look like a newer version if the short read were not noticed first.
    for (const std::string& bytes : {std::string("\x05\x00", 2), std::string("\x01\0\0\0\xFF\xFF", 6)}) {
        std::stringbuf buf(bytes, std::ios_base::in);
        Qor::BinIStream in(&buf, false);
        Qor::Bitset target = Make({0xA, 0xB}, kOnes);
        HRESULT hr = S_OK;
        // S_OK from ThrownCode here means nothing was thrown; the failure arrives as the return
        // value. Unlike a refused set, a failed read resets the fill to 0 while the words stay.
        EXPECT_EQ(ThrownCode([&] { hr = target.Read(in); }), S_OK) << bytes.size();
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(target.GetFill(), 0u);
        EXPECT_EQ(Words(target), (std::vector<ULONG>{0xA, 0xB}));
    }
}

TEST(Bitset, ReadFromABadStreamClearsOnlyTheFill) {
    std::stringbuf buf(std::string("\x01\x00", 2), std::ios_base::in);
    Qor::BinIStream in(&buf, false);
    in.ReadUInt32(); // short: the stream goes bad
    Qor::Bitset target = Make({0xA, 0xB}, kOnes);
    EXPECT_EQ(target.Read(in), E_FAIL);
    EXPECT_EQ(target.GetFill(), 0u);
    EXPECT_EQ(Words(target), (std::vector<ULONG>{0xA, 0xB}));
}

TEST(Bitset, RepresentationInterface) {
    Qor::Bitset b = Make({1, 2, 3}, kOnes);
    IQorBitset* rep = b.GetInterface();
    EXPECT_EQ(rep->GetKind(), 1u);
    ULONG n = 0;
    EXPECT_EQ(rep->GetWordCount(&n), S_OK);
    EXPECT_EQ(n, 3u);
    ULONG words[2] = {}, fill = 0;
    // With room for two of the three words, the first two and the fill are still delivered, and
    // S_FALSE tells the caller that words were left out.
    EXPECT_EQ(rep->GetWords(2, words, &fill), S_FALSE); // cut
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(fill, kOnes);
    ULONG all[4] = {};
    EXPECT_EQ(rep->GetWords(4, all, &fill), S_OK);

    // The set b still holds its reference, so Destroy must refuse.
    EXPECT_EQ(rep->Destroy(), E_FAIL); // still referenced

    IQorBitset* clone = nullptr;
    // The clone comes with one reference for the caller. The successful query adds a second, so
    // the two releases below return 1 and then 0.
    ASSERT_EQ(rep->Clone(&clone), S_OK);
    ASSERT_NE(clone, rep);
    IUnknown* unk = nullptr;
    EXPECT_EQ(clone->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    EXPECT_EQ(unk, clone);
    EXPECT_EQ(clone->Release(), 1u);
    // Starts non-null so that the null afterwards proves the failed query cleared it.
    void* other = &n;
    const GUID unknown = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
    EXPECT_EQ(clone->QueryInterface(unknown, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(clone->Release(), 0u); // deletes the clone
}
