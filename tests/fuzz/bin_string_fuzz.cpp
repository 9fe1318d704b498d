// The binary stream's string reads over any bytes: the header picks the form (counted UTF-16, counted ANSI with
// the marker's top bit clear, or the old ANSI form before version 10, also without a header at all).
//
// Properties: a string read writes again to bytes that read back to the same string and write to the same bytes;
// a refused read throws only 0xA0048203 and leaves the target as it was; a failed stream leaves the target empty
// and stays failed; no string is longer than the bytes it came from; the string read and the interface read
// give the same strings and outcomes.
#include <string>
#include <vector>

#include "base/bin_stream.h"
#include "base/qor_string.h"
#include "base/xqor.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kMaxStrings = 16;

// What one pass over the stream saw, for comparing the two ways of reading.
struct Outcome {
    std::vector<std::wstring> strings;
    HRESULT refusal = S_OK;
    ULONG finalState = 0;
    bool operator==(const Outcome&) const = default;
};

void CheckRoundTrip(const Qor::String& read) {
    const FuzzBytes written = WrittenBytes([&](Qor::BinOStream& out) { out.WriteString(read); });
    FuzzMemoryBuf buf(written);
    Qor::BinIStream in(&buf);
    FUZZ_REQUIRE(in.Version() == Qor::BinStream::kFormatVersion);
    Qor::String again;
    FUZZ_REQUIRE(RefusalOf([&] { in.ReadString(again); }) == S_OK);
    FUZZ_REQUIRE(in.IsGood());
    FUZZ_REQUIRE(again.wstr() == read.wstr());
    FUZZ_REQUIRE(WrittenBytes([&](Qor::BinOStream& out) { out.WriteString(again); }) == written);
}

Outcome ReadAll(const uint8_t* data, std::size_t size, bool throughInterface) {
    FuzzMemoryBuf buf(FuzzBytes(data, data + size));
    Qor::BinIStream in(&buf);
    Outcome outcome;
    // Starts as a text of its own, so that a refusal that clears or changes it shows.
    Qor::String target(L"before \u00e9\U0001D11E");
    for (int i = 0; i < kMaxStrings && in.IsGood(); ++i) {
        const Qor::String before = target;
        const HRESULT refusal = RefusalOf([&] {
            if (!throughInterface) {
                in.ReadString(target);
                return;
            }
            IQorString* text = nullptr;
            const HRESULT hr = in.ReadIQorString(&text);
            FUZZ_REQUIRE(text != nullptr);
            FUZZ_REQUIRE((hr == S_OK) == in.IsGood());
            target.Attach(text);
        });
        if (refusal != S_OK) {
            FUZZ_REQUIRE(refusal == QOR_E_CORRUPT_DATA);
            FUZZ_REQUIRE(target.c_str() == before.c_str()); // the very same text, untouched
            FUZZ_REQUIRE(target.wstr() == before.wstr());
            outcome.refusal = refusal;
            break;
        }
        if (!in.IsGood()) {
            FUZZ_REQUIRE(target.IsEmpty());
            FUZZ_REQUIRE(in.GetStatus() == E_FAIL);
            // A failed stream stays failed and gives nothing.
            Qor::String more(L"x");
            FUZZ_REQUIRE(RefusalOf([&] { in.ReadString(more); }) == S_OK);
            FUZZ_REQUIRE(more.IsEmpty());
            FUZZ_REQUIRE(!in.IsGood());
            break;
        }
        FUZZ_REQUIRE(target.Length() <= size);
        CheckRoundTrip(target);
        outcome.strings.push_back(target.wstr());
    }
    outcome.finalState = in.GetState();
    return outcome;
}

FuzzBytes Header(uint8_t version) { return {0xAA, 0xAA, version, 0x55}; }

FuzzBytes Counted(uint32_t marker, uint32_t n, uint32_t check, const FuzzBytes& chars) {
    FuzzBytes b;
    AppendLE32(b, marker);
    AppendLE32(b, n);
    AppendLE32(b, check);
    b.insert(b.end(), chars.begin(), chars.end());
    return b;
}

FuzzBytes OldForm(uint32_t n, const std::string& chars) {
    FuzzBytes b;
    AppendLE32(b, n);
    b.insert(b.end(), chars.begin(), chars.end());
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Outcome direct = ReadAll(data, size, false);
    const Outcome viaInterface = ReadAll(data, size, true);
    FUZZ_REQUIRE(direct == viaInterface);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    auto strings = [](std::initializer_list<const wchar_t*> texts) {
        return WrittenBytes([&](Qor::BinOStream& out) {
            for (const wchar_t* t : texts)
                out.WriteString(Qor::String(t));
        });
    };
    const std::wstring longText(1500, L'\u00fc');
    return {
        {"written_texts", strings({L"", L"abc", L"Gr\u00fc\u00dfe \u20ac", L"\U0001D11E clef", L"mM"})},
        {"written_long", strings({longText.c_str(), L"after"})},
        {"written_empty_only", strings({L""})},
        // Hand-made: the old form with and without a header, and the counted form's edges.
        {"hand_old_form_v9", Concat({Header(9), OldForm(3, "abc"), OldForm(0, ""), OldForm(4, "K\xf6ln")})},
        {"hand_headerless", OldForm(5, "first")},
        {"hand_old_form_too_long", Concat({Header(9), OldForm(64001, "x")})},
        {"hand_old_form_limit_short", Concat({Header(1), OldForm(64000, "only a few bytes")})},
        {"hand_counted_ansi", Concat({Header(20), Counted(0x00000001, 4, 0xFFFFFFFC, {'K', 0xF6, 'l', 'n'})})},
        {"hand_bad_check", Concat({Header(20), Counted(0x80000001, 5, 0, {})})},
        {"hand_huge_count", Concat({Header(20), Counted(0x80000001, 0x7FFFFFFF, 0x80000001, {'a', 0})})},
        {"hand_count_all_ones", Concat({Header(20), Counted(0x80000001, 0xFFFFFFFF, 1, {})})},
        {"hand_count_zero", Concat({Header(20), Counted(0x80000001, 0, 0, {})})},
        {"hand_no_terminator", Concat({Header(20), Counted(0x80000001, 2, 0xFFFFFFFE, {'h', 0, 'i', 0})})},
        {"hand_lone_surrogates",
         Concat({Header(20), Counted(0x80000001, 4, 0xFFFFFFFC, {0x00, 0xD8, 0x41, 0x00, 0x00, 0xDC, 0, 0})})},
        {"hand_inner_zero", Concat({Header(20), Counted(0x80000001, 4, 0xFFFFFFFC, {'a', 0, 0, 0, 'b', 0, 0, 0})})},
        {"hand_truncated", Concat({Header(20), Counted(0x80000001, 4, 0xFFFFFFFC, {'a', 0, 'b'})})},
    };
}
