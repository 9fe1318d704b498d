// File names of the run time's wide-name file streams.
#include "crt_file_stream.h"

#include "wide_utf8.h"

namespace Win32Crt {

std::string FileSystemName(const wchar_t* path) { return Win32Impl::FileSystemPath(path); }

} // namespace Win32Crt
