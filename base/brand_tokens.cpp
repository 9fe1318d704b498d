#include "base/brand_tokens.h"

#include <cwchar>
#include <utility>
#include <vector>

namespace Qor {

namespace {

struct BrandToken {
    String token;
    String word;
};

// Built on the first load that asks for replacement; the order matters ("TRAZELFORWINDOWS" before "TRAZEL").
const std::vector<BrandToken>& BrandTable() {
    static const std::vector<BrandToken> table = {
        {L"TRAZELFORWINDOWS", L"Velmora"},
        {L"TRAZEL", L"Velmora"},
        {L"PULVEX", L"Pulvex"},
        {L"Qor", L"Norvane"},
        {L"OEM", L"Norvane"},
        {L"NORVANE", L"Norvane"},
    };
    return table;
}

// Index of token in text at or after from, or -1.
long Find(const String& text, const String& token, unsigned from) {
    if (from > text.Length())
        return -1;
    const wchar_t* hit = std::wcsstr(text.c_str() + from, token.c_str());
    return hit ? long(hit - text.c_str()) : -1;
}

} // namespace

void ReplaceBrandTokens(String& text) {
    for (const BrandToken& entry : BrandTable()) {
        unsigned from = 0;
        for (long at; (at = Find(text, entry.token, from)) >= 0;) {
            text.Replace(unsigned(at), entry.token.Length(), entry.word);
            // Go on behind the inserted word, so that a word holding its own token does not loop.
            from = unsigned(at) + entry.word.Length();
        }
    }
}

} // namespace Qor
