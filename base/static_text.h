// The text of an OWL static or edit control as a Qor::String.
#pragma once

#include "base/qor_string.h"

namespace owl {
class TStatic;
}

// The control's window text in a new string (the empty string when the control has no window or no text).
Qor::String GetStaticText(const owl::TStatic& control);
// The same for any window.
Qor::String GetStaticText(HWND window);
