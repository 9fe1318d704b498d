// Window classes, the window registry, creation and destruction, window data and the window tree.
#include <algorithm>
#include <cwctype>
#include <unordered_map>

#include "loader_lock.h"
#include "user_internal.h"

namespace Win32User {

namespace {

struct Registry {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<Window*> topLevel;
    std::vector<std::unique_ptr<WindowClass>> classes;
    uintptr_t nextHandle = 0x10000;
    ATOM nextAtom = 0xC000;
    bool systemClassesMade = false;
};

Registry& R() {
    static Registry* r = new Registry; // lives to the end of the process: statics of other libraries may use it
    return *r;
}

bool SameName(const std::wstring& a, LPCWSTR b) {
    if (IS_INTRESOURCE(b))
        return false;
    size_t n = wcslen(b);
    if (n != a.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

void LinkChild(Window* parent, Window* w, bool atBottom) {
    auto& list = parent ? parent->children : R().topLevel;
    if (atBottom) {
        list.push_back(w);
        return;
    }
    // Top of the z-order, below the topmost windows unless it is one.
    auto it = list.begin();
    if (!parent && !(w->exStyle & WS_EX_TOPMOST))
        while (it != list.end() && ((*it)->exStyle & WS_EX_TOPMOST))
            ++it;
    list.insert(it, w);
}

void Unlink(Window* w) {
    auto& list = w->parent ? w->parent->children : R().topLevel;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

} // namespace

Window::~Window() {
    if (region)
        DeleteObject(region);
    if (surface)
        cairo_surface_destroy(surface);
}

Window* FromHandle(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    auto it = R().windows.find(hwnd);
    return it == R().windows.end() ? nullptr : it->second.get();
}

std::vector<Window*>& TopLevelWindows() { return R().topLevel; }

WindowClass* FindClass(LPCWSTR name, HINSTANCE instance) {
    EnsureSystemClasses();
    if (!name)
        return nullptr;
    WindowClass* any = nullptr;
    for (auto& c : R().classes) {
        bool match = IS_INTRESOURCE(name) ? c->atom == (ATOM)(ULONG_PTR)name : SameName(c->name, name);
        if (!match)
            continue;
        if (c->instance == instance || c->system)
            return c.get();
        if (!any)
            any = c.get();
    }
    // A class of another module is found too: classes here are effectively global.
    return any;
}

bool ClassIs(Window* w, const wchar_t* name) { return w && w->cls && SameName(w->cls->name, name); }

void RegisterSystemClass(LPCWSTR name, UINT style, WNDPROC proc, int wndExtra, HCURSOR cursor, HBRUSH background) {
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->atom = R().nextAtom++;
    c->style = style | CS_GLOBALCLASS;
    c->proc = proc;
    c->wndExtra = wndExtra;
    c->cursor = cursor;
    c->background = background;
    c->system = true;
    R().classes.push_back(std::move(c));
}

void EnsureSystemClasses() {
    if (R().systemClassesMade)
        return;
    R().systemClassesMade = true;
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    RegisterSystemClass(L"Button", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, ButtonProc, 0, arrow, nullptr);
    RegisterSystemClass(L"Edit", CS_DBLCLKS | CS_PARENTDC, EditProc, 0, beam, nullptr);
    RegisterSystemClass(L"Static", CS_DBLCLKS | CS_PARENTDC, StaticProc, 0, arrow, nullptr);
    RegisterSystemClass(L"ListBox", CS_DBLCLKS | CS_PARENTDC, ListBoxProc, 0, arrow, nullptr);
    RegisterSystemClass(L"ComboBox", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, ComboBoxProc, 0, arrow,
                        nullptr);
    RegisterSystemClass(L"ScrollBar", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, ScrollBarProc, 0, arrow,
                        nullptr);
    RegisterSystemClass(UPDOWN_CLASSW, CS_HREDRAW | CS_VREDRAW, UpDownProc, 0, arrow, nullptr);
    RegisterSystemClass(TOOLTIPS_CLASSW, CS_DBLCLKS | CS_SAVEBITS, TooltipProc, 0, arrow, nullptr);
    // The dialog class: atom 0x8002 as on Windows, so templates and WC_DIALOG name it.
    auto c = std::make_unique<WindowClass>();
    c->name = L"#32770";
    c->atom = 0x8002;
    c->style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    c->proc = DialogClassProc;
    c->wndExtra = DLGWINDOWEXTRA;
    c->cursor = arrow;
    c->background = (HBRUSH)(COLOR_3DFACE + 1);
    c->system = true;
    R().classes.push_back(std::move(c));
}

Window* TopLevelOf(Window* w) {
    while (w && w->parent)
        w = w->parent;
    return w;
}

void NotifyParent(Window* control, UINT code) {
    if (!control || !control->parent)
        return;
    Send(control->parent, WM_COMMAND, MAKEWPARAM((WORD)control->id, code), (LPARAM)control->handle);
}

// Destroys one window and its children, children first for WM_DESTROY's successors as Windows does: the window
// gets WM_DESTROY before its children, and WM_NCDESTROY after theirs.
static void DestroyTree(Window* w) {
    w->destroying = true;
    // Owned top-level windows go first, before the owner hears WM_DESTROY.
    std::vector<HWND> owned;
    for (Window* t : R().topLevel)
        if (t->owner == w)
            owned.push_back(t->handle);
    for (HWND o : owned)
        if (Window* t = FromHandle(o); t && !t->destroying)
            DestroyWindow(o);
    Send(w, WM_DESTROY, 0, 0);
    // Children may be destroyed by the handler; copy the list.
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids)
        if (Window* c = FromHandle(k); c && !c->destroying)
            DestroyTree(c);
    ForgetWindow(w);
    DropTimers(w->handle);
    Send(w, WM_NCDESTROY, 0, 0);
    RemovePosted([h = w->handle](const MSG& m) { return m.hwnd == h; });
    Unlink(w);
    for (Window* t : R().topLevel)
        if (t->owner == w)
            t->owner = nullptr;
    R().windows.erase(w->handle);
}

void DestroyAllWindows() {
    while (!R().topLevel.empty()) {
        Window* w = R().topLevel.front();
        HWND h = w->handle;
        DestroyWindow(h);
        if (FromHandle(h)) // a window that refused to go: drop it quietly
        {
            Unlink(w);
            R().windows.erase(h);
        }
    }
}

} // namespace Win32User

using namespace Win32User;

// ---------------------------------------------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------------------------------------------
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    EnsureSystemClasses();
    for (auto& c : R().classes)
        if (!c->system && c->instance == wc->hInstance && SameName(c->name, wc->lpszClassName))
            return 0; // ERROR_CLASS_ALREADY_EXISTS
    auto c = std::make_unique<WindowClass>();
    c->name = IS_INTRESOURCE(wc->lpszClassName) ? NameOf(wc->lpszClassName) : wc->lpszClassName;
    c->atom = R().nextAtom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->extra.assign(std::max(0, wc->cbClsExtra), 0);
    ATOM a = c->atom;
    R().classes.push_back(std::move(c));
    return a;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc)
        return 0;
    WNDCLASSEXW ex{sizeof(ex), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra,    wc->hInstance,
                   wc->hIcon,  wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW wc) {
    WindowClass* c = FindClass(className, instance);
    if (!c || !wc)
        return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = nullptr;
    wc->lpszClassName = className;
    wc->hIconSm = c->iconSmall;
    return c->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount) {
    Window* w = FromHandle(hwnd);
    if (!w || !name || maxCount <= 0)
        return 0;
    int n = std::min<int>((int)w->cls->name.size(), maxCount - 1);
    wmemcpy(name, w->cls->name.data(), n);
    name[n] = 0;
    return n;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    WindowClass* c = w->cls;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return (ULONG_PTR)c->background;
    case GCLP_HCURSOR:
        return (ULONG_PTR)c->cursor;
    case GCLP_HICON:
        return (ULONG_PTR)c->icon;
    case GCLP_WNDPROC:
        return (ULONG_PTR)c->proc;
    case GCL_STYLE:
        return c->style;
    case GCW_ATOM:
        return c->atom;
    default:
        if (index >= 0 && index + (int)sizeof(LONG_PTR) <= (int)c->extra.size()) {
            LONG_PTR v;
            memcpy(&v, c->extra.data() + index, sizeof v);
            return (ULONG_PTR)v;
        }
        return 0;
    }
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    ULONG_PTR old = GetClassLongPtrW(hwnd, index);
    WindowClass* c = w->cls;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        c->background = (HBRUSH)value;
        break;
    case GCLP_HCURSOR:
        c->cursor = (HCURSOR)value;
        break;
    case GCLP_HICON:
        c->icon = (HICON)value;
        break;
    case GCLP_WNDPROC:
        c->proc = (WNDPROC)value;
        break;
    case GCL_STYLE:
        c->style = (UINT)value;
        break;
    default:
        if (index >= 0 && index + (int)sizeof(LONG_PTR) <= (int)c->extra.size())
            memcpy(c->extra.data() + index, &value, sizeof value);
        else
            return 0;
    }
    return old;
}

