// LoadLibraryW, GetProcAddress, FreeLibrary and GetModuleFileNameW over dlopen. Handles are ELF load bases, so
// they agree with GetModuleHandleW and the resource tables.
#include <windows.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "loader_lock.h"
#include "wide_utf8.h"
#include "winver.h"
#include "win32_test_kernel.h"

namespace {

// Windows library names are turned into candidate ELF file names, the first that opens is mapped,
// and the result is tracked in a table keyed by load base. LoadLibraryW adds entries and runs the
// attach call, GetProcAddress looks symbols up through them, and FreeLibrary runs the detach call
// and unmaps on the last reference. The table is touched only with LoaderLock held. A per-thread
// depth counter, raised around DllMain and dlopen, makes the guarded calls fail. Version queries
// share the file search but bypass both the table and DllMain.
typedef BOOL (*DllMainProc)(HINSTANCE, DWORD, LPVOID);

struct LoadedLibrary {
    HMODULE base;
    // The single dlopen reference the entry owns. Repeated loads raise refs instead, so one
    // dlclose is enough when the entry goes.
    void* handle;
    unsigned refs;
};

// Recursive because DllMain runs with the lock held and may call GetProcAddress, which takes it
// again on the same thread.
std::recursive_mutex& LoaderLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::vector<LoadedLibrary>& Loaded() {
    static std::vector<LoadedLibrary> loaded;
    return loaded;
}

std::string Lower(std::string s) {
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through
    // untouched.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string ExecutableDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink does not terminate the buffer, so the length has to come from its return value.
    std::string path(buf, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The file name of libwin32.so itself, which also carries the visual-styles entry points.
std::string OwnFileName() {
    Dl_info info{};
    // The address of a function defined here leads dladdr to the object that contains this code.
    if (dladdr(reinterpret_cast<void*>(&LoadLibraryW), &info) && info.dli_fname)
        return info.dli_fname;
    return "libwin32.so";
}

// The shared-object file names to try for a Windows library name, in order.
std::vector<std::string> CandidateFiles(const std::string& requested) {
    size_t slash = requested.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : requested.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? requested : requested.substr(slash + 1);
    std::string lower = Lower(file);

    // Example: "plug/Foo.DLL" splits into "plug/" and "Foo.DLL", and the name maps to "libfoo.so".
    // The directory keeps its case. A name without the .dll ending is used as written, unless it
    // is one of the special names.
    std::string mapped;
    if (lower == "vyn.dll" || lower == "vyn")
        mapped = "libvelmora.so";
    else if (lower == "uxtheme.dll" || lower == "uxtheme")
        return {OwnFileName()};
    else if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0)
        mapped = "lib" + lower.substr(0, lower.size() - 4) + ".so";
    else
        mapped = file;

    std::vector<std::string> out;
    // A requested directory is tried first. If the mapped name has no ".so" in it, that path is
    // the only candidate; otherwise the search goes on with the general places below.
    if (!dir.empty()) {
        out.push_back(dir + mapped);
        if (mapped.find(".so") == std::string::npos)
            return out;
    }
    out.push_back(ExecutableDir() + "/" + mapped);
    if (const char* path = std::getenv("LD_LIBRARY_PATH")) {
        std::string all(path);
        size_t start = 0;
        // Splits at colons and skips empty parts, so "/a::/b" yields two directories. The <= lets
        // the last part be handled; start then moves past the end and stops the loop.
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos)
                end = all.size();
            if (end > start)
                out.push_back(all.substr(start, end - start) + "/" + mapped);
            start = end + 1;
        }
    }
    // A bare name also finds an object already in the process (matched by its soname) and the system's path.
    out.push_back(mapped);
    return out;
}

HMODULE BaseOfHandle(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    Dl_info info{};
    // The dynamic section lies inside the mapped object, so its address identifies the object, and
    // dladdr reports the base that serves as the module handle.
    if (!dladdr(map->l_ld, &info))
        return nullptr;
    return reinterpret_cast<HMODULE>(info.dli_fbase);
}

// The pointer refers into the vector, so it is valid only until the next push_back or erase.
LoadedLibrary* FindLoaded(HMODULE base) {
    for (LoadedLibrary& lib : Loaded())
        if (lib.base == base)
            return &lib;
    return nullptr;
}

// How deep this thread is in DllMain calls (a DllMain may free a library whose DllMain then runs).
thread_local int g_inDllMain = 0;

// Separate from the loader lock, so violations can be recorded and read while another thread is
// loading a library.
std::mutex& ViolationsLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& Violations() {
    static std::vector<std::string> list;
    return list;
}

