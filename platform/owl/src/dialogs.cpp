#include <owl/applicat.h>
#include <owl/dialog.h>
#include <owl/owl_test.h>

#include <cstring>

namespace owl {

namespace {
std::vector<OwlTest::DialogResRequest>& DialogResLog() {
    static std::vector<OwlTest::DialogResRequest> log;
    return log;
}
} // namespace

TDialogRes::TDialogRes(HINSTANCE instance, TResId id) { Load(instance, id, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)); }

TDialogRes::TDialogRes(HINSTANCE instance, TResId id, LANGID language) { Load(instance, id, language); }

void TDialogRes::Load(HINSTANCE instance, TResId id, LANGID language) {
    HRSRC resource = ::FindResourceExW(instance, RT_DIALOG, id, language);
    if (!resource)
        resource = ::FindResourceW(instance, id, RT_DIALOG);
    if (resource) {
        HGLOBAL data = ::LoadResource(instance, resource);
        Template = data ? static_cast<const DLGTEMPLATE*>(::LockResource(data)) : nullptr;
    }
    DialogResLog().push_back({instance, id.IsString() ? -1 : id.GetInt(), language, Template != nullptr});
}

DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
EV_WM_CLOSE
END_RESPONSE_TABLE;

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module) : ResId(resId) {
    Init(parent, nullptr, module);
    DisableAutoCreate();
    Attr.Style = 0;
}

namespace {

// Walks a dialog template (DLGTEMPLATE or DLGTEMPLATEEX) in its binary layout and returns its size in bytes: the
// header, the menu, class, title and font strings, then each item on a DWORD boundary with its class, text and
// creation data.
class TemplateWalker {
public:
    explicit TemplateWalker(const BYTE* bytes) : Bytes(bytes) {}

    size_t Size() {
        const bool extended = Word(0) == 1 && Word(2) == 0xFFFF;
        const DWORD style = extended ? Dword(12) : Dword(0);
        const unsigned items = extended ? Word(16) : Word(8);
        At = extended ? 26 : 18;
        SkipNameOrOrdinal(); // menu
        SkipNameOrOrdinal(); // class
        SkipString();        // title
        if (style & DS_SETFONT) {
            At += extended ? 6 : 2; // point size (weight, italic and character set)
            SkipString();
        }
        for (unsigned i = 0; i < items; ++i) {
            At = (At + 3) & ~size_t(3);
            At += extended ? 24 : 18;
            SkipNameOrOrdinal(); // class
            SkipNameOrOrdinal(); // text
            const WORD extra = Word(At);
            At += 2 + extra;
        }
        return At;
    }

private:
    WORD Word(size_t at) const { return WORD(Bytes[at] | (Bytes[at + 1] << 8)); }
    DWORD Dword(size_t at) const { return DWORD(Word(at)) | (DWORD(Word(at + 2)) << 16); }
    void SkipString() {
        while (Word(At) != 0)
            At += 2;
        At += 2;
    }
    void SkipNameOrOrdinal() {
        if (Word(At) == 0xFFFF)
            At += 4;
        else
            SkipString();
    }

    const BYTE* Bytes;
    size_t At = 0;
};

} // namespace

TDialog::TDialog(TWindow* parent, const DLGTEMPLATE& dlgTemplate, TAutoDelete, TModule* module) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&dlgTemplate);
    const size_t size = TemplateWalker(bytes).Size();
    TemplateCopy.assign((size + 3) / 4, 0);
    std::memcpy(TemplateCopy.data(), bytes, size);
    Template = reinterpret_cast<const DLGTEMPLATE*>(TemplateCopy.data());
    Init(parent, nullptr, module);
    DisableAutoCreate();
    Attr.Style = 0;
}

TDialog::~TDialog() {
    if (HWindow && IsModal())
        ::EndDialog(HWindow, IDCANCEL);
}

LPCWSTR TDialog::GetClassName() { return L"#32770"; }

INT_PTR TDialog::DialogFunction(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_INITDIALOG)
        return FALSE;
    TDialog* dialog = reinterpret_cast<TDialog*>(lParam);
    if (!dialog || TWindow::GetWindowPtr(handle))
        return FALSE;
    dialog->SetHandle(handle);
    dialog->SubclassWindowFunction();
    dialog->SetupWindow();
    dialog->SetFlag(wfFullyCreated);
    if (!dialog->HWindow)
        return FALSE; // ended and destroyed inside its set-up
    return dialog->EvInitDialog(reinterpret_cast<HWND>(wParam)) ? TRUE : FALSE;
}

int TDialog::Execute() {
    HINSTANCE instance = Module ? Module->GetHandle() : nullptr;
    HWND parentHandle = Parent ? Parent->GetHandle() : nullptr;
    InstallMessageFilter();
    SetFlag(wfModalWindow);
    INT_PTR result;
    if (Template)
        result = ::DialogBoxIndirectParamW(instance, Template, parentHandle, &TDialog::DialogFunction,
                                           reinterpret_cast<LPARAM>(this));
    else
        result =
            ::DialogBoxParamW(instance, ResId, parentHandle, &TDialog::DialogFunction, reinterpret_cast<LPARAM>(this));
    ClearFlag(wfModalWindow);
    if (result == -1)
        throw TXWindow("dialog could not be created");
    return static_cast<int>(result);
}

bool TDialog::Create() {
    if (HWindow)
        return true;
    HINSTANCE instance = Module ? Module->GetHandle() : nullptr;
    HWND parentHandle = Parent ? Parent->GetHandle() : nullptr;
    InstallMessageFilter();
    ClearFlag(wfModalWindow);
    HWND handle;
    if (Template)
        handle = ::CreateDialogIndirectParamW(instance, Template, parentHandle, &TDialog::DialogFunction,
                                              reinterpret_cast<LPARAM>(this));
    else
        handle = ::CreateDialogParamW(instance, ResId, parentHandle, &TDialog::DialogFunction,
                                      reinterpret_cast<LPARAM>(this));
    if (!handle)
        throw TXWindow("dialog could not be created");
    return true;
}

void TDialog::SetupWindow() { TWindow::SetupWindow(); }

bool TDialog::EvInitDialog(HWND) { return true; }

void TDialog::Destroy(int retVal) {
    if (!HWindow)
        return;
    if (IsModal())
        ::EndDialog(HWindow, retVal);
    else
        ::DestroyWindow(HWindow);
}

void TDialog::CloseWindow(int retVal) {
    if (CanClose())
        Destroy(retVal);
}

void TDialog::CmOk() {
    if (CanClose())
        Destroy(IDOK);
}

void TDialog::CmCancel() { Destroy(IDCANCEL); }

void TDialog::EvClose() { CmCancel(); }

bool TDialog::PreProcessMsg(MSG& msg) {
    if (!IsModal() && HWindow && ::IsDialogMessageW(HWindow, &msg))
        return true;
    return TWindow::PreProcessMsg(msg);
}

} // namespace owl

namespace OwlTest {

const std::vector<DialogResRequest>& DialogResRequests() { return owl::DialogResLog(); }
void ClearDialogResRequests() { owl::DialogResLog().clear(); }

} // namespace OwlTest
