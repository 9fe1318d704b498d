// Keyboard input: the message sequence, key state with left and right keys, translation to characters, and the
// thread keyboard hook chain.
#include "user_fixture.h"

using namespace UserTest;

// Injects key presses and checks what reaches the focus window, what the key state says meanwhile,
// and how hooks and F1 step in. Per-window handlers sample state during delivery, while Log keeps
// the messages for later comparison. Both are read right after the injecting call, without
// pumping, so the tests count on input being delivered before that call returns. Hook results go
// to globals, which have to be cleared between phases.
class Keyboard : public UserFixture {};

namespace {
// A hook procedure gets no context pointer, so the call record, the hook handles and the swallow
// switch have to be globals.
std::vector<std::string> g_calls;
HHOOK g_first, g_second;
bool g_swallow;
LRESULT CALLBACK FirstHook(int code, WPARAM vk, LPARAM lp) {
    g_calls.push_back("first:" + std::to_string(vk));
    return CallNextHookEx(g_first, code, vk, lp);
}
LRESULT CALLBACK SecondHook(int code, WPARAM vk, LPARAM lp) {
    // Bit 31 of lp is set when the key is being released.
    g_calls.push_back("second:" + std::to_string(vk) + ((lp & (1u << 31)) ? ":up" : ":down"));
    // A nonzero result without CallNextHookEx stops the key here: FirstHook is not called and the
    // window gets no key message.
    if (g_swallow && vk == VK_F2)
        return 1;
    return CallNextHookEx(g_second, code, vk, lp);
}
} // namespace

TEST_F(Keyboard, KeysGoToTheFocusWindowAndTranslateToCharactersThere) {
    HWND top = TopLevel();
    HWND a = Child(top, 0, 0, 10, 10, 1);
    SetFocus(a);
    Log().clear();
    Win32Test::TypeText(L"aB1!");
    std::wstring chars;
    for (auto& m : Log()) {
        // Nothing may go to the parent, only to the focused child.
        EXPECT_EQ(m.hwnd, a);
        if (m.msg == WM_CHAR)
            chars += (wchar_t)m.wParam;
    }
    EXPECT_EQ(chars, L"aB1!");
    EXPECT_EQ(Messages(a, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}).front(), (UINT)WM_KEYDOWN);
    // A character the layout has no key for arrives as a packet.
    Log().clear();
    Win32Test::TypeText(L"\u00B5");
    ASSERT_EQ(Messages(a, {WM_CHAR}).size(), 1u);
    for (auto& m : Log()) {
        if (m.msg == WM_CHAR) {
            EXPECT_EQ(m.wParam, (WPARAM)0xB5);
        }
    }
    // Ctrl+C makes the control character.
    Log().clear();
    // Control has to be down while C is pressed, or the translation would give an ordinary letter.
    Win32Test::KeyDown(VK_CONTROL);
    Win32Test::PressKey('C');
    Win32Test::KeyUp(VK_CONTROL);
    for (auto& m : Log()) {
        if (m.msg == WM_CHAR) {
            // C is the third letter, so Ctrl+C gives character 3.
            EXPECT_EQ(m.wParam, (WPARAM)3);
        }
    }
}

