// The library's date and time reading facet, installed in the global locale by LocaleInfo.
#pragma once

#include <ctime>
#include <locale>
#include <string>

class LocaleInfo;

namespace Qor {

// What the reader takes from the user's locale.
struct TimeGetNames {
    std::wstring days[7]; // full weekday names, Sunday first
    std::wstring abbrevDays[7];
    std::wstring months[12]; // full month names, January first
    std::wstring abbrevMonths[12];
    std::time_base::dateorder order = std::time_base::mdy;
    std::wstring dateSeparator; // besides "/" and blanks
    wchar_t decimalPoint = L'.';

    // Names from GetLocaleInfoW (English where the locale has none), the date order from the short date
    // format and the separators of info.
    static TimeGetNames FromUserLocale(const LocaleInfo& info);
};

template <class CharT> class time_get;

// Reads:
// - a time as hours ":" minutes [":" seconds]; minutes and seconds 0 to 59; hours 0 to 23 when the target's
//   day of month is not 0, otherwise any count (a duration); minutes followed by the decimal point are read as
//   minutes and seconds instead (the fraction is dropped);
// - a date as three fields in the locale's order (month, day, year when it has none), separated by blanks, the
//   date separator or "/": a day 1 to 31, a month 1 to 12 or a month name, a year;
// - a year 0 to 2035: from 1900 counted from 1900, below 35 as 2000 plus it, 35 to 99 as 1900 plus it, 100 to
//   135 as years since 1900, anything else fails;
// - weekday and month names, full or abbreviated, in any case; the point that ends an abbreviation ("janv.")
//   is read with it, or may be left out.
template <> class time_get<wchar_t> : public std::time_get<wchar_t> {
public:
    explicit time_get(TimeGetNames names, std::size_t refs = 0);

protected:
    dateorder do_date_order() const override;
    iter_type do_get_time(iter_type begin, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                          std::tm* t) const override;
    iter_type do_get_date(iter_type begin, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                          std::tm* t) const override;
    iter_type do_get_weekday(iter_type begin, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                             std::tm* t) const override;
    iter_type do_get_monthname(iter_type begin, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                               std::tm* t) const override;
    iter_type do_get_year(iter_type begin, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                          std::tm* t) const override;

private:
    TimeGetNames m_names;
};

template <class CharT> class time_getEx;

// The installed form of the reader.
template <> class time_getEx<wchar_t> : public time_get<wchar_t> {
public:
    using time_get<wchar_t>::time_get;
};

} // namespace Qor
