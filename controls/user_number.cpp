#include "controls/user_number.h"

#include <cwchar>
#include <string>

#include "base/classic_number.h"
#include "base/locale_info.h"

double UserWcstod(const wchar_t* text, std::size_t* consumed) {
    if (consumed)
        *consumed = 0;
    if (!text)
        return 0;
    // Read in the classic notation (the run time's own locale may be the user's, or another): the user's
    // separator becomes '.', and a '.' that is not the user's separator becomes a character that ends the number.
    const wchar_t point = LocaleInfo::Get().DecimalPoint();
    std::wstring classic(text);
    if (point != L'.')
        for (wchar_t& c : classic) {
            if (c == L'.')
                c = L'#';
            else if (c == point)
                c = L'.';
        }
    return ClassicWcstod(classic.c_str(), consumed);
}