TEST_F(Keyboard, LeftAndRightShiftAndControlAreToldApart) {
    HWND top = TopLevel();
    SetFocus(top);
    SHORT generic = 0, left = 0, right = 0;
    WPARAM vkInMessage = 0;
    // The state is sampled while the message is being handled, because GetKeyState follows the
    // messages a thread has processed. Returning false leaves the default handling in place.
    Handlers()[top] = [&](UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (m == WM_KEYDOWN && w == VK_SHIFT) {
            vkInMessage = w;
            generic = GetKeyState(VK_SHIFT);
            left = GetKeyState(VK_LSHIFT);
            right = GetKeyState(VK_RSHIFT);
        }
        return false;
    };
    Win32Test::KeyDown(VK_RSHIFT);
    // The message names only the generic key; which side was pressed shows in the key state.
    EXPECT_EQ(vkInMessage, (WPARAM)VK_SHIFT);
    EXPECT_TRUE(generic & 0x8000);
    EXPECT_FALSE(left & 0x8000);
    EXPECT_TRUE(right & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_RSHIFT) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState(VK_LSHIFT) & 0x8000);
    // The two presses overlap, so the generic Shift stays down until the second key is released as
    // well.
    Win32Test::KeyDown(VK_LSHIFT);
    Win32Test::KeyUp(VK_RSHIFT);
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000); // the left one is still down
    Win32Test::KeyUp(VK_LSHIFT);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);

    // Right Ctrl is an extended key; mouse key flags follow the state too.
    LPARAM ctrlParam = 0;
    Handlers()[top] = [&](UINT m, WPARAM w, LPARAM l, LRESULT&) {
        if (m == WM_KEYDOWN && w == VK_CONTROL)
            ctrlParam = l;
        return false;
    };
    Win32Test::KeyDown(VK_RCONTROL);
    // Bit 24 of lParam is the extended-key flag, which tells the right Ctrl from the left.
    EXPECT_TRUE(ctrlParam & (1 << 24));
    EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_RCONTROL) & 0x8000);
    Win32Test::KeyUp(VK_RCONTROL);
    Win32Test::SetKeyState(VK_CAPITAL, false, true);
    // Bit 0 is the toggle state, separate from the down bit 0x8000.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
}

TEST_F(Keyboard, ThreadHooksRunNewestFirstAndCanSwallowAKey) {
    HWND top = TopLevel();
    SetFocus(top);
    g_calls.clear();
    g_swallow = false;
    g_first = SetWindowsHookExW(WH_KEYBOARD, FirstHook, nullptr, 1);
    // Installed last, so it stands at the head of the chain and runs before FirstHook.
    g_second = SetWindowsHookExW(WH_KEYBOARD, SecondHook, nullptr, 1);
    Log().clear();
    Win32Test::PressKey(VK_F2);
    // VK_F2 is 113. The press and the release each pass through SecondHook and then, by its
    // CallNextHookEx, through FirstHook.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second:113:down", "first:113", "second:113:up", "first:113"}));
    EXPECT_EQ(Messages(top, {WM_KEYDOWN, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));

    g_calls.clear();
    g_swallow = true;
    Log().clear();
    Win32Test::KeyDown(VK_F2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second:113:down"}));
    EXPECT_TRUE(Messages(top, {WM_KEYDOWN}).empty());
    // Releases the key so that it is not left down for the next phase.
    Win32Test::KeyUp(VK_F2);

    EXPECT_TRUE(UnhookWindowsHookEx(g_second));
    // The handle is already dead, so removing it again must fail.
    EXPECT_FALSE(UnhookWindowsHookEx(g_second));
    g_calls.clear();
    Win32Test::PressKey(VK_F3);
    // VK_F3 is 114. Only FirstHook is left, called once for the press and once for the release.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:114", "first:114"}));
    UnhookWindowsHookEx(g_first);
}

TEST_F(Keyboard, F1AsksForHelpOnTheFocusWindowAndTheRequestClimbsToItsParent) {
    HWND top = TopLevel();
    HWND field = Child(top, 0, 0, 10, 10, 1193);
    HELPINFO seen{};
    int asked = 0;
    Handlers()[top] = [&](UINT msg, WPARAM, LPARAM lp, LRESULT& r) {
        if (msg != WM_HELP)
            return false;
        // The structure is copied because lp points to data that is good only while the message is
        // handled.
        seen = *(HELPINFO*)lp;
        ++asked;
        r = TRUE;
        return true;
    };
    SetFocus(field);
    Log().clear();
    Win32Test::PressKey(VK_F1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen.iContextType, HELPINFO_WINDOW);
    // The request still names the child it began at, although the parent's handler is the one that
    // answers it.
    EXPECT_EQ(seen.iCtrlId, 1193);
    EXPECT_EQ(seen.hItemHandle, (HANDLE)field);
    // The field's own default handling passed it on; the key itself still reached the field first.
    EXPECT_EQ(Messages(field, {WM_KEYDOWN, WM_HELP}), (std::vector<UINT>{WM_KEYDOWN, WM_HELP}));
    // Other keys ask for nothing.
    Win32Test::PressKey(VK_F2);
    EXPECT_EQ(asked, 1);
}
