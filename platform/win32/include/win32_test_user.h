// Test controls of the window half of the Win32 stand-in: the virtual clock, the message pump, input injection,
// key state, the prompt script and its log, monitors, system tables, snapshots, and the reset between tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winuser.h"
#include "commctrl.h"

PLATFORM_VISIBLE_BEGIN
namespace Win32Test {

// ---- Where the stand-in deliberately differs from Windows ----------------------------------------------------
// It runs headless and nothing in it waits. The Win32 conformance checks (tests/platform/win32/conformance) list
// these differences and hold every other answer to the one Windows gives. A caller must not rely on them:
// - GetMessage does not block on an empty queue (no posted message, no paint, no due timer): it answers as for
//   WM_QUIT (FALSE), since nothing could arrive without the test or the host moving the clock or injecting input.
//   On Windows it waits, for instance until the next timer is due. A message loop must not read that FALSE as
//   PostQuitMessage having been called, nor count on GetMessage ever returning by itself on Windows.
// - A WM_PAINT left unanswered (no BeginPaint/EndPaint or ValidateRect) is validated by DispatchMessage. On
//   Windows the window is asked again and again; a window procedure must answer WM_PAINT.
// - Sleep moves the virtual clock instead of waiting: timers fall due and are made when the queue is next read,
//   but no posted message or paint is delivered during it (nor is it on Windows).
// Everything else follows Windows: WM_TIMER and WM_PAINT are made only when nothing is posted, WM_QUIT comes past
// any filter, a top-level overlapped window gets its first WM_SIZE and WM_MOVE when first shown, and so on.

// ---- Clock and pump -------------------------------------------------------------------------------------------
// The one virtual clock behind GetTickCount, message times and timers. Nothing sleeps.
DWORD Now();
// Moves the clock forward by ms, delivering every timer (window and thread timers, in due order; equal due times in
// the order they were set) and hover notifications that fall due on the way: the clock stops at each due time and
// the queue is pumped, so WM_TIMER comes after what was posted and painted meanwhile, as on Windows.
void AdvanceTime(DWORD ms);
// Delivers posted messages (through TranslateMessage/DispatchMessage and the pre-translate hook) and then WM_PAINT
// to windows with a pending update, until nothing is left. Returns the number of messages delivered. While a modal
// dialog runs, the pump is its loop: each message goes to IsDialogMessage for that dialog first, and the
// pre-translate hook is not asked (as an application's own filter is not, inside the system's dialog loop).
// A window that answers WM_PAINT without validating is validated by DispatchMessage, so no loop spins on it.
int PumpUntilIdle();
// The pump's pre-translation step (an application framework's message filter, e.g. OWL's PreProcessMsg walk): when
// it returns true the message is taken and not dispatched. Used by PumpUntilIdle, GetMessage loops are unaffected.
void SetPreTranslateHook(std::function<bool(MSG&)> hook);

// ---- Input -----------------------------------------------------------------------------------------------------
// Each injection produces the messages Windows would and pumps until idle afterwards.
enum class Button { Left, Right, Middle };
void MoveMouse(POINT screen);
void MouseDown(Button button = Button::Left);
void MouseUp(Button button = Button::Left);
// Moves to the client point of hwnd, then presses and releases.
void Click(HWND hwnd, int x, int y, Button button = Button::Left);
// Two clicks at once: DOWN, UP, DBLCLK (with CS_DBLCLKS, else DOWN), UP.
void DoubleClick(HWND hwnd, int x, int y, Button button = Button::Left);
void Wheel(int delta);
// Key transitions; VK_SHIFT/VK_CONTROL/VK_MENU mean the left-hand keys. WM_KEYDOWN/WM_SYSKEYDOWN go to the focus
// window (else the active window) and run the thread keyboard hooks on their way out of the queue.
void KeyDown(int vk);
void KeyUp(int vk);
void PressKey(int vk); // down then up
// Types each character as key strokes (with Shift where the US layout needs it; other characters as VK_PACKET).
void TypeText(const std::wstring& text);
// Sets the state that GetKeyState and GetAsyncKeyState report, without producing messages.
void SetKeyState(int vk, bool down, bool toggled = false);
// The application loses activation (WM_ACTIVATEAPP FALSE to every top-level window).
void DeactivateApp();
HCURSOR CurrentCursor();
// 32512... for the system cursors (IDC_*), 0 for none, or the resource id the cursor was loaded from.
int CursorId(HCURSOR cursor);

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
    std::wstring text;   // message text; Save As: the initial file name; menu: empty; ShellExecute: the file
    std::wstring title;  // caption; Save As: the title; ShellExecute: the verb; dialog: the dialog's caption
    std::wstring detail; // Save As: filter ('|' between parts), initial dir, default ext; ShellExecute: parameters
    UINT flags = 0;      // MB_* / OFN_* / TPM_* / the show command / the dialog's style
    POINT pt{};          // menu position
    std::vector<MenuItemRecord> items; // menu items offered
    INT_PTR result = 0;                // what the caller got
    std::wstring path;                 // Save As: the answered path
    bool unexpected = false;           // no scripted answer (or one that did not match): the safe default was used
};
// Answers are kept per kind, first in first out. expectText, when not empty, must occur in the prompt's text
// (menus: in one item's text; dialogs: in the caption), else the prompt counts as unexpected and the answer waits.
void QueueMessageBoxAnswer(int answer, const std::wstring& expectText = L"");
void QueueSaveFileAnswer(const std::wstring& path); // an empty path cancels
void QueueMenuChoice(UINT command);                 // 0 dismisses
void QueueMenuChooser(std::function<UINT(HMENU)> chooser);
void QueueShellExecuteResult(INT_PTR result);
// Runs inside the modal loop of the next modal dialog, after WM_INITDIALOG; it drives the controls. A dialog still
// open when the script returns is ended with IDCANCEL and logged as unexpected.
void QueueDialogScript(std::function<void(HWND dialog)> script, const std::wstring& expectCaption = L"");
// Called with each message box while it is up (its answer already chosen), before the caller gets the answer: a
// test can look at the windows as the user sees them then. Null stops it; ResetUser clears it.
void SetMessageBoxObserver(std::function<void(const PromptRecord&)> observer);
// Answers of the kind still waiting for a prompt.
size_t PendingAnswerCount(PromptKind kind);
const std::vector<PromptRecord>& PromptLog();
size_t UnexpectedPromptCount();
void ClearPromptLog();
// SHGetFolderPathW(CSIDL_PERSONAL); an empty folder makes the call fail.
void SetDocumentsFolder(const std::wstring& folder);
// Menus as objects.
std::vector<MenuItemRecord> MenuItems(HMENU menu);

