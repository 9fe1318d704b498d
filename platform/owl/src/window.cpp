#include <owl/applicat.h>
#include <owl/dc.h>
#include <owl/scrollba.h>
#include <owl/control.h>
#include <owl/window.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace owl {

namespace {

// The process-wide link from window handles to their OWL objects.
std::unordered_map<HWND, TWindow*>& WindowMap() {
    static std::unordered_map<HWND, TWindow*> map;
    return map;
}

// The object whose window CreateWindowExW is making; its first message attaches it.
thread_local TWindow* creationWindow = nullptr;

// A failure of SetupWindow inside WM_CREATE, carried across CreateWindowExW to the Create that made the window.
thread_local std::exception_ptr setupFailure;

// Each C++ window class that keeps OWL's class name gets a window class of its own, named after its type, so
// that what its GetWindowClass says holds whichever window is created first.
LPCWSTR ClassNameOfType(const std::type_info& type) {
    static std::unordered_map<std::type_index, std::wstring> names;
    std::wstring& name = names[std::type_index(type)];
    if (name.empty()) {
        const std::string typeName = type.name();
        name = L"OWL_Window:";
        if (typeName.size() <= 200) {
            for (char c : typeName)
                name += wchar_t(static_cast<unsigned char>(c));
        } else { // class names are limited to 256 characters
            wchar_t hash[24];
            std::swprintf(hash, 24, L"%016llX", static_cast<unsigned long long>(std::hash<std::string>()(typeName)));
            name += hash;
        }
    }
    return name.c_str();
}

} // namespace

DEFINE_RESPONSE_TABLE1(TWindow, TEventHandler)
EV_WM_CREATE
EV_WM_DESTROY
EV_WM_NCDESTROY
EV_WM_CLOSE
EV_WM_PAINT
EV_WM_PRINTCLIENT
EV_WM_ERASEBKGND
EV_WM_COMMAND
EV_MESSAGE(WM_COMMAND_ENABLE, HandleCommandEnableMessage)
EV_WM_HSCROLL
EV_WM_VSCROLL
EV_WM_MEASUREITEM
EV_WM_DRAWITEM
END_RESPONSE_TABLE;

LRESULT OwlStandardWindowProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWindow* window = TWindow::GetWindowPtr(handle);
    if (!window)
        return ::DefWindowProcW(handle, msg, wParam, lParam);
    return window->ReceiveMessage(msg, wParam, lParam);
}

LRESULT OwlInitWindowProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWindow* window = creationWindow;
    if (!window || TWindow::GetWindowPtr(handle))
        return OwlStandardWindowProc(handle, msg, wParam, lParam);
    creationWindow = nullptr;
    window->SetHandle(handle);
    window->DefaultProc = ::DefWindowProcW;
    ::SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwlStandardWindowProc));
    return window->ReceiveMessage(msg, wParam, lParam);
}

TWindow::TWindow() = default;

TWindow::TWindow(TWindow* parent, LPCWSTR title, TModule* module) { Init(parent, title, module); }

TWindow::TWindow(HWND handle, TModule* module) {
    Module = module;
    SetFlag(wfAlias);
    if (handle) {
        SetHandle(handle);
        SubclassWindowFunction();
        SetFlag(wfFullyCreated);
        Parent = GetWindowPtr(::GetParent(handle));
        wchar_t text[512] = {};
        ::GetWindowTextW(handle, text, 512);
        Title = text;
        Attr.Style = static_cast<DWORD>(::GetWindowLongW(handle, GWL_STYLE));
        Attr.ExStyle = static_cast<DWORD>(::GetWindowLongW(handle, GWL_EXSTYLE));
        Attr.Id = ::GetDlgCtrlID(handle);
    }
}

void TWindow::Init(TWindow* parent, LPCWSTR title, TModule* module) {
    Title = title ? title : L"";
    Module = module ? module : (parent ? parent->Module : nullptr);
    if (!Module)
        Module = GetApplicationObject();
    Attr.Style = parent ? (WS_CHILD | WS_VISIBLE) : WS_OVERLAPPEDWINDOW;
    Attr.X = Attr.Y = Attr.W = Attr.H = parent ? 0 : static_cast<int>(CW_USEDEFAULT);
    if (parent) {
        parent->AddChild(this);
        SetFlag(wfAutoCreate);
    }
}

