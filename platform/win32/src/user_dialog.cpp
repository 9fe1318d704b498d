// The dialog manager: dialogs from DLGTEMPLATE(EX) records, dialog units, the default dialog procedure, keyboard
// navigation (IsDialogMessage) and modal dialogs, whose loop runs the script the test or the host queued.
#include <algorithm>
#include <cwctype>

#include "user_internal.h"
#include "wide_utf8.h"

namespace Win32User {

namespace {

// ---- Reading templates ----------------------------------------------------------------------------------------
struct Reader {
    const BYTE* p;
    const BYTE* end;
    bool ok = true;
    WORD Word() {
        if (p + 2 > end) {
            ok = false;
            return 0;
        }
        WORD v = (WORD)(p[0] | (p[1] << 8));
        p += 2;
        return v;
    }
    DWORD Dword() {
        DWORD lo = Word();
        return lo | ((DWORD)Word() << 16);
    }
    BYTE Byte() {
        if (p >= end) {
            ok = false;
            return 0;
        }
        return *p++;
    }
    std::wstring String() {
        std::u16string s;
        for (WORD c; ok && (c = Word()) != 0;)
            s += (char16_t)c;
        return Win32Impl::Utf16ToWide(s.data(), s.size());
    }
    // A string or an ordinal (0xFFFF, id); `ordinal` is 0 for a string.
    std::wstring NameOrOrdinal(WORD* ordinal) {
        *ordinal = 0;
        if (p + 2 > end) {
            ok = false;
            return {};
        }
        WORD first = (WORD)(p[0] | (p[1] << 8));
        if (first == 0) {
            p += 2;
            return {};
        }
        if (first == 0xFFFF) {
            p += 2;
            *ordinal = Word();
            return {};
        }
        return String();
    }
    void AlignDword(const BYTE* base) {
        size_t off = (size_t)(p - base);
        p = base + ((off + 3) & ~(size_t)3);
    }
};

struct ItemTemplate {
    DWORD style, exStyle, helpId;
    short x, y, cx, cy;
    DWORD id;
    std::wstring cls;
    WORD clsOrdinal;
    std::wstring title;
    WORD titleOrdinal;
    std::vector<BYTE> extra;
};

struct DialogTemplate {
    bool ex = false;
    DWORD style = 0, exStyle = 0, helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu, cls, title;
    WORD menuOrdinal = 0, clsOrdinal = 0;
    bool hasFont = false;
    WORD pointSize = 8, weight = FW_NORMAL;
    BYTE italic = 0, charset = DEFAULT_CHARSET;
    std::wstring face;
    std::vector<ItemTemplate> items;
};

bool Parse(const BYTE* data, size_t size, DialogTemplate& t) {
    Reader r{data, data + size};
    WORD ver = r.Word(), sig = r.Word();
    r.p = data;
    WORD count;
    if (ver == 1 && sig == 0xFFFF) {
        t.ex = true;
        r.Word();
        r.Word();
        t.helpId = r.Dword();
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        t.style = r.Dword();
        t.exStyle = r.Dword();
    }
    count = r.Word();
    t.x = (short)r.Word();
    t.y = (short)r.Word();
    t.cx = (short)r.Word();
    t.cy = (short)r.Word();
    t.menu = r.NameOrOrdinal(&t.menuOrdinal);
    t.cls = r.NameOrOrdinal(&t.clsOrdinal);
    t.title = r.String();
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        t.hasFont = true;
        t.pointSize = r.Word();
        if (t.ex) {
            t.weight = r.Word();
            t.italic = r.Byte();
            t.charset = r.Byte();
        }
        t.face = r.String();
    }
    for (WORD i = 0; i < count && r.ok; ++i) {
        r.AlignDword(data);
        ItemTemplate it{};
        if (t.ex) {
            it.helpId = r.Dword();
            it.exStyle = r.Dword();
            it.style = r.Dword();
        } else {
            it.style = r.Dword();
            it.exStyle = r.Dword();
        }
        it.x = (short)r.Word();
        it.y = (short)r.Word();
        it.cx = (short)r.Word();
        it.cy = (short)r.Word();
        it.id = t.ex ? r.Dword() : r.Word();
        it.cls = r.NameOrOrdinal(&it.clsOrdinal);
        it.title = r.NameOrOrdinal(&it.titleOrdinal);
        WORD extra = r.Word();
        for (WORD k = 0; k < extra && r.ok; ++k)
            it.extra.push_back(r.Byte());
        t.items.push_back(std::move(it));
    }
    return r.ok;
}

const wchar_t* ClassForOrdinal(WORD o) {
    switch (o) {
    case 0x80:
        return L"Button";
    case 0x81:
        return L"Edit";
    case 0x82:
        return L"Static";
    case 0x83:
        return L"ListBox";
    case 0x84:
        return L"ScrollBar";
    case 0x85:
        return L"ComboBox";
    }
    return nullptr;
}

// The dialog base units of a font: the average width of the alphabet and the character height.
void BaseUnits(HFONT font, int* bx, int* by) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE s{};
    const wchar_t* alphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32W(dc, alphabet, 52, &s);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *bx = std::max(1, (int)((s.cx / 26 + 1) / 2));
    *by = std::max(1, (int)tm.tmHeight);
}

