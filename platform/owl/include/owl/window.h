// TWindow: an OWL window object over an HWND, with response-table dispatch and OWL's default handlers.
#pragma once

#include <owl/eventhan.h>
#include <owl/except.h>
#include <owl/geometry.h>
#include <owl/module.h>

#include <new>
#include <vector>

// OWL's private messages: a child failed validation; a command-enable query (lParam: TCommandEnabler*).
#define WM_CHILDINVALID 0x7FFE
#define WM_COMMAND_ENABLE 0x7FFF

#define EV_WM_CHILDINVALID OWL_MSG_VOID(WM_CHILDINVALID, EvChildInvalid(reinterpret_cast<HWND>(wParam_)))

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TApplication;
class TDC;
class TWindow;

// Asks whether a command is available (and its text and check state) before a user can invoke it.
class TCommandEnabler {
public:
    enum TCommandState { Unchecked, Checked, Indeterminate };
    explicit TCommandEnabler(UINT id, HWND receiver = nullptr) : Id(id), Receiver(receiver) {}
    virtual ~TCommandEnabler() = default;

    UINT GetId() const { return Id; }
    HWND GetReceiver() const { return Receiver; }
    virtual void Enable(bool enable = true) {
        Enabled = enable;
        Handled = true;
    }
    virtual void SetText(LPCWSTR text) { (void)text; }
    virtual void SetCheck(int state) { (void)state; }
    bool GetHandled() const { return Handled; }
    bool GetEnabled() const { return Enabled; }

protected:
    UINT Id;
    HWND Receiver;
    bool Handled = false;
    bool Enabled = false;
};

enum TWindowFlag : unsigned {
    wfAlias = 0x0001,        // the HWND was made elsewhere; this object does not destroy it
    wfAutoCreate = 0x0002,   // created when its parent is created
    wfFromResource = 0x0004, // a control of a dialog template, attached by id
    wfShrinkToClient = 0x0008,
    wfMainWindow = 0x0010,
    wfFullyCreated = 0x0020, // SetupWindow has run
    wfStreamTop = 0x0040,
    wfPredefinedClass = 0x0080, // a system control class, subclassed after creation
    wfTransfer = 0x0100,
    wfModalWindow = 0x0200,
    wfDeleteOnClose = 0x0400,
    wfDetached = 0x0800,
};

enum TTransferDirection { tdGetData, tdSetData, tdSizeData };

struct TWindowAttr {
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    TResId Menu;
    int Id = 0;
    LPVOID Param = nullptr;
    TResId AccelTable;
};

// Base of OWL's persistent objects; it adds nothing here.
class TStreamableBase {
public:
    virtual ~TStreamableBase() = default;
};

class TWindow : virtual public TEventHandler, virtual public TStreamableBase {
public:
    TWindow(TWindow* parent, LPCWSTR title = nullptr, TModule* module = nullptr);
    // An alias for a window made elsewhere: subclasses it, never destroys it. A null handle gives an object
    // without a window, usable as a parent.
    explicit TWindow(HWND handle, TModule* module = nullptr);
    ~TWindow() override;

    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Deleting a window object whose window still exists destroys the window first, while the object is whole,
    // so its own WM_DESTROY handling (CleanupWindow) and that of its child objects runs; then the destructor.
    void operator delete(TWindow* window, std::destroying_delete_t);

    // Creation and teardown.
    virtual bool Create();
    virtual void SetupWindow();
    virtual void CleanupWindow();
    virtual bool CanClose();
    virtual void Destroy(int retVal = 0);
    virtual LPCWSTR GetClassName();
    virtual void GetWindowClass(WNDCLASSW& wndClass);
    bool Register();
    void EnableAutoCreate() { SetFlag(wfAutoCreate); }
    void DisableAutoCreate() { ClearFlag(wfAutoCreate); }
    void CreateChildren();
    virtual UINT Transfer(void* buffer, TTransferDirection direction);

