// FormatMessageW with the system's English message texts, LocalAlloc for its buffers, and the debugger stream.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win32_test_kernel.h"
#include "winbase.h"
#include "winnls.h"

namespace {

// The texts of the codes this process can meet, as Windows words them (the generic COM ones without a final
// period). FormatMessageW adds the line break that ends each system message.
const std::map<DWORD, const wchar_t*>& SystemTexts() {
    // Built once, on the first call, and only read afterwards. The keys are DWORDs, so the
    // negative HRESULT constants are cast to match the messageId that FormatMessageW receives. A
    // text may hold inserts: the one for STG_E_FILENOTFOUND contains %1, so formatting it needs
    // either arguments or FORMAT_MESSAGE_IGNORE_INSERTS.
    static const std::map<DWORD, const wchar_t*> texts = {
        // Win32 errors
        {ERROR_SUCCESS, L"The operation completed successfully."},
        {ERROR_INVALID_FUNCTION, L"Incorrect function."},
        {ERROR_FILE_NOT_FOUND, L"The system cannot find the file specified."},
        {ERROR_PATH_NOT_FOUND, L"The system cannot find the path specified."},
        {ERROR_ACCESS_DENIED, L"Access is denied."},
        {ERROR_INVALID_HANDLE, L"The handle is invalid."},
        {ERROR_NOT_ENOUGH_MEMORY, L"Not enough memory resources are available to process this command."},
        {ERROR_INVALID_DATA, L"The data is invalid."},
        {ERROR_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
        {ERROR_NO_MORE_FILES, L"There are no more files."},
        {ERROR_WRITE_FAULT, L"The system cannot write to the specified device."},
        {ERROR_READ_FAULT, L"The system cannot read from the specified device."},
        {ERROR_SHARING_VIOLATION, L"The process cannot access the file because it is being used by another process."},
        {ERROR_HANDLE_EOF, L"Reached the end of the file."},
        {ERROR_NOT_SUPPORTED, L"The request is not supported."},
        {ERROR_FILE_EXISTS, L"The file exists."},
        {ERROR_INVALID_PARAMETER, L"The parameter is incorrect."},
        {ERROR_DISK_FULL, L"There is not enough space on the disk."},
        {ERROR_NOT_SAME_DEVICE, L"The system cannot move the file to a different disk drive."},
        {ERROR_HANDLE_DISK_FULL, L"The disk is full."},
        {ERROR_FILE_TOO_LARGE, L"The file size exceeds the limit allowed and cannot be saved."},
        {ERROR_DIRECTORY, L"The directory name is invalid."},
        {ERROR_INSUFFICIENT_BUFFER, L"The data area passed to a system call is too small."},
        {ERROR_INVALID_NAME, L"The filename, directory name, or volume label syntax is incorrect."},
        {ERROR_MOD_NOT_FOUND, L"The specified module could not be found."},
        {ERROR_PROC_NOT_FOUND, L"The specified procedure could not be found."},
        {ERROR_DIR_NOT_EMPTY, L"The directory is not empty."},
        {ERROR_ALREADY_EXISTS, L"Cannot create a file when that file already exists."},
        {ERROR_MORE_DATA, L"More data is available."},
        {ERROR_MR_MID_NOT_FOUND,
         L"The system cannot find message text for message number 0x%1 in the message file for %2."},
        {ERROR_INVALID_ADDRESS, L"Attempt to access invalid address."},
        {ERROR_INVALID_FLAGS, L"Invalid flags."},
        {ERROR_NO_UNICODE_TRANSLATION,
         L"No mapping for the Unicode character exists in the target multi-byte code page."},
        {ERROR_NOT_FOUND, L"Element not found."},
        {ERROR_CANCELLED, L"The operation was canceled by the user."},
        {ERROR_INVALID_WINDOW_HANDLE, L"Invalid window handle."},
        {ERROR_CLASS_ALREADY_EXISTS, L"Class already exists."},
        {ERROR_CLASS_DOES_NOT_EXIST, L"Class does not exist."},
        {ERROR_RESOURCE_DATA_NOT_FOUND, L"The specified image file did not contain a resource section."},
        {ERROR_RESOURCE_TYPE_NOT_FOUND, L"The specified resource type cannot be found in the image file."},
        {ERROR_RESOURCE_NAME_NOT_FOUND, L"The specified resource name cannot be found in the image file."},
        {ERROR_RESOURCE_LANG_NOT_FOUND, L"The specified resource language ID cannot be found in the image file."},
        // COM and OLE
        {DWORD(E_UNEXPECTED), L"Catastrophic failure"},
        {DWORD(E_NOTIMPL), L"Not implemented"},
        {DWORD(E_NOINTERFACE), L"No such interface supported"},
        {DWORD(E_POINTER), L"Invalid pointer"},
        {DWORD(E_ABORT), L"Operation aborted"},
        {DWORD(E_FAIL), L"Unspecified error"},
        {DWORD(E_PENDING), L"The data necessary to complete this operation is not yet available."},
        {DWORD(CLASS_E_NOAGGREGATION), L"Class does not support aggregation (or class object is remote)"},
        {DWORD(CLASS_E_CLASSNOTAVAILABLE), L"ClassFactory cannot supply requested class"},
        {DWORD(REGDB_E_CLASSNOTREG), L"Class not registered"},
        {DWORD(CO_E_NOTINITIALIZED), L"CoInitialize has not been called."},
        {DWORD(CO_E_OBJNOTREG), L"Object is not registered"},
        {DWORD(CO_E_CLASSSTRING), L"Invalid class string"},
        {DWORD(CO_E_IIDSTRING), L"Invalid interface string"},
        {DWORD(RPC_E_CHANGED_MODE), L"Cannot change thread mode after it is set."},
        {DWORD(DISP_E_MEMBERNOTFOUND), L"Member not found."},
        {DWORD(DISP_E_TYPEMISMATCH), L"Type mismatch."},
        {DWORD(DISP_E_UNKNOWNNAME), L"Unknown name."},
        {DWORD(DISP_E_NONAMEDARGS), L"No named arguments."},
        {DWORD(DISP_E_BADVARTYPE), L"Bad variable type."},
        {DWORD(DISP_E_EXCEPTION), L"Exception occurred."},
        {DWORD(DISP_E_OVERFLOW), L"Out of present range."},
        {DWORD(DISP_E_BADPARAMCOUNT), L"Invalid number of parameters."},
        {DWORD(DISP_E_PARAMNOTOPTIONAL), L"Parameter not optional."},
        // Structured storage
        {DWORD(STG_E_INVALIDFUNCTION), L"Unable to perform requested operation."},
        {DWORD(STG_E_FILENOTFOUND), L"%1 could not be found."},
        {DWORD(STG_E_PATHNOTFOUND), L"The path %1 could not be found."},
        {DWORD(STG_E_TOOMANYOPENFILES), L"There are insufficient resources to open another file."},
        {DWORD(STG_E_ACCESSDENIED), L"Access Denied."},
        {DWORD(STG_E_INVALIDHANDLE), L"Attempted an operation on an invalid object."},
        {DWORD(STG_E_INSUFFICIENTMEMORY), L"There is insufficient memory available to complete operation."},
        {DWORD(STG_E_INVALIDPOINTER), L"Invalid pointer error."},
        {DWORD(STG_E_NOMOREFILES), L"There are no more entries to return."},
        {DWORD(STG_E_DISKISWRITEPROTECTED), L"Disk is write-protected."},
        {DWORD(STG_E_SEEKERROR), L"An error occurred during a seek operation."},
        {DWORD(STG_E_WRITEFAULT), L"A disk error occurred during a write operation."},
        {DWORD(STG_E_READFAULT), L"A disk error occurred during a read operation."},
        {DWORD(STG_E_SHAREVIOLATION), L"A share violation has occurred."},
        {DWORD(STG_E_LOCKVIOLATION), L"A lock violation has occurred."},
        {DWORD(STG_E_FILEALREADYEXISTS), L"%1 already exists."},
        {DWORD(STG_E_INVALIDPARAMETER), L"Invalid parameter error."},
        {DWORD(STG_E_MEDIUMFULL), L"There is insufficient disk space to complete operation."},
        {DWORD(STG_E_INVALIDHEADER), L"The file %1 is not a valid compound file."},
        {DWORD(STG_E_INVALIDNAME), L"The name %1 is not valid."},
        {DWORD(STG_E_UNKNOWN), L"An unexpected error occurred."},
        {DWORD(STG_E_UNIMPLEMENTEDFUNCTION), L"That function is not implemented."},
        {DWORD(STG_E_INVALIDFLAG), L"Invalid flag error."},
        {DWORD(STG_E_REVERTED), L"The object has been invalidated by a revert operation."},
        {DWORD(STG_E_CANTSAVE), L"Unable to save changes."},
        {DWORD(STG_E_OLDDLL), L"The compound file %1 was produced with a newer version of storage."},
        {DWORD(STG_E_DOCFILECORRUPT), L"The compound file %1 has been corrupted."},
    };
    return texts;
}

// Looks for the exact code first, so an HRESULT with its own entry keeps its own wording, and
// falls back to the wrapped Win32 error after that. The result points to a string literal, so
// callers may keep it and must not free it.
const wchar_t* FindSystemText(DWORD id) {
    const auto& texts = SystemTexts();
    auto it = texts.find(id);
    if (it != texts.end())
        return it->second;
    // An HRESULT wrapping a Win32 error has that error's text.
    if ((id & 0xFFFF0000u) == 0x80070000u) {
        // The low 16 bits of such an HRESULT are the Win32 code: 0x80070005 becomes 5,
        // ERROR_ACCESS_DENIED, and yields "Access is denied." Codes of other facilities, such as
        // the STG_E_ ones, don't pass the mask test above and need an entry of their own.
        it = texts.find(id & 0xFFFF);
        if (it != texts.end())
            return it->second;
    }
    // Null means no text is known; FormatMessageW turns it into ERROR_MR_MID_NOT_FOUND.
    return nullptr;
}

// Accepts the neutral and default languages, English without a sublanguage (0x0009) and US English
// (0x0409). Another English, such as the British 0x0809, is refused like a foreign language.
// FormatMessageW asks this for system messages alone; the language is ignored for a string source.
bool IsServedLanguage(DWORD language) {
    switch (language) {
    case 0:
    case LANG_USER_DEFAULT:
    case LANG_SYSTEM_DEFAULT:
    case MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL):
    case MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US):
        return true;
    default:
        return false;
    }
}

