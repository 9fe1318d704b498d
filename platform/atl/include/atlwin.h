// ATL windows: CWindow (a handle with member calls) and CWindowImpl, whose window procedure routes messages
// through the class's message map. Handles find their objects in a map instead of through executable thunks.
#pragma once

#include <atlbase.h>

#include <unordered_map>

namespace ATL {

// Holds a handle without owning it: copies share the same window and the destructor destroys
// nothing, so the window's life is managed elsewhere.
class CWindow {
public:
    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    CWindow& operator=(HWND hWnd) {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach() { return std::exchange(m_hWnd, nullptr); }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL DestroyWindow() {
        // On failure the window still exists, so the handle is kept and the caller may try again.
        if (!::DestroyWindow(m_hWnd))
            return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL ClientToScreen(LPPOINT point) const { return ::ClientToScreen(m_hWnd, point); }
    BOOL ScreenToClient(LPPOINT point) const { return ::ScreenToClient(m_hWnd, point); }
    BOOL MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, w, h, repaint);
    }
    BOOL MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
        // The API takes width and height, not the far corner: {10, 20, 110, 70} becomes 100 by 50
        // at (10, 20).
        return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
    }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    BOOL SetWindowPos(HWND insertAfter, LPCRECT rect, UINT flags) {
        return ::SetWindowPos(m_hWnd, insertAfter, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top, flags);
    }
    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, rect, erase); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, msg, wParam, lParam);
    }
    int GetWindowText(LPWSTR text, int maxCount) const { return ::GetWindowTextW(m_hWnd, text, maxCount); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    HWND SetCapture() { return ::SetCapture(m_hWnd); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) { return Modify(GWL_STYLE, remove, add, flags); }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0) { return Modify(GWL_EXSTYLE, remove, add, flags); }
    // After success the system owns the region, so the caller must not delete or reuse it.
    int SetWindowRgn(HRGN region, BOOL redraw = FALSE) { return ::SetWindowRgn(m_hWnd, region, redraw); }
    int GetWindowRgn(HRGN region) const { return ::GetWindowRgn(m_hWnd, region); }
    HDC GetDC() { return ::GetDC(m_hWnd); }
    HDC GetWindowDC() { return ::GetWindowDC(m_hWnd); }
    int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }
    void SetFont(HFONT font, BOOL redraw = TRUE) {
        // The window uses the font but does not own it, so the caller keeps it alive while the
        // window needs it. The redraw flag travels in the low word of lParam.
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
    }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

    static RECT rcDefault;
    HWND m_hWnd;

private:
    BOOL Modify(int index, DWORD remove, DWORD add, UINT flags) {
        DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, index));
        // Removal comes first, so a bit in both masks ends up set. With style 0x6, remove 0x2 and
        // add 0x9 the result is 0x4 | 0x9 = 0xD.
        DWORD next = (style & ~remove) | add;
        if (style == next)
            return FALSE;
        ::SetWindowLongW(m_hWnd, index, static_cast<LONG>(next));
        // Windows caches some style data, such as the frame, until SetWindowPos is called; pass
        // SWP_FRAMECHANGED to have it applied. The fixed flags keep position, size, z-order and
        // activation as they are.
        if (flags)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
        return TRUE;
    }
};

inline RECT CWindow::rcDefault = {static_cast<LONG>(CW_USEDEFAULT), static_cast<LONG>(CW_USEDEFAULT), 0, 0};

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0> class CWinTraits {
public:
    // Zero stands for the default. Another value replaces the default entirely: with
    // CControlWinTraits, passing WS_CHILD alone gives a window without WS_VISIBLE.
    static DWORD GetWndStyle(DWORD style) { return style == 0 ? t_dwStyle : style; }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? t_dwExStyle : exStyle; }
};

typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>
    CFrameWinTraits;
typedef CWinTraits<0, 0> CNullTraits;

struct CWndClassInfo {
    WNDCLASSEXW m_wc;
    LPCWSTR m_lpszCursorID;
    ATOM m_atom;