    // Message handling.
    virtual bool PreProcessMsg(MSG& msg);
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Hands the message being handled to the window's previous procedure (DefWindowProc, a control's own
    // procedure, or the dialog manager's).
    LRESULT DefaultProcessing();
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void Paint(TDC& dc, bool erase, TRect& rect);
    // A command that this window's table does not take goes on to the parent's EvCommand (the command chain).
    virtual LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode);
    // A command-enable query takes the same chain. When no window of it answers, a command that a response table
    // of the chain handles is enabled; any other is left as its sender has it.
    virtual void EvCommandEnable(TCommandEnabler& commandEnabler);
    // Walks this window and its parents for a handler of the command.
    bool RouteCommand(UINT id);

    // Identity and relations.
    HWND GetHandle() const { return HWindow; }
    operator HWND() const { return HWindow; }
    bool IsWindow() const;
    void SetHandle(HWND handle);
    // Makes this object's window procedure the window's, keeping the old one for DefaultProcessing. When another
    // OWL object already has the window (an alias attached over an OWL control), this object sees the messages
    // first and its default processing hands them to that object.
    void SubclassWindowFunction();
    void UnsubclassWindowFunction();
    TWindow* GetParent() const { return Parent; }
    TWindow* GetParentO() const { return Parent; }
    HWND GetParentH() const;
    void SetParent(TWindow* newParent);
    TModule* GetModule() const { return Module; }
    void SetModule(TModule* module) { Module = module; }
    TApplication* GetApplication() const;
    int GetId() const;
    TWindow* ChildWithId(int id) const;
    const std::vector<TWindow*>& GetChildren() const { return Children; }
    unsigned NumChildren() const { return static_cast<unsigned>(Children.size()); }
    TWindow* GetFirstChild() const { return Children.empty() ? nullptr : Children.front(); }
    HWND GetDlgItem(int childId) const { return ::GetDlgItem(HWindow, childId); }
    LRESULT SendDlgItemMessage(int childId, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    void SetFlag(unsigned mask) { Flags |= mask; }
    void ClearFlag(unsigned mask) { Flags &= ~mask; }
    bool IsFlagSet(unsigned mask) const { return (Flags & mask) != 0; }

    // Window state.
    LPCWSTR GetCaption() const { return Title.c_str(); }
    void SetCaption(LPCWSTR title);
    int GetWindowText(LPWSTR text, int maxCount) const;
    tstring GetWindowText() const;
    int GetWindowTextLength() const;
    void SetWindowText(LPCWSTR text);
    DWORD GetStyle() const;
    DWORD SetStyle(DWORD style);
    bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    DWORD GetExStyle() const;
    DWORD SetExStyle(DWORD style);
    bool ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(HWindow, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtrW(HWindow, index, value); }
    bool ShowWindow(int cmdShow);
    bool IsWindowVisible() const;
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    HWND SetFocus();
    bool MoveWindow(int x, int y, int w, int h, bool repaint = false);
    bool MoveWindow(const TRect& rect, bool repaint = false);
    bool SetWindowPos(HWND insertAfter, int x, int y, int w, int h, UINT flags);
    bool SetWindowPos(HWND insertAfter, const TRect& rect, UINT flags);
    TRect GetWindowRect() const;
    void GetWindowRect(TRect& rect) const { rect = GetWindowRect(); }
    TRect GetClientRect() const;
    void GetClientRect(TRect& rect) const { rect = GetClientRect(); }
    void ClientToScreen(TPoint& point) const;
    void ScreenToClient(TPoint& point) const;
    void MapWindowPoints(HWND to, TPoint* points, int count) const;
    void Invalidate(bool erase = true);
    void InvalidateRect(const TRect& rect, bool erase = true);
    void InvalidateRgn(HRGN region, bool erase = true);
    void Validate();
    void ValidateRect(const TRect& rect);
    void UpdateWindow();
    HWND SetCapture();
    void ReleaseCapture();
    HWND GetCapture() const { return ::GetCapture(); }
    UINT_PTR SetTimer(UINT_PTR timerId, UINT timeout, TIMERPROC proc = nullptr);
    bool KillTimer(UINT_PTR timerId);
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SetWindowFont(HFONT font, bool redraw = true);
    HFONT GetWindowFont() const;
    int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK) const;
    HWND GetLastActivePopup() const { return ::GetLastActivePopup(HWindow); }
    bool SetCursor(TModule* module, TResId resId);
    void SetBkgndColor(COLORREF color) { BkgndColor = color; }
    COLORREF GetBkgndColor() const { return BkgndColor; }
    void SetDlgItemText(int childId, LPCWSTR text) const { ::SetDlgItemTextW(HWindow, childId, text); }
    int GetDlgItemText(int childId, LPWSTR text, int max) const {
        return static_cast<int>(::GetDlgItemTextW(HWindow, childId, text, max));
    }

    // The OWL object of a window (the one attached last when several are), or null.
    static TWindow* GetWindowPtr(HWND handle);
    // The first of the window's OWL objects, from the last attached down, that is a T.
    template <class T> static T* GetWindowPtrOfType(HWND handle) {
        for (TWindow* window = GetWindowPtr(handle); window; window = window->OwnerBelow)
            if (T* found = dynamic_cast<T*>(window))
                return found;
        return nullptr;
    }

    TWindowAttr Attr;
    HWND HWindow = nullptr;

    // Sentinel of BkgndColor: leave the class brush to WM_ERASEBKGND.
    static constexpr COLORREF NoErase = 0xFF000001;
    static constexpr COLORREF NoColor = 0xFF000000;

