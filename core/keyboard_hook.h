// The process-wide keyboard hook of the Table View hotkeys and its target, the document whose Table View the
// hotkeys serve. The hook is a thread hook of the user-interface thread; it never swallows a key.
#pragma once

#include <windows.h>

#include "core/itirova_doc.h"

namespace Tirova {

// The hook handle, null while no hook is installed.
HHOOK KeyboardHookHandle();

// Each document takes the hook for its life: the first installs it, the last one's end removes it, so closing one
// document leaves the hotkeys of the others working.
void AcquireKeyboardHook();
void ReleaseKeyboardHook();

// The document class's part of the host's set and clear calls: the target keeps one reference on the document's
// ITirovaDoc; clearing takes effect only for the document that is the target.
void SetHotkeyTarget(IUnknown* document);
void ClearHotkeyTarget(IUnknown* document);
ITirovaDoc* HotkeyTarget();

// A hotkey code (key << 16, 0x4 Shift, 0x8 Ctrl, 0x10 Alt) against a key and the modifiers held: the key must be
// the code's; with exactly one modifier held the code must carry that modifier's bit; with none, two or three the
// key alone decides.
bool HotkeyMatches(DWORD code, WPARAM key, bool shift, bool ctrl, bool alt);

LRESULT CALLBACK TableViewHotkeyProc(int code, WPARAM key, LPARAM flags);

} // namespace Tirova
