// The loader lock: held while a library's DllMain runs. What Windows forbids there (loading libraries, starting
// or calling COM, user32 and gdi32) is refused and remembered, so a DllMain that does it fails here as it would
// hang or crash there.
#pragma once

namespace Win32Impl {

// True, after recording `api` as a violation and setting ERROR_POSSIBLE_DEADLOCK, while this thread runs a
// DllMain; false otherwise.
bool RefusedUnderLoaderLock(const char* api);

} // namespace Win32Impl
