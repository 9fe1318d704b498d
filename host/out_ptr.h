// Adapters that lend a host call the address of an interface pointer to fill: what the pointer held before is
// released first, so that nothing leaks when a call overwrites it.
#pragma once

#include <unknwn.h>

template <class I> I** MakeOutPtr(I*& target) {
    if (target) {
        I* old = target;
        target = nullptr;
        old->Release();
    }
    return &target;
}

// The same as the untyped out-parameter of QueryInterface-like calls.
template <class I> void** MakeOutPtrAlt(I*& target) { return reinterpret_cast<void**>(MakeOutPtr(target)); }