// ---- Controls, as a user drives them (each pumps until idle) ----------------------------------------------------
void ChooseComboItem(HWND combo, int index); // CBN_SELCHANGE as a user's choice would
void SelectListItems(HWND list, const std::vector<int>& items, bool extend = false); // LBN_SELCHANGE
void ScrollBarAction(HWND bar, int code, int pos = 0); // WM_VSCROLL/WM_HSCROLL to the owner as the OS would
void UpDownStep(HWND updown, int delta);

// ---- System ----------------------------------------------------------------------------------------------------
struct MonitorSpec {
    RECT monitor;
    RECT work;
};
// The first monitor is the primary one. Default: one 1280x1024 monitor with a 40-pixel task bar at the bottom.
void SetMonitors(const std::vector<MonitorSpec>& monitors);
void SetSysColorValue(int index, COLORREF color);
void SetSystemMetric(int index, int value);
void SetSystemParameter(UINT spi, UINT value); // BOOL and UINT answers of SystemParametersInfoW
void SetAnimateWindowFails(bool fail);
void SetClipboardOpenFails(bool fail);
// What was done to the clipboard since the last reset (opening does not empty it, as on Windows).
struct ClipboardActivity {
    int opens = 0;
    int failedOpens = 0;
    int empties = 0;
    int closes = 0;
    int sets = 0;
};
ClipboardActivity ClipboardCounts();
struct FrameControlCall {
    RECT rect;
    UINT type;
    UINT state;
};
const std::vector<FrameControlCall>& FrameControlLog();
struct AnimateCall {
    HWND hwnd;
    DWORD time;
    DWORD flags;
};
const std::vector<AnimateCall>& AnimateLog();

// ---- Pictures --------------------------------------------------------------------------------------------------
// Paints what is pending, then saves the window with its visible children composited (client and non-client).
bool SaveWindowPng(HWND hwnd, const std::string& path); // UTF-8 path
// One pixel of the same composited picture, in window coordinates; CLR_INVALID outside.
COLORREF WindowPixel(HWND hwnd, int x, int y);

// ---- Between tests ---------------------------------------------------------------------------------------------
// Destroys every window, drops queued messages, timers, hooks, capture, focus, tracking, the clipboard, the prompt
// queues and log, key state and cursor, and restores monitors, colours, metrics and parameters. The clock keeps
// running forward (objects that live across tests may hold times).
void ResetUser();

} // namespace Win32Test
PLATFORM_VISIBLE_END