void TWindow::operator delete(TWindow* window, std::destroying_delete_t) {
    void* memory = dynamic_cast<void*>(window);
    // A modal dialog is ended by its own destructor; an alias's window is not ours to destroy.
    if (window->HWindow && !window->IsFlagSet(wfAlias) && !window->IsFlagSet(wfModalWindow) &&
        ::IsWindow(window->HWindow)) {
        window->ClearFlag(wfDeleteOnClose); // the object goes away here, not in its WM_NCDESTROY
        ::DestroyWindow(window->HWindow);
    }
    window->~TWindow();
    ::operator delete(memory);
}

TWindow::~TWindow() {
    // Children belong to their parent object.
    while (!Children.empty()) {
        TWindow* child = Children.back();
        delete child;
    }
    if (HWindow) {
        if (IsFlagSet(wfAlias)) {
            UnsubclassWindowFunction();
            Detach();
        } else {
            HWND handle = HWindow;
            ::DestroyWindow(handle);
            Detach();
        }
    }
    if (Parent) {
        Parent->RemoveChild(this);
        Parent = nullptr;
    }
}

void TWindow::AddChild(TWindow* child) {
    child->Parent = this;
    Children.push_back(child);
}

void TWindow::RemoveChild(TWindow* child) {
    Children.erase(std::remove(Children.begin(), Children.end(), child), Children.end());
}

void TWindow::SetParent(TWindow* newParent) {
    if (Parent == newParent)
        return;
    if (Parent)
        Parent->RemoveChild(this);
    Parent = nullptr;
    if (newParent)
        newParent->AddChild(this);
    if (HWindow)
        ::SetParent(HWindow, newParent ? newParent->HWindow : nullptr);
}

TWindow* TWindow::GetWindowPtr(HWND handle) {
    if (!handle)
        return nullptr;
    auto it = WindowMap().find(handle);
    return it == WindowMap().end() ? nullptr : it->second;
}

void TWindow::SetHandle(HWND handle) {
    if (HWindow == handle)
        return;
    if (HWindow)
        Detach();
    HWindow = handle;
    if (!handle)
        return;
    TWindow*& top = WindowMap()[handle];
    if (top && top != this) {
        OwnerBelow = top;
        top->OwnerAbove = this;
    }
    top = this;
}

void TWindow::Detach() {
    if (HWindow) {
        auto it = WindowMap().find(HWindow);
        if (it != WindowMap().end() && it->second == this) {
            if (OwnerBelow)
                it->second = OwnerBelow;
            else
                WindowMap().erase(it);
        }
        // The object above now hands its default processing to what this one did.
        if (OwnerAbove) {
            OwnerAbove->OwnerBelow = OwnerBelow;
            if (!OwnerBelow)
                OwnerAbove->DefaultProc = DefaultProc;
        }
        if (OwnerBelow)
            OwnerBelow->OwnerAbove = OwnerAbove;
    }
    OwnerBelow = OwnerAbove = nullptr;
    HWindow = nullptr;
    DefaultProc = nullptr;
    ClearFlag(wfFullyCreated);
}

void TWindow::SubclassWindowFunction() {
    if (!HWindow)
        return;
    LONG_PTR previous = ::SetWindowLongPtrW(HWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwlStandardWindowProc));
    WNDPROC old = reinterpret_cast<WNDPROC>(previous);
    DefaultProc = (old && old != &OwlStandardWindowProc && old != &OwlInitWindowProc) ? old : ::DefWindowProcW;
    SyncAttrWithWindow(); // an adopted window's place and size
}

void TWindow::UnsubclassWindowFunction() {
    // Between other OWL objects of the window the procedure stays OWL's; Detach relinks them.
    if (!HWindow || !DefaultProc || OwnerBelow || OwnerAbove)
        return;
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(HWindow, GWLP_WNDPROC)) == &OwlStandardWindowProc)
        ::SetWindowLongPtrW(HWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefaultProc));
}

