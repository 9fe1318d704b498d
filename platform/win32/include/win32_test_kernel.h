// Test controls of kernel32, ole32 and oleaut32: locale, version, profile, streams with a call log and scripted
// failures, the COM class table, resources, global memory and process facts.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

// The access bits of grfMode (the stand-in's own name; Windows has none).
#define STGM_ACCESS_MASK 0x00000003L

PLATFORM_VISIBLE_BEGIN

namespace Win32Test {

// ---- Locale --------------------------------------------------------------------------------------------------

// Selects the user locale: "en-US" (the default), "de-DE" or "fr-FR". False (and no change) for others. Drops
// the user overrides made with SetLocaleInfoOverride and the user-interface language override.
bool SetUserLocale(const wchar_t* name);
// The current user locale's name, e.g. L"en-US".
std::wstring UserLocaleName();
// Replaces one value of the user locale, as a user's regional settings would (for example a thousands
// separator equal to the decimal one). Pass nullptr to drop the override.
void SetLocaleInfoOverride(LCTYPE type, const wchar_t* value);
// Makes GetLocaleInfoW/A of that type fail (ERROR_INVALID_FLAGS) until ResetLocale.
void FailLocaleInfo(LCTYPE type);
// en-US, no overrides, no failures, user-interface language following the locale.
void ResetLocale();
// GetUserDefaultUILanguage (and the language FindResourceW prefers); 0 returns to the user locale's language.
void SetUserUILanguage(LANGID language);

// ---- Version, profile, process -------------------------------------------------------------------------------

// What GetVersionExW reports. Default: Windows 7 SP1 (6.1.7601, NT platform, "Service Pack 1", workstation).
void SetWindowsVersion(DWORD major, DWORD minor, DWORD build = 0, DWORD platformId = VER_PLATFORM_WIN32_NT,
                       const wchar_t* servicePack = L"", WORD servicePackMajor = 0, WORD servicePackMinor = 0,
                       BYTE productType = VER_NT_WORKSTATION);
void ResetWindowsVersion();

// The win.ini "windows"/"device" value: "device name,driver,port", or empty for no default printer.
// Default: L"PDF Printer,winspool,FILE:".
void SetDefaultPrinter(const wchar_t* deviceLine);
// Any profile value (nullptr removes it). Section and key compare case-insensitively.
void SetProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value);
void ResetProfile();

// GlobalMemoryStatusEx: the available virtual memory reported (default: what the machine reports), or failure.
void SetAvailableVirtualMemory(ULONGLONG bytes);
void FailGlobalMemoryStatus(bool fail);
// SetProcessWorkingSetSize: calls recorded as {min, max}; it can be made to fail (ERROR_ACCESS_DENIED).
struct WorkingSetRequest {
    SIZE_T minimum;
    SIZE_T maximum;
};
std::vector<WorkingSetRequest> WorkingSetRequests();
void FailSetProcessWorkingSetSize(bool fail);
// Everything OutputDebugStringW received, in order.
std::vector<std::wstring> DebugOutput();
void ClearDebugOutput();
// GlobalAlloc fails (NULL, ERROR_NOT_ENOUGH_MEMORY) for `count` calls after the next `skip` ones succeeded.
void FailGlobalAlloc(unsigned skip, unsigned count = 1);
// Blocks allocated with GlobalAlloc and not yet freed.
size_t LiveGlobalBlocks();
// Undoes every kernel setting above (locale, version, profile, memory facts, logs, GlobalAlloc failures).
void ResetKernel();

// ---- Streams -------------------------------------------------------------------------------------------------

enum class StreamOp { Read, Write, Seek, SetSize, CopyTo, Commit, Revert, LockRegion, UnlockRegion, Stat, Clone };
const char* StreamOpName(StreamOp op);

// One logged call: the method, its arguments, what it gave back.
struct StreamCall {
    StreamOp op;
    ULONGLONG arg1; // Read/Write: cb; Seek: move (as signed); SetSize: size; Stat: flag; Commit: flags
    ULONGLONG arg2; // Seek: origin
    HRESULT result;
    ULONGLONG transferred;    // Read/Write: bytes done; Seek: new position
    std::string Text() const; // e.g. "Read(cb=1024) -> 0x00000000 read=17"
};

// A stream with a call log and scripted failures. Each script counts calls of its method from 1 (after the
// script is set) and applies from the Nth on. Failing calls change nothing and report 0 bytes.
struct TestStream : IStream {
    virtual std::vector<StreamCall> Calls() const = 0;
    virtual void ClearCalls() = 0;
    // From the nth call of `op` on, return hr (a failure code) without doing anything.
    virtual void FailFrom(StreamOp op, unsigned nth, HRESULT hr) = 0;
    // From the nth Read or Write on, transfer at most maxBytes and return hr (S_OK for a plain short transfer).
    virtual void ShortFrom(StreamOp op, unsigned nth, ULONG maxBytes, HRESULT hr = S_OK) = 0;
    virtual void ClearScripts() = 0;
    // The bytes the stream holds (the whole file for a file stream).
    virtual std::vector<BYTE> Contents() const = 0;
    virtual ULONGLONG Position() const = 0;
    // References held now (AddRef/Release balance checks).
    virtual ULONG RefCount() const = 0;

protected:
    ~TestStream() = default;
};

// Over memory: starts with `initial`, position 0; Stat reports grfMode (read-only streams refuse Write with
// STG_E_ACCESSDENIED, write-only ones Read). Returned with one reference.
TestStream* CreateMemoryTestStream(const std::vector<BYTE>& initial = {}, DWORD grfMode = STGM_READWRITE);
// Over a file: STGM_CREATE makes or truncates it; otherwise it must exist (nullptr when it cannot be opened).
// Stat reports the file name without STATFLAG_NONAME.
TestStream* CreateFileTestStream(const wchar_t* path, DWORD grfMode);

// ---- COM class table -----------------------------------------------------------------------------------------

// Revokes every registration (releasing the objects) and the OLE/COM initialisation counts.
void ResetComClassTable();
std::vector<CLSID> RegisteredClasses();
LONG OleInitializeCount();

// ---- Loader lock ---------------------------------------------------------------------------------------------

// The calls refused because a DllMain made them under the loader lock ("LoadLibraryW", "CoInitializeEx",
// "MessageBoxExW", ...), in order, for the whole process.
std::vector<std::string> LoaderLockViolations();
void ClearLoaderLockViolations();

// ---- Resources -----------------------------------------------------------------------------------------------

struct ResourceInfo {
    HMODULE module;
    std::wstring type; // "#6" for integer ids, else the name
    std::wstring name; // "#n" for integer ids, else the name
    LANGID language;
    DWORD size;
};
// What the compiled resource tables registered; module NULL lists every module's.
std::vector<ResourceInfo> ListResources(HMODULE module = nullptr);

} // namespace Win32Test

PLATFORM_VISIBLE_END
