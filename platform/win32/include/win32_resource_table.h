// The interface between compiled resource tables (the output of qor_rc) and the resource functions of
// libwin32.so. Generated code registers its items at static initialisation and withdraws them at unload.
#pragma once

#include "windef.h"

PLATFORM_VISIBLE_BEGIN

struct Win32ResourceItem {
    const wchar_t* typeName; // nullptr for an integer type
    WORD typeId;
    const wchar_t* name; // nullptr for an integer name
    WORD nameId;
    WORD language;
    const BYTE* data; // the resource in its Windows binary layout
    DWORD size;
};

// Registers the items under the module (executable or shared object) that holds `anchor`, an address inside it.
// The items must stay valid until Win32UnregisterResources(token). A module may register several tables; a later
// table's item hides an earlier one of the same type, name and language.
void* Win32RegisterResources(const void* anchor, const Win32ResourceItem* items, size_t count);
void Win32UnregisterResources(void* token);

PLATFORM_VISIBLE_END
