// Interface queries of the analysis core.
#pragma once

#include <windows.h>

namespace Tirova {

// The interface I of source, with the reference that QueryInterface gives, or null.
template <class I> I* QueryFace(IUnknown* source) {
    I* out = nullptr;
    if (!source || FAILED(source->QueryInterface(__uuidof(I), (void**)&out)))
        return nullptr;
    return out;
}

} // namespace Tirova