// Checks an insert's "!format!" for one integer conversion and rewrites it for swprintf ("I64" and "ll" take a
// 64-bit value, "l" and "h" the 32-bit one).
bool IntegerFormat(const std::wstring& format, std::wstring& out, bool& wide) {
    // The index moves through the format in the fixed order flags, width, precision, size,
    // conversion. Each step takes what it recognizes and leaves the rest, so anything unexpected
    // is still there at the final check and fails it.
    size_t i = 0;
    while (i < format.size() && wcschr(L"-+ #0", format[i]))
        ++i;
    // Widths and precisions of at most two digits keep the text within the buffer.
    auto digits = [&] {
        // No digits at all also passes, since width and precision are optional. In "08x" the zero
        // has already been taken as a flag, which leaves 8 as the width. A "*" is neither digit
        // nor conversion, so a width taken from the arguments ends in a refusal.
        size_t start = i;
        while (i < format.size() && iswdigit(format[i]))
            ++i;
        return i - start <= 2;
    };
    if (!digits())
        return false;
    if (i < format.size() && format[i] == L'.') {
        ++i;
        if (!digits())
            return false;
    }
    // Holds the width and precision as well as the flags. It is cut off before the size prefix is
    // parsed, because that prefix is replaced below instead of copied.
    std::wstring flags = format.substr(0, i);
    wide = false;
    // The 64-bit prefixes are tested before the single letters; otherwise "ll" would be taken as
    // one "l" and the second would fail as a conversion.
    if (format.compare(i, 3, L"I64") == 0 || format.compare(i, 2, L"ll") == 0) {
        wide = true;
        i += format[i] == L'I' ? 3 : 2;
    } else if (i < format.size() && (format[i] == L'l' || format[i] == L'h')) {
        ++i;
    }
    // Exactly one character must remain, and it must be an integer conversion. This refuses an
    // empty format, a size without a conversion and any trailing text, so the rebuilt format
    // consumes one argument.
    if (i + 1 != format.size() || !wcschr(L"diuxXoc", format[i]))
        return false;
    // "08I64x" becomes "%08llx", and "lu" becomes "%u". The "l" is dropped because the caller
    // passes a 32-bit value, while long can be 64 bits wide on the platform that runs this.
    out = L"%" + flags + (wide ? L"ll" : L"") + format[i];
    return true;
}

