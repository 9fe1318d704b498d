// The channel-list grammar ("1-4,7": channel n is bit n - 1) over any text: the first byte picks the user's
// locale (its list separator) and the highest channel number accepted, the rest are the text's characters
// (Latin-1, up to the first 0).
//
// Properties: a text holding the every-channel word in any letter case gives every channel; any other text gives
// exactly the channels a plain reading of the grammar gives (items read up to the first that does not fit, a
// number or range outside 1 to the highest channel refused whole), never a channel above the highest, and no
// stored word past it; the channels given, written back as a list in the user's notation, read back to
// themselves.
// fuzz-link: qor_base qor_controls
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>
#include <string>

#include "base/locale_info.h"
#include "controls/channel_list.h"
#include "fuzz/fuzz_support.h"

namespace {

const unsigned kHighest[] = {Qor::MaxChannelNumber, 40, 1, 5000};
const wchar_t kEveryChannelWord[] = L"All";

// Channel bits, bit n - 1 for channel n, without unset bits at the end.
using Channels = std::vector<bool>;

void Set(Channels& bits, unsigned bit) {
    if (bits.size() <= bit)
        bits.resize(bit + 1);
    bits[bit] = true;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The grammar read plainly: list = item, then (separator, item) repeated; item = number "-" number, or number.
Channels Reference(const std::wstring& t, const std::wstring& separator, unsigned highest) {
    Channels bits;
    auto number = [&](std::size_t& at, unsigned long long& value) {
        const std::size_t start = at;
        value = 0;
        while (at < t.size() && IsDigit(t[at])) {
            value = std::min<unsigned long long>(value * 10 + unsigned(t[at] - L'0'), 1ull << 40);
            ++at;
        }
        return at > start;
    };
    auto ok = [&](unsigned long long v) { return v >= 1 && v <= highest; };
    std::size_t at = 0;
    for (bool first = true;; first = false) {
        std::size_t p = at;
        if (!first) {
            if (separator.empty() || t.compare(p, separator.size(), separator) != 0)
                break;
            p += separator.size();
        }
        unsigned long long a = 0, b = 0;
        if (!number(p, a))
            break;
        std::size_t q = p;
        if (q < t.size() && t[q] == L'-' && (++q, number(q, b))) {
            if (ok(a) && ok(b)) {
                Set(bits, unsigned(a - 1));
                Set(bits, unsigned(b - 1));
                for (unsigned long long n = a + 1; n < b; ++n)
                    Set(bits, unsigned(n - 1));
            }
            at = q;
        } else {
            if (ok(a))
                Set(bits, unsigned(a - 1));
            at = p;
        }
    }
    return bits;
}

Channels BitsOf(const Qor::Bitset& set) {
    Channels bits;
    for (unsigned k = 0; k < set.GetWordCount(); ++k)
        for (unsigned i = 0; i < 32; ++i)
            if (set.GetWord(k) >> i & 1u)
                Set(bits, k * 32 + i);
    return bits;
}

// The channels as a list: runs of three or more as ranges.
std::wstring ListOf(const Channels& bits, const std::wstring& separator) {
    std::wstring text;
    for (unsigned first = 0; first < bits.size(); ++first) {
        if (!bits[first])
            continue;
        unsigned last = first;
        while (last + 1 < bits.size() && bits[last + 1])
            ++last;
        if (!text.empty())
            text += separator;
        text += std::to_wstring(first + 1);
        if (last > first)
            text += (last == first + 1 ? separator : L"-") + std::to_wstring(last + 1);
        first = last;
    }
    return text;
}

bool HasEveryChannelWord(std::wstring text) {
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text.find(L"all") != std::wstring::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    FuzzUseLocale(kFuzzLocales[flags % 3]);
    const unsigned highest = kHighest[(flags >> 2) % 4];
    std::wstring text;
    // Up to the first 0, as an edit field holds it.
    for (uint8_t b : input.Rest()) {
        if (!b)
            break;
        text += wchar_t(b);
    }

    const Qor::Bitset set = Qor::ParseChannelList(Qor::String(text), Qor::String(kEveryChannelWord), highest);
    if (HasEveryChannelWord(text)) {
        FUZZ_REQUIRE(set.GetFill() == ~0u);
        for (unsigned k = 0; k < set.GetWordCount(); ++k)
            FUZZ_REQUIRE(set.GetWord(k) == ~0u);
        return 0;
    }
    const std::wstring separator = GetLocaleListSeparator();
    FUZZ_REQUIRE(set.GetFill() == 0);
    FUZZ_REQUIRE(set.GetWordCount() <= highest / 32 + 2);
    const Channels bits = BitsOf(set);
    FUZZ_REQUIRE(bits == Reference(text, separator, highest));
    FUZZ_REQUIRE(bits.size() <= highest);

    const std::wstring list = ListOf(bits, separator);
    FUZZ_REQUIRE(BitsOf(Qor::ParseChannelList(Qor::String(list), Qor::String(kEveryChannelWord), highest)) == bits);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    const char* lists[] = {"1-4,7",
                           "1-4;7",
                           "3",
                           "5-2",
                           "0,1",
                           "1025",
                           "1-1025",
                           "4-4",
                           "1,,2",
                           "1-2-3",
                           "1 - 3",
                           "all",
                           "ALL channels",
                           "2,3a,4",
                           "99999999999999999999",
                           "1,2,3,4,5,6,7,8,9,10,33-64",
                           "-3",
                           "7-",
                           "1;2,3",
                           ""};
    std::vector<FuzzSeed> seeds;
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        FuzzBytes b{uint8_t(i % 3 | (i / 3 % 4) << 2)};
        b.insert(b.end(), lists[i], lists[i] + std::strlen(lists[i]));
        seeds.push_back({"hand_" + std::to_string(i), b});
    }
    return seeds;
}
