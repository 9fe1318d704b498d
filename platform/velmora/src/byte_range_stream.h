// A read-only IStream over bytes the host already holds (a chunk of a document file in memory), so that a module
// loads its stream from the file's own bytes instead of a copy of them.
#pragma once

#include <objidl.h>

namespace Velmora {

// The bytes must outlive every reference to the stream. Returned with one reference.
IStream* CreateByteRangeStream(const void* data, size_t size);

} // namespace Velmora