// Reads the arguments of the inserts: from an array, or in order from a va_list (each taken as pointer-sized).
class InsertArguments {
public:
    // Keeps the caller's pointer without copying the list, so it must stay valid for the whole
    // expansion, and reading from a va_list advances the caller's own.
    InsertArguments(DWORD flags, va_list* args) : array_(flags & FORMAT_MESSAGE_ARGUMENT_ARRAY), args_(args) {}

    // The index counts from 1, as in the message text, and ExpandInserts passes 1 to 99. False
    // means that no arguments were given at all; too few of them can't be detected in either form.
    bool Get(int index, DWORD_PTR& value) {
        if (!args_)
            return false;
        if (array_) {
            // With FORMAT_MESSAGE_ARGUMENT_ARRAY the pointer isn't a va_list but the address of an
            // array of pointer-sized values, so inserts can be read in any order without a cache.
            value = reinterpret_cast<const DWORD_PTR*>(args_)[index - 1];
            return true;
        }
        // A va_list can only be read forwards, so values are kept as they are taken. For "%2 %1"
        // the first insert takes two arguments and uses the second; the next one finds its value
        // in the cache. A repeated insert gets the same value again.
        while (int(taken_.size()) < index)
            taken_.push_back(va_arg(*args_, DWORD_PTR));
        value = taken_[size_t(index - 1)];
        return true;
    }

private:
    bool array_;
    va_list* args_;
    std::vector<DWORD_PTR> taken_;
};

