#include <owl/edit.h>

#include <commctrl.h>

#include <cwchar>

namespace owl {

DEFINE_RESPONSE_TABLE1(TEdit, TStatic)
EV_WM_CHAR
EV_WM_KILLFOCUS
EV_WM_GETDLGCODE
EV_WM_CHILDINVALID
END_RESPONSE_TABLE;

TEdit::TEdit(TWindow* parent, int id, LPCWSTR text, int x, int y, int w, int h, UINT textLimit, bool multiline,
             TModule* module)
    : TStatic(parent, id, text, x, y, w, h, textLimit, module), Multiline(multiline) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
    if (multiline)
        Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
}

TEdit::TEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module) {}

TEdit::~TEdit() { delete Validator; }

LPCWSTR TEdit::GetClassName() { return WC_EDITW; }

void TEdit::SetupWindow() {
    TStatic::SetupWindow();
    if (TextLimit)
        LimitText(TextLimit);
}

void TEdit::SetValidator(TValidator* validator) {
    if (validator == Validator)
        return;
    delete Validator;
    Validator = validator;
}

bool TEdit::IsValid(bool reportErr) {
    if (!Validator)
        return true;
    tstring text = HWindow ? GetText() : Title;
    return reportErr ? Validator->Valid(text.c_str(), this) : Validator->IsValid(text.c_str());
}

void TEdit::ValidatorError() {
    if (Validator)
        Validator->Error(this);
    if (HWindow) {
        SetFocus();
        SetSelection(0, -1);
    }
}

bool TEdit::CanClose() {
    if (!TStatic::CanClose())
        return false;
    if (Validator && IsWindowEnabled() && !IsValid(true)) {
        if (HWindow) {
            SetFocus();
            SetSelection(0, -1);
        }
        return false;
    }
    return true;
}

UINT TEdit::Transfer(void* buffer, TTransferDirection direction) {
    if (Validator && Validator->HasOption(voTransfer)) {
        tstring text = GetText();
        text.resize(std::max<size_t>(text.size(), 64) + 1, L'\0');
        UINT size = Validator->Transfer(text.data(), buffer, direction);
        if (direction == tdSetData && size)
            SetText(text.c_str());
        return size;
    }
    return TStatic::Transfer(buffer, direction);
}

void TEdit::LimitText(UINT limit) {
    TextLimit = limit;
    if (HWindow)
        SendMessage(EM_LIMITTEXT, limit);
}

void TEdit::SetSelection(int startPos, int endPos) { SendMessage(EM_SETSEL, startPos, endPos); }

void TEdit::GetSelection(int& startPos, int& endPos) const {
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    startPos = static_cast<int>(start);
    endPos = static_cast<int>(end);
}

void TEdit::Insert(LPCWSTR text) { SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text)); }

bool TEdit::IsModified() const { return SendMessage(EM_GETMODIFY) != 0; }

void TEdit::ClearModify() { SendMessage(EM_SETMODIFY, FALSE); }

int TEdit::GetNumLines() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }

void TEdit::EvChar(UINT key, UINT, UINT) {
    // The validator sees the text as it would be after the character replaced the selection.
    if (Validator && key >= L' ') {
        tstring text = GetText();
        int start = 0, end = 0;
        GetSelection(start, end);
        start = std::clamp(start, 0, static_cast<int>(text.size()));
        end = std::clamp(end, start, static_cast<int>(text.size()));
        text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), 1, static_cast<wchar_t>(key));
        if (!Validator->IsValidInput(text.data(), false)) {
            ::MessageBeep(0);
            return;
        }
    }
    DefaultProcessing();
}

void TEdit::EvKillFocus(HWND hWndGetFocus) {
    DefaultProcessing();
    // A field left with an invalid text reports once it has lost the focus; moving to a Cancel button does not
    // count, nor does focus leaving the dialog.
    if (!Validator || !HWindow || !IsWindowEnabled())
        return;
    if (!hWndGetFocus || ::GetDlgCtrlID(hWndGetFocus) == IDCANCEL)
        return;
    HWND parent = ::GetParent(HWindow);
    if (!parent || !::IsChild(parent, hWndGetFocus))
        return;
    if (!IsValid(false))
        PostMessage(WM_CHILDINVALID, reinterpret_cast<WPARAM>(HWindow));
}

UINT TEdit::EvGetDlgCode(const MSG*) { return static_cast<UINT>(DefaultProcessing()); }

void TEdit::EvChildInvalid(HWND) {
    if (!IsValid(false))
        ValidatorError();
}

} // namespace owl
