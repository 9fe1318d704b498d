// Prompts of the host program's session driver over real Win32. A thread-local CBT hook sees each message box,
// Save As dialog and dialog become active; a thread timer then answers it from inside its own modal loop, as a
// user would (the queued button is pressed; Save As gets the path in its file name field and OK). Popup menus
// are modal too: the menu loop's message filter chooses the queued command with a click on its item. A prompt
// without a matching answer gets the safe default (Cancel, No, Escape) and counts as unexpected.
#include "modal_dialogs.h"
#include "prompt_hooks.h"
#include "win32_test.h"

#include <algorithm>
#include <deque>
#include <set>

namespace Win32Test {
namespace {

// Controls of the common Save As dialog (the file name's combo box, or its edit field in the older layout).
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;
// Asks a menu window for its menu.
constexpr UINT kMenuGetHmenu = 0x01E1;

struct Answer {
    int result = 0;
    std::wstring expect;
    std::wstring path;
    std::function<void(HWND)> script;
};

struct Prompts {
    std::deque<Answer> queues[5];
    std::vector<PromptRecord> log;
    std::set<HWND> answered;   // prompt windows already taken (activation comes more than once)
    std::vector<HWND> waiting; // prompt windows that became active, answered when the timer comes
    HWND menuWindow = nullptr; // a popup menu window that came up and is not answered yet
    bool installed = false;
};

Prompts& P() {
    static auto* prompts = new Prompts;
    return *prompts;
}

std::deque<Answer>& Queue(PromptKind kind) { return P().queues[int(kind)]; }

// The first answer of the kind, when its expected text occurs in `text`.
Answer* Next(PromptKind kind, const std::wstring& text) {
    auto& q = Queue(kind);
    if (q.empty())
        return nullptr;
    Answer& a = q.front();
    return a.expect.empty() || text.find(a.expect) != std::wstring::npos ? &a : nullptr;
}

bool IsClass(HWND hwnd, const wchar_t* name) {
    wchar_t actual[64] = {};
    GetClassNameW(hwnd, actual, 64);
    return lstrcmpiW(actual, name) == 0;
}

std::wstring TextOf(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(n > 0 ? n : 0) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), int(text.size()));
    text.resize(wcslen(text.c_str()));
    return text;
}

bool IsMessageBox(HWND box) {
    // A message box is the system's own dialog (Wine gives it no instance, Windows user32's) with its text in a
    // static control of id 0xFFFF; the module's and the host's dialogs come from their DLLs' resources, where
    // 0xFFFF is the id of every label.
    const HINSTANCE instance = HINSTANCE(GetWindowLongPtrW(box, GWLP_HINSTANCE));
    HWND text = GetDlgItem(box, 0xFFFF);
    return (!instance || instance == GetModuleHandleW(L"user32.dll") || instance == GetModuleHandleW(nullptr)) &&
           text && IsClass(text, L"Static");
}

bool IsSaveAs(HWND dialog) {
    return GetDlgItem(dialog, kFileNameCombo) != nullptr || GetDlgItem(dialog, kFileNameEdit) != nullptr;
}

// Presses the button as a user would; false when the window has no such enabled button.
bool Press(HWND window, int id) {
    HWND button = GetDlgItem(window, id);
    if (!button || !IsWindowEnabled(button))
        return false;
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
}

bool StillOpen(HWND window) { return IsWindow(window) && IsWindowVisible(window); }

// What the box shows: its text, its icon and its buttons, as the MB_* flags that would make it.
void DescribeMessageBox(HWND box, PromptRecord& rec) {
    std::wstring longest;
    UINT icon = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsClass(child, L"Static"))
            continue;
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            HICON shown = HICON(SendMessageW(child, STM_GETICON, 0, 0));
            if (shown == LoadIconW(nullptr, IDI_HAND))
                icon = MB_ICONHAND;
            else if (shown == LoadIconW(nullptr, IDI_QUESTION))
                icon = MB_ICONQUESTION;
            else if (shown == LoadIconW(nullptr, IDI_EXCLAMATION))
                icon = MB_ICONEXCLAMATION;
            else if (shown == LoadIconW(nullptr, IDI_ASTERISK))
                icon = MB_ICONASTERISK;
            continue;
        }
        std::wstring text = TextOf(child);
        if (GetDlgCtrlID(child) == 0xFFFF || text.size() > longest.size())
            longest = text;
        if (GetDlgCtrlID(child) == 0xFFFF)
            break;
    }
    auto has = [box](int id) { return GetDlgItem(box, id) != nullptr; };
    UINT type = MB_OK;
    if (has(IDABORT) && has(IDRETRY))
        type = MB_ABORTRETRYIGNORE;
    else if (has(IDYES) && has(IDCANCEL))
        type = MB_YESNOCANCEL;
    else if (has(IDYES))
        type = MB_YESNO;
    else if (has(IDRETRY))
        type = MB_RETRYCANCEL;
    else if (has(IDTRYAGAIN))
        type = MB_CANCELTRYCONTINUE;
    else if (has(IDOK) && has(IDCANCEL))
        type = MB_OKCANCEL;
    rec.text = longest;
    rec.title = TextOf(box);
    rec.flags = type | icon;
}

int SafeAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

void AnswerMessageBox(HWND box) {
    PromptRecord rec;
    rec.kind = PromptKind::MessageBox;
    rec.owner = GetWindow(box, GW_OWNER);
    DescribeMessageBox(box, rec);
    int answer = 0;
    if (Answer* a = Next(PromptKind::MessageBox, rec.text)) {
        answer = a->result;
        Queue(PromptKind::MessageBox).pop_front();
        if (!GetDlgItem(box, answer)) // a button the box does not have
            answer = 0;
    }
    if (!answer) {
        answer = SafeAnswer(rec.flags);
        rec.unexpected = true;
    }
    rec.result = answer;
    const size_t index = P().log.size();
    P().log.push_back(rec);
    if (!Press(box, answer)) {
        // An MB_OK box answers Escape too.
        P().log[index].unexpected = true;
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    }
}

void AnswerSaveAs(HWND dialog) {
    PromptRecord rec;
    rec.kind = PromptKind::SaveFile;
    rec.owner = GetWindow(dialog, GW_OWNER);
    rec.title = TextOf(dialog);
    const int field = GetDlgItem(dialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
    rec.text = TextOf(GetDlgItem(dialog, field));
    Answer* a = Next(PromptKind::SaveFile, rec.text);
    std::wstring path;
    if (a) {
        path = a->path;
        Queue(PromptKind::SaveFile).pop_front();
    } else {
        rec.unexpected = true;
    }
    const size_t index = P().log.size();
    rec.path = path;
    rec.result = path.empty() ? FALSE : TRUE;
    P().log.push_back(rec);
    if (!path.empty()) {
        SetDlgItemTextW(dialog, field, path.c_str());
        Press(dialog, IDOK);
        if (!StillOpen(dialog))
            return;
        // The dialog refused the name (it said why in a box of its own, logged above).
        P().log[index].unexpected = true;
        P().log[index].result = FALSE;
    }
    if (!Press(dialog, IDCANCEL))
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

void AnswerDialog(HWND dialog) {
    PromptRecord rec;
    rec.kind = PromptKind::Dialog;
    rec.owner = GetWindow(dialog, GW_OWNER);
    rec.title = TextOf(dialog);
    rec.flags = UINT(GetWindowLongPtrW(dialog, GWL_STYLE));
    std::function<void(HWND)> script;
    if (Answer* a = Next(PromptKind::Dialog, rec.title)) {
        script = std::move(a->script);
        Queue(PromptKind::Dialog).pop_front();
    } else {
        rec.unexpected = true;
    }
    const size_t index = P().log.size();
    rec.result = IDOK;
    P().log.push_back(rec);
    if (script) {
        Driver::PushModalDialog(dialog);
        script(dialog);
        Driver::PopModalDialog(dialog);
        if (!StillOpen(dialog))
            return;
        P().log[index].unexpected = true;
    }
    P().log[index].result = IDCANCEL;
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, LPARAM(GetDlgItem(dialog, IDCANCEL)));
    if (StillOpen(dialog))
        EndDialog(dialog, IDCANCEL);
}

void AnswerWindow(HWND window) {
    if (!StillOpen(window))
        return;
    if (IsSaveAs(window))
        AnswerSaveAs(window);
    else if (IsMessageBox(window))
        AnswerMessageBox(window);
    else
        AnswerDialog(window);
}

// Runs inside the prompt's modal loop; a prompt that comes up while one is answered gets a timer of its own. A
// dialog can be active before it is shown (its modal loop shows it once its queue is first empty, later when the
// machine is busy): it is answered once it shows.
void CALLBACK AnswerWaiting(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    std::vector<HWND> hidden;
    while (!P().waiting.empty()) {
        HWND window = P().waiting.front();
        P().waiting.erase(P().waiting.begin());
        if (!IsWindow(window))
            continue;
        if (!IsWindowVisible(window))
            hidden.push_back(window);
        else
            AnswerWindow(window);
    }
    if (!hidden.empty()) {
        P().waiting.insert(P().waiting.end(), hidden.begin(), hidden.end());
        SetTimer(nullptr, 0, 10, AnswerWaiting);
    }
}

std::vector<MenuItemRecord> MenuItemsOf(HMENU menu) {
    std::vector<MenuItemRecord> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 255;
        if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info))
            continue;
        UINT flags = 0;
        if (info.fType & MFT_SEPARATOR)
            flags |= MF_SEPARATOR;
        if (info.fState & MFS_GRAYED)
            flags |= MF_GRAYED;
        if (info.fState & MFS_CHECKED)
            flags |= MF_CHECKED;
        if (info.hSubMenu)
            flags |= MF_POPUP;
        items.push_back({info.wID, flags, text});
    }
    return items;
}

