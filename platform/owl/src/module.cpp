#include <owl/except.h>
#include <owl/module.h>

#include <string>

namespace owl {

namespace {
std::string Narrow(const tstring& text) {
    std::string out;
    for (wchar_t ch : text)
        out.push_back(ch < 128 ? static_cast<char>(ch) : '?');
    return out;
}
} // namespace

TModule::TModule(LPCWSTR name, HINSTANCE instance, bool) : Name(name ? name : L""), Handle(instance) {}

TModule::TModule(LPCWSTR name, bool shouldLoad, bool mustLoad, bool) : Name(name ? name : L"") {
    if (shouldLoad && name) {
        Handle = ::LoadLibraryW(name);
        ShouldFree = Handle != nullptr;
        if (!Handle && mustLoad)
            throw TXInvalidModule(Narrow(Name));
    }
}

TModule::~TModule() {
    if (ShouldFree && Handle)
        ::FreeLibrary(Handle);
}

FARPROC TModule::GetProcAddress(LPCSTR name) const { return Handle ? ::GetProcAddress(Handle, name) : nullptr; }

HRSRC TModule::FindResource(LPCWSTR id, LPCWSTR type) const { return ::FindResourceW(Handle, id, type); }

HRSRC TModule::FindResourceEx(LPCWSTR id, LPCWSTR type, LANGID language) const {
    return ::FindResourceExW(Handle, type, id, language);
}

int TModule::LoadString(UINT id, LPWSTR buffer, int bufferSize) const {
    return ::LoadStringW(Handle, id, buffer, bufferSize);
}

tstring TModule::LoadString(UINT id) const {
    // String-table entries hold at most 65535 characters.
    std::wstring buffer(65536, L'\0');
    int length = ::LoadStringW(Handle, id, buffer.data(), static_cast<int>(buffer.size()));
    buffer.resize(static_cast<size_t>(length > 0 ? length : 0));
    return buffer;
}

HBITMAP TModule::LoadBitmap(LPCWSTR id) const {
    return static_cast<HBITMAP>(::LoadImageW(Handle, id, IMAGE_BITMAP, 0, 0, 0));
}

HICON TModule::LoadIcon(LPCWSTR id) const { return ::LoadIconW(Handle, id); }

HCURSOR TModule::LoadCursor(LPCWSTR id) const { return ::LoadCursorW(Handle, id); }

tstring TModule::GetModuleFileName() const {
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(Handle, path, MAX_PATH);
    return tstring(path, length);
}

TModule& GetGlobalModule() {
    static TModule module(L"owl", static_cast<HINSTANCE>(nullptr), false);
    return module;
}

TModuleProc::TModuleProc(const TModule& module, LPCSTR name) : Proc(module.GetProcAddress(name)) {
    if (!Proc)
        throw TXInvalidModule(Narrow(module.GetName()) + ": " + name);
}

} // namespace owl
