// The library's OWL module object: made when the process attaches the library and deleted when it detaches. The
// view class objects, the views and the dialogs take it as their resource module.
#pragma once

#include <owl/module.h>

namespace Tirova {

// The process-wide module object; null before the attach and after the detach.
owl::TModule*& ModuleObject();
// The instance handle of the module object (null without one).
HINSTANCE ModuleObjectInstance();

} // namespace Tirova