bool TWindow::IsWindow() const { return HWindow && ::IsWindow(HWindow); }

HWND TWindow::GetParentH() const { return HWindow ? ::GetParent(HWindow) : (Parent ? Parent->HWindow : nullptr); }

TApplication* TWindow::GetApplication() const { return GetApplicationObject(); }

int TWindow::GetId() const { return HWindow ? ::GetDlgCtrlID(HWindow) : Attr.Id; }

TWindow* TWindow::ChildWithId(int id) const {
    for (TWindow* child : Children)
        if (child->GetId() == id)
            return child;
    return nullptr;
}

LRESULT TWindow::SendDlgItemMessage(int childId, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendDlgItemMessageW(HWindow, childId, msg, wParam, lParam);
}

LPCWSTR TWindow::GetClassName() {
    return typeid(*this) == typeid(TWindow) ? L"OWL_Window" : ClassNameOfType(typeid(*this));
}

void TWindow::GetWindowClass(WNDCLASSW& wndClass) {
    wndClass.style = CS_DBLCLKS;
    wndClass.lpfnWndProc = &OwlInitWindowProc;
    wndClass.cbClsExtra = 0;
    wndClass.cbWndExtra = 0;
    wndClass.hInstance = Module ? Module->GetHandle() : nullptr;
    wndClass.hIcon = nullptr;
    wndClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wndClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wndClass.lpszMenuName = nullptr;
    wndClass.lpszClassName = GetClassName();
}

bool TWindow::Register() {
    LPCWSTR className = GetClassName();
    HINSTANCE instance = Module ? Module->GetHandle() : nullptr;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (::GetClassInfoExW(instance, className, &existing))
        return true;
    WNDCLASSW wndClass{};
    GetWindowClass(wndClass);
    wndClass.lpszClassName = className;
    wndClass.hInstance = instance;
    return ::RegisterClassW(&wndClass) != 0;
}

bool TWindow::Create() {
    if (HWindow)
        return true;
    InstallMessageFilter();
    bool predefined = IsFlagSet(wfPredefinedClass);
    if (!predefined && !Register())
        throw TXWindow("window class could not be registered");
    HWND parentHandle = Parent ? Parent->HWindow : nullptr;
    HMENU menuOrId = (Attr.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(Attr.Id)) : nullptr;
    HINSTANCE instance = Module ? Module->GetHandle() : nullptr;
    TWindow* previousCreation = creationWindow;
    creationWindow = predefined ? nullptr : this;
    HWND handle = ::CreateWindowExW(Attr.ExStyle, GetClassName(), Title.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W,
                                    Attr.H, parentHandle, menuOrId, instance, Attr.Param);
    if (creationWindow == this)
        creationWindow = nullptr;
    creationWindow = previousCreation == this ? nullptr : previousCreation;
    std::exception_ptr failure = std::exchange(setupFailure, nullptr);
    if (!handle) {
        if (HWindow)
            Detach();
        if (failure)
            std::rethrow_exception(failure);
        throw TXWindow("window could not be created");
    }
    if (!HWindow) {
        SetHandle(handle);
        SubclassWindowFunction();
    }
    SyncAttrWithWindow(); // a default place or size becomes the one the window got
    // A system control's WM_CREATE came before the object was attached: it is set up now.
    if (predefined && !IsFlagSet(wfFullyCreated)) {
        SetupWindow();
        SetFlag(wfFullyCreated);
    }
    return true;
}

