// LocaleInfo: the process-wide record of the user's separators and formats, read from Windows on first use.
// Building it installs the global locale that every stream created afterwards uses: the classic locale with
// the user's decimal separator, no digit grouping, the library's number writer (Qor::num_putEx) and its date
// and time reader (Qor::time_getEx).
#pragma once

#include <cstdint>
#include <locale>

#include "base/qor_string.h"

// Number punctuation with the user's decimal point and thousands separator and no digit grouping, so that
// numbers are written and read without groups.
template <class CharT> class NoThousandsSep : public std::numpunct<CharT> {
public:
    NoThousandsSep(CharT decimalPoint, CharT thousandsSep, std::size_t refs = 0)
        : std::numpunct<CharT>(refs), m_decimalPoint(decimalPoint), m_thousandsSep(thousandsSep) {}

protected:
    CharT do_decimal_point() const override { return m_decimalPoint; }
    CharT do_thousands_sep() const override { return m_thousandsSep; }
    std::string do_grouping() const override { return std::string(); }

private:
    CharT m_decimalPoint;
    CharT m_thousandsSep;
};

// The same facet with the two characters chosen by the caller; not part of the installed locale.
template <class CharT> class CRTBug_UserRadix_NoThousandsSep : public NoThousandsSep<CharT> {
public:
    CRTBug_UserRadix_NoThousandsSep(CharT decimalPoint, CharT thousandsSep, std::size_t refs = 0)
        : NoThousandsSep<CharT>(decimalPoint, thousandsSep, refs) {}
};

class LocaleInfo {
public:
    // Reads the user's locale and installs the global locale (see the file comment).
    LocaleInfo();
    // Makes the classic locale global again when this record installed its own.
    virtual ~LocaleInfo();
    LocaleInfo(const LocaleInfo&) = delete;
    LocaleInfo& operator=(const LocaleInfo&) = delete;

    // The process's record, built on first use.
    static LocaleInfo& Get();
    // Throws the record away and reads the user's locale again (after the user changed it).
    static LocaleInfo& Rebuild();

    // The first character of the decimal separator; "." when the separator could not be read.
    wchar_t DecimalPoint() const { return m_decimal[0] ? m_decimal[0] : L'.'; }

    // Fields in their order; character fields that were not read are empty.
    char m_decimalA[8];             // decimal separator in the ANSI code page
    wchar_t m_decimal[8];           // LOCALE_SDECIMAL
    wchar_t m_thousand[8];          // LOCALE_STHOUSAND
    wchar_t m_time[8];              // LOCALE_STIME
    wchar_t m_date[8];              // LOCALE_SDATE
    wchar_t m_list[8];              // LOCALE_SLIST
    wchar_t m_am[16];               // LOCALE_S1159
    wchar_t m_pm[16];               // LOCALE_S2359
    Qor::String m_timeFormat;       // LOCALE_STIMEFORMAT
    Qor::String m_shortDate;        // LOCALE_SSHORTDATE
    Qor::String m_longDate;         // LOCALE_SLONGDATE
    uint16_t m_codePage = 0;        // LOCALE_IDEFAULTCODEPAGE
    bool m_24Hour = false;          // LOCALE_ITIME is 1
    bool m_designatorFirst = false; // LOCALE_ITIMEMARKPOSN is not 0
    bool m_installed = false;       // the global locale is ours

private:
    struct Unbuilt {};
    explicit LocaleInfo(Unbuilt);
    void Build();
    bool ReadFields();
    bool ReadFormats();
    void Install();
    void CheckSeparators();
};

// The user's list separator (up to 8 characters), for CSV export and list controls.
const wchar_t* GetLocaleListSeparator();
