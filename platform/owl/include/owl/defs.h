// Common definitions of the OWL subset: namespace, basic aliases.
#pragma once

#include <windows.h>

#include <platform_api.h>

#include <string>

namespace owl {

using tstring = std::wstring;
using tchar = wchar_t;
using uint = unsigned int;
using uint8 = unsigned char;
using uint16 = unsigned short;
using uint32 = unsigned int;
using int16 = short;
using int32 = int;
using TLangId = LANGID;

} // namespace owl

// OWL code names its classes unqualified (TWindow, TDC, ...), as with a non-strict OWL build.
using namespace owl;
