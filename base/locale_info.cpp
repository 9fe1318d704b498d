#include "base/locale_info.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <memory>

#include "base/format_stream.h"
#include "base/num_put.h"
#include "base/time_get.h"

namespace {

// Host executable's texts for locale problems.
constexpr UINT kLocaleTitleId = 20007;
constexpr UINT kLocaleReadFailedId = 20008;
constexpr UINT kDateSepIsDecimalId = 20009;
constexpr UINT kListSepIsDecimalId = 20010;
constexpr UINT kOddDecimalSepId = 20011;        // format: %1 the hexadecimal codes of the separator's characters
constexpr UINT kSetLocaleFailedFirstId = 20012; // 20012 to 20017: the failure codes 0x20000101 to 0x20000106
constexpr DWORD kSetLocaleFailedFirstCode = 0x20000101;
constexpr DWORD kSetLocaleFailedLastCode = 0x20000106;
constexpr UINT kSetLocaleFailedId = 20018; // format: %1 the system's text for any other code

void ShowLocaleMessage(const Qor::String& text) {
    const Qor::String title(HINSTANCE(nullptr), kLocaleTitleId, true);
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_TASKMODAL);
}

bool ReadWide(LCTYPE type, wchar_t* field, int size) {
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, field, size) > 0;
}

bool ReadNumber(LCTYPE type, long& value) {
    wchar_t text[16] = {};
    if (!ReadWide(type, text, 16))
        return false;
    value = std::wcstol(text, nullptr, 10);
    return true;
}

bool ReadFormat(LCTYPE type, Qor::String& target) {
    const int size = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, nullptr, 0);
    if (size <= 0)
        return false;
    auto buffer = target.GetBuffer(unsigned(size));
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, size) > 0;
}

// The run time's numeric conventions are the classic ones (its "C" locale, or one that writes numbers the
// same way): nobody in the process has chosen a numeric locale of their own.
bool RunTimeNumbersAreClassic() {
    const char* name = std::setlocale(LC_NUMERIC, nullptr);
    if (name && (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0))
        return true;
    const std::lconv* conventions = std::localeconv();
    return conventions && std::strcmp(conventions->decimal_point, ".") == 0 && conventions->thousands_sep[0] == 0;
}

std::unique_ptr<LocaleInfo>& Instance() {
    static std::unique_ptr<LocaleInfo> instance;
    return instance;
}

} // namespace

LocaleInfo::LocaleInfo() : LocaleInfo(Unbuilt{}) { Build(); }

LocaleInfo::LocaleInfo(Unbuilt) {
    std::memset(m_decimalA, 0, sizeof m_decimalA);
    std::wmemset(m_decimal, 0, 8);
    std::wmemset(m_thousand, 0, 8);
    std::wmemset(m_time, 0, 8);
    std::wmemset(m_date, 0, 8);
    std::wmemset(m_list, 0, 8);
    std::wmemset(m_am, 0, 16);
    std::wmemset(m_pm, 0, 16);
}

void LocaleInfo::Build() {
    if (!ReadFields()) {
        ShowLocaleMessage(Qor::String(HINSTANCE(nullptr), kLocaleReadFailedId, true));
        return;
    }
    if (!ReadFormats())
        return;
    if (RunTimeNumbersAreClassic()) {
        Install();
        CheckSeparators();
    }
}

LocaleInfo::~LocaleInfo() {
    if (m_installed)
        std::locale::global(std::locale::classic());
}

bool LocaleInfo::ReadFields() {
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, m_decimalA, 8) <= 0)
        return false;
    if (!ReadWide(LOCALE_SDECIMAL, m_decimal, 8) || !ReadWide(LOCALE_STHOUSAND, m_thousand, 8) ||
        !ReadWide(LOCALE_STIME, m_time, 8) || !ReadWide(LOCALE_SDATE, m_date, 8) ||
        !ReadWide(LOCALE_SLIST, m_list, 8) || !ReadWide(LOCALE_S1159, m_am, 16) || !ReadWide(LOCALE_S2359, m_pm, 16))
        return false;
    long time24 = 0, markFirst = 0, codePage = 0;
    if (!ReadNumber(LOCALE_ITIME, time24))
        return false;
    m_24Hour = time24 == 1;
    if (!ReadNumber(LOCALE_ITIMEMARKPOSN, markFirst))
        return false;
    m_designatorFirst = markFirst != 0;
    if (!ReadNumber(LOCALE_IDEFAULTCODEPAGE, codePage))
        return false;
    m_codePage = uint16_t(codePage);
    return true;
}

