// Response tables: each class with DECLARE_RESPONSE_TABLE owns one static table of message -> handler entries,
// and its Find searches that table before handing the search to its bases, so the most derived handler wins.
#pragma once

#include <owl/defs.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

struct TResponseTableEntry {
    enum TKind : unsigned {
        End = 0,
        Message,       // a window message (Msg)
        Command,       // WM_COMMAND from a menu, accelerator or gadget (Id)
        CommandEnable, // command-enable query for Id (the enabler travels in lParam)
        ChildNotify,   // WM_COMMAND notification Code from the child with Id, handled by the parent
        ChildNotifyAll,
        NotifyAtChild, // a notification Code handled by the child control itself
    };
    TKind Kind;
    UINT Msg;
    UINT Id;
    UINT Code;
    // Calls the handler on the object of the table's class.
    LRESULT (*Dispatch)(void* object, WPARAM wParam, LPARAM lParam);
};

struct TEventInfo {
    TEventInfo(TResponseTableEntry::TKind kind, UINT msg, UINT id = 0, UINT code = 0)
        : Kind(kind), Msg(msg), Id(id), Code(code) {}
    static TEventInfo ForMessage(UINT msg) { return TEventInfo(TResponseTableEntry::Message, msg); }

    TResponseTableEntry::TKind Kind;
    UINT Msg;
    UINT Id;
    UINT Code;
    // Set by a successful Find: the entry, and the object adjusted to the class whose table holds it.
    const TResponseTableEntry* Entry = nullptr;
    void* Object = nullptr;
};

class TEventHandler {
public:
    virtual ~TEventHandler() = default;
    virtual bool Find(TEventInfo& info);
    // Calls the entry that Find stored.
    static LRESULT Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam) {
        return info.Entry->Dispatch(info.Object, wParam, lParam);
    }

protected:
    static bool SearchEntries(const TResponseTableEntry* entries, TEventInfo& info, void* object);
};

} // namespace owl
PLATFORM_VISIBLE_END

// Inside a class: declares its table and Find; leaves the access at public.
#define DECLARE_RESPONSE_TABLE(cls)                                                                                    \
private:                                                                                                               \
    static const ::owl::TResponseTableEntry __entries[];                                                               \
    typedef cls TMyClass;                                                                                              \
                                                                                                                       \
public:                                                                                                                \
    bool Find(::owl::TEventInfo& eventInfo) override

#define OWL_RESPONSE_TABLE_FIND_BEGIN(cls)                                                                             \
    bool cls::Find(::owl::TEventInfo& eventInfo) {                                                                     \
        if (SearchEntries(__entries, eventInfo, static_cast<void*>(this)))                                             \
            return true;

#define DEFINE_RESPONSE_TABLE(cls)                                                                                     \
    OWL_RESPONSE_TABLE_FIND_BEGIN(cls)                                                                                 \
    return false;                                                                                                      \
    }                                                                                                                  \
    const ::owl::TResponseTableEntry cls::__entries[] = {

#define DEFINE_RESPONSE_TABLE1(cls, b1)                                                                                \
    OWL_RESPONSE_TABLE_FIND_BEGIN(cls)                                                                                 \
    return b1::Find(eventInfo);                                                                                        \
    }                                                                                                                  \
    const ::owl::TResponseTableEntry cls::__entries[] = {

#define DEFINE_RESPONSE_TABLE2(cls, b1, b2)                                                                            \
    OWL_RESPONSE_TABLE_FIND_BEGIN(cls)                                                                                 \
    return b1::Find(eventInfo) || b2::Find(eventInfo);                                                                 \
    }                                                                                                                  \
    const ::owl::TResponseTableEntry cls::__entries[] = {

#define DEFINE_RESPONSE_TABLE3(cls, b1, b2, b3)                                                                        \
    OWL_RESPONSE_TABLE_FIND_BEGIN(cls)                                                                                 \
    return b1::Find(eventInfo) || b2::Find(eventInfo) || b3::Find(eventInfo);                                          \
    }                                                                                                                  \
    const ::owl::TResponseTableEntry cls::__entries[] = {

#define END_RESPONSE_TABLE                                                                                             \
    { ::owl::TResponseTableEntry::End, 0, 0, 0, nullptr }                                                              \
    }