DialogState* Dlg(Window* w) {
    if (!w)
        return nullptr;
    if (!w->dialog)
        w->dialog = std::make_unique<DialogState>();
    return w->dialog.get();
}

UINT DlgCode(HWND h, MSG* m = nullptr) { return (UINT)SendMessageW(h, WM_GETDLGCODE, m ? m->wParam : 0, (LPARAM)m); }

bool IsPushButton(HWND h) { return (DlgCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

HWND FindDefButton(Window* dlg) {
    for (Window* c : dlg->children)
        if (DlgCode(c->handle) & DLGC_DEFPUSHBUTTON)
            return c->handle;
    return nullptr;
}

// The push button drawn as the default follows the keyboard focus among push buttons, and returns to the
// dialog's default when the focus leaves them.
void SetDefButton(Window* dlg, HWND focus) {
    HWND hwndNew = focus && IsPushButton(focus) ? focus : nullptr;
    if (!hwndNew) {
        int id = Dlg(dlg)->defId;
        hwndNew = id ? GetDlgItem(dlg->handle, id) : nullptr;
        if (hwndNew && !IsPushButton(hwndNew))
            hwndNew = nullptr;
    }
    HWND old = FindDefButton(dlg);
    if (old && old != hwndNew)
        SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (hwndNew && (DlgCode(hwndNew) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(hwndNew, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void DialogSetFocus(HWND ctl) {
    if (!ctl)
        return;
    if (DlgCode(ctl) & DLGC_HASSETSEL)
        SendMessageW(ctl, EM_SETSEL, 0, -1);
    SetFocus(ctl);
}

bool Navigable(Window* c) { return c->Visible() && !(c->style & WS_DISABLED); }

// The dialog's controls in tab order, descending into WS_EX_CONTROLPARENT children.
void Controls(Window* parent, std::vector<Window*>& out) {
    for (Window* c : parent->children) {
        if (c->exStyle & WS_EX_CONTROLPARENT) {
            if (Navigable(c))
                Controls(c, out);
        } else
            out.push_back(c);
    }
}

// The controls of the dialog behind a handle, in tab order; none when the handle is no window.
std::vector<Window*> DialogControls(HWND dialog) {
    std::vector<Window*> all;
    if (Window* dlg = FromHandle(dialog))
        Controls(dlg, all);
    return all;
}

// Where the control `ctl` stands in `all`, or -1.
int IndexOf(const std::vector<Window*>& all, HWND ctl) {
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->handle == ctl)
            return (int)i;
    return -1;
}

bool Accelerator(Window* dlg, wchar_t ch) {
    ch = (wchar_t)std::towlower(ch);
    std::vector<Window*> all;
    Controls(dlg, all);
    for (size_t i = 0; i < all.size(); ++i) {
        Window* c = all[i];
        if (!Navigable(c))
            continue;
        const std::wstring& t = c->text;
        size_t amp = 0;
        bool hit = false;
        while ((amp = t.find(L'&', amp)) != std::wstring::npos && amp + 1 < t.size()) {
            if (t[amp + 1] == L'&') {
                amp += 2;
                continue;
            }
            hit = (wchar_t)std::towlower(t[amp + 1]) == ch;
            break;
        }
        if (!hit)
            continue;
        UINT code = DlgCode(c->handle);
        if (code & DLGC_STATIC) {
            // A label moves the focus to the next control that takes it.
            for (size_t k = i + 1; k < all.size(); ++k)
                if (Navigable(all[k]) && !(DlgCode(all[k]->handle) & DLGC_STATIC)) {
                    DialogSetFocus(all[k]->handle);
                    return true;
                }
            return true;
        }
        if (code & DLGC_BUTTON) {
            SetFocus(c->handle);
            SendMessageW(c->handle, BM_CLICK, 0, 0);
            return true;
        }
        DialogSetFocus(c->handle);
        return true;
    }
    return false;
}

HWND Create(HINSTANCE instance, const BYTE* data, size_t size, HWND owner, DLGPROC proc, LPARAM param, bool modal,
            const std::wstring& name) {
    DialogTemplate t;
    if (!data || !Parse(data, size ? size : 65536, t))
        return nullptr;
    HFONT font = nullptr;
    bool ownsFont = false;
    if (t.hasFont) {
        LOGFONTW lf{};
        HDC dc = GetDC(nullptr);
        lf.lfHeight = -MulDiv(t.pointSize == 0x7FFF ? 8 : t.pointSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(nullptr, dc);
        lf.lfWeight = t.weight;
        lf.lfItalic = t.italic;
        lf.lfCharSet = t.charset;
        wcsncpy(lf.lfFaceName, t.face.c_str(), LF_FACESIZE - 1);
        font = CreateFontIndirectW(&lf);
        ownsFont = font != nullptr;
    }
    int bx, by;
    BaseUnits(font ? font : (HFONT)GetStockObject(DEFAULT_GUI_FONT), &bx, &by);

    DWORD style = t.style, ex = t.exStyle;
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        style |= WS_CHILD;
        ex |= WS_EX_CONTROLPARENT;
    }
    if (style & DS_MODALFRAME)
        ex |= WS_EX_DLGMODALFRAME;
    bool visible = (style & WS_VISIBLE) != 0;
    style &= ~WS_VISIBLE;
    RECT r{0, 0, MulDiv(t.cx, bx, 4), MulDiv(t.cy, by, 8)};
    AdjustWindowRectEx(&r, style, !t.menu.empty() || t.menuOrdinal, ex);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = MulDiv(t.x, bx, 4), y = MulDiv(t.y, by, 8);
    Window* ownerWin = FromHandle(owner);
    if (!(style & WS_CHILD)) {
        if (style & DS_CENTER) {
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            GetMonitorInfoW(ownerWin ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                     : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY),
                            &mi);
            x = mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - w) / 2;
            y = mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - h) / 2;
        } else if (ownerWin && !(style & DS_ABSALIGN)) {
            POINT o = ClientOriginOnScreen(ownerWin);
            x += o.x;
            y += o.y;
        }
    }
    LPCWSTR cls = t.clsOrdinal ? MAKEINTRESOURCEW(t.clsOrdinal) : !t.cls.empty() ? t.cls.c_str() : WC_DIALOG;
    HWND dlg = CreateWindowExW(ex, cls, t.title.c_str(), style, x, y, w, h, owner, t.menuOrdinal ? nullptr : nullptr,
                               instance, nullptr);
    if (!dlg) {
        if (ownsFont)
            DeleteObject(font);
        return nullptr;
    }
    Window* dw = FromHandle(dlg);
    DialogState* ds = Dlg(dw);
    ds->proc = proc;
    ds->modal = modal;
    ds->font = font;
    ds->ownsFont = ownsFont;
    ds->baseX = bx;
    ds->baseY = by;
    ds->templateName = name;
    if (font)
        SendMessageW(dlg, WM_SETFONT, (WPARAM)font, 0);
    if (!IsWindow(dlg))
        return nullptr;
    for (auto& it : t.items) {
        const wchar_t* ccls = it.clsOrdinal ? ClassForOrdinal(it.clsOrdinal) : it.cls.c_str();
        RECT cr{it.x, it.y, it.x + it.cx, it.y + it.cy};
        MapDialogRect(dlg, &cr);
        LPCWSTR title = it.titleOrdinal ? MAKEINTRESOURCEW(it.titleOrdinal) : it.title.c_str();
        DWORD childStyle = it.style | WS_CHILD, childEx = it.exStyle | WS_EX_NOPARENTNOTIFY;
        // The dialogs' three-dimensional look: a bordered edit or list box gets a sunken client edge in place of
        // the line.
        WindowClass* childClass = ccls ? FindClass(ccls, instance) : nullptr;
        if ((childStyle & WS_BORDER) && childClass &&
            (childClass->proc == ListBoxProc || childClass->proc == EditProc)) {
            childStyle &= ~WS_BORDER;
            childEx |= WS_EX_CLIENTEDGE;
        }
        HWND c = ccls ? CreateWindowExW(childEx, ccls, title, childStyle, cr.left, cr.top, cr.right - cr.left,
                                        cr.bottom - cr.top, dlg, (HMENU)(INT_PTR)it.id, instance,
                                        it.extra.empty() ? nullptr : it.extra.data())
                      : nullptr;
        if (!IsWindow(dlg))
            return nullptr;
        if (!c) {
            if (t.style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dlg);
            return nullptr;
        }
        if (font)
            SendMessageW(c, WM_SETFONT, (WPARAM)font, 0);
        if ((it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !ds->defId && ClassIs(FromHandle(c), L"Button"))
            ds->defId = (int)it.id;
    }
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    // TRUE: the focus goes to the control in wParam, whatever the procedure did meanwhile.
    if (SendMessageW(dlg, WM_INITDIALOG, (WPARAM)first, param) && IsWindow(dlg) && first && IsWindow(first))
        DialogSetFocus(first);
    if (!IsWindow(dlg))
        return nullptr;
    if (visible && !(Dlg(FromHandle(dlg))->ended))
        ShowWindow(dlg, SW_SHOWNORMAL);
    return IsWindow(dlg) ? dlg : nullptr;
}

const BYTE* FindTemplate(HINSTANCE instance, LPCWSTR name, size_t* size) {
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    if (!res)
        return nullptr;
    HGLOBAL g = LoadResource(instance, res);
    *size = SizeofResource(instance, res);
    return g ? (const BYTE*)LockResource(g) : nullptr;
}

std::vector<HWND>& ModalStack() {
    static auto* v = new std::vector<HWND>;
    return *v;
}

INT_PTR RunModal(HINSTANCE instance, const BYTE* data, size_t size, HWND ownerArg, DLGPROC proc, LPARAM param,
                 const std::wstring& name) {
    Window* ow = FromHandle(ownerArg);
    HWND owner = ow ? TopLevelOf(ow)->handle : nullptr;
    bool reenable = owner && IsWindowEnabled(owner);
    if (reenable)
        EnableWindow(owner, FALSE);
    HWND dlg = Create(instance, data, size, owner, proc, param, true, name);
    if (!dlg) {
        if (reenable)
            EnableWindow(owner, TRUE);
        return -1;
    }
    Window* dw = FromHandle(dlg);
    // While it runs, the dialog's loop offers every message to IsDialogMessage, as the system's modal loop does.
    ModalStack().push_back(dlg);
    size_t logIndex = 0;
    std::function<void(HWND)> script;
    bool unexpected = false;
    if (!Dlg(dw)->ended) {
        if (!dw->Visible())
            ShowWindow(dlg, SW_SHOWNORMAL);
        Win32Test::PumpUntilIdle();
        dw = FromHandle(dlg);
        script = TakeDialogScript(dw ? dw->text : std::wstring(), owner, dw ? dw->style : 0, &logIndex);
        if (script && dw && !Dlg(dw)->ended) {
            script(dlg);
            Win32Test::PumpUntilIdle();
        }
        dw = FromHandle(dlg);
        if (dw && !Dlg(dw)->ended) {
            // Not ended by its script (or none was queued): the safe default is Cancel, through the dialog's own
            // handler first.
            unexpected = true;
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dlg, IDCANCEL));
            Win32Test::PumpUntilIdle();
            if ((dw = FromHandle(dlg)) && !Dlg(dw)->ended)
                EndDialog(dlg, IDCANCEL);
        }
    } else {
        // Ended while it was set up: logged, but no script runs.
        logIndex = (size_t)-1;
        TakeDialogScript(L"", owner, 0, nullptr);
    }
    ModalStack().pop_back();
    dw = FromHandle(dlg);
    INT_PTR result = dw ? Dlg(dw)->result : IDCANCEL;
    if (dw)
        DestroyWindow(dlg);
    if (reenable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner) && !GetActiveWindow())
        SetActiveWindow(owner);
    if (logIndex != (size_t)-1)
        SetPromptResult(logIndex, result, unexpected || !script);
    return result;
}

} // namespace

