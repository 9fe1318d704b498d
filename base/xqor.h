// XQor: the module's exception, an HRESULT with its message text; and the module's own failure codes.
#pragma once

#include <exception>

#include "base/qor_string.h"

// The module's own failure codes: severity, customer bit, FACILITY_ITF and bit 15 of the code set.
inline constexpr HRESULT QOR_E_CORRUPT_DATA = HRESULT(0xA0048203);  // stored data fails its checks
inline constexpr HRESULT QOR_E_NEWER_VERSION = HRESULT(0xA0048205); // stored data of a newer version
inline constexpr HRESULT QOR_E_CANCELLED = HRESULT(0xA004820F);     // the user cancelled (no text)
inline constexpr HRESULT QOR_E_BALLOON_HELP = HRESULT(0xA0048210);  // raised by the balloon-help window

class XQor : public std::exception {
public:
    // The message is the code's text (Qor::String(HRESULT)).
    explicit XQor(HRESULT hr);
    XQor(HRESULT hr, const Qor::String& message);
    XQor(const XQor&) = default; // shares the message
    XQor& operator=(const XQor&) = default;
    ~XQor() override;

    // The message as 8-bit text in the thread's ANSI code page, converted once and kept with the message.
    const char* what() const noexcept override;
    virtual Qor::String GetMessage() const;
    HRESULT GetHResult() const { return m_hr; }

private:
    HRESULT m_hr;
    Qor::String m_message;
};

// Throws XQor carrying hr, its text taken from the code.
[[noreturn]] void ThrowXQor(HRESULT hr);

namespace Qor {
// True for the module's own form of code: FACILITY_ITF with the customer bit (29) and bit 15 set.
inline bool IsOwnHResult(HRESULT hr) {
    const ULONG c = ULONG(hr);
    return ((c >> 16) & 0x1FFF) == FACILITY_ITF && (c & 0x20000000u) != 0 && (c & 0x8000u) != 0;
}
} // namespace Qor

// The text of one of the module's own codes, from the host executable's string table.
Qor::String HResultOwnText(HRESULT hr);