// Building blocks of the entry macros: the handler runs on the table's own class.
#define OWL_ENTRY(kind, msg, id, code, body)                                                                           \
    {::owl::TResponseTableEntry::kind, (UINT)(msg), (UINT)(id), (UINT)(code),                                          \
     [](void* object_, WPARAM wParam_, LPARAM lParam_) -> LRESULT {                                                    \
         TMyClass* self_ = static_cast<TMyClass*>(object_);                                                            \
         (void)self_;                                                                                                  \
         (void)wParam_;                                                                                                \
         (void)lParam_;                                                                                                \
         body                                                                                                          \
     }},

#define OWL_MSG_VOID(msg, call) OWL_ENTRY(Message, msg, 0, 0, self_->call; return 0;)
#define OWL_MSG_RESULT(msg, call) OWL_ENTRY(Message, msg, 0, 0, return (LRESULT)(self_->call);)

#define OWL_LPARAM_POINT ::owl::TPoint(int(short(LOWORD(lParam_))), int(short(HIWORD(lParam_))))
#define OWL_LPARAM_SIZE ::owl::TSize(LOWORD(lParam_), HIWORD(lParam_))

// Generic entries.
#define EV_MESSAGE(msg, method) OWL_MSG_RESULT(msg, method(wParam_, lParam_))
#define EV_COMMAND(id, method) OWL_ENTRY(Command, 0, id, 0, self_->method(); return 0;)
#define EV_COMMAND_AND_ID(id, method) OWL_ENTRY(Command, 0, id, 0, self_->method((WPARAM)(id)); return 0;)
#define EV_COMMAND_ENABLE(id, method)                                                                                  \
    OWL_ENTRY(CommandEnable, 0, id, 0, self_->method(*reinterpret_cast<::owl::TCommandEnabler*>(lParam_)); return 0;)
#define EV_CHILD_NOTIFY(id, code, method) OWL_ENTRY(ChildNotify, 0, id, code, self_->method(); return 0;)
#define EV_CHILD_NOTIFY_AND_CODE(id, code, method)                                                                     \
    OWL_ENTRY(ChildNotify, 0, id, code, self_->method((UINT)(code)); return 0;)
#define EV_CHILD_NOTIFY_ALL_CODES(id, method)                                                                          \
    OWL_ENTRY(ChildNotifyAll, 0, id, 0, self_->method((UINT)wParam_); return 0;)
#define EV_NOTIFY_AT_CHILD(code, method) OWL_ENTRY(NotifyAtChild, 0, 0, code, self_->method(); return 0;)

#define EV_BN_CLICKED(id, method) EV_CHILD_NOTIFY(id, BN_CLICKED, method)
#define EV_EN_CHANGE(id, method) EV_CHILD_NOTIFY(id, EN_CHANGE, method)
#define EV_EN_KILLFOCUS(id, method) EV_CHILD_NOTIFY(id, EN_KILLFOCUS, method)
#define EV_EN_SETFOCUS(id, method) EV_CHILD_NOTIFY(id, EN_SETFOCUS, method)
#define EV_CBN_SELCHANGE(id, method) EV_CHILD_NOTIFY(id, CBN_SELCHANGE, method)
#define EV_CBN_EDITCHANGE(id, method) EV_CHILD_NOTIFY(id, CBN_EDITCHANGE, method)
#define EV_CBN_DROPDOWN(id, method) EV_CHILD_NOTIFY(id, CBN_DROPDOWN, method)
#define EV_CBN_KILLFOCUS(id, method) EV_CHILD_NOTIFY(id, CBN_KILLFOCUS, method)
#define EV_LBN_SELCHANGE(id, method) EV_CHILD_NOTIFY(id, LBN_SELCHANGE, method)
#define EV_LBN_DBLCLK(id, method) EV_CHILD_NOTIFY(id, LBN_DBLCLK, method)

// Window messages, with OWL's handler signatures.
#define EV_WM_CREATE OWL_MSG_RESULT(WM_CREATE, EvCreate(*reinterpret_cast<CREATESTRUCTW*>(lParam_)))
#define EV_WM_DESTROY OWL_MSG_VOID(WM_DESTROY, EvDestroy())
#define EV_WM_NCDESTROY OWL_MSG_VOID(WM_NCDESTROY, EvNCDestroy())
#define EV_WM_CLOSE OWL_MSG_VOID(WM_CLOSE, EvClose())
#define EV_WM_PAINT OWL_MSG_VOID(WM_PAINT, EvPaint())
#define EV_WM_ERASEBKGND OWL_MSG_RESULT(WM_ERASEBKGND, EvEraseBkgnd(reinterpret_cast<HDC>(wParam_)))
#define EV_WM_SIZE OWL_MSG_VOID(WM_SIZE, EvSize((UINT)wParam_, OWL_LPARAM_SIZE))
#define EV_WM_MOVE OWL_MSG_VOID(WM_MOVE, EvMove(OWL_LPARAM_POINT))
#define EV_WM_WINDOWPOSCHANGED                                                                                         \
    OWL_MSG_VOID(WM_WINDOWPOSCHANGED, EvWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam_)))