HWND CurrentModalDialog() {
    auto& s = ModalStack();
    while (!s.empty() && !IsWindow(s.back()))
        s.pop_back();
    return s.empty() ? nullptr : s.back();
}

LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(hwnd, msg, wParam, lParam);
}

} // namespace Win32User

using namespace Win32User;

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM param) {
    return Create(instance, (const BYTE*)tmpl, 0, parent, proc, param, false, L"");
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    size_t size = 0;
    const BYTE* data = FindTemplate(instance, name, &size);
    return data ? Create(instance, data, size, parent, proc, param, false, NameOf(name)) : nullptr;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM param) {
    return RunModal(instance, (const BYTE*)tmpl, 0, parent, proc, param, L"");
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    size_t size = 0;
    const BYTE* data = FindTemplate(instance, name, &size);
    if (!data)
        return -1;
    return RunModal(instance, data, size, parent, proc, param, NameOf(name));
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = FromHandle(dialog);
    if (!w)
        return FALSE;
    DialogState* d = Dlg(w);
    d->ended = true;
    d->result = result;
    if (d->modal) {
        Window* owner = w->owner;
        if (owner && !IsWindowEnabled(owner->handle))
            EnableWindow(owner->handle, TRUE);
        if ((w = FromHandle(dialog)))
            SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    return TRUE;
}

LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    DialogState* d = Dlg(w);
    if (d->proc) {
        d->msgResult = 0;
        INT_PTR r = d->proc(hwnd, msg, wParam, lParam);
        if (!(w = FromHandle(hwnd)))
            return r;
        d = Dlg(w);
        if (r) {
            switch (msg) {
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_INITDIALOG:
                return r;
            }
            return d->msgResult;
        }
    }
    switch (msg) {
    case WM_ERASEBKGND: {
        HBRUSH br = (HBRUSH)SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, (LPARAM)hwnd);
        if (!br)
            br = GetSysColorBrush(COLOR_3DFACE);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect((HDC)wParam, &rc, br);
        return 1;
    }
    case WM_SHOWWINDOW:
        if (!wParam) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd, f))
                d->lastFocus = f;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd, f))
                d->lastFocus = f;
            return 0;
        }
        [[fallthrough]];
    case WM_SETFOCUS: {
        HWND target = IsWindow(d->lastFocus) && IsChild(hwnd, d->lastFocus) ? d->lastFocus
                                                                            : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target && GetFocus() != target)
            DialogSetFocus(target);
        return 0;
    }
    case DM_SETDEFID: {
        d->defId = (int)wParam;
        HWND f = GetFocus();
        SetDefButton(w, f && IsChild(hwnd, f) ? f : nullptr);
        return TRUE;
    }
    case DM_GETDEFID:
        // Zero without a default push button, as documented (Wine answers IDOK).
        return d->defId ? MAKELONG(d->defId, DC_HASDEFID) : 0;
    case WM_NEXTDLGCTL: {
        HWND target = lParam ? (HWND)wParam : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target && (target == hwnd || IsChild(hwnd, target))) {
            SetDefButton(w, target);
            DialogSetFocus(target);
        }
        return 0;
    }
    case WM_CLOSE:
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(hwnd, IDCANCEL));
        return 0;
    case WM_NCDESTROY:
        if (d->ownsFont && d->font) {
            DeleteObject(d->font);
            d->font = nullptr;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_GETFONT:
        return (LRESULT)d->font;
    case WM_SETFONT:
        d->font = (HFONT)wParam;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    Window* dlg = FromHandle(dialog);
    if (!dlg || !msg || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    HWND h = msg->hwnd;
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = DlgCode(h, msg);
        if (code & DLGC_WANTMESSAGE)
            break;
        switch (msg->wParam) {
        case VK_TAB:
            if (!(code & DLGC_WANTTAB)) {
                SendMessageW(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
                return TRUE;
            }
            break;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP:
            if (!(code & DLGC_WANTARROWS)) {
                bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                HWND next = GetNextDlgGroupItem(dialog, h, previous);
                if (next && DlgCode(next, msg) == (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
                    SetFocus(next);
                    if ((GetWindowLongW(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                        SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
                        SendMessageW(next, BM_CLICK, 1, 0);
                } else if (next)
                    SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)next, 1);
                return TRUE;
            }
            break;
        case VK_ESCAPE:
        case VK_CANCEL:
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
            return TRUE;
        case VK_RETURN: {
            HWND f = GetFocus();
            if (f && IsChild(dialog, f) && (DlgCode(f) & DLGC_DEFPUSHBUTTON)) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(f), BN_CLICKED), (LPARAM)f);
            } else {
                DWORD dw = (DWORD)SendMessageW(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(dw) == DC_HASDEFID) {
                    HWND def = GetDlgItem(dialog, LOWORD(dw));
                    if (!def || IsWindowEnabled(def))
                        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(dw), BN_CLICKED), (LPARAM)def);
                } else
                    SendMessageW(dialog, WM_COMMAND, IDOK, (LPARAM)GetDlgItem(dialog, IDOK));
            }
            return TRUE;
        }
        }
        break;
    }
    case WM_CHAR: {
        UINT code = DlgCode(h, msg);
        if ((code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) || (msg->wParam == L'\t' && (code & DLGC_WANTTAB)))
            break;
        if (msg->wParam == L'\t' || msg->wParam == L'\r' || msg->wParam == 0x1B)
            return TRUE; // already handled as keys
        if (Accelerator(dlg, (wchar_t)msg->wParam))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (Accelerator(dlg, (wchar_t)msg->wParam))
            return TRUE;
        break;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    Window* w = FromHandle(dialog);
    if (!w || !rect)
        return FALSE;
    DialogState* d = Dlg(w);
    if (!d->baseX)
        BaseUnits(d->font ? d->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT), &d->baseX, &d->baseY);
    rect->left = MulDiv(rect->left, d->baseX, 4);
    rect->right = MulDiv(rect->right, d->baseX, 4);
    rect->top = MulDiv(rect->top, d->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, d->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits(void) {
    int bx, by;
    BaseUnits((HFONT)GetStockObject(SYSTEM_FONT), &bx, &by);
    return MAKELONG(bx, by);
}

HWND GetNextDlgTabItem(HWND dialog, HWND ctl, BOOL previous) {
    std::vector<Window*> all = DialogControls(dialog);
    int n = (int)all.size();
    if (!n)
        return nullptr;
    int start = IndexOf(all, ctl);
    // From no control: forward finds the first tab stop; backward finds none (as Wine answers; the reference
    // says only that a null control fails).
    if (start < 0 && previous)
        return nullptr;
    if (start < 0)
        start = n - 1; // so that the first step lands on the first control
    for (int k = 1; k <= n; ++k) {
        int i = ((start + (previous ? -k : k)) % n + n) % n;
        if (Navigable(all[i]) && (all[i]->style & WS_TABSTOP))
            return all[i]->handle;
    }
    return ctl;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND ctl, BOOL previous) {
    std::vector<Window*> all = DialogControls(dialog);
    int n = (int)all.size();
    if (!n)
        return nullptr;
    int at = std::max(IndexOf(all, ctl), 0);
    int first = at;
    while (first > 0 && !(all[first]->style & WS_GROUP))
        --first;
    int last = at + 1;
    while (last < n && !(all[last]->style & WS_GROUP))
        ++last;
    int size = last - first;
    for (int k = 1; k <= size; ++k) {
        int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
        if (Navigable(all[i]))
            return all[i]->handle;
    }
    return ctl;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND h = GetDlgItem(dialog, id);
    return h ? SetWindowTextW(h, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
    HWND h = GetDlgItem(dialog, id);
    if (!h) {
        if (text && maxCount > 0)
            text[0] = 0;
        return 0;
    }
    return (UINT)GetWindowTextW(h, text, maxCount);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    std::wstring t = isSigned ? std::to_wstring((int)value) : std::to_wstring(value);
    return SetDlgItemTextW(dialog, id, t.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    wchar_t buf[64];
    GetDlgItemTextW(dialog, id, buf, 64);
    wchar_t* p = buf;
    while (*p == L' ')
        ++p;
    wchar_t* end = nullptr;
    long long v = isSigned ? wcstoll(p, &end, 10) : (long long)wcstoull(p, &end, 10);
    bool ok = end != p && *p && (!isSigned ? *p != L'-' : true);
    while (ok && *end == L' ')
        ++end;
    ok = ok && *end == 0 && (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
    if (translated)
        *translated = ok;
    return ok ? (UINT)v : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND h = GetDlgItem(dialog, id);
    if (!h)
        return FALSE;
    SendMessageW(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND h = GetDlgItem(dialog, id);
    return h ? (UINT)SendMessageW(h, BM_GETCHECK, 0, 0) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (HWND h = GetDlgItem(dialog, id))
            SendMessageW(h, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