// Expands the inserts and escapes of a message; false (with the last error set) for a bad insert.
bool ExpandInserts(const std::wstring& source, DWORD flags, va_list* args, std::wstring& out) {
    // One reader serves the whole message, since the values it has already taken from a va_list
    // can't be fetched a second time.
    InsertArguments arguments(flags, args);
    for (size_t i = 0; i < source.size(); ++i) {
        wchar_t c = source[i];
        // A percent sign that ends the text has nothing to escape and is copied as it stands.
        if (c != L'%' || i + 1 == source.size()) {
            out += c;
            continue;
        }
        wchar_t next = source[++i];
        if (next >= L'1' && next <= L'9') {
            int index = next - L'0';
            // At most two digits belong to the insert number: "%123" is insert 12 followed by a
            // literal 3.
            if (i + 1 < source.size() && iswdigit(source[i + 1]))
                index = index * 10 + (source[++i] - L'0');
            // An insert without a format is a string, so "%1" and "%1!s!" mean the same.
            std::wstring format = L"s";
            if (i + 1 < source.size() && source[i + 1] == L'!') {
                // In "%1!08x!" the index is at 1 here, the search starts at 3 and finds the
                // closing mark at 6, which gives the format "08x". The index then moves to that
                // mark and the loop steps past it. Without a closing mark the whole message fails.
                size_t end = source.find(L'!', i + 2);
                if (end == std::wstring::npos) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return false;
                }
                format = source.substr(i + 2, end - i - 2);
                i = end;
            }
            DWORD_PTR value;
            // A message with inserts but no argument list fails here instead of keeping the insert
            // as text.
            if (!arguments.Get(index, value)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            // Strings are appended directly, so they have no length limit and never pass through
            // the fixed buffer below. A string format with a width, such as "10s", doesn't match
            // here and is refused by IntegerFormat.
            if (format == L"s" || format == L"ls" || format == L"ws" || format == L"S") {
                const wchar_t* text = reinterpret_cast<const wchar_t*>(value);
                out += text ? text : L"(null)";
            } else {
                // One integer conversion with optional flags, width, precision and size; anything else (a
                // second conversion, %n, a string) could read or write beyond the argument and is refused.
                std::wstring printfFormat;
                bool wide = false;
                if (!IntegerFormat(format, printfFormat, wide)) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return false;
                }
                // Width and precision are at most 99, so 128 characters also leave room for a sign
                // or a base prefix and the terminator.
                wchar_t buffer[128];
                // The argument's type must agree with the rebuilt format, because swprintf can't
                // check it. The narrow case keeps the low 32 bits, so a pointer-sized -1 printed
                // with "d" is still -1.
                if (wide)
                    swprintf(buffer, 128, printfFormat.c_str(), static_cast<unsigned long long>(value));
                else
                    swprintf(buffer, 128, printfFormat.c_str(), static_cast<unsigned int>(value));
                out += buffer;
            }
            continue;
        }
        switch (next) {
        // "%0" ends the message at once. What follows is dropped, including the line break that
        // FormatMessageW adds to a system text before expansion.
        case L'0':
            return true;
        case L'n':
            out += L"\r\n";
            break;
        case L'r':
            out += L'\r';
            break;
        case L't':
            out += L'\t';
            break;
        case L'b':
            out += L' ';
            break;
        default: // "%%", "%.", "%!", "% " and others give the character itself
            out += next;
            break;
        }
    }
    return true;
}

