#include "controls/resource_instance.h"

HINSTANCE GetLibraryResourceInstance() {
    static HINSTANCE instance = [] {
        HMODULE module = nullptr;
        // The module that holds this function is the one linked with the library's resources.
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(&GetLibraryResourceInstance), &module);
        return module;
    }();
    return instance;
}
