// Tirova::ITirovaDoc: the document's own interface, through which the views and the keyboard hook reach it.
#pragma once

#include <windows.h>

namespace Tirova {

struct ITirovaDoc : IUnknown {
    // 0xFFFF while the host samples, else 0.
    STDMETHOD(GetSamplingState)(VARIANT_BOOL* sampling) = 0;
    // The Table View's Mark Dose and Add Response buttons, when a Table View is attached.
    STDMETHOD(MarkDose)() = 0;
    STDMETHOD(AddResponse)() = 0;
    // The Table View hotkeys: key code << 16 with 0x4 Shift, 0x8 Ctrl, 0x10 Alt; 0 without a hotkey manager.
    STDMETHOD(GetMarkDoseHotkey)(DWORD* code) = 0;
    STDMETHOD(GetAddResponseHotkey)(DWORD* code) = 0;
};

} // namespace Tirova

DECLARE_UUIDOF(Tirova::ITirovaDoc, "{5A30C0FF-9F38-435D-BF8D-72AAB6C58333}");
