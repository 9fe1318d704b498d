// Loading an extension module as Velmora does: its version resource must name it an extension (the keys below)
// before the library is loaded and its DllRegisterClassObjects called.
#include <windows.h>

#include <winver.h>

#include <cwchar>
#include <vector>

#include "velmora_test.h"

namespace VelmoraTest {

namespace {

// The extension keys of a module's version resource, in the order they are checked.
const wchar_t* const kExtensionKeys[] = {L"ExtensionType", L"ExtensionCLSID", L"ExtVersion", L"InternalID",
                                         L"InternalVersion"};

std::wstring HexCode(HRESULT hr) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08X", unsigned(hr));
    return text;
}

// The text of a string value in the block's first language, or false when it has none.
bool StringValue(const std::vector<BYTE>& block, const wchar_t* key, std::wstring& value) {
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 4)
        return false;
    wchar_t path[128];
    std::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", unsigned(translation[0]), unsigned(translation[1]),
                  key);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&text), &length) || !text)
        return false;
    value.assign(text, length > 0 ? length - 1 : 0);
    return true;
}

} // namespace

bool CheckExtensionVersionInfo(const std::wstring& path, std::wstring& error) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    std::vector<BYTE> block(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), handle, size, block.data())) {
        error = L"it has no version resource";
        return false;
    }
    for (const wchar_t* key : kExtensionKeys) {
        std::wstring value;
        if (!StringValue(block, key, value) || value.empty()) {
            error = std::wstring(L"its version resource has no \"") + key + L"\"";
            return false;
        }
        if (std::wcscmp(key, L"ExtensionType") == 0 && value != L"Module") {
            error = L"its version resource's \"ExtensionType\" is \"" + value + L"\", not \"Module\"";
            return false;
        }
    }
    return true;
}

HMODULE LoadExtensionModule(const std::wstring& path, std::wstring& error) {
    if (!CheckExtensionVersionInfo(path, error)) {
        error = L"the module " + path + L" is refused: " + error;
        return nullptr;
    }
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        error = L"cannot load the module " + path;
        return nullptr;
    }
    typedef HRESULT (*RegisterClassObjectsProc)(void*);
    auto registerClassObjects = reinterpret_cast<RegisterClassObjectsProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterClassObjects")));
    if (!registerClassObjects) {
        FreeLibrary(module);
        error = path + L" has no DllRegisterClassObjects";
        return nullptr;
    }
    HRESULT hr = registerClassObjects(nullptr);
    if (FAILED(hr)) {
        FreeLibrary(module);
        error = L"the module's registration failed (" + HexCode(hr) + L")";
        return nullptr;
    }
    return module;
}

} // namespace VelmoraTest
