// The Table View hotkeys: the thread keyboard hook and the hotkey target.
#include "core/keyboard_hook.h"

#include "core/module_texts.h"

namespace Tirova {

namespace {

HHOOK g_hook = nullptr;
int g_hookUsers = 0;

// Released when the process ends.
struct TargetHolder {
    ITirovaDoc* target = nullptr;
    ~TargetHolder() {
        if (target)
            target->Release();
    }
};
TargetHolder g_target;

ITirovaDoc* QueryTirovaDoc(IUnknown* document) {
    ITirovaDoc* doc = nullptr;
    if (!document || FAILED(document->QueryInterface(__uuidof(ITirovaDoc), (void**)&doc)))
        return nullptr;
    return doc;
}

bool Down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

} // namespace

HHOOK KeyboardHookHandle() { return g_hook; }

void AcquireKeyboardHook() {
    ++g_hookUsers;
    if (!g_hook)
        g_hook = SetWindowsHookExW(WH_KEYBOARD, &TableViewHotkeyProc, ModuleInstance(), GetCurrentThreadId());
}

void ReleaseKeyboardHook() {
    if (g_hookUsers > 0)
        --g_hookUsers;
    if (g_hookUsers == 0 && g_hook) {
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
}

void SetHotkeyTarget(IUnknown* document) {
    ITirovaDoc* doc = QueryTirovaDoc(document);
    ITirovaDoc* previous = g_target.target;
    g_target.target = doc;
    if (previous)
        previous->Release();
}

void ClearHotkeyTarget(IUnknown* document) {
    ITirovaDoc* doc = QueryTirovaDoc(document);
    if (doc && g_target.target == doc) {
        g_target.target = nullptr;
        doc->Release();
    }
    if (doc)
        doc->Release();
}

ITirovaDoc* HotkeyTarget() { return g_target.target; }

bool HotkeyMatches(DWORD code, WPARAM key, bool shift, bool ctrl, bool alt) {
    if ((code >> 16) != (key & 0xFFFF))
        return false;
    const int held = int(shift) + int(ctrl) + int(alt);
    if (held != 1)
        return true;
    const DWORD bit = shift ? 0x4 : ctrl ? 0x8 : 0x10;
    return (code & bit) != 0;
}

LRESULT CALLBACK TableViewHotkeyProc(int code, WPARAM key, LPARAM flags) {
    const bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL), alt = Down(VK_MENU);
    // Bit 30: the key was already down (a repeat); bit 31: it is being released.
    const bool repeatOrRelease = ((DWORD(flags) >> 30) & 3) != 0;
    if (code >= 0 && !repeatOrRelease && g_target.target) {
        ITirovaDoc* target = g_target.target;
        target->AddRef();
        DWORD hotkey = 0;
        target->GetMarkDoseHotkey(&hotkey);
        if (HotkeyMatches(hotkey, key, shift, ctrl, alt))
            target->MarkDose();
        hotkey = 0;
        target->GetAddResponseHotkey(&hotkey);
        if (HotkeyMatches(hotkey, key, shift, ctrl, alt))
            target->AddResponse();
        target->Release();
    }
    return CallNextHookEx(g_hook, code, key, flags);
}

} // namespace Tirova
