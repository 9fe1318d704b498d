// Everything that would ask a person: message boxes, the Save As dialog, pop-up menus, ShellExecute and modal
// dialogs. Answers come from per-kind queues that the test or the host fills; every prompt is logged, and one
// without a fitting answer gets the safe default (Cancel/No/nothing) and is marked unexpected.
#include <filesystem>

#include "commdlg.h"
#include "loader_lock.h"
#include "shellapi.h"
#include "shlobj.h"
#include "user_internal.h"
#include "wide_utf8.h"

namespace Win32User {

std::vector<Win32Test::MenuItemRecord> FlattenMenu(HMENU menu);
bool MenuOffersCommand(HMENU menu, UINT command);

namespace {

struct Answer {
    int result = 0;
    std::wstring path;
    std::wstring expect;
    std::function<UINT(HMENU)> chooser;
    std::function<void(HWND)> script;
};

struct Prompts {
    std::map<Win32Test::PromptKind, std::deque<Answer>> queues;
    std::vector<Win32Test::PromptRecord> log;
    std::wstring documents;
    DWORD dialogError = 0;
    std::function<void(const Win32Test::PromptRecord&)> messageBoxObserver;
    Prompts() { documents = DefaultDocuments(); }
    static std::wstring DefaultDocuments() {
        std::error_code ec;
        auto p = std::filesystem::temp_directory_path(ec) / "velmora-documents";
        return Win32Impl::Utf8ToWide(p.string());
    }
};

Prompts& P() {
    static auto* p = new Prompts;
    return *p;
}

bool Matches(const std::wstring& expect, const std::wstring& text) {
    return expect.empty() || text.find(expect) != std::wstring::npos;
}

// The first queued answer of the kind, when it fits the prompt; null otherwise.
Answer* Next(Win32Test::PromptKind kind, const std::wstring& text) {
    auto& q = P().queues[kind];
    if (q.empty() || !Matches(q.front().expect, text))
        return nullptr;
    return &q.front();
}

void Pop(Win32Test::PromptKind kind) { P().queues[kind].pop_front(); }

int SafeMessageBoxAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default: // OK/Cancel, Yes/No/Cancel, Retry/Cancel, Cancel/Try/Continue
        return IDCANCEL;
    }
}

std::wstring Filter(LPCWSTR f) {
    std::wstring out;
    if (!f)
        return out;
    while (*f) {
        if (!out.empty())
            out += L'|';
        out += f;
        f += wcslen(f) + 1;
    }
    return out;
}

} // namespace

std::function<void(HWND)> TakeDialogScript(const std::wstring& caption, HWND owner, DWORD style, size_t* logIndex) {
    Win32Test::PromptRecord rec;
    rec.kind = Win32Test::PromptKind::Dialog;
    rec.owner = owner;
    rec.title = caption;
    rec.flags = style;
    std::function<void(HWND)> script;
    if (logIndex) {
        if (Answer* a = Next(Win32Test::PromptKind::Dialog, caption)) {
            script = a->script;
            Pop(Win32Test::PromptKind::Dialog);
        } else
            rec.unexpected = true;
        P().log.push_back(rec);
        *logIndex = P().log.size() - 1;
    } else {
        // A dialog that ended during its set-up: recorded, its result known at once.
        rec.result = IDCANCEL;
        P().log.push_back(rec);
    }
    return script;
}

void SetPromptResult(size_t logIndex, INT_PTR result, bool unexpected) {
    if (logIndex < P().log.size()) {
        P().log[logIndex].result = result;
        P().log[logIndex].unexpected = P().log[logIndex].unexpected || unexpected;
    }
}

INT_PTR ChooseFromMenu(HMENU menu, HWND owner, UINT flags, POINT pt) {
    Win32Test::PromptRecord rec;
    rec.kind = Win32Test::PromptKind::PopupMenu;
    rec.owner = owner;
    rec.flags = flags;
    rec.pt = pt;
    rec.items = FlattenMenu(menu);
    std::wstring all;
    for (auto& i : rec.items)
        all += i.text + L'\n';
    UINT choice = 0;
    if (Answer* a = Next(Win32Test::PromptKind::PopupMenu, all)) {
        choice = a->chooser ? a->chooser(menu) : (UINT)a->result;
        Pop(Win32Test::PromptKind::PopupMenu);
        // A separator, a greyed item or a command that is not there cannot be chosen.
        if (choice && !MenuOffersCommand(menu, choice)) {
            choice = 0;
            rec.unexpected = true;
        }
    } else
        rec.unexpected = true;
    rec.result = choice;
    P().log.push_back(rec);
    return choice;
}

void ResetPrompts() {
    P().queues.clear();
    P().log.clear();
    P().documents = Prompts::DefaultDocuments();
    P().dialogError = 0;
    P().messageBoxObserver = nullptr;
}

} // namespace Win32User

using namespace Win32User;
using Win32Test::PromptKind;