    ATOM Register(WNDPROC windowProc) {
        // Registering the same name twice would fail, so later windows of the class use the stored
        // result.
        if (m_atom)
            return m_atom;
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof(existing);
        // The class may already be registered under this name. The 1 is just a non-zero mark, not
        // a real atom, which works because Create passes the class name to CreateWindowExW and
        // merely tests the atom against zero.
        if (::GetClassInfoExW(m_wc.hInstance, m_wc.lpszClassName, &existing))
            return m_atom = 1;
        m_wc.lpfnWndProc = windowProc;
        if (!m_wc.hCursor && m_lpszCursorID)
            m_wc.hCursor = ::LoadCursorW(nullptr, m_lpszCursorID);
        m_atom = ::RegisterClassExW(&m_wc);
        return m_atom;
    }
};

class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    // TRUE means the message was dealt with and lResult is the answer; FALSE sends it on to the
    // default procedure, which supplies the result instead.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;
};

// The link from window handles to their CWindowImpl objects (each window procedure knows its object's type).
inline std::unordered_map<HWND, void*>& AtlWindowMap() {
    static std::unordered_map<HWND, void*> map;
    return map;
}

template <class TBase = CWindow> class CWindowImplRoot : public TBase, public CMessageMap {
public:
    // WindowProc calls this last for a window, when m_hWnd is already null, so use the handle
    // argument. An override may delete the object, since WindowProc does not touch it afterwards.
    virtual void OnFinalMessage(HWND) {}
    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

    // Points at a local of WindowProc, so it is valid just while that message is being handled and
    // must not be stored.
    const MSG* m_pCurrentMsg = nullptr;
};

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

    static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }
    virtual WNDPROC GetWindowProc() { return &WindowProc; }

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
        if (m_pfnSuperWindowProc == ::DefWindowProcW)
            return ::DefWindowProcW(this->m_hWnd, msg, wParam, lParam);
        // The saved value may be a special handle rather than a plain function address, so it must
        // go through CallWindowProcW and not be called directly.
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, msg, wParam, lParam);
    }
    LRESULT DefWindowProc() {
        const MSG* msg = this->m_pCurrentMsg;
        // Lets a handler run the default action for the message it is in, using the original
        // parameters. Outside of a message it does nothing and returns 0.
        return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
    }

    BOOL SubclassWindow(HWND hWnd) {
        if (this->m_hWnd || !::IsWindow(hWnd))
            return FALSE;
        // The map entry must exist before the procedure is swapped, or messages arriving in
        // between would miss the object.
        Attach(hWnd);
        m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
        return TRUE;
    }
    HWND UnsubclassWindow() {
        HWND hWnd = this->m_hWnd;
        if (!hWnd)
            return nullptr;
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        // The default goes back in so the object can later take another window.
        m_pfnSuperWindowProc = ::DefWindowProcW;
        DetachHandle();
        return hWnd;
    }

    // Serves as the registered class procedure until a window is bound. It ties the new handle to
    // the object that Create left in CreatingWindow, then puts the object's own procedure in its
    // place for the messages that follow.
    static LRESULT StartWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        CWindowImplBaseT* self = CreatingWindow();
        if (!self)
            return ::DefWindowProcW(hWnd, msg, wParam, lParam);
        // Cleared before the message is handled, so that another window of the class starting up
        // inside a handler is not tied to this object.
        CreatingWindow() = nullptr;
        self->Attach(hWnd);
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->GetWindowProc()));
        // The first message has to be passed on by hand, since the new procedure takes effect from
        // the next one.
        return WindowProc(hWnd, msg, wParam, lParam);
    }

    static LRESULT WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto it = AtlWindowMap().find(hWnd);
        if (it == AtlWindowMap().end())
            return ::DefWindowProcW(hWnd, msg, wParam, lParam);
        auto* self = static_cast<CWindowImplBaseT*>(it->second);
        MSG current{hWnd, msg, wParam, lParam, 0, {0, 0}};
        // Handling can send further messages to the same window and re-enter this function. Each
        // level saves and restores the pointer, so an outer handler finds its own message again.
        const MSG* previous = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &current;
        LRESULT result = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, msg, wParam, lParam, result, 0);
        self->m_pCurrentMsg = previous;
        // An unhandled message takes its result from here; a value that a handler returned with
        // bHandled FALSE is overwritten.
        if (!handled)
            result = self->DefWindowProc(msg, wParam, lParam);
        // Checked after handling so that the message map and the saved procedure still see
        // WM_NCDESTROY.
        if (msg == WM_NCDESTROY) {
            // The final message: the object lets go of the window, then may delete itself.
            self->DetachHandle();
            self->m_pfnSuperWindowProc = ::DefWindowProcW;
            // The object may be gone after this call, so nothing below may use self; result is a
            // local.
            self->OnFinalMessage(hWnd);
        }
        return result;
    }