#define EV_WM_WINDOWPOSCHANGING                                                                                        \
    OWL_MSG_VOID(WM_WINDOWPOSCHANGING, EvWindowPosChanging(*reinterpret_cast<WINDOWPOS*>(lParam_)))
#define EV_WM_TIMER OWL_MSG_VOID(WM_TIMER, EvTimer((UINT)wParam_))
#define EV_WM_SETFOCUS OWL_MSG_VOID(WM_SETFOCUS, EvSetFocus(reinterpret_cast<HWND>(wParam_)))
#define EV_WM_KILLFOCUS OWL_MSG_VOID(WM_KILLFOCUS, EvKillFocus(reinterpret_cast<HWND>(wParam_)))
#define EV_WM_ENABLE OWL_MSG_VOID(WM_ENABLE, EvEnable(wParam_ != 0))
#define EV_WM_SHOWWINDOW OWL_MSG_VOID(WM_SHOWWINDOW, EvShowWindow(wParam_ != 0, (UINT)lParam_))
#define EV_WM_SYSCOLORCHANGE OWL_MSG_VOID(WM_SYSCOLORCHANGE, EvSysColorChange())
#define EV_WM_THEMECHANGED OWL_MSG_VOID(WM_THEMECHANGED, EvThemeChanged())
#define EV_WM_CANCELMODE OWL_MSG_VOID(WM_CANCELMODE, EvCancelMode())
#define EV_WM_CAPTURECHANGED OWL_MSG_VOID(WM_CAPTURECHANGED, EvCaptureChanged(reinterpret_cast<HWND>(lParam_)))
#define EV_WM_ACTIVATEAPP OWL_MSG_VOID(WM_ACTIVATEAPP, EvActivateApp(wParam_ != 0, (DWORD)lParam_))
#define EV_WM_MOUSEACTIVATE                                                                                            \
    OWL_MSG_RESULT(WM_MOUSEACTIVATE, EvMouseActivate(reinterpret_cast<HWND>(wParam_), LOWORD(lParam_), HIWORD(lParam_)))
#define EV_WM_MOUSEMOVE OWL_MSG_VOID(WM_MOUSEMOVE, EvMouseMove((UINT)wParam_, OWL_LPARAM_POINT))
#define EV_WM_MOUSELEAVE OWL_MSG_VOID(WM_MOUSELEAVE, EvMouseLeave())
#define EV_WM_LBUTTONDOWN OWL_MSG_VOID(WM_LBUTTONDOWN, EvLButtonDown((UINT)wParam_, OWL_LPARAM_POINT))
#define EV_WM_LBUTTONUP OWL_MSG_VOID(WM_LBUTTONUP, EvLButtonUp((UINT)wParam_, OWL_LPARAM_POINT))
#define EV_WM_LBUTTONDBLCLK OWL_MSG_VOID(WM_LBUTTONDBLCLK, EvLButtonDblClk((UINT)wParam_, OWL_LPARAM_POINT))
#define EV_WM_RBUTTONDOWN OWL_MSG_VOID(WM_RBUTTONDOWN, EvRButtonDown((UINT)wParam_, OWL_LPARAM_POINT))
#define EV_WM_RBUTTONUP OWL_MSG_VOID(WM_RBUTTONUP, EvRButtonUp((UINT)wParam_, OWL_LPARAM_POINT))
#define EV_WM_RBUTTONDBLCLK OWL_MSG_VOID(WM_RBUTTONDBLCLK, EvRButtonDblClk((UINT)wParam_, OWL_LPARAM_POINT))
#define EV_WM_MBUTTONDOWN OWL_MSG_VOID(WM_MBUTTONDOWN, EvMButtonDown((UINT)wParam_, OWL_LPARAM_POINT))
#define EV_WM_MOUSEWHEEL                                                                                               \
    OWL_MSG_VOID(WM_MOUSEWHEEL, EvMouseWheel(LOWORD(wParam_), (short)HIWORD(wParam_), OWL_LPARAM_POINT))