// Chooses from the menu that came up: a click on the queued command's item (real input, as a user's), or
// Escape's dismissal when there is no answer, it is 0, or the menu offers no such enabled command.
void AnswerMenu(HWND menuWindow) {
    HMENU menu = HMENU(SendMessageW(menuWindow, kMenuGetHmenu, 0, 0));
    PromptRecord rec;
    rec.kind = PromptKind::PopupMenu;
    rec.owner = GetWindow(menuWindow, GW_OWNER);
    RECT at{};
    GetWindowRect(menuWindow, &at);
    rec.pt = {at.left, at.top};
    rec.items = MenuItemsOf(menu);
    std::wstring all;
    for (const auto& item : rec.items)
        all += item.text + L'\n';
    UINT choice = 0;
    if (Answer* a = Next(PromptKind::PopupMenu, all)) {
        choice = UINT(a->result);
        Queue(PromptKind::PopupMenu).pop_front();
    } else {
        rec.unexpected = true;
    }
    int position = -1;
    for (size_t i = 0; choice && i < rec.items.size(); ++i)
        if (rec.items[i].id == choice && !(rec.items[i].flags & (MF_SEPARATOR | MF_GRAYED | MF_POPUP)))
            position = int(i);
    RECT item{};
    if (choice && (position < 0 || !GetMenuItemRect(nullptr, menu, UINT(position), &item))) {
        choice = 0;
        rec.unexpected = true;
    }
    rec.result = choice;
    P().log.push_back(rec);
    if (!choice) {
        EndMenu();
        return;
    }
    const LONG cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    const POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    INPUT in[3] = {};
    for (INPUT& i : in)
        i.type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[0].mi.dx = LONG((LONGLONG(centre.x) * 65536 + cx - 1) / cx);
    in[0].mi.dy = LONG((LONGLONG(centre.y) * 65536 + cy - 1) / cy);
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, in, sizeof(INPUT));
}

// The menu's modal loop offers every message it takes to this filter: the first one after the menu window is up
// answers it.
LRESULT CALLBACK MenuFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && P().menuWindow && IsWindowVisible(P().menuWindow)) {
        HWND window = P().menuWindow;
        P().menuWindow = nullptr;
        AnswerMenu(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A thread timer keeps messages coming through a menu's loop (and so through its filter) while nothing else moves.
void CALLBACK MenuTick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!P().menuWindow)
        KillTimer(nullptr, timer);
}

LRESULT CALLBACK PromptWatch(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = HWND(wParam);
        if (IsClass(window, L"#32770") && !P().answered.count(window)) {
            P().answered.insert(window);
            P().waiting.push_back(window);
            SetTimer(nullptr, 0, 10, AnswerWaiting);
        }
    } else if (code == HCBT_CREATEWND) {
        HWND window = HWND(wParam);
        if (IsClass(window, L"#32768")) {
            P().menuWindow = window;
            SetTimer(nullptr, 0, 20, MenuTick);
        }
    } else if (code == HCBT_DESTROYWND) {
        P().answered.erase(HWND(wParam));
        auto& waiting = P().waiting;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), HWND(wParam)), waiting.end());
        if (P().menuWindow == HWND(wParam))
            P().menuWindow = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

namespace Driver {

void EnsurePromptHooks() {
    if (P().installed)
        return;
    P().installed = true;
    SetWindowsHookExW(WH_CBT, PromptWatch, nullptr, GetCurrentThreadId());
    SetWindowsHookExW(WH_MSGFILTER, MenuFilter, nullptr, GetCurrentThreadId());
}

} // namespace Driver

void QueueMessageBoxAnswer(int answer, const std::wstring& expectText) {
    Driver::EnsurePromptHooks();
    Answer a;
    a.result = answer;
    a.expect = expectText;
    Queue(PromptKind::MessageBox).push_back(std::move(a));
}

void QueueSaveFileAnswer(const std::wstring& path) {
    Driver::EnsurePromptHooks();
    Answer a;
    a.path = path;
    Queue(PromptKind::SaveFile).push_back(std::move(a));
}

void QueueMenuChoice(UINT command) {
    Driver::EnsurePromptHooks();
    Answer a;
    a.result = int(command);
    Queue(PromptKind::PopupMenu).push_back(std::move(a));
}

void QueueDialogScript(std::function<void(HWND dialog)> script, const std::wstring& expectCaption) {
    Driver::EnsurePromptHooks();
    Answer a;
    a.script = std::move(script);
    a.expect = expectCaption;
    Queue(PromptKind::Dialog).push_back(std::move(a));
}

size_t PendingAnswerCount(PromptKind kind) { return Queue(kind).size(); }

const std::vector<PromptRecord>& PromptLog() { return P().log; }

size_t UnexpectedPromptCount() {
    size_t n = 0;
    for (const PromptRecord& r : P().log)
        n += r.unexpected ? 1 : 0;
    return n;
}

void ClearPromptLog() { P().log.clear(); }

} // namespace Win32Test