void TWindow::CreateChildren() {
    // Copy: SetupWindow of a child may add further children to this window.
    std::vector<TWindow*> children = Children;
    for (TWindow* child : children) {
        if (child->HWindow)
            continue;
        if (child->IsFlagSet(wfFromResource)) {
            HWND handle = ::GetDlgItem(HWindow, child->Attr.Id);
            if (!handle)
                throw TXWindow("dialog control not found in the template");
            child->SetHandle(handle);
            child->SubclassWindowFunction();
            // What the object was told before its control existed (hidden, extra extended style) now applies.
            if (!(child->Attr.Style & WS_VISIBLE))
                ::ShowWindow(handle, SW_HIDE);
            if (child->Attr.ExStyle)
                ::SetWindowLongW(handle, GWL_EXSTYLE,
                                 ::GetWindowLongW(handle, GWL_EXSTYLE) | static_cast<LONG>(child->Attr.ExStyle));
            child->SetupWindow();
            child->SetFlag(wfFullyCreated);
        } else if (child->IsFlagSet(wfAutoCreate)) {
            child->Create();
        }
    }
}

void TWindow::SetupWindow() { CreateChildren(); }

void TWindow::CleanupWindow() {}

bool TWindow::CanClose() {
    for (TWindow* child : Children)
        if (child->HWindow && !child->CanClose())
            return false;
    return true;
}

void TWindow::Destroy(int) {
    if (HWindow && !IsFlagSet(wfAlias))
        ::DestroyWindow(HWindow);
}

UINT TWindow::Transfer(void*, TTransferDirection) { return 0; }

bool TWindow::PreProcessMsg(MSG&) { return false; }

void TWindow::SyncAttrWithWindow() {
    RECT rect{};
    if (!HWindow || !::GetWindowRect(HWindow, &rect))
        return;
    HWND parent = (GetStyle() & WS_CHILD) ? ::GetParent(HWindow) : nullptr;
    if (parent) {
        POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ::ScreenToClient(parent, &corners[0]);
        ::ScreenToClient(parent, &corners[1]);
        rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    Attr.X = rect.left;
    Attr.Y = rect.top;
    Attr.W = rect.right - rect.left;
    Attr.H = rect.bottom - rect.top;
}

LRESULT TWindow::ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handlers of a move or resize (and code they call) read the new place and size from Attr.
    if (msg == WM_WINDOWPOSCHANGED || msg == WM_SIZE || msg == WM_MOVE)
        SyncAttrWithWindow();
    TCurrentEvent saved = CurrentEvent;
    CurrentEvent = {msg, wParam, lParam};
    LRESULT result;
    try {
        result = WindowProc(msg, wParam, lParam);
    } catch (...) {
        CurrentEvent = saved;
        throw;
    }
    CurrentEvent = saved;
    if (msg == WM_NCDESTROY) {
        Detach();
        if (IsFlagSet(wfDeleteOnClose))
            delete this;
    }
    return result;
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return HandleMessage(msg, wParam, lParam); }

LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message becomes the current event, so that DefaultProcessing in its handler processes this message;
    // the caller's is back afterwards.
    struct CurrentEventScope {
        TCurrentEvent& current;
        TCurrentEvent saved;
        ~CurrentEventScope() { current = saved; }
    } scope{CurrentEvent, CurrentEvent};
    CurrentEvent = {msg, wParam, lParam};
    TEventInfo info = TEventInfo::ForMessage(msg);
    if (Find(info))
        return Dispatch(info, wParam, lParam);
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT TWindow::DefaultProcessing() {
    return DefWindowProc(CurrentEvent.Msg, CurrentEvent.WParam, CurrentEvent.LParam);
}

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!HWindow)
        return 0;
    if (OwnerBelow)
        return OwnerBelow->ReceiveMessage(msg, wParam, lParam);
    if (DefaultProc && DefaultProc != ::DefWindowProcW)
        return ::CallWindowProcW(DefaultProc, HWindow, msg, wParam, lParam);
    return ::DefWindowProcW(HWindow, msg, wParam, lParam);
}

LRESULT TWindow::HandleCommandEnableMessage(WPARAM, LPARAM lParam) {
    TCommandEnabler* enabler = reinterpret_cast<TCommandEnabler*>(lParam);
    if (!enabler)
        return 0;
    EvCommandEnable(*enabler);
    // Nobody on the chain decided: a command that a response table of the chain handles is available. One that
    // no table knows may be handled in code (an EvCommand override), so its sender is left as it is.
    if (!enabler->GetHandled() && RouteCommandLookup(enabler->GetId()))
        enabler->Enable(true);
    return 0;
}

