#include "base/time_get.h"

#include <cwctype>

#include "base/locale_info.h"

namespace Qor {

namespace {

using Iter = std::istreambuf_iterator<wchar_t>;

const wchar_t* const kEnglishDays[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                        L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kEnglishMonths[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                           L"July",    L"August",   L"September", L"October", L"November", L"December"};

std::wstring LocaleText(LCTYPE type, const std::wstring& fallback) {
    wchar_t text[80] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 80) > 0 && text[0] ? std::wstring(text) : fallback;
}

wchar_t Lower(wchar_t c) { return wchar_t(std::towlower(wint_t(c))); }

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsWordChar(wchar_t c) { return std::iswalpha(wint_t(c)) || c >= 0x80; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

void SkipBlanks(Iter& it, const Iter& end) {
    while (it != end && IsBlank(*it))
        ++it;
}

// Up to maxDigits decimal digits; false when there is none.
bool ReadNumber(Iter& it, const Iter& end, int maxDigits, long& value) {
    int digits = 0;
    value = 0;
    while (it != end && IsDigit(*it) && digits < maxDigits) {
        value = value * 10 + (*it - L'0');
        ++it;
        ++digits;
    }
    return digits > 0;
}

std::wstring ReadWord(Iter& it, const Iter& end) {
    std::wstring word;
    while (it != end && IsWordChar(*it)) {
        word += *it;
        ++it;
    }
    return word;
}

bool SameAbbreviation(const std::wstring& word, const std::wstring& abbrev) {
    if (abbrev.empty())
        return false;
    // An abbreviation that ends in a point ("janv.", "lun.") matches its letters alone as well.
    if (abbrev.back() == L'.' && word.size() + 1 == abbrev.size())
        return SameText(word, abbrev.substr(0, word.size()));
    return SameText(word, abbrev);
}

// Reads a weekday or month name, full or abbreviated; the point that ends an abbreviation is read with it.
int ReadName(Iter& it, const Iter& end, const std::wstring* full, const std::wstring* abbrev, int count) {
    const std::wstring word = ReadWord(it, end);
    if (word.empty())
        return -1;
    if (it != end && *it == L'.')
        for (int i = 0; i < count; ++i)
            if (abbrev[i].size() == word.size() + 1 && SameAbbreviation(word, abbrev[i])) {
                ++it;
                return i;
            }
    for (int i = 0; i < count; ++i)
        if (SameText(word, full[i]) || SameAbbreviation(word, abbrev[i]))
            return i;
    return -1;
}

// The year rule: tm_year (years since 1900) of a number 0 to 2035.
bool YearFromNumber(long number, int& tmYear) {
    if (number >= 1900 && number <= 2035)
        tmYear = int(number - 1900);
    else if (number < 35)
        tmYear = int(100 + number);
    else if (number <= 99)
        tmYear = int(number);
    else if (number <= 135)
        tmYear = int(number);
    else
        return false;
    return true;
}

void Finish(const Iter& it, const Iter& end, std::ios_base::iostate& state, bool ok) {
    if (!ok)
        state |= std::ios_base::failbit;
    if (it == end)
        state |= std::ios_base::eofbit;
}

std::time_base::dateorder OrderOfFormat(const std::wstring& format) {
    wchar_t seen[3];
    int n = 0;
    bool quoted = false;
    for (wchar_t c : format) {
        if (c == L'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || (c != L'd' && c != L'M' && c != L'y'))
            continue;
        if (n == 0 || seen[n - 1] != c) {
            bool again = false;
            for (int i = 0; i < n; ++i)
                again = again || seen[i] == c;
            if (!again && n < 3)
                seen[n++] = c;
        }
    }
    if (n < 3)
        return std::time_base::mdy;
    if (seen[0] == L'd')
        return std::time_base::dmy;
    if (seen[0] == L'y')
        return seen[1] == L'd' ? std::time_base::ydm : std::time_base::ymd;
    return std::time_base::mdy;
}

} // namespace

TimeGetNames TimeGetNames::FromUserLocale(const LocaleInfo& info) {
    TimeGetNames names;
    // LOCALE_SDAYNAME1 is Monday; tm_wday 0 is Sunday.
    for (int i = 0; i < 7; ++i) {
        const int wday = (i + 1) % 7;
        names.days[wday] = LocaleText(LOCALE_SDAYNAME1 + i, kEnglishDays[wday]);
        names.abbrevDays[wday] = LocaleText(LOCALE_SABBREVDAYNAME1 + i, std::wstring(kEnglishDays[wday], 3));
    }
    for (int i = 0; i < 12; ++i) {
        names.months[i] = LocaleText(LOCALE_SMONTHNAME1 + i, kEnglishMonths[i]);
        names.abbrevMonths[i] = LocaleText(LOCALE_SABBREVMONTHNAME1 + i, std::wstring(kEnglishMonths[i], 3));
    }
    names.order = OrderOfFormat(info.m_shortDate.wstr());
    names.dateSeparator = info.m_date;
    names.decimalPoint = info.DecimalPoint();
    return names;
}

time_get<wchar_t>::time_get(TimeGetNames names, std::size_t refs)
    : std::time_get<wchar_t>(refs), m_names(std::move(names)) {}

std::time_base::dateorder time_get<wchar_t>::do_date_order() const {
    return m_names.order == no_order ? mdy : m_names.order;
}

Iter time_get<wchar_t>::do_get_time(Iter it, Iter end, std::ios_base&, std::ios_base::iostate& state,
                                    std::tm* t) const {
    long first = 0, second = 0, third = 0;
    SkipBlanks(it, end);
    bool ok = ReadNumber(it, end, 9, first) && it != end && *it == L':';
    if (ok) {
        ++it;
        ok = ReadNumber(it, end, 2, second) && second <= 59;
    }
    const bool duration = t->tm_mday == 0;
    if (ok && it != end && *it == m_names.decimalPoint) {
        // "mm:ss.f": the two numbers are minutes and seconds; the fraction is dropped.
        ++it;
        while (it != end && IsDigit(*it))
            ++it;
        ok = duration || first <= 59;
        if (ok) {
            t->tm_hour = 0;
            t->tm_min = int(first);
            t->tm_sec = int(second);
        }
    } else if (ok) {
        if (it != end && *it == L':') {
            ++it;
            ok = ReadNumber(it, end, 2, third) && third <= 59;
        }
        ok = ok && (duration || first <= 23);
        if (ok) {
            t->tm_hour = int(first);
            t->tm_min = int(second);
            t->tm_sec = int(third);
        }
    }
    Finish(it, end, state, ok);
    return it;
}

Iter time_get<wchar_t>::do_get_date(Iter it, Iter end, std::ios_base&, std::ios_base::iostate& state,
                                    std::tm* t) const {
    enum Field { Day, Month, Year };
    Field fields[3] = {Month, Day, Year};
    switch (do_date_order()) {
    case dmy:
        fields[0] = Day, fields[1] = Month, fields[2] = Year;
        break;
    case ymd:
        fields[0] = Year, fields[1] = Month, fields[2] = Day;
        break;
    case ydm:
        fields[0] = Year, fields[1] = Day, fields[2] = Month;
        break;
    default:
        break;
    }
    auto isSeparator = [&](wchar_t c) {
        return IsBlank(c) || c == L'/' || m_names.dateSeparator.find(c) != std::wstring::npos;
    };
    std::tm result = *t;
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
        int separators = 0;
        while (it != end && isSeparator(*it))
            ++it, ++separators;
        if (k > 0 && separators == 0) {
            ok = false;
            break;
        }
        long number = 0;
        switch (fields[k]) {
        case Day:
            ok = ReadNumber(it, end, 2, number) && number >= 1 && number <= 31;
            result.tm_mday = int(number);
            break;
        case Month:
            if (it != end && IsDigit(*it)) {
                ok = ReadNumber(it, end, 2, number) && number >= 1 && number <= 12;
                result.tm_mon = int(number - 1);
            } else {
                const int month = ReadName(it, end, m_names.months, m_names.abbrevMonths, 12);
                ok = month >= 0;
                result.tm_mon = month;
            }
            break;
        case Year:
            ok = ReadNumber(it, end, 4, number) && YearFromNumber(number, result.tm_year);
            break;
        }
    }
    if (ok)
        *t = result;
    Finish(it, end, state, ok);
    return it;
}

Iter time_get<wchar_t>::do_get_weekday(Iter it, Iter end, std::ios_base&, std::ios_base::iostate& state,
                                       std::tm* t) const {
    SkipBlanks(it, end);
    const int day = ReadName(it, end, m_names.days, m_names.abbrevDays, 7);
    if (day >= 0)
        t->tm_wday = day;
    Finish(it, end, state, day >= 0);
    return it;
}

Iter time_get<wchar_t>::do_get_monthname(Iter it, Iter end, std::ios_base&, std::ios_base::iostate& state,
                                         std::tm* t) const {
    SkipBlanks(it, end);
    const int month = ReadName(it, end, m_names.months, m_names.abbrevMonths, 12);
    if (month >= 0)
        t->tm_mon = month;
    Finish(it, end, state, month >= 0);
    return it;
}

Iter time_get<wchar_t>::do_get_year(Iter it, Iter end, std::ios_base&, std::ios_base::iostate& state,
                                    std::tm* t) const {
    SkipBlanks(it, end);
    long number = 0;
    int year = 0;
    const bool ok = ReadNumber(it, end, 4, number) && YearFromNumber(number, year);
    if (ok)
        t->tm_year = year;
    Finish(it, end, state, ok);
    return it;
}

} // namespace Qor
