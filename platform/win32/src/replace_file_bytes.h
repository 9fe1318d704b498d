// Whole files that the stand-in writes for its callers (pictures), replacing an old file only when complete.
#pragma once

#include <cstddef>
#include <string>

#include "windef.h"

namespace Win32Impl {

// Writes the bytes as the whole file at `path` through a new file beside it; FALSE with the last error set to the
// reason when that fails, the old file then left as it was.
BOOL ReplaceFileBytes(const std::wstring& path, const void* bytes, size_t size);

} // namespace Win32Impl
