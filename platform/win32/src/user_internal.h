// The window manager's state, shared by the user32, comctl32, comdlg32 and shell32 parts of libwin32.
// Windows are objects in one registry; handles are never reused, so a stale HWND stays invalid.
#pragma once

#include <cairo.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "commctrl.h"
#include "gdi_objects.h"
#include "win32_test_user.h"

namespace Win32User {

struct WindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::vector<BYTE> extra;
    bool system = false; // the built-in controls, which every module sees
};

// State a built-in control keeps beside its window; each control kind derives its own.
struct ControlState {
    virtual ~ControlState() = default;
};

struct DialogState;

struct Window {
    HWND handle = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    Window* parent = nullptr;      // null for a top-level window
    Window* owner = nullptr;       // top-level windows only
    std::vector<Window*> children; // z-order, top first
    RECT rect{};                   // window rectangle in the parent's client coordinates (screen for top-level windows)
    RECT client{};                 // client rectangle relative to the window's top-left corner
    std::wstring text;
    LONG_PTR id = 0; // GWLP_ID
    HINSTANCE instance = nullptr;
    DWORD thread = 0; // the creating thread
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    HMENU menu = nullptr;
    HRGN region = nullptr; // owned (SetWindowRgn)
    HFONT font = nullptr;  // WM_SETFONT of the built-in controls and dialogs
    // Pending update: a region in client coordinates.
    Win32Gdi::RegionData update;
    bool erase = false;
    bool ncPaint = false;
    bool internalPaint = false;
    bool maximized = false;
    bool minimized = false;
    bool created = false;      // WM_CREATE answered
    bool sendSizeMove = false; // an overlapped window gets its first WM_SIZE and WM_MOVE when first shown
    bool destroying = false;
    cairo_surface_t* surface = nullptr; // the window's raster (whole window rectangle)
    std::map<std::wstring, HANDLE> props;
    std::unique_ptr<ControlState> control;
    std::unique_ptr<DialogState> dialog;
    ~Window();

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool IsChild() const { return parent != nullptr; }
};

struct DialogState {
    DLGPROC proc = nullptr;
    LRESULT msgResult = 0;
    LONG_PTR user = 0;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    int defId = 0; // the template's BS_DEFPUSHBUTTON, or DM_SETDEFID's
    HWND lastFocus = nullptr;
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 0, baseY = 0; // dialog base units of the dialog's font
    std::wstring templateName;
};

// ---- Registry ------------------------------------------------------------------------------------------------
Window* FromHandle(HWND hwnd);           // null for an invalid or destroyed window
std::vector<Window*>& TopLevelWindows(); // z-order, top first
WindowClass* FindClass(LPCWSTR name, HINSTANCE instance);
void RegisterSystemClass(LPCWSTR name, UINT style, WNDPROC proc, int wndExtra, HCURSOR cursor, HBRUSH background);
void EnsureSystemClasses();
bool ClassIs(Window* w, const wchar_t* name);
void DestroyAllWindows();

// ---- Messages ------------------------------------------------------------------------------------------------
LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void RemovePosted(std::function<bool(const MSG&)> match);
// Sends WM_COMMAND(id, code, hwnd) to the control's parent.
void NotifyParent(Window* control, UINT code);

// ---- Geometry ------------------------------------------------------------------------------------------------
POINT ClientOriginOnScreen(Window* w);
POINT WindowOriginOnScreen(Window* w);
RECT ClientRectOnScreen(Window* w);
RECT ComputeClient(Window* w, const RECT& windowRect); // via WM_NCCALCSIZE
void SetWindowRectInternal(Window* w, const RECT& r, UINT flags);
// Overlapped and thick-frame windows have size limits, asked of them with WM_GETMINMAXINFO.
bool HasSizeLimits(DWORD style);
// Sends WM_GETMINMAXINFO with the defaults filled in; false when the window went away meanwhile.
bool QuerySizeLimits(Window* w, MINMAXINFO* mmi);
// The window's first WM_SIZE and WM_MOVE, when they are still owed.
void SendFirstSizeMove(Window* w);
bool VisibleOnScreen(Window* w); // it and all its ancestors visible

// ---- Focus, capture, activation -----------------------------------------------------------------------------
HWND FocusWindow();
HWND CaptureWindow();
void ForgetWindow(Window* w); // the window is going away: drop focus, capture, tracking, timers
void Activate(Window* topLevel, bool byClick);
Window* TopLevelOf(Window* w);

