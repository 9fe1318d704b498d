#include "controls/range_validator.h"

#include <owl/applicat.h>

#include <cwchar>
#include <string>

#include "base/classic_number.h"
#include "base/format_stream.h"
#include "base/locale_info.h"
#include "controls/error_provider.h"
#include "controls/resource_instance.h"
#include "controls/user_number.h"

namespace {

constexpr UINT RangeErrorTextId = 20001; // host executable
constexpr UINT MarkerTitleId = 22034;    // the module's own table
constexpr UINT MarkerFormatId = 22035;

owl::TCharSet NumberCharacters() {
    owl::TCharSet set(L"-+eE0-9");
    // The set holds 8-bit characters: the separator's low byte.
    set.Enable(static_cast<wchar_t>(LocaleInfo::Get().DecimalPoint() & 0xFF));
    return set;
}

Qor::String RangeText(const Qor::String& format, double lower, double upper) {
    Qor::OFormatStringStream message(format);
    message << lower << upper;
    return message.str();
}

} // namespace

FltRangeValidator::FltRangeValidator(double upperBound, double lowerBound)
    : owl::TFilterValidator(NumberCharacters()), UpperBound(upperBound), LowerBound(lowerBound) {}

bool FltRangeValidator::IsValid(LPCWSTR text) {
    if (!owl::TFilterValidator::IsValid(text))
        return false;
    const double value = UserWcstod(text);
    return LowerBound <= value && value <= UpperBound;
}

UINT FltRangeValidator::Transfer(LPWSTR text, void* buffer, owl::TTransferDirection direction) {
    if (!HasOption(owl::voTransfer))
        return 0;
    if (direction == owl::tdGetData) {
        *static_cast<double*>(buffer) = UserWcstod(text);
    } else if (direction == owl::tdSetData) {
        // "%lg" in the user's notation.
        const std::wstring classic = ClassicShortestText(*static_cast<const double*>(buffer));
        std::swprintf(text, 32, L"%ls", classic.c_str());
        const wchar_t point = LocaleInfo::Get().DecimalPoint();
        for (wchar_t* c = text; *c; ++c)
            if (*c == L'.')
                *c = point;
    }
    return sizeof(double);
}

void FltRangeValidator::Error(owl::TWindow*) {
    static const Qor::String format(HINSTANCE(nullptr), RangeErrorTextId, true);
    const Qor::String text = RangeText(format, LowerBound, UpperBound);
    owl::TApplication* app = owl::GetApplicationObject();
    if (app && app->GetMainWindow() && app->GetMainWindow()->GetHandle()) {
        HWND popup = ::GetLastActivePopup(app->GetMainWindow()->GetHandle());
        if (owl::TWindow* owner = owl::TWindow::GetWindowPtr(popup)) {
            owner->MessageBox(text.c_str(), app->GetName().c_str(), MB_ICONEXCLAMATION);
            return;
        }
    }
    ::MessageBoxExW(::GetActiveWindow(), text.c_str(), app ? app->GetName().c_str() : L"",
                    MB_ICONEXCLAMATION | MB_TASKMODAL, 0);
}

namespace QorControls {

FltRangeValidatorErrProv::FltRangeValidatorErrProv(double upperBound, double lowerBound, ErrorProvider* marker)
    : FltRangeValidator(upperBound, lowerBound), Marker(marker) {}

void FltRangeValidatorErrProv::Error(owl::TWindow* owner) {
    if (!Marker) {
        FltRangeValidator::Error(owner);
        return;
    }
    static const Qor::String title(GetLibraryResourceInstance(), MarkerTitleId, true);
    static const Qor::String format(GetLibraryResourceInstance(), MarkerFormatId, true);
    Marker->SetError(true, title, RangeText(format, LowerBound, UpperBound));
}

} // namespace QorControls
