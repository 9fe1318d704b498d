// Writes the compiled resources as a C++ source that registers them, at static initialisation, under the module
// it is linked into (see win32_resource_table.h).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "resource_script.h"

namespace QorRc {

void WriteSource(std::ostream& out, const std::vector<Resource>& resources, const std::vector<std::string>& inputs);

} // namespace QorRc