BOOL RunDllMain(DllMainProc entry, HMODULE base, DWORD reason) {
    ++g_inDllMain;
    BOOL result = entry(reinterpret_cast<HINSTANCE>(base), reason, nullptr);
    --g_inDllMain;
    return result;
}

// The library's own DllMain, not one that the dynamic linker finds in a library it depends on.
DllMainProc FindDllMain(void* handle, HMODULE base) {
    void* sym = dlsym(handle, "DllMain");
    if (!sym)
        return nullptr;
    Dl_info info{};
    if (!dladdr(sym, &info) || reinterpret_cast<HMODULE>(info.dli_fbase) != base)
        return nullptr;
    return reinterpret_cast<DllMainProc>(sym);
}

// Maps the first of the candidate files that opens; the caller holds the loader lock. A library's static
// constructors run under the loader lock too, as the run time's entry point runs them before DllMain.
void* OpenLibraryFile(LPCWSTR fileName) {
    for (const std::string& candidate : CandidateFiles(Win32Impl::FileSystemPath(fileName))) {
        bool pathLike = candidate.find('/') != std::string::npos;
        // Only names with a slash are checked on disk. A bare name goes straight to dlopen, which
        // does its own search. A file that exists but fails to open just passes the turn to the
        // next candidate.
        if (pathLike && access(candidate.c_str(), F_OK) != 0)
            continue;
        // Static constructors run inside dlopen, so raising the depth here makes guarded calls
        // from them fail just as they do from DllMain.
        ++g_inDllMain;
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        --g_inDllMain;
        if (handle)
            return handle;
    }
    return nullptr;
}

