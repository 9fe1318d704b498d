// Bit-set reads over any bytes: a stream of stored bit sets, each read into the set read before it.
//
// Properties: a set read writes again to bytes that read back to the same set and write to the same bytes; a
// refused read throws only 0xA0048203 or 0xA0048205 and leaves the set as it was; a read from a failed stream
// gives E_FAIL, clears the fill word and keeps the words; a set stores no more words than the bytes held; and
// the sets read obey the set algebra bit for bit (or, exclusive or, equality, count).
#include <algorithm>
#include <bit>
#include <vector>

#include "base/bin_stream.h"
#include "base/bitset.h"
#include "base/xqor.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kMaxSets = 8;

struct Snapshot {
    std::vector<ULONG> words;
    ULONG fill;
    explicit Snapshot(const Qor::Bitset& set) : fill(set.GetFill()) {
        for (unsigned k = 0; k < set.GetWordCount(); ++k)
            words.push_back(set.GetWord(k));
    }
    bool operator==(const Snapshot&) const = default;
};

// Checks the operations on two sets read from the stream against the bits they stand for: word k of the infinite
// sequence is the stored word k, or the fill word past the stored ones.
void CheckAlgebra(const Qor::Bitset& a, const Qor::Bitset& b) {
    // Two words past the longer set reach into the fill words of both.
    const unsigned words = std::max(a.GetWordCount(), b.GetWordCount()) + 2;
    Qor::Bitset orSet(a);
    orSet |= b;
    Qor::Bitset xorSet(a);
    xorSet ^= b;
    bool same = true;
    for (unsigned k = 0; k < words; ++k) {
        FUZZ_REQUIRE(orSet.GetWord(k) == (a.GetWord(k) | b.GetWord(k)));
        FUZZ_REQUIRE(xorSet.GetWord(k) == (a.GetWord(k) ^ b.GetWord(k)));
        same = same && a.GetWord(k) == b.GetWord(k);
    }
    FUZZ_REQUIRE((a == b) == same);
    FUZZ_REQUIRE(Qor::Bitset(a) == a);
    Qor::Bitset back(xorSet);
    back ^= b;
    FUZZ_REQUIRE(back == a);

    int count = 0;
    for (unsigned k = 0; k < a.GetWordCount(); ++k)
        count += std::popcount(a.GetWord(k));
    FUZZ_REQUIRE(a.Count() == (a.GetFill() ? -1 : count));
}

void CheckRoundTrip(const Qor::Bitset& read) {
    const FuzzBytes written = WrittenBytes([&](Qor::BinOStream& out) { FUZZ_REQUIRE(read.Write(out) == S_OK); });
    FuzzMemoryBuf buf(written);
    Qor::BinIStream in(&buf);
    Qor::Bitset again;
    HRESULT hr = E_UNEXPECTED;
    FUZZ_REQUIRE(RefusalOf([&] { hr = again.Read(in); }) == S_OK);
    FUZZ_REQUIRE(hr == S_OK);
    FUZZ_REQUIRE(Snapshot(again) == Snapshot(read));
    FUZZ_REQUIRE(WrittenBytes([&](Qor::BinOStream& out) { again.Write(out); }) == written);
}

Qor::Bitset StartingSet() {
    Qor::Bitset set;
    set.WordRef(2) = 0x80000005u;
    set.Set(33);
    return set;
}

FuzzBytes Header() { return {0xAA, 0xAA, 0x14, 0x55}; }

FuzzBytes Stored(uint32_t version, uint32_t fill, uint32_t n, uint32_t check, std::vector<uint32_t> words) {
    FuzzBytes b;
    for (uint32_t v : {version, fill, n, check})
        AppendLE32(b, v);
    for (uint32_t w : words)
        AppendLE32(b, w);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzMemoryBuf buf(FuzzBytes(data, data + size));
    Qor::BinIStream in(&buf);
    Qor::Bitset set = StartingSet();
    std::vector<Qor::Bitset> read;
    for (int i = 0; i < kMaxSets && in.IsGood(); ++i) {
        const Snapshot before(set);
        HRESULT hr = E_UNEXPECTED;
        const HRESULT refusal = RefusalOf([&] { hr = set.Read(in); });
        if (refusal != S_OK) {
            FUZZ_REQUIRE(IsDocumentedRefusal(refusal));
            FUZZ_REQUIRE(Snapshot(set) == before);
            break;
        }
        FUZZ_REQUIRE((hr == S_OK) == in.IsGood());
        FUZZ_REQUIRE(set.GetWordCount() <= std::max<std::size_t>(before.words.size(), size / 4));
        if (hr != S_OK)
            break;
        CheckRoundTrip(set);
        read.push_back(set);
    }
    if (!in.IsGood()) {
        // A failed stream: E_FAIL, the fill word cleared, the words kept.
        Snapshot expected(set);
        expected.fill = 0;
        FUZZ_REQUIRE(set.Read(in) == E_FAIL);
        FUZZ_REQUIRE(Snapshot(set) == expected);
    }
    for (std::size_t i = 0; i < read.size(); ++i)
        CheckAlgebra(read[i], read[(i + 1) % read.size()]);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    auto sets = [](const std::vector<Qor::Bitset>& list) {
        return WrittenBytes([&](Qor::BinOStream& out) {
            for (const Qor::Bitset& s : list)
                s.Write(out);
        });
    };
    Qor::Bitset first;
    first.Set(0);
    Qor::Bitset runs;
    runs.SetFirstBits(0, 40);
    runs.ClearRange(3, 7);
    Qor::Bitset infinite;
    infinite.SetFill(0xFFFFFFFFu);
    infinite.Reset(70);
    Qor::Bitset wide;
    wide.WordRef(40) = 0x12345678u;
    return {
        {"written_new", sets({Qor::Bitset()})},
        {"written_sets", sets({first, runs, infinite, wide})},
        // Hand-made: the refusals and the edges of the stored form.
        {"hand_newer_version", Concat({Header(), Stored(2, 0, 2, 0xFFFFFFFE, {1, 2})})},
        {"hand_bad_check", Concat({Header(), Stored(1, 0, 3, 0, {1, 2, 3})})},
        {"hand_count_zero", Concat({Header(), Stored(1, 0, 0, 0, {})})},
        {"hand_huge_count", Concat({Header(), Stored(1, 0, 0x40000000, 0xC0000000, {1})})},
        {"hand_one_word", Concat({Header(), Stored(1, 0xFFFFFFFF, 1, 0xFFFFFFFF, {0xF0F0F0F0})})},
        {"hand_version_zero", Concat({Header(), Stored(0, 0, 2, 0xFFFFFFFE, {7, 8})})},
        {"hand_odd_fill", Concat({Header(), Stored(1, 5, 2, 0xFFFFFFFE, {1, 0})})},
        {"hand_truncated_words", Concat({Header(), Stored(1, 0, 4, 0xFFFFFFFC, {9, 9})})},
        {"hand_headerless", Stored(1, 0, 2, 0xFFFFFFFE, {3, 4})},
    };
}