HWND NextPaintWindow(HWND within); // a window with a pending update, parents first
void ResetQueue();
void DefaultNcCalcSize(Window* w, RECT* r);
DWORD OwnScrollBarStyles(Window* w); // WS_VSCROLL/WS_HSCROLL of the bars the window itself shows
void DefaultNcPaint(Window* w, HDC hdc);

// ---- Painting ------------------------------------------------------------------------------------------------
void InvalidateInternal(Window* w, const RECT* clientRect, bool erase, bool children);
void InvalidateRegion(Window* w, const Win32Gdi::RegionData& clientArea, bool erase, bool children);
bool HasPendingPaint();
bool PaintOne(); // delivers one WM_PAINT (parents first); false when none is pending
cairo_surface_t* SurfaceOf(Window* w);
void DropSurface(Window* w);
void ResizeSurface(Window* w);
HBRUSH BackgroundBrush(Window* w);
// A moved child's pixels carried from its old window rectangle (parent client coordinates) to its new one; false
// when they cannot all be (the window is hidden, or not wholly inside its parent before or after).
bool MoveWindowBits(Window* w, const RECT& oldRect);
// The frame and the background of a pending update painted at once (a top-level window being shown).
void EraseNow(Window* w);

// ---- Timers and input -----------------------------------------------------------------------------------------
DWORD Clock();
void DropTimers(HWND hwnd);
// The WM_TIMER of the earliest due timer matching the filter; with `remove`, the timer starts its next period.
bool TakeDueTimer(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove);
void OnWindowHiddenOrGone(Window* w);  // mouse tracking
bool RunKeyboardHooks(const MSG& msg); // true when a hook swallowed the key
void NoteKeyMessageRetrieved(const MSG& msg);
void ResetInput();
void ResetTimers();
void ResetClipboard();
void ResetPrompts();
void ResetSystem();
void ResetPaint();
void ResetMenus();
void ResetScrollBars();
void ResetFocus();
void ResetDrawLog();
SHORT SyncKeyState(int vk);
// Moves the pointer: WM_SETCURSOR and the mouse move; with `pump`, delivered and leave tracking checked.
void MoveCursor(POINT screen, bool pump);

// ---- Prompts (for modal dialogs) ----------------------------------------------------------------------------
// Takes the next dialog script, or null when none is queued (then the dialog is logged as unexpected).
std::function<void(HWND)> TakeDialogScript(const std::wstring& caption, HWND owner, DWORD style, size_t* logIndex);
void SetPromptResult(size_t logIndex, INT_PTR result, bool unexpected);

// ---- Controls ------------------------------------------------------------------------------------------------
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
// A window's own bar (SB_VERT, SB_HORZ) drawn in r of a window DC, and the SB_ code of a press at p inside r.
void PaintWindowScrollBar(Window* w, HDC dc, int bar, const RECT& r);
int WindowScrollBarCode(Window* w, int bar, const RECT& r, POINT p);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);
// The innermost modal dialog whose loop is running, or null.
HWND CurrentModalDialog();
// The font a control paints with: its WM_SETFONT font or the default GUI font.
HFONT ControlFont(Window* w);
// Colours through WM_CTLCOLOR* to the parent; returns the background brush.
HBRUSH ControlColors(Window* w, HDC hdc, UINT ctlColorMsg);
// WM_ERASEBKGND, WM_PAINT and WM_PRINTCLIENT as every built-in control answers them: the erase is left to the
// paint, which fills its own background; WM_PAINT draws into wParam's DC when one is given, else between
// BeginPaint and EndPaint; WM_PRINTCLIENT draws into the DC it is given.
LRESULT PaintControlMessage(Window* w, UINT msg, WPARAM wParam, void (*paint)(Window*, HDC));
// WM_SETFONT for a control that only paints with its font: keep it, and redraw when lParam asks.
void SetControlFont(Window* w, WPARAM wParam, LPARAM lParam);

template <class T> T* State(Window* w) { return w ? dynamic_cast<T*>(w->control.get()) : nullptr; }

inline std::wstring Str(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(); }
// A resource-style name: an integer id prints as "#<id>".
inline std::wstring NameOf(LPCWSTR s) {
    if (!s)
        return std::wstring();
    if (IS_INTRESOURCE(s))
        return L"#" + std::to_wstring((unsigned)(ULONG_PTR)s);
    return s;
}

} // namespace Win32User
