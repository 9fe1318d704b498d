// FormatMessageW: system texts, the unknown-code failure, string formats.
#include <gtest/gtest.h>

#include <string>

#include "windows.h"

namespace {

// What the module asks: from the system, inserts ignored, the user's language, a 510-character buffer.
std::wstring SystemText(DWORD code) {
    // The prefilled text would show up in the result if the call reported a length without writing
    // anything.
    wchar_t buffer[511] = L"unchanged";
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             LANG_USER_DEFAULT, buffer, 510, nullptr);
    // Zero means failure. The marker cannot be mistaken for a message, and building the string
    // from n also checks the returned length, since a wrong count gives a different string.
    return n ? std::wstring(buffer, n) : L"<failed>";
}

// The expected texts include the closing line break, which is part of a system message unless the
// width mask is given. A caller that shows the text in one line has to strip it.
TEST(SystemMessagesTest, TextsOfTheCodesTheModuleMeets) {
    struct Case {
        DWORD code;
        const wchar_t* text;
    } cases[] = {
        {DWORD(E_FAIL), L"Unspecified error\r\n"},
        {DWORD(E_NOTIMPL), L"Not implemented\r\n"},
        {DWORD(E_NOINTERFACE), L"No such interface supported\r\n"},
        {DWORD(E_POINTER), L"Invalid pointer\r\n"},
        {DWORD(E_UNEXPECTED), L"Catastrophic failure\r\n"},
        {DWORD(E_ABORT), L"Operation aborted\r\n"},
        // Win32 errors, by their code or their HRESULT.
        {ERROR_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation.\r\n"},
        {DWORD(E_OUTOFMEMORY), L"Not enough memory resources are available to complete this operation.\r\n"},
        {DWORD(E_INVALIDARG), L"The parameter is incorrect.\r\n"},
        {ERROR_ACCESS_DENIED, L"Access is denied.\r\n"},
        {ERROR_FILE_NOT_FOUND, L"The system cannot find the file specified.\r\n"},
        {DWORD(STG_E_MEDIUMFULL), L"There is insufficient disk space to complete operation.\r\n"},
        // Inserts stay when they are ignored.
        {DWORD(STG_E_FILENOTFOUND), L"%1 could not be found.\r\n"},
    };
    // Prints the code in hex on a mismatch, because the texts alone do not tell which row failed
    // when two rows share one.
    for (const Case& c : cases)
        EXPECT_EQ(SystemText(c.code), c.text) << std::hex << c.code;
}

TEST(SystemMessagesTest, UnknownCodesAndLanguagesFail) {
    // Clears the last error, so the value checked below must have been set by the failing call.
    SetLastError(0);
    EXPECT_EQ(SystemText(0xA0048203), L"<failed>");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));
    EXPECT_EQ(SystemText(0x20000101), L"<failed>");
    wchar_t buffer[64];
    // E_FAIL has a text, as the table above shows, so this failure comes from the language alone:
    // there is no fallback to another one.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, DWORD(E_FAIL), 0x0411, buffer, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_LANG_NOT_FOUND));
    // A buffer too small for the text.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(E_FAIL), 0,
                             buffer, 5, nullptr),
              0u);
    // The text has 19 characters with its line break and the buffer holds 5. The call fails as a
    // whole instead of returning a cut text.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(SystemMessagesTest, AllocatedBufferAndWidthMask) {
    LPWSTR text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
    // hence the cast, and the size is only a minimum, so 0 will do. The caller frees the result
    // with LocalFree.
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                       nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    // The same message ends in a line break in the table above; the width mask removes it.
    EXPECT_EQ(std::wstring(text, n), L"Access is denied.");
    LocalFree(text);
}

TEST(SystemMessagesTest, StringFormatsWithInserts) {
    // One pointer-sized slot for each insert, strings by address and the number by value. The cast
    // to va_list* below only satisfies the signature, as FORMAT_MESSAGE_ARGUMENT_ARRAY makes the
    // call read a plain array.
    DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(L"first"), reinterpret_cast<DWORD_PTR>(L"second"), 42};
    wchar_t buffer[128];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, L"%2 then %1, %3!d!%%%n.", 0,
                             0, buffer, 128, reinterpret_cast<va_list*>(args));
    // Inserts go by number, not by order. "%%" gives one percent sign and "%n" a line break.
    EXPECT_EQ(std::wstring(buffer, n), L"second then first, 42%\r\n.");
    // No arguments are passed, which is fine only because ignored inserts are copied as they
    // stand.
    n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, L"%1 stays", 0, 0, buffer, 128,
                       nullptr);
    EXPECT_EQ(std::wstring(buffer, n), L"%1 stays");
    n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, L"[%3!04X!] [%3!-5u!]", 0, 0, buffer,
                       128, reinterpret_cast<va_list*>(args));
    // 42 is 2A in hex, padded with zeros to four digits. The minus sign aligns to the left, so the
    // second form has three spaces after the number.
    EXPECT_EQ(std::wstring(buffer, n), L"[002A] [42   ]");
    // Formats that would read more than the argument, write through it or overflow the text are refused.
    for (const wchar_t* bad : {L"%3!n!", L"%3!d%s!", L"%3!999d!", L"%3!p!"}) {
        EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, bad, 0, 0, buffer, 128,
                                 reinterpret_cast<va_list*>(args)),
                  0u)
            << bad;
        // Even the over-wide number reports a bad parameter, not the small-buffer error: the
        // format itself is refused.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

} // namespace
