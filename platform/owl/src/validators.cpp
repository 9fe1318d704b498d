#include <owl/validate.h>

namespace owl {

TCharSet::TCharSet(const tstring& chars) {
    for (size_t i = 0; i < chars.size(); ++i) {
        wchar_t ch = chars[i];
        if (i + 2 < chars.size() && chars[i + 1] == L'-') {
            wchar_t last = chars[i + 2];
            for (wchar_t c = ch; c <= last; ++c)
                Enable(c);
            i += 2;
        } else {
            Enable(ch);
        }
    }
}

void TValidator::Error(TWindow*) {}

bool TValidator::IsValidInput(LPWSTR, bool) { return true; }

bool TValidator::IsValid(LPCWSTR) { return true; }

UINT TValidator::Transfer(LPWSTR, void*, TTransferDirection) { return 0; }

bool TValidator::Valid(LPCWSTR input, TWindow* owner) {
    if (IsValid(input))
        return true;
    Error(owner);
    return false;
}

void TFilterValidator::Error(TWindow* owner) {
    HWND ownerHandle = owner ? owner->GetHandle() : ::GetActiveWindow();
    ::MessageBoxW(ownerHandle, L"Invalid character in input", L"Validator Error", MB_ICONEXCLAMATION | MB_OK);
}

bool TFilterValidator::IsValidInput(LPWSTR input, bool) {
    for (const wchar_t* p = input; p && *p; ++p)
        if (!ValidChars.Has(*p))
            return false;
    return true;
}

bool TFilterValidator::IsValid(LPCWSTR input) {
    for (const wchar_t* p = input; p && *p; ++p)
        if (!ValidChars.Has(*p))
            return false;
    return true;
}

} // namespace owl
