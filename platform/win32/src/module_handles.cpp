// Module handles: the ELF load base (dladdr's dli_fbase) of the executable or shared object.
#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include "module_handles.h"
#include "wide_utf8.h"
#include "winbase.h"

namespace {

// Uses the load base of an ELF object as its HMODULE, so that lookups by address and by name give
// the same value. ModuleOfAddress is the core: MainModule feeds it the program's entry point, and
// the name search feeds it the first loadable segment of a matching object. GetModuleHandleW
// compares the name with the executable first and walks the loaded objects only when that fails.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the first dot, not the last, so "libx.so.1" becomes "libx".
std::string StripExtension(const std::string& name) {
    auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

struct NameSearch {
    std::string wanted; // lower case, no directory
    HMODULE found = nullptr;
};

// Callback of dl_iterate_phdr: 0 goes on to the next object, anything else ends the walk.
int VisitObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<NameSearch*>(data);
    std::string path = info->dlpi_name ? info->dlpi_name : "";
    if (path.empty())
        return 0; // the executable and the vDSO; the executable is matched by GetModuleHandleW
    std::string name = Lower(BaseName(path));
    // Extensions are ignored, so "codec.dll" finds "codec.so.2"; a "lib" prefix is not, so
    // "libcodec.so" does not match it.
    if (name != search->wanted && StripExtension(name) != StripExtension(search->wanted))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            // p_vaddr is relative to dlpi_addr, so the sum is an address inside the mapped
            // segment. Passing it through dladdr keeps the handle equal to one found by address.
            search->found =
                Win32Impl::ModuleOfAddress(reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
            return search->found ? 1 : 0;
        }
    }
    return 0;
}

} // namespace

namespace Win32Impl {

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fbase)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE MainModule() {
    // AT_ENTRY is the program's entry address from the auxiliary vector, so it lies in the
    // executable whichever object this code is linked into.
    static HMODULE main = ModuleOfAddress(reinterpret_cast<const void*>(getauxval(AT_ENTRY)));
    return main;
}

HMODULE ResolveModule(HMODULE module) { return module ? module : MainModule(); }

} // namespace Win32Impl

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName)
        return Win32Impl::MainModule();
    NameSearch search{Lower(BaseName(Win32Impl::FileSystemPath(moduleName)))};
    std::string self = Lower(BaseName(program_invocation_name));
    if (search.wanted == self || StripExtension(search.wanted) == StripExtension(self))
        return Win32Impl::MainModule();
    dl_iterate_phdr(VisitObject, &search);
    if (!search.found)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return search.found;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With this flag moduleName is an address inside the module, not text, and must not be read as
    // a string.
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
        *module = Win32Impl::ModuleOfAddress(moduleName);
    else
        *module = GetModuleHandleW(moduleName);
    if (!*module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // Reference counts belong to LoadLibraryW; a handle got here never unloads anything.
    return TRUE;
}
