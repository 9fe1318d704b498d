// Dialogs, bitmaps and PNG images compiled from a resource script, as the module's own resources are.
#include "user_fixture.h"

using namespace UserTest;

// Runs the dialog, bitmap and PNG entries linked into the test executable through the ordinary
// Windows resource calls. The first test shows the dialog modally: a queued script acts as the
// user while DialogBoxParamW is running and leaves what it saw in locals that are checked
// afterwards. The second creates the same template modelessly, so that the image control can be
// measured and its pixels read. The last reads raw resource bytes without decoding them.
class DialogResources : public UserFixture {};

TEST_F(DialogResources, TheCompiledTemplateBuildsTheDialogWithItsControlsAndImage) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    HWND owner = TopLevel(0, 0, 800, 600);
    std::wstring caption, groupText;
    HWND marker = nullptr;
    bool checkedBeforeOk = false;
    // Queued before DialogBoxParamW, since that call returns only once the dialog has ended. The
    // captured locals outlive it, so capturing by reference is sound.
    Win32Test::QueueDialogScript([&](HWND dlg) {
        wchar_t buf[64];
        GetWindowTextW(dlg, buf, 64);
        caption = buf;
        GetDlgItemTextW(dlg, 1174, buf, 64);
        groupText = buf;
        marker = GetDlgItem(dlg, 1194);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1080)); // the first tab stop
        Win32Test::TypeText(L"0.5");
        Win32Test::Click(GetDlgItem(dlg, 1075), 2, 2);
        // Read while the dialog exists; its controls are gone by the time the result is checked.
        checkedBeforeOk = IsDlgButtonChecked(dlg, 1075) == BST_CHECKED;
        // The modal loop offers keys to the dialog manager: Tab moves on, and Enter in the edit presses the
        // default button, "Analyze" (IDOK).
        SetFocus(GetDlgItem(dlg, 1080));
        Win32Test::PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1075));
        // Shift held around Tab moves backwards, from 1075 to the edit 1080, so that Enter is
        // pressed in the edit.
        Win32Test::KeyDown(VK_SHIFT);
        Win32Test::PressKey(VK_TAB);
        Win32Test::KeyUp(VK_SHIFT);
        Win32Test::PressKey(VK_RETURN);
    });
    INT_PTR r = DialogBoxParamW(
        self, MAKEINTRESOURCEW(111), owner,
        [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            // The command id becomes the result of DialogBoxParamW, so Enter on the default button
            // gives IDOK in r.
            if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
                EndDialog(d, LOWORD(w));
                return TRUE;
            }
            // TRUE for WM_INITDIALOG lets the dialog manager choose the focus, which the script's
            // first focus check depends on.
            return m == WM_INITDIALOG;
        },
        0);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(caption, L"Auto-Analyze Selection");
    EXPECT_EQ(groupText, L"Analysis time range");
    EXPECT_TRUE(checkedBeforeOk);
    ASSERT_TRUE(marker);
    EXPECT_EQ(Win32Test::PromptLog().back().title, L"Auto-Analyze Selection");
}

TEST_F(DialogResources, AnImageStaticLoadsItsBitmapAndTakesItsSize) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    HWND owner = TopLevel(0, 0, 800, 600);
    HWND dlg = CreateDialogParamW(
        self, MAKEINTRESOURCEW(111), owner, [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; },
        0);
    ASSERT_TRUE(dlg);
    HWND marker = GetDlgItem(dlg, 1194);
    HBITMAP bm = (HBITMAP)SendMessageW(marker, STM_GETIMAGE, IMAGE_BITMAP, 0);
    ASSERT_TRUE(bm);
    RECT r;
    GetClientRect(marker, &r);
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.bottom, 2);
    ShowWindow(dlg, SW_SHOW);
    // The bottom row of the file is red, blue; the top row green, white.
    POINT o{0, 0};
    MapWindowPoints(marker, dlg, &o, 1);
    RECT wr, cr;
    GetWindowRect(dlg, &wr);
    POINT c{0, 0};
    ClientToScreen(dlg, &c);
    // MapWindowPoints gives client coordinates, but the pixel is read relative to the window's
    // corner, so the width of the frame and the height of the caption are added.
    int x = o.x + (c.x - wr.left), y = o.y + (c.y - wr.top);
    EXPECT_EQ(Win32Test::WindowPixel(dlg, x, y), RGB(0, 255, 0));
    EXPECT_EQ(Win32Test::WindowPixel(dlg, x + 1, y + 1), RGB(0, 0, 255));
    (void)cr;
}

TEST_F(DialogResources, PngEntriesKeepTheirBytes) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(self, MAKEINTRESOURCEW(270), L"PNG");
    ASSERT_TRUE(res);
    DWORD size = SizeofResource(self, res);
    auto* bytes = (const BYTE*)LockResource(LoadResource(self, res));
    // Makes sure the eight signature bytes compared below lie inside the resource.
    ASSERT_GT(size, 8u);
    EXPECT_EQ(memcmp(bytes, "\x89PNG\r\n\x1a\n", 8), 0);
}