bool TWindow::RouteCommandLookup(UINT id) const {
    for (const TWindow* receiver = this; receiver; receiver = receiver->Parent) {
        TEventInfo info(TResponseTableEntry::Command, 0, id);
        if (const_cast<TWindow*>(receiver)->Find(info))
            return true;
    }
    return false;
}

bool TWindow::RouteCommand(UINT id) {
    for (TWindow* receiver = this; receiver; receiver = receiver->Parent) {
        TEventInfo info(TResponseTableEntry::Command, 0, id);
        if (receiver->Find(info)) {
            Dispatch(info, id, 0);
            return true;
        }
    }
    return false;
}

LRESULT TWindow::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
    if (hWndCtl) {
        // A control's notification: the control's own table first, then this window's child-notify entries.
        for (TWindow* child = GetWindowPtr(hWndCtl); child; child = child->OwnerBelow) {
            TEventInfo atChild(TResponseTableEntry::NotifyAtChild, 0, 0, notifyCode);
            if (child->Find(atChild))
                return Dispatch(atChild, notifyCode, 0);
        }
        TEventInfo info(TResponseTableEntry::ChildNotify, 0, id, notifyCode);
        if (Find(info))
            return Dispatch(info, notifyCode, 0);
        // A button click that no notification entry takes is the button's command (IDOK, IDCANCEL, ...).
        if (notifyCode == BN_CLICKED && RouteCommand(id))
            return 0;
        return DefaultProcessing();
    }
    // A command (menu, accelerator, gadget): this window's entry, else the command chain goes on to the parent's
    // command handling, so a parent that handles commands in its own EvCommand gets it too.
    TEventInfo info(TResponseTableEntry::Command, 0, id);
    if (Find(info))
        return Dispatch(info, id, 0);
    if (Parent)
        return Parent->ReceiveMessage(WM_COMMAND, MAKEWPARAM(id, notifyCode), 0);
    return DefaultProcessing();
}

void TWindow::EvCommandEnable(TCommandEnabler& commandEnabler) {
    // The query takes the command's way: this window's entry, else the parent's command enabling.
    TEventInfo info(TResponseTableEntry::CommandEnable, 0, commandEnabler.GetId());
    if (Find(info)) {
        Dispatch(info, 0, reinterpret_cast<LPARAM>(&commandEnabler));
        return;
    }
    if (Parent)
        Parent->EvCommandEnable(commandEnabler);
}

void TWindow::Paint(TDC&, bool, TRect&) {}

