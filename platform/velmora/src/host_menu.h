// The host's menu of module documents: the command lists that document types build, with the handlers they
// were made with.
#pragma once

#include "host_com.h"

namespace Velmora {

// The handler of a type's newest command list (null forgets it).
void RememberCommandHandler(const GUID& type, IVynCommandHandler* handler);

} // namespace Velmora