// ---------------------------------------------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------------------------------------------
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (Win32Impl::RefusedUnderLoaderLock("CreateWindowExW"))
        return nullptr;
    WindowClass* cls = FindClass(className, instance);
    if (!cls)
        return nullptr;
    Window* parent = nullptr;
    Window* owner = nullptr;
    if (parentHandle == HWND_MESSAGE)
        parentHandle = nullptr;
    if (style & WS_CHILD) {
        parent = FromHandle(parentHandle);
        if (!parent)
            return nullptr; // a child needs a parent
    } else if (parentHandle) {
        owner = TopLevelOf(FromHandle(parentHandle));
    }
    // Overlapped windows always have a caption.
    if (!(style & (WS_CHILD | WS_POPUP)))
        style |= WS_CAPTION | WS_CLIPSIBLINGS;
    if (exStyle & WS_EX_DLGMODALFRAME)
        exStyle |= WS_EX_WINDOWEDGE;

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->handle = (HWND)R().nextHandle;
    R().nextHandle += 4;
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE; // shown after WM_CREATE
    w->exStyle = exStyle;
    w->parent = parent;
    w->owner = owner;
    w->instance = instance;
    if (style & WS_CHILD)
        w->id = (LONG_PTR)menu;
    else
        w->menu = menu;
    w->extra.assign(std::max(0, cls->wndExtra), 0);
    w->thread = GetCurrentThreadId();

    if (x == CW_USEDEFAULT) {
        x = parent ? 0 : 40;
        y = parent ? 0 : 40;
    }
    if (width == CW_USEDEFAULT) {
        width = parent ? 0 : 640;
        height = parent ? 0 : 480;
    }
    w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    R().windows[w->handle] = std::move(owned);
    LinkChild(parent, w, parent != nullptr);

    HWND hwnd = w->handle;
    // Overlapped and thick-frame windows are asked for their size limits before anything else, and held to them.
    if (HasSizeLimits(style)) {
        MINMAXINFO mmi;
        if (!QuerySizeLimits(w, &mmi))
            return nullptr;
        w->rect.right = w->rect.left + std::clamp<LONG>(w->Width(), mmi.ptMinTrackSize.x,
                                                        std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        w->rect.bottom = w->rect.top + std::clamp<LONG>(w->Height(), mmi.ptMinTrackSize.y,
                                                        std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    }
    CREATESTRUCTW cs{param, instance, menu,        parentHandle, height,    width,
                     y,     x,        (LONG)style, windowName,   className, exStyle};
    if (!Send(w, WM_NCCREATE, 0, (LPARAM)&cs)) {
        if (FromHandle(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    }
    if (!FromHandle(hwnd))
        return nullptr;
    w->client = ComputeClient(w, w->rect);
    if (Send(w, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        if (FromHandle(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    }
    if (!FromHandle(hwnd))
        return nullptr;
    w->created = true;
    // Child and pop-up windows hear their size and place now; an overlapped window when it is first shown.
    w->sendSizeMove = true;
    if (style & (WS_CHILD | WS_POPUP))
        SendFirstSizeMove(w);
    if (parent && !(exStyle & WS_EX_NOPARENTNOTIFY) && FromHandle(hwnd))
        Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, (WORD)w->id), (LPARAM)hwnd);
    if ((style & WS_VISIBLE) && FromHandle(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return FromHandle(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (w->destroying)
        return TRUE;
    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, (WORD)w->id), (LPARAM)hwnd);
    if (!(w = FromHandle(hwnd)) || w->destroying)
        return TRUE;
    if (w->Visible())
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(w = FromHandle(hwnd)) || w->destroying)
        return TRUE;
    DestroyTree(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FromHandle(hwnd) != nullptr; }

// ---------------------------------------------------------------------------------------------------------------
// Window data
// ---------------------------------------------------------------------------------------------------------------
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE:
        return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT:
        return (LONG_PTR)(w->parent ? w->parent->handle : w->owner ? w->owner->handle : nullptr);
    case GWL_STYLE:
        return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE:
        return (LONG_PTR)(LONG)w->exStyle;
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return w->id;
    }
    if (w->dialog) {
        if (index == DWLP_MSGRESULT)
            return w->dialog->msgResult;
        if (index == DWLP_DLGPROC)
            return (LONG_PTR)w->dialog->proc;
        if (index == DWLP_USER)
            return w->dialog->user;
    }
    if (index >= 0 && index + (int)sizeof(LONG_PTR) <= (int)w->extra.size()) {
        LONG_PTR v;
        memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        w->proc = (WNDPROC)value;
        return old;
    case GWLP_HINSTANCE:
        w->instance = (HINSTANCE)value;
        return old;
    case GWLP_HWNDPARENT:
        if (!w->parent)
            w->owner = TopLevelOf(FromHandle((HWND)value));
        return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        STYLESTRUCT ss{(DWORD)old, (DWORD)value};
        WPARAM which = (WPARAM)index;
        Send(w, WM_STYLECHANGING, which, (LPARAM)&ss);
        if (!(w = FromHandle(hwnd)))
            return old;
        if (index == GWL_STYLE)
            w->style = ss.styleNew;
        else
            w->exStyle = ss.styleNew;
        Send(w, WM_STYLECHANGED, which, (LPARAM)&ss);
        return old;
    }
    case GWLP_USERDATA:
        w->userData = value;
        return old;
    case GWLP_ID:
        w->id = value;
        return old;
    }
    if (w->dialog) {
        if (index == DWLP_MSGRESULT) {
            w->dialog->msgResult = value;
            return old;
        }
        if (index == DWLP_DLGPROC) {
            w->dialog->proc = (DLGPROC)value;
            return old;
        }
        if (index == DWLP_USER) {
            w->dialog->user = value;
            return old;
        }
    }
    if (index >= 0 && index + (int)sizeof(LONG_PTR) <= (int)w->extra.size()) {
        memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    return 0;
}

LONG GetWindowLongW(HWND hwnd, int index) { return (LONG)GetWindowLongPtrW(hwnd, index); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) { return (LONG)SetWindowLongPtrW(hwnd, index, value); }

int GetDlgCtrlID(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->parent ? (int)w->id : 0;
}

int SetWindowTextW(HWND hwnd, LPCWSTR text) {
    Window* w = FromHandle(hwnd);
    return w ? (int)Send(w, WM_SETTEXT, 0, (LPARAM)(text ? text : L"")) : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    Window* w = FromHandle(hwnd);
    if (!w || !text || maxCount <= 0)
        return 0;
    text[0] = 0;
    return (int)Send(w, WM_GETTEXT, (WPARAM)maxCount, (LPARAM)text);
}

int GetWindowTextLengthW(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? (int)Send(w, WM_GETTEXTLENGTH, 0, 0) : 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return w->thread;
}

// Properties are named by a string or by an atom (an integer name).
static std::wstring PropKey(LPCWSTR name) { return NameOf(name); }

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
    Window* w = FromHandle(hwnd);
    if (!w || !name)
        return FALSE;
    w->props[PropKey(name)] = data;
    return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
    Window* w = FromHandle(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(PropKey(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
    Window* w = FromHandle(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(PropKey(name));
    if (it == w->props.end())
        return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

// ---------------------------------------------------------------------------------------------------------------
// The tree
// ---------------------------------------------------------------------------------------------------------------
HWND GetParent(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent ? w->parent->handle : nullptr;
    if (w->style & WS_POPUP)
        return w->owner ? w->owner->handle : nullptr;
    return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = FromHandle(child);
    if (!w)
        return nullptr;
    Window* p = FromHandle(newParent);
    HWND old = w->parent ? w->parent->handle : nullptr;
    bool wasVisible = w->Visible();
    if (wasVisible)
        ShowWindow(child, SW_HIDE);
    Unlink(w);
    w->parent = p;
    if (p)
        w->owner = nullptr;
    LinkChild(p, w, false);
    if (wasVisible)
        ShowWindow(child, SW_SHOW);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent->handle : GetDesktopWindow();
    case GA_ROOT:
        return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        Window* t = TopLevelOf(w);
        while (t->owner)
            t = t->owner;
        return t->handle;
    }
    }
    return nullptr;
}

HWND GetDesktopWindow(void) { return (HWND)(uintptr_t)0x1000; }

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    auto& sibs = w->parent ? w->parent->children : R().topLevel;
    auto it = std::find(sibs.begin(), sibs.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return sibs.empty() ? nullptr : sibs.front()->handle;
    case GW_HWNDLAST:
        return sibs.empty() ? nullptr : sibs.back()->handle;
    case GW_HWNDNEXT:
        return (it == sibs.end() || it + 1 == sibs.end()) ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV:
        return (it == sibs.begin() || it == sibs.end()) ? nullptr : (*(it - 1))->handle;
    case GW_OWNER:
        return w->owner ? w->owner->handle : nullptr;
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_ENABLEDPOPUP:
        for (Window* t : R().topLevel)
            if (t->owner == w && t->Visible() && !(t->style & WS_DISABLED))
                return t->handle;
        return nullptr;
    }
    return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd)
        return R().topLevel.empty() ? nullptr : R().topLevel.front()->handle;
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

BOOL IsChild(HWND parentHandle, HWND hwnd) {
    Window* p = FromHandle(parentHandle);
    Window* w = FromHandle(hwnd);
    if (!p || !w)
        return FALSE;
    for (Window* a = w->parent; a; a = a->parent)
        if (a == p)
            return TRUE;
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = FromHandle(dialog);
    if (!d)
        return nullptr;
    for (Window* c : d->children)
        if ((int)c->id == id)
            return c->handle;
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    for (Window* w : R().topLevel)
        list.push_back(w->handle);
    for (HWND h : list)
        if (FromHandle(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

static void CollectDescendants(Window* w, std::vector<HWND>& out) {
    for (Window* c : w->children) {
        out.push_back(c->handle);
        CollectDescendants(c, out);
    }
}

BOOL EnumChildWindows(HWND parentHandle, WNDENUMPROC proc, LPARAM lParam) {
    Window* p = FromHandle(parentHandle);
    if (!p)
        return EnumWindows(proc, lParam);
    std::vector<HWND> list;
    CollectDescendants(p, list);
    for (HWND h : list)
        if (FromHandle(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    for (Window* w : R().topLevel) {
        if (className && !(IS_INTRESOURCE(className) ? w->cls->atom == (ATOM)(ULONG_PTR)className
                                                     : SameName(w->cls->name, className)))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return w->handle;
    }
    return nullptr;
}

HWND GetLastActivePopup(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    // The most recently activated enabled, visible window owned by it; here the topmost such in the z-order.
    for (Window* t : R().topLevel)
        if (t->owner == w && t->Visible() && !(t->style & WS_DISABLED))
            return t->handle;
    return hwnd;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, msg, wParam, lParam) : 0;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    static std::map<std::wstring, UINT>* table = new std::map<std::wstring, UINT>;
    if (!name || !*name)
        return 0;
    std::wstring key;
    for (const wchar_t* p = name; *p; ++p)
        key += (wchar_t)std::towlower(*p);
    auto it = table->find(key);
    if (it != table->end())
        return it->second;
    UINT id = 0xC000 + (UINT)table->size();
    (*table)[key] = id;
    return id;
}