int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD) {
    if (Win32Impl::RefusedUnderLoaderLock("MessageBoxExW"))
        return 0;
    Win32Test::PromptRecord rec;
    rec.kind = PromptKind::MessageBox;
    rec.owner = owner;
    rec.text = Str(text);
    rec.title = caption ? caption : L"Error";
    rec.flags = type;
    if (Answer* a = Next(PromptKind::MessageBox, rec.text)) {
        rec.result = a->result;
        Pop(PromptKind::MessageBox);
    } else {
        rec.result = SafeMessageBoxAnswer(type);
        rec.unexpected = true;
    }
    // While the box is up: a copy, so that the observer may prompt or reset without pulling it away.
    if (auto observer = P().messageBoxObserver)
        observer(rec);
    P().log.push_back(rec);
    return (int)rec.result;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxExW(owner, text, caption, type, 0);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) {
    P().dialogError = 0;
    if (!ofn)
        return FALSE;
    Win32Test::PromptRecord rec;
    rec.kind = PromptKind::SaveFile;
    rec.owner = ofn->hwndOwner;
    rec.text = ofn->lpstrFile ? ofn->lpstrFile : L"";
    rec.title = Str(ofn->lpstrTitle);
    rec.detail = Filter(ofn->lpstrFilter) + L"|dir=" + Str(ofn->lpstrInitialDir) + L"|ext=" + Str(ofn->lpstrDefExt);
    rec.flags = ofn->Flags;
    Answer* a = Next(PromptKind::SaveFile, rec.text);
    if (!a) {
        rec.unexpected = true;
        rec.result = FALSE;
        P().log.push_back(rec);
        return FALSE;
    }
    std::wstring path = a->path;
    Pop(PromptKind::SaveFile);
    if (path.empty()) {
        rec.result = FALSE;
        P().log.push_back(rec);
        return FALSE; // cancelled
    }
    // A name typed without an extension gets the default one, as the dialog adds it.
    size_t slash = path.find_last_of(L"\\/");
    size_t name = slash == std::wstring::npos ? 0 : slash + 1;
    size_t dot = path.find(L'.', name);
    if (dot == std::wstring::npos && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
        path += L'.';
        path += ofn->lpstrDefExt;
        dot = path.find(L'.', name);
    }
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
        P().dialogError = FNERR_BUFFERTOOSMALL;
        if (ofn->lpstrFile && ofn->nMaxFile >= 1)
            *(WORD*)ofn->lpstrFile = (WORD)std::min<size_t>(path.size() + 1, 0xFFFF);
        rec.result = FALSE;
        rec.path = path;
        P().log.push_back(rec);
        return FALSE;
    }
    wmemcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = (WORD)name;
    size_t lastDot = path.rfind(L'.');
    ofn->nFileExtension = (WORD)(lastDot != std::wstring::npos && lastDot >= name ? lastDot + 1 : path.size());
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
        std::wstring title = path.substr(name);
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        wmemcpy(ofn->lpstrFileTitle, title.c_str(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    rec.result = TRUE;
    rec.path = path;
    P().log.push_back(rec);
    return TRUE;
}

DWORD CommDlgExtendedError(void) { return P().dialogError; }

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCmd) {
    // Recorded, never run.
    Win32Test::PromptRecord rec;
    rec.kind = PromptKind::ShellExecute;
    rec.owner = hwnd;
    rec.text = Str(file);
    rec.title = operation ? operation : L"open";
    rec.detail = Str(parameters) + (directory ? L"|dir=" + std::wstring(directory) : std::wstring());
    rec.flags = (UINT)showCmd;
    if (Answer* a = Next(PromptKind::ShellExecute, rec.text)) {
        rec.result = a->result;
        Pop(PromptKind::ShellExecute);
    } else {
        rec.result = SE_ERR_ACCESSDENIED;
        rec.unexpected = true;
    }
    P().log.push_back(rec);
    return (HINSTANCE)(INT_PTR)rec.result;
}

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
    if (!path)
        return E_INVALIDARG;
    path[0] = 0;
    if ((csidl & ~CSIDL_FLAG_CREATE) != CSIDL_PERSONAL)
        return E_INVALIDARG;
    const std::wstring& folder = P().documents;
    if (folder.empty() || folder.size() >= MAX_PATH)
        return E_FAIL;
    if (csidl & CSIDL_FLAG_CREATE) {
        std::error_code ec;
        std::filesystem::create_directories(Win32Impl::WideToUtf8(folder), ec);
    }
    wmemcpy(path, folder.c_str(), folder.size() + 1);
    return S_OK;
}

namespace Win32Test {

void QueueMessageBoxAnswer(int answer, const std::wstring& expectText) {
    Answer a;
    a.result = answer;
    a.expect = expectText;
    P().queues[PromptKind::MessageBox].push_back(a);
}

void QueueSaveFileAnswer(const std::wstring& path) {
    Answer a;
    a.path = path;
    P().queues[PromptKind::SaveFile].push_back(a);
}

void QueueMenuChoice(UINT command) {
    Answer a;
    a.result = (int)command;
    P().queues[PromptKind::PopupMenu].push_back(a);
}

void QueueMenuChooser(std::function<UINT(HMENU)> chooser) {
    Answer a;
    a.chooser = std::move(chooser);
    P().queues[PromptKind::PopupMenu].push_back(a);
}

void QueueShellExecuteResult(INT_PTR result) {
    Answer a;
    a.result = (int)result;
    P().queues[PromptKind::ShellExecute].push_back(a);
}

void QueueDialogScript(std::function<void(HWND)> script, const std::wstring& expectCaption) {
    Answer a;
    a.script = std::move(script);
    a.expect = expectCaption;
    P().queues[PromptKind::Dialog].push_back(a);
}

const std::vector<PromptRecord>& PromptLog() { return P().log; }

size_t UnexpectedPromptCount() {
    size_t n = 0;
    for (auto& r : P().log)
        n += r.unexpected ? 1 : 0;
    return n;
}

void ClearPromptLog() { P().log.clear(); }

void SetMessageBoxObserver(std::function<void(const PromptRecord&)> observer) {
    P().messageBoxObserver = std::move(observer);
}

void SetDocumentsFolder(const std::wstring& folder) { P().documents = folder; }

} // namespace Win32Test
