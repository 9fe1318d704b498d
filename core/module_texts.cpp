// The module's instance handle and its string-table texts.
#include "core/module_texts.h"

#include <map>

#include "base/replacing_file.h"
#include "host/host_accessors.h"

namespace Tirova {

HINSTANCE ModuleInstance() {
    static HINSTANCE instance = [] {
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
        return static_cast<HINSTANCE>(module);
    }();
    return instance;
}

const Qor::String& ModuleText(UINT id) {
    // Only the user-interface thread asks; the texts never change once loaded.
    static std::map<UINT, Qor::String> texts;
    auto it = texts.find(id);
    if (it == texts.end())
        it = texts.emplace(id, Qor::String(ModuleInstance(), id, true)).first;
    return it->second;
}

int ShowModuleMessage(UINT textId, UINT captionId, UINT style) {
    return MessageBoxW(FindOwnerWindow(), ModuleText(textId).c_str(), ModuleText(captionId).c_str(), style);
}

void ShowFileNotWritable(const Qor::String& path, DWORD error) {
    std::wstring text;
    if (!path.IsEmpty())
        text = Qor::FileFailureText(path, error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error).wstr() + L"\n\n";
    text += ModuleText(IDS_FILE_NOT_WRITABLE).wstr();
    MessageBoxW(FindOwnerWindow(), text.c_str(), ModuleText(IDS_FILE_NOT_WRITABLE_CAPTION).c_str(), MB_ICONERROR);
}

} // namespace Tirova
