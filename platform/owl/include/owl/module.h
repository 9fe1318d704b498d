// TModule: an executable or library and its resources.
#pragma once

#include <owl/defs.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TModule {
public:
    // Wraps a module that is already loaded; addToList is kept for call compatibility (there is no module list).
    TModule(LPCWSTR name, HINSTANCE instance, bool addToList = true);
    // Loads the named library when shouldLoad is set; a failed load throws TXInvalidModule when mustLoad is set.
    TModule(LPCWSTR name, bool shouldLoad = true, bool mustLoad = true, bool addToList = true);
    virtual ~TModule();

    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    HINSTANCE GetHandle() const { return Handle; }
    HINSTANCE GetInstance() const { return Handle; }
    operator HINSTANCE() const { return Handle; }
    const tstring& GetName() const { return Name; }
    bool IsLoaded() const { return Handle != nullptr; }

    FARPROC GetProcAddress(LPCSTR name) const;

    HRSRC FindResource(LPCWSTR id, LPCWSTR type) const;
    HRSRC FindResourceEx(LPCWSTR id, LPCWSTR type, LANGID language) const;
    int LoadString(UINT id, LPWSTR buffer, int bufferSize) const;
    tstring LoadString(UINT id) const;
    HBITMAP LoadBitmap(LPCWSTR id) const;
    HICON LoadIcon(LPCWSTR id) const;
    HCURSOR LoadCursor(LPCWSTR id) const;
    tstring GetModuleFileName() const;

protected:
    tstring Name;
    HINSTANCE Handle = nullptr;
    bool ShouldFree = false;
};

// The module object of libowl itself.
TModule& GetGlobalModule();

// One entry point of a module, bound by name; a missing entry throws TXInvalidModule.
class TModuleProc {
public:
    TModuleProc(const TModule& module, LPCSTR name);
    FARPROC GetProc() const { return Proc; }

protected:
    FARPROC Proc = nullptr;
};

// A typed entry point, called like the function it binds.
template <class R, class... Args> class TModuleProcT : public TModuleProc {
public:
    TModuleProcT(const TModule& module, LPCSTR name) : TModuleProc(module, name) {}
    R operator()(Args... args) const {
        // Through void*: the entry was bound by name, its real type is the caller's to state.
        return reinterpret_cast<R (*)(Args...)>(reinterpret_cast<void*>(Proc))(args...);
    }
};

} // namespace owl
PLATFORM_VISIBLE_END