protected:
    TWindow();
    void Init(TWindow* parent, LPCWSTR title, TModule* module);

    // Default handlers (OWL's signatures); each hands the message to DefaultProcessing unless noted.
    LRESULT EvCreate(CREATESTRUCTW& createStruct);
    void EvDestroy();
    void EvNCDestroy();
    void EvClose(); // CanClose, then Destroy
    void EvPaint(); // BeginPaint, Paint, EndPaint
    bool EvEraseBkgnd(HDC dc);
    void EvSize(UINT sizeType, const TSize& size);
    void EvMove(const TPoint& clientOrigin);
    void EvWindowPosChanged(const WINDOWPOS& windowPos);
    void EvWindowPosChanging(WINDOWPOS& windowPos);
    void EvTimer(UINT timerId);
    void EvSetFocus(HWND hWndLostFocus);
    void EvKillFocus(HWND hWndGetFocus);
    void EvEnable(bool enabled);
    void EvShowWindow(bool show, UINT status);
    void EvSysColorChange();
    void EvThemeChanged();
    void EvCancelMode();
    void EvCaptureChanged(HWND hWndCapture);
    void EvActivateApp(bool active, DWORD threadId);
    UINT EvMouseActivate(HWND topParent, UINT hitCode, UINT msg);
    void EvMouseMove(UINT modKeys, const TPoint& point);
    void EvMouseLeave();
    void EvLButtonDown(UINT modKeys, const TPoint& point);
    void EvLButtonUp(UINT modKeys, const TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const TPoint& point);
    void EvRButtonDown(UINT modKeys, const TPoint& point);
    void EvRButtonUp(UINT modKeys, const TPoint& point);
    void EvRButtonDblClk(UINT modKeys, const TPoint& point);
    void EvMButtonDown(UINT modKeys, const TPoint& point);
    void EvMouseWheel(UINT modKeys, int zDelta, const TPoint& point);
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
    void EvChar(UINT key, UINT repeatCount, UINT flags);
    void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
    UINT EvGetDlgCode(const MSG* msg);
    UINT EvNCHitTest(const TPoint& screenPoint);
    UINT EvNCCalcSize(bool calcValidRects, NCCALCSIZE_PARAMS& params);
    void EvNCPaint(HRGN region);
    bool EvSetCursor(HWND hWndCursor, UINT hitTest, UINT mouseMsg);
    void EvContextMenu(HWND childHwnd, int x, int y);
    // Scroll messages from a TScrollBar child go to that object's SB* operations.
    void EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);
    void EvVScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);
    void EvHelp(const HELPINFO& helpInfo);
    // Owner-draw messages go to the OWL object of the control that asks.
    void EvMeasureItem(UINT ctrlId, MEASUREITEMSTRUCT& measureInfo);
    void EvDrawItem(UINT ctrlId, const DRAWITEMSTRUCT& drawInfo);
    HBRUSH EvCtlColor(HDC dc, HWND hWndChild, UINT ctlType);
    int EvGetText(UINT bufSize, LPWSTR buffer);
    UINT EvGetTextLength();
    void EvPrint(HDC dc, UINT options);
    void EvPrintClient(HDC dc, UINT options);
    void EvChildInvalid(HWND handle);
    LRESULT HandleCommandEnableMessage(WPARAM, LPARAM lParam);
    // Whether a response table of this window or a parent handles the command.
    bool RouteCommandLookup(UINT id) const;

    tstring Title;
    TWindow* Parent = nullptr;
    TModule* Module = nullptr;
    unsigned Flags = 0;
    WNDPROC DefaultProc = nullptr;
    COLORREF BkgndColor = NoColor;
    std::vector<TWindow*> Children;
    // The OWL objects attached to the same window before (Below) and after (Above) this one.
    TWindow* OwnerBelow = nullptr;
    TWindow* OwnerAbove = nullptr;

    struct TCurrentEvent {
        UINT Msg = 0;
        WPARAM WParam = 0;
        LPARAM LParam = 0;
    } CurrentEvent;

    // Keeps Attr's place and size in step with the window's (parent-client coordinates for a child window).
    void SyncAttrWithWindow();

private:
    void AddChild(TWindow* child);
    void RemoveChild(TWindow* child);
    void Detach();

    friend LRESULT OwlStandardWindowProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT OwlInitWindowProc(HWND, UINT, WPARAM, LPARAM);

    DECLARE_RESPONSE_TABLE(TWindow);
};

// The window procedure of every OWL window after attachment.
LRESULT OwlStandardWindowProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
// The class procedure of OWL's own window classes: attaches the window being created on its first message.
LRESULT OwlInitWindowProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);

inline TWindow* GetWindowPtr(HWND handle) { return TWindow::GetWindowPtr(handle); }

} // namespace owl
PLATFORM_VISIBLE_END