// The bytes of a library file's version block, or false (with the last error set). The library is mapped as
// its own image without DllMain; its resource tables register while it is mapped.
bool ReadFileVersionBlock(LPCWSTR fileName, std::vector<BYTE>& block) {
    // Both version functions arrive here, so a refused size query is recorded under this name too.
    if (Win32Impl::RefusedUnderLoaderLock("GetFileVersionInfoW"))
        return false;
    if (!fileName || !*fileName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    void* handle = nullptr;
    {
        // The lock covers just the opening; afterwards this function's own dlopen reference keeps
        // the image mapped.
        std::lock_guard<std::recursive_mutex> guard(LoaderLock());
        handle = OpenLibraryFile(fileName);
    }
    if (!handle) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    bool found = false;
    if (HMODULE base = BaseOfHandle(handle)) {
        if (HRSRC resource = FindResourceW(base, MAKEINTRESOURCEW(1), RT_VERSION)) {
            const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(base, resource)));
            DWORD size = SizeofResource(base, resource);
            if (data && size) {
                // Copied out because the image may be unmapped by the dlclose below.
                block.assign(data, data + size);
                found = true;
            }
        }
    }
    dlclose(handle);
    // Set after dlclose, so that nothing run by the unloading can replace this code.
    if (!found)
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return found;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle)
        *lpdwHandle = 0;
    std::vector<BYTE> block;
    return ReadFileVersionBlock(lptstrFilename, block) ? DWORD(block.size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    std::vector<BYTE> block;
    if (!lpData || !ReadFileVersionBlock(lptstrFilename, block))
        return FALSE;
    // A short buffer receives nothing at all, not a truncated block. GetFileVersionInfoSizeW gives
    // the size needed.
    if (block.size() > dwLen) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpData, block.data(), block.size());
    return TRUE;
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    if (Win32Impl::RefusedUnderLoaderLock("LoadLibraryW"))
        return nullptr;
    if (!lpLibFileName || !*lpLibFileName)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(LoaderLock());
    void* handle = OpenLibraryFile(lpLibFileName);
    if (!handle)
        return nullptr;
    // The base, not the file name, identifies a library, so two names that lead to the same object
    // share one entry.
    HMODULE base = BaseOfHandle(handle);
    if (!base) {
        dlclose(handle);
        return nullptr;
    }
    if (LoadedLibrary* lib = FindLoaded(base)) {
        ++lib->refs;
        dlclose(handle); // the entry keeps its own handle
        return base;
    }
    // The entry goes in before DllMain runs, so a GetProcAddress call on this module from DllMain
    // finds it.
    Loaded().push_back({base, handle, 1});
    if (DllMainProc entry = FindDllMain(handle, base)) {
        if (!RunDllMain(entry, base, DLL_PROCESS_ATTACH)) {
            // A refused attach is followed by a detach call, then the entry and its mapping are
            // dropped and the caller gets null.
            RunDllMain(entry, base, DLL_PROCESS_DETACH);
            if (LoadedLibrary* lib = FindLoaded(base)) {
                // The handle is saved first because erase destroys or overwrites the element that
                // lib points to.
                void* h = lib->handle;
                Loaded().erase(Loaded().begin() + (lib - Loaded().data()));
                dlclose(h);
            }
            return nullptr;
        }
    }
    return base;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    // Lookup by ordinal is not supported: a small integer passed in place of a name gives null.
    if (!lpProcName || IS_INTRESOURCE(lpProcName))
        return nullptr;
    void* handle = nullptr;
    bool temporary = false;
    {
        std::lock_guard<std::recursive_mutex> guard(LoaderLock());
        if (!hModule) {
            // A null module searches the main program and the libraries in its global scope. This
            // handle is a reference of its own, hence the dlclose later.
            handle = dlopen(nullptr, RTLD_NOW);
            temporary = true;
        } else if (LoadedLibrary* lib = FindLoaded(hModule)) {
            handle = lib->handle;
        } else {
            // A module that is in the process without LoadLibraryW (the executable, a linked library).
            Dl_info info{};
            // The value must be exactly a load base; an address somewhere inside a module is
            // rejected.
            if (!dladdr(reinterpret_cast<void*>(hModule), &info) || info.dli_fbase != reinterpret_cast<void*>(hModule))
                return nullptr;
            // RTLD_NOLOAD returns a handle only if the object is already resident, but still takes
            // a reference, which must be given back.
            handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
            temporary = true;
        }
    }
    if (!handle)
        return nullptr;
    void* sym = dlsym(handle, lpProcName);
    if (temporary)
        dlclose(handle);
    return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE hLibModule) {
    if (Win32Impl::RefusedUnderLoaderLock("FreeLibrary"))
        return FALSE;
    std::unique_lock<std::recursive_mutex> guard(LoaderLock());
    LoadedLibrary* lib = FindLoaded(hLibModule);
    if (!lib)
        return FALSE;
    // With two loads, the first call lowers refs from 2 to 1 and stops here; only the second runs
    // the detach call and unmaps.
    if (--lib->refs > 0)
        return TRUE;
    void* handle = lib->handle;
    Loaded().erase(Loaded().begin() + (lib - Loaded().data()));
    if (DllMainProc entry = FindDllMain(handle, hLibModule))
        RunDllMain(entry, hLibModule, DLL_PROCESS_DETACH);
    // This must come last, as the DllMain code just called lives in the mapping.
    dlclose(handle);
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::string path;
    if (!hModule) {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0)
            path.assign(buf, size_t(n));
    } else {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(hModule), &info) && info.dli_fname &&
            info.dli_fbase == reinterpret_cast<void*>(hModule)) {
            char resolved[PATH_MAX];
            // If the path cannot be resolved, the name recorded by the dynamic linker is used as
            // it is.
            path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
        }
    }
    if (path.empty() || !lpFilename || nSize == 0)
        return 0;
    std::wstring wide = Win32Impl::Utf8ToWide(path);
    // Strictly less leaves room for the terminator. With nSize 5, "/a/b" fits and returns 4, while
    // "/a/bcd" is cut to "/a/b" and returns 5, so a result equal to nSize means truncation.
    if (wide.size() < nSize) {
        wide.copy(lpFilename, wide.size());
        lpFilename[wide.size()] = 0;
        return DWORD(wide.size());
    }
    wide.copy(lpFilename, nSize - 1);
    lpFilename[nSize - 1] = 0;
    return nSize;
}

BOOL DisableThreadLibraryCalls(HMODULE) {
    // Threads never notify libraries here.
    return TRUE;
}

bool Win32Impl::RefusedUnderLoaderLock(const char* api) {
    // The depth belongs to the calling thread, so a DllMain running elsewhere does not cause a
    // refusal here.
    if (g_inDllMain == 0)
        return false;
    {
        std::lock_guard<std::mutex> guard(ViolationsLock());
        Violations().push_back(api);
    }
    SetLastError(ERROR_POSSIBLE_DEADLOCK);
    return true;
}

namespace Win32Test {

std::vector<std::string> LoaderLockViolations() {
    std::lock_guard<std::mutex> guard(ViolationsLock());
    return Violations();
}

void ClearLoaderLockViolations() {
    std::lock_guard<std::mutex> guard(ViolationsLock());
    Violations().clear();
}

} // namespace Win32Test