protected:
    HWND Create(HWND parent, const RECT* rect, LPCWSTR windowName, DWORD style, DWORD exStyle, HMENU menuOrId,
                ATOM atom, LPVOID createParam) {
        if (!atom)
            return nullptr;
        // Without a rectangle the system places and sizes the window.
        int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = CW_USEDEFAULT, h = CW_USEDEFAULT;
        if (rect) {
            x = rect->left;
            y = rect->top;
            w = rect->right - rect->left;
            h = rect->bottom - rect->top;
        }
        // CreateWindowExW sends messages before it returns, so StartWindowProc must find this
        // object now. Restoring the previous value afterwards covers nested creation and a failure
        // in which no message arrived to clear the slot.
        CWindowImplBaseT* previous = CreatingWindow();
        CreatingWindow() = this;
        HWND hWnd = ::CreateWindowExW(exStyle, ClassName(), windowName, style, x, y, w, h, parent, menuOrId,
                                      ModuleInstance(), createParam);
        CreatingWindow() = previous;
        return hWnd;
    }
    virtual LPCWSTR ClassName() = 0;
    virtual HINSTANCE ModuleInstance() = 0;

private:
    // Hides CWindow::Attach: setting the handle alone would not route messages, since WindowProc
    // looks the object up in the map.
    void Attach(HWND hWnd) {
        this->m_hWnd = hWnd;
        // The map holds void*, and WindowProc casts back to CWindowImplBaseT*. Storing this here,
        // with that same type, keeps the cast right even when a class has several bases.
        AtlWindowMap()[hWnd] = this;
    }
    void DetachHandle() {
        AtlWindowMap().erase(this->m_hWnd);
        this->m_hWnd = nullptr;
    }
    static CWindowImplBaseT*& CreatingWindow() {
        // The slot is thread_local because a window's first messages arrive on the thread that
        // creates it, so creations on different threads cannot pick up each other's object.
        static thread_local CWindowImplBaseT* creating = nullptr;
        return creating;
    }
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    // Create and ClassName ask T by name, so a class that declares its own GetWndClassInfo, for
    // instance with DECLARE_WND_CLASS, hides this one without a virtual call.
    static CWndClassInfo& GetWndClassInfo() {
        // A system colour goes into the brush field as its index plus one, so that colour 0 can be
        // told from a null brush; hence COLOR_WINDOW + 1.
        static CWndClassInfo info = {
            {sizeof(WNDCLASSEXW), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr, 0, 0, nullptr, nullptr, nullptr,
             reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)), nullptr, L"ATL:Window", nullptr},
            IDC_ARROW,
            0};
        return info;
    }

    HWND Create(HWND parent, const RECT* rect = nullptr, LPCWSTR windowName = nullptr, DWORD style = 0,
                DWORD exStyle = 0, UINT idOrMenu = 0, LPVOID createParam = nullptr) {
        ATOM atom = T::GetWndClassInfo().Register(&CWindowImplBaseT<TBase, TWinTraits>::StartWindowProc);
        style = T::GetWndStyle(style);
        exStyle = T::GetWndExStyle(exStyle);
        // CreateWindowExW has one parameter for both: a child window's control ID or another
        // window's menu handle. Going through UINT_PTR makes the integer pointer-sized before the
        // cast.
        HMENU menu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(idOrMenu));
        return CWindowImplBaseT<TBase, TWinTraits>::Create(parent, rect, windowName, style, exStyle, menu, atom,
                                                           createParam);
    }
    HWND Create(HWND parent, RECT& rect, LPCWSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT idOrMenu = 0, LPVOID createParam = nullptr) {
        return Create(parent, &rect, windowName, style, exStyle, idOrMenu, createParam);
    }

