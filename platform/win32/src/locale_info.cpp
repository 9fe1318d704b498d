// Locale information from a built-in table of user locales, with the user's overrides and injected failures of
// the test API.
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "win32_test_kernel.h"
#include "winbase.h"
#include "winnls.h"

namespace {

// Answers locale queries from three built-in tables, en-US, de-DE and fr-FR, each mapping a type
// to its text. LookUp resolves the requested id, applies injected failures and then overrides, and
// falls back to the table; the wide and narrow query functions convert its text and hand it to
// CopyOut. Numbers are stored as text too and parsed on request. One process-wide state, guarded
// by its mutex, holds the tables and the test settings, while the thread locale is kept per
// thread. The mutex is not recursive, so code holding it must not call a function that locks it.
struct LocaleEntry {
    const wchar_t* name;
    LCID lcid;
    std::map<LCTYPE, std::wstring> values;
};

// The values Windows 7 gives for these locales.
std::map<LCTYPE, std::wstring> CommonValues() {
    // Values that all three locales share. The builders start from this map and then add their own
    // entries.
    return {
        {LOCALE_SNATIVEDIGITS, L"0123456789"},
        {LOCALE_SGROUPING, L"3;0"},
        {LOCALE_SMONGROUPING, L"3;0"},
        {LOCALE_IDIGITS, L"2"},
        {LOCALE_ILZERO, L"1"},
        {LOCALE_INEGNUMBER, L"1"},
        {LOCALE_ICURRDIGITS, L"2"},
        {LOCALE_IINTLCURRDIGITS, L"2"},
        {LOCALE_IDEFAULTANSICODEPAGE, L"1252"},
        {LOCALE_IDEFAULTMACCODEPAGE, L"10000"},
        {LOCALE_ICENTURY, L"1"},
        {LOCALE_ICALENDARTYPE, L"1"},
        {LOCALE_SPOSITIVESIGN, L""},
        {LOCALE_SNEGATIVESIGN, L"-"},
        {LOCALE_SYEARMONTH, L"MMMM yyyy"},
        {LOCALE_SMONTHNAME13, L""},
        {LOCALE_SABBREVMONTHNAME13, L""},
    };
}

void AddNames(std::map<LCTYPE, std::wstring>& v, const wchar_t* const days[7], const wchar_t* const abbrevDays[7],
              const wchar_t* const months[12], const wchar_t* const abbrevMonths[12]) {
    // Relies on the day and month constants being consecutive, so that adding the index selects
    // the right type. Index 0 is Monday for days and January for months. The empty thirteenth
    // month comes from the common values.
    for (int i = 0; i < 7; ++i) {
        v[LOCALE_SDAYNAME1 + i] = days[i];
        v[LOCALE_SABBREVDAYNAME1 + i] = abbrevDays[i];
    }
    for (int i = 0; i < 12; ++i) {
        v[LOCALE_SMONTHNAME1 + i] = months[i];
        v[LOCALE_SABBREVMONTHNAME1 + i] = abbrevMonths[i];
    }
}

LocaleEntry EnglishUS() {
    LocaleEntry e{L"en-US", 0x0409, CommonValues()};
    auto& v = e.values;
    // insert leaves an existing key alone, so a type already present in CommonValues would keep
    // the common value. To make such a type differ between locales, take it out of the common map
    // and list it in each builder.
    v.insert({
        {LOCALE_ILANGUAGE, L"0409"},
        {LOCALE_SLANGUAGE, L"English (United States)"},
        {LOCALE_SENGLANGUAGE, L"English"},
        {LOCALE_SABBREVLANGNAME, L"ENU"},
        {LOCALE_SNATIVELANGNAME, L"English"},
        {LOCALE_ICOUNTRY, L"1"},
        {LOCALE_SCOUNTRY, L"United States"},
        {LOCALE_SENGCOUNTRY, L"United States"},
        {LOCALE_SABBREVCTRYNAME, L"USA"},
        {LOCALE_SNATIVECTRYNAME, L"United States"},
        {LOCALE_IDEFAULTLANGUAGE, L"0409"},
        {LOCALE_IDEFAULTCOUNTRY, L"1"},
        {LOCALE_IDEFAULTCODEPAGE, L"437"},
        {LOCALE_SLIST, L","},
        {LOCALE_IMEASURE, L"1"},
        {LOCALE_SDECIMAL, L"."},
        {LOCALE_STHOUSAND, L","},
        {LOCALE_SCURRENCY, L"$"},
        {LOCALE_SINTLSYMBOL, L"USD"},
        {LOCALE_SMONDECIMALSEP, L"."},
        {LOCALE_SMONTHOUSANDSEP, L","},
        {LOCALE_ICURRENCY, L"0"},
        {LOCALE_INEGCURR, L"0"},
        {LOCALE_SDATE, L"/"},
        {LOCALE_STIME, L":"},
        {LOCALE_SSHORTDATE, L"M/d/yyyy"},
        {LOCALE_SLONGDATE, L"dddd, MMMM d, yyyy"},
        {LOCALE_STIMEFORMAT, L"h:mm:ss tt"},
        {LOCALE_SSHORTTIME, L"h:mm tt"},
        {LOCALE_IDATE, L"0"},
        {LOCALE_ILDATE, L"0"},
        {LOCALE_ITIME, L"0"},
        {LOCALE_ITIMEMARKPOSN, L"0"},
        {LOCALE_ITLZERO, L"0"},
        {LOCALE_IDAYLZERO, L"0"},
        {LOCALE_IMONLZERO, L"0"},
        {LOCALE_S1159, L"AM"},
        {LOCALE_S2359, L"PM"},
        {LOCALE_IFIRSTDAYOFWEEK, L"6"},
        {LOCALE_IFIRSTWEEKOFYEAR, L"0"},
        {LOCALE_IPAPERSIZE, L"1"},
        {LOCALE_SISO639LANGNAME, L"en"},
        {LOCALE_SISO3166CTRYNAME, L"US"},
        {LOCALE_SNAME, L"en-US"},
    });
    // The week starts at Monday here whatever the locale's first day of the week is. That setting
    // counts from the same start, so the "6" above means Sunday.
    static const wchar_t* const days[7] = {L"Monday", L"Tuesday",  L"Wednesday", L"Thursday",
                                           L"Friday", L"Saturday", L"Sunday"};
    static const wchar_t* const abbrevDays[7] = {L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun"};
    static const wchar_t* const months[12] = {L"January",   L"February", L"March",    L"April",
                                              L"May",       L"June",     L"July",     L"August",
                                              L"September", L"October",  L"November", L"December"};
    static const wchar_t* const abbrevMonths[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                    L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    AddNames(v, days, abbrevDays, months, abbrevMonths);
    return e;
}

LocaleEntry GermanGermany() {
    LocaleEntry e{L"de-DE", 0x0407, CommonValues()};
    auto& v = e.values;
    // The empty AM and PM texts are real entries: a query for them succeeds and returns just the
    // terminator, whereas a missing key would fail with ERROR_INVALID_FLAGS.
    v.insert({
        {LOCALE_ILANGUAGE, L"0407"},
        {LOCALE_SLANGUAGE, L"German (Germany)"},
        {LOCALE_SENGLANGUAGE, L"German"},
        {LOCALE_SABBREVLANGNAME, L"DEU"},
        {LOCALE_SNATIVELANGNAME, L"Deutsch"},
        {LOCALE_ICOUNTRY, L"49"},
        {LOCALE_SCOUNTRY, L"Germany"},
        {LOCALE_SENGCOUNTRY, L"Germany"},
        {LOCALE_SABBREVCTRYNAME, L"DEU"},
        {LOCALE_SNATIVECTRYNAME, L"Deutschland"},
        {LOCALE_IDEFAULTLANGUAGE, L"0407"},
        {LOCALE_IDEFAULTCOUNTRY, L"49"},
        {LOCALE_IDEFAULTCODEPAGE, L"850"},
        {LOCALE_SLIST, L";"},
        {LOCALE_IMEASURE, L"0"},
        {LOCALE_SDECIMAL, L","},
        {LOCALE_STHOUSAND, L"."},
        {LOCALE_SCURRENCY, L"\u20AC"},
        {LOCALE_SINTLSYMBOL, L"EUR"},
        {LOCALE_SMONDECIMALSEP, L","},
        {LOCALE_SMONTHOUSANDSEP, L"."},
        {LOCALE_ICURRENCY, L"3"},
        {LOCALE_INEGCURR, L"8"},
        {LOCALE_SDATE, L"."},
        {LOCALE_STIME, L":"},
        {LOCALE_SSHORTDATE, L"dd.MM.yyyy"},
        {LOCALE_SLONGDATE, L"dddd, d. MMMM yyyy"},
        {LOCALE_STIMEFORMAT, L"HH:mm:ss"},
        {LOCALE_SSHORTTIME, L"HH:mm"},
        {LOCALE_IDATE, L"1"},
        {LOCALE_ILDATE, L"1"},
        {LOCALE_ITIME, L"1"},
        {LOCALE_ITIMEMARKPOSN, L"0"},
        {LOCALE_ITLZERO, L"1"},
        {LOCALE_IDAYLZERO, L"1"},
        {LOCALE_IMONLZERO, L"1"},
        {LOCALE_S1159, L""},
        {LOCALE_S2359, L""},
        {LOCALE_IFIRSTDAYOFWEEK, L"0"},
        {LOCALE_IFIRSTWEEKOFYEAR, L"2"},
        {LOCALE_IPAPERSIZE, L"9"},
        {LOCALE_SISO639LANGNAME, L"de"},
        {LOCALE_SISO3166CTRYNAME, L"DE"},
        {LOCALE_SNAME, L"de-DE"},
    });
    static const wchar_t* const days[7] = {L"Montag",  L"Dienstag", L"Mittwoch", L"Donnerstag",
                                           L"Freitag", L"Samstag",  L"Sonntag"};
    // The two-letter day forms have no trailing dot, unlike the French abbreviations.
    static const wchar_t* const abbrevDays[7] = {L"Mo", L"Di", L"Mi", L"Do", L"Fr", L"Sa", L"So"};
    static const wchar_t* const months[12] = {L"Januar",    L"Februar", L"M\u00E4rz", L"April",
                                              L"Mai",       L"Juni",    L"Juli",      L"August",
                                              L"September", L"Oktober", L"November",  L"Dezember"};
    static const wchar_t* const abbrevMonths[12] = {L"Jan", L"Feb", L"M\u00E4r", L"Apr", L"Mai", L"Jun",
                                                    L"Jul", L"Aug", L"Sep",      L"Okt", L"Nov", L"Dez"};
    AddNames(v, days, abbrevDays, months, abbrevMonths);
    return e;
}

LocaleEntry FrenchFrance() {
    LocaleEntry e{L"fr-FR", 0x040C, CommonValues()};
    auto& v = e.values;
    // The language ids are hexadecimal text, and "040c" contains a letter digit, so reading it as
    // decimal would stop at the c and give 40. The thousands separators are no-break spaces
    // (U+00A0), not plain ones.
    v.insert({
        {LOCALE_ILANGUAGE, L"040c"},
        {LOCALE_SLANGUAGE, L"French (France)"},
        {LOCALE_SENGLANGUAGE, L"French"},
        {LOCALE_SABBREVLANGNAME, L"FRA"},
        {LOCALE_SNATIVELANGNAME, L"fran\u00E7ais"},
        {LOCALE_ICOUNTRY, L"33"},
        {LOCALE_SCOUNTRY, L"France"},
        {LOCALE_SENGCOUNTRY, L"France"},
        {LOCALE_SABBREVCTRYNAME, L"FRA"},
        {LOCALE_SNATIVECTRYNAME, L"France"},
        {LOCALE_IDEFAULTLANGUAGE, L"040c"},
        {LOCALE_IDEFAULTCOUNTRY, L"33"},
        {LOCALE_IDEFAULTCODEPAGE, L"850"},
        {LOCALE_SLIST, L";"},
        {LOCALE_IMEASURE, L"0"},
        {LOCALE_SDECIMAL, L","},
        {LOCALE_STHOUSAND, L"\u00A0"},
        {LOCALE_SCURRENCY, L"\u20AC"},
        {LOCALE_SINTLSYMBOL, L"EUR"},
        {LOCALE_SMONDECIMALSEP, L","},
        {LOCALE_SMONTHOUSANDSEP, L"\u00A0"},
        {LOCALE_ICURRENCY, L"3"},
        {LOCALE_INEGCURR, L"8"},
        {LOCALE_SDATE, L"/"},
        {LOCALE_STIME, L":"},
        {LOCALE_SSHORTDATE, L"dd/MM/yyyy"},
        {LOCALE_SLONGDATE, L"dddd d MMMM yyyy"},
        {LOCALE_STIMEFORMAT, L"HH:mm:ss"},
        {LOCALE_SSHORTTIME, L"HH:mm"},
        {LOCALE_IDATE, L"1"},
        {LOCALE_ILDATE, L"1"},
        {LOCALE_ITIME, L"1"},
        {LOCALE_ITIMEMARKPOSN, L"0"},
        {LOCALE_ITLZERO, L"1"},
        {LOCALE_IDAYLZERO, L"1"},
        {LOCALE_IMONLZERO, L"1"},
        {LOCALE_S1159, L""},
        {LOCALE_S2359, L""},
        {LOCALE_IFIRSTDAYOFWEEK, L"0"},
        {LOCALE_IFIRSTWEEKOFYEAR, L"2"},
        {LOCALE_IPAPERSIZE, L"9"},
        {LOCALE_SISO639LANGNAME, L"fr"},
        {LOCALE_SISO3166CTRYNAME, L"FR"},
        {LOCALE_SNAME, L"fr-FR"},
    });
    static const wchar_t* const days[7] = {L"lundi",    L"mardi",  L"mercredi", L"jeudi",
                                           L"vendredi", L"samedi", L"dimanche"};
    static const wchar_t* const abbrevDays[7] = {L"lun.", L"mar.", L"mer.", L"jeu.", L"ven.", L"sam.", L"dim."};
    static const wchar_t* const months[12] = {L"janvier",   L"f\u00E9vrier", L"mars",     L"avril",
                                              L"mai",       L"juin",         L"juillet",  L"ao\u00FBt",
                                              L"septembre", L"octobre",      L"novembre", L"d\u00E9cembre"};
    static const wchar_t* const abbrevMonths[12] = {L"janv.", L"f\u00E9vr.", L"mars",  L"avr.", L"mai",  L"juin",
                                                    L"juil.", L"ao\u00FBt",  L"sept.", L"oct.", L"nov.", L"d\u00E9c."};
    AddNames(v, days, abbrevDays, months, abbrevMonths);
    return e;
}

// The mutex guards every other member. The user id is always a key of locales: it starts as en-US,
// SetUserLocale takes it from the map itself, and ResetLocale restores en-US. UserLocaleName
// depends on this.
struct LocaleState {
    std::mutex mutex;
    std::map<LCID, LocaleEntry> locales;
    LCID user = 0x0409;
    LANGID uiLanguage = 0; // 0: the user locale's language
    // Overrides belong to whichever locale is the user's and are dropped when SetUserLocale
    // switches it.
    std::map<LCTYPE, std::wstring> overrides;
    // Unlike the overrides, these survive a switch of user locale and are cleared only by
    // ResetLocale.
    std::set<LCTYPE> failing;

    LocaleState() {
        // The loop variable is a copy because the elements of an initializer list are const and
        // cannot be moved from. Moving that copy into the map leaves its lcid readable as the key.
        for (LocaleEntry e : {EnglishUS(), GermanGermany(), FrenchFrance()})
            locales.emplace(e.lcid, std::move(e));
    }
};

// Built on first use, which the language makes safe between threads and independent of the order
// of static initialisation.
LocaleState& State() {
    static LocaleState state;
    return state;
}

// Zero means this thread has chosen no locale, and GetThreadLocale then reports the user default.
thread_local LCID threadLocale = 0;

// Fixed, so changing the user locale in a test does not move the system defaults.
constexpr LCID kSystemLocale = 0x0409;
// Modifier bits that may accompany a type. They are stripped before a lookup, since the maps are
// keyed by the bare type.
constexpr LCTYPE kFlagMask = LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER;

// Lists the types that may be requested as a number. Text such as the grouping "3;0" is left out,
// so asking for it with LOCALE_RETURN_NUMBER fails. A new numeric type needs an entry here as well
// as in the tables.
bool IsNumericType(LCTYPE type) {
    switch (type) {
    case LOCALE_ILANGUAGE:
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTLANGUAGE:
    case LOCALE_IDEFAULTCOUNTRY:
    case LOCALE_IDEFAULTCODEPAGE:
    case LOCALE_IDEFAULTANSICODEPAGE:
    case LOCALE_IDEFAULTMACCODEPAGE:
    case LOCALE_IMEASURE:
    case LOCALE_IDIGITS:
    case LOCALE_ILZERO:
    case LOCALE_INEGNUMBER:
    case LOCALE_ICURRDIGITS:
    case LOCALE_IINTLCURRDIGITS:
    case LOCALE_ICURRENCY:
    case LOCALE_INEGCURR:
    case LOCALE_IDATE:
    case LOCALE_ILDATE:
    case LOCALE_ITIME:
    case LOCALE_ITIMEMARKPOSN:
    case LOCALE_ICENTURY:
    case LOCALE_ITLZERO:
    case LOCALE_IDAYLZERO:
    case LOCALE_IMONLZERO:
    case LOCALE_ICALENDARTYPE:
    case LOCALE_IPAPERSIZE:
    case LOCALE_IFIRSTDAYOFWEEK:
    case LOCALE_IFIRSTWEEKOFYEAR:
        return true;
    default:
        return false;
    }
}

// Resolves the locale id and looks the value up; false with the last error set on failure.
bool LookUp(LCID locale, LCTYPE lcType, std::wstring& value) {
    // The order of the checks decides which error is seen: an unknown locale comes first, then a
    // number request for a text type, then an injected failure. Only after these are the override
    // and the table consulted.
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    LCTYPE type = lcType & ~kFlagMask;
    // Keeps the low 16 bits only, so an id with sort bits, such as 0x00010407, still finds German.
    LANGID lang = LANGIDFROMLCID(locale);
    // The neutral and user-default ids follow the current user locale, and the system default is
    // fixed. Any other id must be a key of the table.
    LCID id = lang == LANG_USER_DEFAULT || lang == LANG_NEUTRAL ? s.user
              : lang == LANG_SYSTEM_DEFAULT                     ? kSystemLocale
                                                                : LCID(lang);
    auto it = s.locales.find(id);
    if (it == s.locales.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if ((lcType & LOCALE_RETURN_NUMBER) && !IsNumericType(type)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return false;
    }
    // Compares the resolved id, so naming the user's locale explicitly, for example 0x0407 while
    // German is selected, sees the same overrides and failures as the default id does.
    bool isUser = id == s.user;
    // Tested before the override flag is looked at, so LOCALE_NOUSEROVERRIDE does not get past an
    // injected failure.
    if (isUser && s.failing.count(type)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return false;
    }
    if (isUser && !(lcType & LOCALE_NOUSEROVERRIDE)) {
        // An override is found before the table is searched, so it can also supply a type that the
        // locale's table lacks.
        auto o = s.overrides.find(type);
        if (o != s.overrides.end()) {
            value = o->second;
            return true;
        }
    }
    auto v = it->second.values.find(type);
    if (v == it->second.values.end()) {
        SetLastError(ERROR_INVALID_FLAGS);
        return false;
    }
    value = v->second;
    return true;
}

// Copies `count` units (terminator included) or reports the length needed.
template <class Char> int CopyOut(const Char* text, int count, Char* buffer, int capacity) {
    // A null buffer is accepted only together with capacity 0, which asks for the length.
    if (capacity < 0 || (capacity > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (capacity == 0)
        return count;
    // All or nothing: "USD" counts 4 units with its terminator, so capacity 0 returns 4, capacity
    // 3 returns 0 with the error set, and capacity 4 copies the text and returns 4.
    if (count > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text, size_t(count) * sizeof(Char));
    return count;
}

} // namespace

int GetLocaleInfoW(LCID locale, LCTYPE lcType, LPWSTR data, int capacity) {
    std::wstring value;
    if (!LookUp(locale, lcType, value))
        return 0;
    if (lcType & LOCALE_RETURN_NUMBER) {
        // The number fills sizeof(DWORD) bytes of the buffer: one wide character here.
        static_assert(sizeof(DWORD) == sizeof(WCHAR));
        // Language ids are stored as hexadecimal digits and the other numbers as decimal. "0409"
        // must become 0x0409, which is 1033, and not 409.
        bool hex = (lcType & ~kFlagMask) == LOCALE_ILANGUAGE || (lcType & ~kFlagMask) == LOCALE_IDEFAULTLANGUAGE;
        // An override is parsed the same way, and text that does not begin with a number gives 0.
        DWORD number = DWORD(wcstoul(value.c_str(), nullptr, hex ? 16 : 10));
        WCHAR unit;
        // Copies the bits of the number into one character unit, so CopyOut can apply its usual
        // capacity rules and the result is 1. No terminator is added.
        std::memcpy(&unit, &number, sizeof unit);
        return CopyOut(&unit, 1, data, capacity);
    }
    // The extra unit is the terminator, so an empty value returns 1 and stays distinct from the 0
    // of a failure.
    return CopyOut(value.c_str(), int(value.size()) + 1, data, capacity);
}

int GetLocaleInfoA(LCID locale, LCTYPE lcType, LPSTR data, int capacity) {
    if (lcType & LOCALE_RETURN_NUMBER) {
        DWORD number;
        // The DWORD itself serves as a one-unit wide buffer, which the size assertion in
        // GetLocaleInfoW allows. The capacity here counts bytes, so the caller needs room for 4
        // and gets 4 back.
        int n = GetLocaleInfoW(locale, lcType, reinterpret_cast<LPWSTR>(&number), 1);
        if (!n)
            return 0;
        return CopyOut(reinterpret_cast<const char*>(&number), int(sizeof number), data, capacity);
    }
    std::wstring value;
    if (!LookUp(locale, lcType, value))
        return 0;
    // The first call only measures. Passing -1 as the length includes the terminator in the count,
    // so narrow holds it as well and bytes can go to CopyOut unchanged.
    int bytes = WideCharToMultiByte(CP_ACP, 0, value.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, value.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
    return CopyOut(narrow.data(), bytes, data, capacity);
}

LCID GetUserDefaultLCID() {
    std::lock_guard lock(State().mutex);
    return State().user;
}
LCID GetSystemDefaultLCID() { return kSystemLocale; }
// The user default is read at each call, so a thread without its own locale follows later changes
// by SetUserLocale.
LCID GetThreadLocale() { return threadLocale ? threadLocale : GetUserDefaultLCID(); }

BOOL SetThreadLocale(LCID locale) {
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    // Only ids in the table are accepted; the default ids that LookUp resolves are not translated
    // here. Zero is no key either, so it stays free to mean that nothing is set.
    if (!s.locales.count(LANGIDFROMLCID(locale))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stores the language id alone, so GetThreadLocale later returns the value without any sort
    // bits.
    threadLocale = LANGIDFROMLCID(locale);
    return TRUE;
}

LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(kSystemLocale); }
LANGID GetUserDefaultUILanguage() {
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    // Reads the user id directly, because GetUserDefaultLCID would try to lock the mutex already
    // held here.
    return s.uiLanguage ? s.uiLanguage : LANGIDFROMLCID(s.user);
}
LANGID GetSystemDefaultUILanguage() { return LANGIDFROMLCID(kSystemLocale); }

namespace Win32Test {

bool SetUserLocale(const wchar_t* name) {
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& [id, entry] : s.locales) {
        // The match is exact and case-sensitive, so "en-us" is not found. A null or unknown name
        // returns false and leaves the state unchanged.
        if (name && wcscmp(entry.name, name) == 0) {
            s.user = id;
            // Overrides and the interface language were set for the previous locale, so the new
            // one starts from its table values. Injected failures stay in force.
            s.overrides.clear();
            s.uiLanguage = 0;
            return true;
        }
    }
    return false;
}

std::wstring UserLocaleName() {
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    return s.locales.at(s.user).name;
}

void SetLocaleInfoOverride(LCTYPE type, const wchar_t* value) {
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    // Null removes the override and brings the table value back, while an empty string is stored
    // as an override with an empty value.
    if (value)
        s.overrides[type] = value;
    else
        s.overrides.erase(type);
}

void FailLocaleInfo(LCTYPE type) {
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    // Affects queries that resolve to the user locale only; other locales still answer for this
    // type.
    s.failing.insert(type);
}

void SetUserUILanguage(LANGID language) {
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    // Not checked against the table. Zero restores the fallback to the user locale's language.
    s.uiLanguage = language;
}

void ResetLocale() {
    LocaleState& s = State();
    std::lock_guard lock(s.mutex);
    s.user = 0x0409;
    s.uiLanguage = 0;
    s.overrides.clear();
    s.failing.clear();
    // The settings above are shared by the process, but this clears only the calling thread's
    // choice; other threads keep theirs.
    threadLocale = 0;
}

} // namespace Win32Test