// The mutex guards the lines, since debug output can come from several threads. The functions that
// use the log take it for their whole access.
struct DebugLog {
    std::mutex mutex;
    std::vector<std::wstring> lines;
};
DebugLog& Debug() {
    static DebugLog log;
    return log;
}

} // namespace

// Works in three steps: pick the message text, expand it, then deliver it to the caller's buffer
// or to a new block. The result is the length in characters without the terminator, or 0 with the
// last error set on failure. An empty string source also gives 0, but leaves the last error as it
// was.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* args) {
    std::wstring message;
    // A string source wins when several source flags are set, and messageId and languageId then
    // play no part. Its text gets no added line break.
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        message = static_cast<const wchar_t*>(source);
    } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        // The language is checked before the code, so an unknown code in an unserved language
        // reports the language error.
        if (!IsServedLanguage(languageId)) {
            SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
            return 0;
        }
        const wchar_t* text = FindSystemText(messageId);
        if (!text) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        message = text;
        // The line break ending every message definition; a width mask of 0xFF drops it.
        if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != FORMAT_MESSAGE_MAX_WIDTH_MASK)
            message += L"\r\n";
    } else {
        // Message tables of modules are not compiled here.
        SetLastError((flags & FORMAT_MESSAGE_FROM_HMODULE) ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return 0;
    }

    std::wstring text;
    // Ignoring inserts skips the expansion as a whole, so escapes such as "%n" and "%%" also stay
    // in the text unchanged. Otherwise a failed expansion has already set the last error.
    if (flags & FORMAT_MESSAGE_IGNORE_INSERTS)
        text = message;
    else if (!ExpandInserts(message, flags, args, text))
        return 0;

    DWORD length = DWORD(text.size());
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // In this mode the buffer parameter is really the address of a pointer that receives the
        // new block, which the caller releases with LocalFree.
        if (!buffer) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The size is a minimum in characters here, not a limit. A 10-character text with size 0
        // gets 11 characters, and with size 64 it gets 64.
        SIZE_T chars = std::max<SIZE_T>(size, length + 1);
        auto* block = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, chars * sizeof(WCHAR)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // The extra character copies the terminator that c_str() provides.
        std::memcpy(block, text.c_str(), (length + 1) * sizeof(WCHAR));
        *reinterpret_cast<LPWSTR*>(buffer) = block;
        return length;
    }
    // The terminator must fit too, so a 10-character text needs a size of 11. Nothing is written
    // when the buffer is too small.
    if (!buffer || size < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), (length + 1) * sizeof(WCHAR));
    return length;
}

// The handle is the plain pointer, and LMEM_ZEROINIT is the one flag with an effect. A request for
// 0 bytes is raised to 1, because malloc(0) may return null, which callers would take for a
// failure.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    void* p = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (!p)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

// Takes blocks from LocalAlloc. Null is allowed, as free ignores it, and the null result is how
// LocalFree reports success.
HLOCAL LocalFree(HLOCAL mem) {
    std::free(mem);
    return nullptr;
}

// A null text is recorded as an empty line, so the call still shows in the log.
void OutputDebugStringW(LPCWSTR text) {
    std::lock_guard lock(Debug().mutex);
    Debug().lines.emplace_back(text ? text : L"");
}

namespace Win32Test {

// Returns a copy made while the lock is held, so the caller can go through it while other threads
// keep writing.
std::vector<std::wstring> DebugOutput() {
    std::lock_guard lock(Debug().mutex);
    return Debug().lines;
}

void ClearDebugOutput() {
    std::lock_guard lock(Debug().mutex);
    Debug().lines.clear();
}

} // namespace Win32Test