protected:
    LPCWSTR ClassName() override { return T::GetWndClassInfo().m_wc.lpszClassName; }
    HINSTANCE ModuleInstance() override { return T::GetWndClassInfo().m_wc.hInstance; }
};

} // namespace ATL

// A window class of the given name, class styles and system background colour, with the arrow cursor.
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                                               \
    static ::ATL::CWndClassInfo& GetWndClassInfo() {                                                                   \
        static ::ATL::CWndClassInfo info = {                                                                           \
            {sizeof(WNDCLASSEXW), static_cast<UINT>(style), nullptr, 0, 0, nullptr, nullptr, nullptr,                  \
             reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((bkgnd) + 1)), nullptr, WndClassName, nullptr},             \
            IDC_ARROW,                                                                                                 \
            0};                                                                                                        \
        return info;                                                                                                   \
    }
#define DECLARE_WND_CLASS(WndClassName)                                                                                \
    DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

// Opens the function, a switch and case 0, so END_MSG_MAP must close it. The entries between them
// are tried from top to bottom. An ID other than 0 reaches default and counts as unhandled.
#define BEGIN_MSG_MAP(theClass)                                                                                        \
public:                                                                                                                \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,                    \
                              DWORD dwMsgMapID = 0) override {                                                         \
        BOOL bHandled = TRUE;                                                                                          \
        (void)hWnd;                                                                                                    \
        (void)uMsg;                                                                                                    \
        (void)wParam;                                                                                                  \
        (void)lParam;                                                                                                  \
        (void)lResult;                                                                                                 \
        (void)bHandled;                                                                                                \
        switch (dwMsgMapID) {                                                                                          \
        case 0:

// bHandled starts TRUE, so a handler that ignores it ends the search. One that sets it to FALSE
// lets later entries and then the default procedure see the message.
#define MESSAGE_HANDLER(msg, func)                                                                                     \
    if (uMsg == (msg)) {                                                                                               \
        bHandled = TRUE;                                                                                               \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                                \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// Both ends are included. Place entries for single messages above a range that covers them, or the
// range handler gets them first.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                                                 \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {                                                                     \
        bHandled = TRUE;                                                                                               \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                                \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// The ID is in the low word and the notification code in the high word: wParam 0x000103E9 is ID
// 1001 with code 1. The handler gets the code first, then the ID.
#define COMMAND_HANDLER(id, code, func)                                                                                \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {                                    \
        bHandled = TRUE;                                                                                               \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);                      \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// Ignores the code, so a menu command (0), an accelerator (1) and a control's notifications with
// that ID all match. A COMMAND_HANDLER for one code of the same ID must stand above it.
#define COMMAND_ID_HANDLER(id, func)                                                                                   \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                                                \
        bHandled = TRUE;                                                                                               \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);                      \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// The qualified name calls that class's own map and not the override again, which would recurse
// without end. If it returns FALSE, the entries below are still tried.
#define CHAIN_MSG_MAP(theChainClass)                                                                                   \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))                                      \
        return TRUE;

// Reaching the end means no entry finished the message; FALSE makes WindowProc call DefWindowProc.
#define END_MSG_MAP()                                                                                                  \
    break;                                                                                                             \
    default:                                                                                                           \
        break;                                                                                                         \
        }                                                                                                              \
        return FALSE;                                                                                                  \
        }