bool LocaleInfo::ReadFormats() {
    return ReadFormat(LOCALE_STIMEFORMAT, m_timeFormat) && ReadFormat(LOCALE_SSHORTDATE, m_shortDate) &&
           ReadFormat(LOCALE_SLONGDATE, m_longDate);
}

void LocaleInfo::Install() {
    // Built on the classic locale, never on a named one of the C library: only our own data decides.
    const wchar_t thousands = m_thousand[0] ? m_thousand[0] : L',';
    const char narrowPoint = m_decimalA[0] ? m_decimalA[0] : '.';
    const char narrowThousands = thousands < 0x80 ? char(thousands) : ',';
    std::locale user(std::locale::classic(), new NoThousandsSep<wchar_t>(DecimalPoint(), thousands));
    user = std::locale(user, new NoThousandsSep<char>(narrowPoint, narrowThousands));
    user = std::locale(user, new Qor::time_getEx<wchar_t>(Qor::TimeGetNames::FromUserLocale(*this)));
    user = std::locale(user, new Qor::num_putEx<wchar_t>());
    user = std::locale(user, new Qor::num_putEx<char>());
    std::locale::global(user);
    m_installed = true;
}

void LocaleInfo::CheckSeparators() {
    // Each later finding replaces an earlier one; only the last is shown.
    UINT message = 0;
    Qor::String text;
    if (std::wcscmp(m_date, m_decimal) == 0)
        message = kDateSepIsDecimalId;
    if (std::wcscmp(m_list, m_decimal) == 0)
        message = kListSepIsDecimalId;
    const std::size_t length = std::wcslen(m_decimal);
    if (length > 1 || (std::wcscmp(m_decimal, L".") != 0 && std::wcscmp(m_decimal, L",") != 0)) {
        message = kOddDecimalSepId;
        std::wstring codes;
        for (std::size_t i = 0; i < length; ++i) {
            wchar_t hex[16];
            std::swprintf(hex, 16, L"%ls0x%04X", i ? L" " : L"", unsigned(m_decimal[i]));
            codes += hex;
        }
        text = Qor::Format(Qor::String(HINSTANCE(nullptr), kOddDecimalSepId, true), codes);
    }
    if (message != 0 && message != kOddDecimalSepId)
        text = Qor::String(HINSTANCE(nullptr), message, true);
    // The run time's own conversions follow the user's numbers too. Nothing of ours reads or writes numbers
    // through them: the module's and the host's number texts and files stay the same whatever this gives.
    SetLastError(ERROR_SUCCESS);
    if (!std::setlocale(LC_NUMERIC, "")) {
        const DWORD code = GetLastError();
        if (code >= kSetLocaleFailedFirstCode && code <= kSetLocaleFailedLastCode) {
            text =
                Qor::String(HINSTANCE(nullptr), kSetLocaleFailedFirstId + UINT(code - kSetLocaleFailedFirstCode), true);
        } else {
            wchar_t system[512] = {};
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, LANG_USER_DEFAULT,
                           system, 511, nullptr);
            text = Qor::Format(Qor::String(HINSTANCE(nullptr), kSetLocaleFailedId, true), std::wstring(system));
        }
    }
    if (!text.IsEmpty())
        ShowLocaleMessage(text);
}

LocaleInfo& LocaleInfo::Get() {
    std::unique_ptr<LocaleInfo>& instance = Instance();
    if (!instance) {
        // Registered before it is built: a reader reached while a message box of the build is up finds this
        // record instead of building a second one.
        instance.reset(new LocaleInfo(Unbuilt{}));
        instance->Build();
    }
    return *instance;
}

LocaleInfo& LocaleInfo::Rebuild() {
    Instance().reset();
    return Get();
}

const wchar_t* GetLocaleListSeparator() { return LocaleInfo::Get().m_list; }