// Default handlers.
// As OWL does, the set-up runs while the window is being created, so that the first WM_SIZE finds what it made.
// A set-up that fails makes the creation fail; Create passes the failure on.
LRESULT TWindow::EvCreate(CREATESTRUCTW&) {
    try {
        SyncAttrWithWindow();
        SetupWindow();
        SetFlag(wfFullyCreated);
    } catch (...) {
        setupFailure = std::current_exception();
        return -1;
    }
    return DefaultProcessing();
}
void TWindow::EvDestroy() {
    CleanupWindow();
    DefaultProcessing();
}
void TWindow::EvNCDestroy() { DefaultProcessing(); }
void TWindow::EvClose() {
    if (CanClose())
        Destroy();
}
void TWindow::EvPaint() {
    // A window made elsewhere paints itself.
    if (IsFlagSet(wfAlias)) {
        DefaultProcessing();
        return;
    }
    TPaintDC dc(*this);
    TRect rect(dc.Ps.rcPaint);
    Paint(dc, dc.Ps.fErase != 0, rect);
}
bool TWindow::EvEraseBkgnd(HDC dc) {
    if (BkgndColor == NoErase)
        return true;
    if (BkgndColor != NoColor) {
        HBRUSH brush = ::CreateSolidBrush(BkgndColor);
        RECT rect = GetClientRect();
        ::FillRect(dc, &rect, brush);
        ::DeleteObject(brush);
        return true;
    }
    return DefaultProcessing() != 0;
}
void TWindow::EvSize(UINT, const TSize&) { DefaultProcessing(); }
void TWindow::EvMove(const TPoint&) { DefaultProcessing(); }
void TWindow::EvWindowPosChanged(const WINDOWPOS&) { DefaultProcessing(); }
void TWindow::EvWindowPosChanging(WINDOWPOS&) { DefaultProcessing(); }
void TWindow::EvTimer(UINT) { DefaultProcessing(); }
void TWindow::EvSetFocus(HWND) { DefaultProcessing(); }
void TWindow::EvKillFocus(HWND) { DefaultProcessing(); }
void TWindow::EvEnable(bool) { DefaultProcessing(); }
void TWindow::EvShowWindow(bool, UINT) { DefaultProcessing(); }
void TWindow::EvSysColorChange() { DefaultProcessing(); }
void TWindow::EvThemeChanged() { DefaultProcessing(); }
void TWindow::EvCancelMode() { DefaultProcessing(); }
void TWindow::EvCaptureChanged(HWND) { DefaultProcessing(); }
void TWindow::EvActivateApp(bool, DWORD) { DefaultProcessing(); }
UINT TWindow::EvMouseActivate(HWND, UINT, UINT) { return static_cast<UINT>(DefaultProcessing()); }
void TWindow::EvMouseMove(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMouseLeave() { DefaultProcessing(); }
void TWindow::EvLButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMouseWheel(UINT, int, const TPoint&) { DefaultProcessing(); }
void TWindow::EvKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvKeyUp(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvChar(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvSysKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
UINT TWindow::EvGetDlgCode(const MSG*) { return static_cast<UINT>(DefaultProcessing()); }
UINT TWindow::EvNCHitTest(const TPoint&) { return static_cast<UINT>(DefaultProcessing()); }
UINT TWindow::EvNCCalcSize(bool, NCCALCSIZE_PARAMS&) { return static_cast<UINT>(DefaultProcessing()); }
void TWindow::EvNCPaint(HRGN) { DefaultProcessing(); }
bool TWindow::EvSetCursor(HWND, UINT, UINT) { return DefaultProcessing() != 0; }
void TWindow::EvContextMenu(HWND, int, int) { DefaultProcessing(); }
void TWindow::EvHelp(const HELPINFO&) { DefaultProcessing(); }
HBRUSH TWindow::EvCtlColor(HDC, HWND, UINT) { return reinterpret_cast<HBRUSH>(DefaultProcessing()); }
int TWindow::EvGetText(UINT, LPWSTR) { return static_cast<int>(DefaultProcessing()); }
UINT TWindow::EvGetTextLength() { return static_cast<UINT>(DefaultProcessing()); }
void TWindow::EvPrint(HDC, UINT) { DefaultProcessing(); }
// A picture of the window (PrintWindow, WM_PRINT) is its ordinary painting of the whole client area, into the DC
// it is given.
void TWindow::EvPrintClient(HDC dc, UINT) {
    if (IsFlagSet(wfAlias) || IsFlagSet(wfPredefinedClass)) {
        DefaultProcessing();
        return;
    }
    TDC target(dc);
    TRect rect(GetClientRect());
    Paint(target, false, rect);
}
void TWindow::EvChildInvalid(HWND) { DefaultProcessing(); }

void TWindow::EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
    if (auto* bar = GetWindowPtrOfType<TScrollBar>(hWndCtl)) {
        bar->DispatchScroll(scrollCode, thumbPos);
        return;
    }
    DefaultProcessing();
}

void TWindow::EvVScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
    if (auto* bar = GetWindowPtrOfType<TScrollBar>(hWndCtl)) {
        bar->DispatchScroll(scrollCode, thumbPos);
        return;
    }
    DefaultProcessing();
}

void TWindow::EvMeasureItem(UINT ctrlId, MEASUREITEMSTRUCT& measureInfo) {
    if (measureInfo.CtlType != ODT_MENU) {
        if (auto* control = dynamic_cast<TControl*>(ChildWithId(static_cast<int>(ctrlId)))) {
            control->MeasureItem(measureInfo);
            return;
        }
    }
    DefaultProcessing();
}

void TWindow::EvDrawItem(UINT ctrlId, const DRAWITEMSTRUCT& drawInfo) {
    if (drawInfo.CtlType != ODT_MENU) {
        if (auto* control = GetWindowPtrOfType<TControl>(drawInfo.hwndItem)) {
            control->DrawItem(const_cast<DRAWITEMSTRUCT&>(drawInfo));
            return;
        }
    }
    (void)ctrlId;
    DefaultProcessing();
}

// Window state.
void TWindow::SetCaption(LPCWSTR title) {
    Title = title ? title : L"";
    if (HWindow)
        ::SetWindowTextW(HWindow, Title.c_str());
}

int TWindow::GetWindowText(LPWSTR text, int maxCount) const { return ::GetWindowTextW(HWindow, text, maxCount); }

tstring TWindow::GetWindowText() const {
    int length = ::GetWindowTextLengthW(HWindow);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = ::GetWindowTextW(HWindow, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

int TWindow::GetWindowTextLength() const { return ::GetWindowTextLengthW(HWindow); }

void TWindow::SetWindowText(LPCWSTR text) {
    if (HWindow)
        ::SetWindowTextW(HWindow, text);
    else
        Title = text ? text : L"";
}

namespace {
// The style words (GWL_STYLE, GWL_EXSTYLE): the window's own once it exists, the creation attribute before.
DWORD StyleWord(const TWindow& window, int index, DWORD attr) {
    return window.HWindow ? static_cast<DWORD>(::GetWindowLongW(window.HWindow, index)) : attr;
}

DWORD SetStyleWord(TWindow& window, int index, DWORD& attr, DWORD style) {
    DWORD old = StyleWord(window, index, attr);
    attr = style;
    if (window.HWindow)
        ::SetWindowLongW(window.HWindow, index, static_cast<LONG>(style));
    return old;
}

bool ModifyStyleWord(TWindow& window, int index, DWORD& attr, DWORD remove, DWORD add, UINT swpFlags) {
    DWORD old = StyleWord(window, index, attr);
    DWORD style = (old & ~remove) | add;
    if (style == old)
        return false;
    SetStyleWord(window, index, attr, style);
    if (swpFlags && window.HWindow)
        ::SetWindowPos(window.HWindow, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return true;
}
} // namespace

DWORD TWindow::GetStyle() const { return StyleWord(*this, GWL_STYLE, Attr.Style); }

DWORD TWindow::SetStyle(DWORD style) { return SetStyleWord(*this, GWL_STYLE, Attr.Style, style); }

bool TWindow::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    return ModifyStyleWord(*this, GWL_STYLE, Attr.Style, remove, add, swpFlags);
}

DWORD TWindow::GetExStyle() const { return StyleWord(*this, GWL_EXSTYLE, Attr.ExStyle); }

DWORD TWindow::SetExStyle(DWORD style) { return SetStyleWord(*this, GWL_EXSTYLE, Attr.ExStyle, style); }

bool TWindow::ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags) {
    return ModifyStyleWord(*this, GWL_EXSTYLE, Attr.ExStyle, remove, add, swpFlags);
}

bool TWindow::ShowWindow(int cmdShow) {
    if (!HWindow) {
        if (cmdShow == SW_HIDE)
            Attr.Style &= ~WS_VISIBLE;
        else
            Attr.Style |= WS_VISIBLE;
        return false;
    }
    return ::ShowWindow(HWindow, cmdShow) != 0;
}

bool TWindow::IsWindowVisible() const {
    return HWindow ? ::IsWindowVisible(HWindow) != 0 : (Attr.Style & WS_VISIBLE) != 0;
}

bool TWindow::EnableWindow(bool enable) {
    if (!HWindow) {
        if (enable)
            Attr.Style &= ~WS_DISABLED;
        else
            Attr.Style |= WS_DISABLED;
        return false;
    }
    return ::EnableWindow(HWindow, enable) != 0;
}

bool TWindow::IsWindowEnabled() const {
    return HWindow ? ::IsWindowEnabled(HWindow) != 0 : (Attr.Style & WS_DISABLED) == 0;
}

HWND TWindow::SetFocus() { return ::SetFocus(HWindow); }

bool TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
    if (!HWindow) {
        Attr.X = x;
        Attr.Y = y;
        Attr.W = w;
        Attr.H = h;
        return true;
    }
    return ::MoveWindow(HWindow, x, y, w, h, repaint) != 0;
}

bool TWindow::MoveWindow(const TRect& rect, bool repaint) {
    return MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

bool TWindow::SetWindowPos(HWND insertAfter, int x, int y, int w, int h, UINT flags) {
    if (!HWindow) {
        if (!(flags & SWP_NOMOVE)) {
            Attr.X = x;
            Attr.Y = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            Attr.W = w;
            Attr.H = h;
        }
        return true;
    }
    return ::SetWindowPos(HWindow, insertAfter, x, y, w, h, flags) != 0;
}

bool TWindow::SetWindowPos(HWND insertAfter, const TRect& rect, UINT flags) {
    return SetWindowPos(insertAfter, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

TRect TWindow::GetWindowRect() const {
    RECT rect{};
    if (HWindow)
        ::GetWindowRect(HWindow, &rect);
    return TRect(rect);
}

TRect TWindow::GetClientRect() const {
    RECT rect{};
    if (HWindow)
        ::GetClientRect(HWindow, &rect);
    return TRect(rect);
}

void TWindow::ClientToScreen(TPoint& point) const { ::ClientToScreen(HWindow, &point); }
void TWindow::ScreenToClient(TPoint& point) const { ::ScreenToClient(HWindow, &point); }
void TWindow::MapWindowPoints(HWND to, TPoint* points, int count) const {
    ::MapWindowPoints(HWindow, to, points, static_cast<UINT>(count));
}

void TWindow::Invalidate(bool erase) {
    if (HWindow)
        ::InvalidateRect(HWindow, nullptr, erase);
}
void TWindow::InvalidateRect(const TRect& rect, bool erase) {
    if (HWindow)
        ::InvalidateRect(HWindow, &rect, erase);
}
void TWindow::InvalidateRgn(HRGN region, bool erase) {
    if (HWindow)
        ::RedrawWindow(HWindow, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}
void TWindow::Validate() {
    if (HWindow)
        ::ValidateRect(HWindow, nullptr);
}
void TWindow::ValidateRect(const TRect& rect) {
    if (HWindow)
        ::ValidateRect(HWindow, &rect);
}
void TWindow::UpdateWindow() {
    if (HWindow)
        ::UpdateWindow(HWindow);
}
HWND TWindow::SetCapture() { return ::SetCapture(HWindow); }
void TWindow::ReleaseCapture() { ::ReleaseCapture(); }
UINT_PTR TWindow::SetTimer(UINT_PTR timerId, UINT timeout, TIMERPROC proc) {
    return ::SetTimer(HWindow, timerId, timeout, proc);
}
bool TWindow::KillTimer(UINT_PTR timerId) { return ::KillTimer(HWindow, timerId) != 0; }
LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(HWindow, msg, wParam, lParam);
}
bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(HWindow, msg, wParam, lParam) != 0;
}
void TWindow::SetWindowFont(HFONT font, bool redraw) {
    ::SendMessageW(HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}
HFONT TWindow::GetWindowFont() const { return reinterpret_cast<HFONT>(::SendMessageW(HWindow, WM_GETFONT, 0, 0)); }
int TWindow::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) const {
    // Without a caption OWL titles the box with the application's name.
    if (!caption) {
        TApplication* app = GetApplicationObject();
        caption = app ? app->GetName().c_str() : L"";
    }
    return ::MessageBoxW(HWindow, text, caption, type);
}
bool TWindow::SetCursor(TModule* module, TResId resId) {
    HCURSOR cursor = ::LoadCursorW(module ? module->GetHandle() : nullptr, resId);
    ::SetCursor(cursor);
    return cursor != nullptr;
}

} // namespace owl
