// The process-wide pointer to the library's module object.
#include "host/module_object.h"

namespace Tirova {

owl::TModule*& ModuleObject() {
    static owl::TModule* module = nullptr;
    return module;
}

HINSTANCE ModuleObjectInstance() {
    owl::TModule* module = ModuleObject();
    return module ? module->GetHandle() : nullptr;
}

} // namespace Tirova