#define EV_WM_KEYDOWN OWL_MSG_VOID(WM_KEYDOWN, EvKeyDown((UINT)wParam_, LOWORD(lParam_), HIWORD(lParam_)))
#define EV_WM_KEYUP OWL_MSG_VOID(WM_KEYUP, EvKeyUp((UINT)wParam_, LOWORD(lParam_), HIWORD(lParam_)))
#define EV_WM_CHAR OWL_MSG_VOID(WM_CHAR, EvChar((UINT)wParam_, LOWORD(lParam_), HIWORD(lParam_)))
#define EV_WM_SYSKEYDOWN OWL_MSG_VOID(WM_SYSKEYDOWN, EvSysKeyDown((UINT)wParam_, LOWORD(lParam_), HIWORD(lParam_)))
#define EV_WM_GETDLGCODE OWL_MSG_RESULT(WM_GETDLGCODE, EvGetDlgCode(reinterpret_cast<const MSG*>(lParam_)))
#define EV_WM_NCHITTEST OWL_MSG_RESULT(WM_NCHITTEST, EvNCHitTest(OWL_LPARAM_POINT))
#define EV_WM_NCCALCSIZE                                                                                               \
    OWL_MSG_RESULT(WM_NCCALCSIZE, EvNCCalcSize(wParam_ != 0, *reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam_)))
#define EV_WM_NCPAINT OWL_MSG_VOID(WM_NCPAINT, EvNCPaint(reinterpret_cast<HRGN>(wParam_)))
#define EV_WM_SETCURSOR                                                                                                \
    OWL_MSG_RESULT(WM_SETCURSOR, EvSetCursor(reinterpret_cast<HWND>(wParam_), LOWORD(lParam_), HIWORD(lParam_)))
#define EV_WM_CONTEXTMENU                                                                                              \
    OWL_MSG_VOID(WM_CONTEXTMENU, EvContextMenu(reinterpret_cast<HWND>(wParam_), int(short(LOWORD(lParam_))),           \
                                               int(short(HIWORD(lParam_)))))
#define EV_WM_HSCROLL                                                                                                  \
    OWL_MSG_VOID(WM_HSCROLL, EvHScroll(LOWORD(wParam_), (short)HIWORD(wParam_), reinterpret_cast<HWND>(lParam_)))
#define EV_WM_VSCROLL                                                                                                  \
    OWL_MSG_VOID(WM_VSCROLL, EvVScroll(LOWORD(wParam_), (short)HIWORD(wParam_), reinterpret_cast<HWND>(lParam_)))
#define EV_WM_HELP OWL_MSG_VOID(WM_HELP, EvHelp(*reinterpret_cast<const HELPINFO*>(lParam_)))
#define EV_WM_MEASUREITEM                                                                                              \
    OWL_MSG_VOID(WM_MEASUREITEM, EvMeasureItem((UINT)wParam_, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam_)))
#define EV_WM_DRAWITEM                                                                                                 \
    OWL_MSG_VOID(WM_DRAWITEM, EvDrawItem((UINT)wParam_, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam_)))
#define EV_WM_CTLCOLORBTN                                                                                              \
    OWL_MSG_RESULT(WM_CTLCOLORBTN,                                                                                     \
                   EvCtlColor(reinterpret_cast<HDC>(wParam_), reinterpret_cast<HWND>(lParam_), CTLCOLOR_BTN))
#define EV_WM_GETTEXT OWL_MSG_RESULT(WM_GETTEXT, EvGetText((UINT)wParam_, reinterpret_cast<LPWSTR>(lParam_)))
#define EV_WM_GETTEXTLENGTH OWL_MSG_RESULT(WM_GETTEXTLENGTH, EvGetTextLength())
#define EV_WM_PRINT OWL_MSG_VOID(WM_PRINT, EvPrint(reinterpret_cast<HDC>(wParam_), (UINT)lParam_))
#define EV_WM_PRINTCLIENT OWL_MSG_VOID(WM_PRINTCLIENT, EvPrintClient(reinterpret_cast<HDC>(wParam_), (UINT)lParam_))
#define EV_WM_INITDIALOG OWL_MSG_RESULT(WM_INITDIALOG, EvInitDialog(reinterpret_cast<HWND>(wParam_)))
#define EV_WM_COMMAND                                                                                                  \
    OWL_MSG_RESULT(WM_COMMAND, EvCommand(LOWORD(wParam_), reinterpret_cast<HWND>(lParam_), HIWORD(wParam_)))
