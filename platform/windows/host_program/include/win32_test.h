// The host program's session driver on real Windows: the part of the Linux stand-in's test interface that the
// `velmora` program uses, done over real Win32. Time is real here (no virtual clock), input goes through
// SendInput, prompts are answered from hooks, and pictures come from PrintWindow.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace Win32Test {

// ---- Clock and pump -------------------------------------------------------------------------------------------
// Delivers what is queued (posted messages, input, paints; timers that are due on the way) until the queue has
// been empty for a short real wait, so that what Windows delivers late still arrives; bounded, never a hang.
// While a modal dialog is up, each message goes to IsDialogMessage for it first. Returns the messages delivered.
int PumpUntilIdle();
// Pumps for ms of real time (timers are real), then until idle.
void AdvanceTime(DWORD ms);

// ---- Input (SendInput into the foreground window; each pumps until idle afterwards) --------------------------
enum class Button { Left, Right, Middle };
void MoveMouse(POINT screen);
void MouseDown(Button button = Button::Left);
void MouseUp(Button button = Button::Left);
// Moves to the client point of hwnd, then presses and releases.
void Click(HWND hwnd, int x, int y, Button button = Button::Left);
void KeyDown(int vk);
void KeyUp(int vk);
void PressKey(int vk); // down then up
// Types each character as the key strokes of the keyboard layout (Shift where it needs it), others as
// Unicode input.
void TypeText(const std::wstring& text);

// ---- Prompts ---------------------------------------------------------------------------------------------------
enum class PromptKind { MessageBox, SaveFile, PopupMenu, ShellExecute, Dialog };
struct MenuItemRecord {
    UINT id;
    UINT flags; // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP...
    std::wstring text;
};
struct PromptRecord {
    PromptKind kind;
    HWND owner = nullptr;
    std::wstring text;                 // message text; Save As: the file name the dialog offered; menu: empty
    std::wstring title;                // caption; Save As and dialogs: the window's caption
    std::wstring detail;               // empty here: the calls' arguments are not seen from outside
    UINT flags = 0;                    // message box: its icon (MB_ICON*) and buttons as shown; dialog: its style
    POINT pt{};                        // menu position
    std::vector<MenuItemRecord> items; // menu items offered
    INT_PTR result = 0;                // the button pressed or the command chosen
    std::wstring path;                 // Save As: the answered path
    bool unexpected = false;           // no scripted answer (or one that did not match): the safe default was used
};
// Answers are kept per kind, first in first out. expectText, when not empty, must occur in the prompt's text
// (menus: in one item's text; dialogs: in the caption), else the prompt counts as unexpected and the answer waits.
void QueueMessageBoxAnswer(int answer, const std::wstring& expectText = L"");
void QueueSaveFileAnswer(const std::wstring& path); // an empty path cancels
void QueueMenuChoice(UINT command);                 // 0 dismisses
// Runs inside the modal loop of the next modal dialog, once it is up; it drives the controls. A dialog still open
// when the script returns is cancelled and logged as unexpected.
void QueueDialogScript(std::function<void(HWND dialog)> script, const std::wstring& expectCaption = L"");
size_t PendingAnswerCount(PromptKind kind);
const std::vector<PromptRecord>& PromptLog();
size_t UnexpectedPromptCount();
void ClearPromptLog();

// ---- Controls, as a user drives them (each pumps until idle) ----------------------------------------------------
void ChooseComboItem(HWND combo, int index);                                         // CBN_SELCHANGE, SELENDOK
void SelectListItems(HWND list, const std::vector<int>& items, bool extend = false); // LBN_SELCHANGE
void ScrollBarAction(HWND bar, int code, int pos = 0); // WM_VSCROLL/WM_HSCROLL to the owner

// ---- Pictures --------------------------------------------------------------------------------------------------
// The window and its visible children drawn into dc through WM_PRINT (window coordinates at the DC's origin).
bool PrintWindowAlone(HWND window, HDC dc);
// The bitmap's pixels as an RGB PNG (UTF-8 path). On failure GetLastError says why.
bool SaveBitmapPng(HBITMAP hbm, const std::string& path);

} // namespace Win32Test
