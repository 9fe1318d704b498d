// TDialog: a dialog box from a template (a resource or one in memory), modal through Execute or modeless
// through Create; TDialogRes finds a dialog template of a module in a language.
#pragma once

#include <owl/gdiobjec.h>
#include <owl/window.h>

#include <vector>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TDialogRes {
public:
    TDialogRes(HINSTANCE instance, TResId id);
    // The template in that language as FindResourceExW finds it; when the module has none there, the one of the
    // module's default language (FindResourceW), so that a dialog the module has always opens.
    TDialogRes(HINSTANCE instance, TResId id, LANGID language);
    bool IsOK() const { return Template != nullptr; }
    const DLGTEMPLATE* GetTemplate() const { return Template; }
    operator const DLGTEMPLATE*() const { return Template; }

private:
    void Load(HINSTANCE instance, TResId id, LANGID language);
    const DLGTEMPLATE* Template = nullptr;
};

class TDialog : public TWindow {
public:
    TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
    // From a template in memory, of which the dialog keeps its own copy: the caller's may go at once.
    TDialog(TWindow* parent, const DLGTEMPLATE& dlgTemplate, TAutoDelete autoDelete = AutoDelete,
            TModule* module = nullptr);
    ~TDialog() override;

    // Runs the dialog modally; returns the value it was ended with (IDOK, IDCANCEL, ...).
    virtual int Execute();
    // Creates the dialog modelessly.
    bool Create() override;
    // Ends a modal dialog with the value, or destroys a modeless one.
    void Destroy(int retVal = IDCANCEL) override;
    virtual void CloseWindow(int retVal = IDCANCEL);
    LPCWSTR GetClassName() override;
    void SetupWindow() override;
    bool PreProcessMsg(MSG& msg) override;

    // WM_INITDIALOG after SetupWindow; true lets the dialog manager set the focus.
    virtual bool EvInitDialog(HWND hWndFocus);
    // IDOK: CanClose, then end with IDOK; IDCANCEL: end with IDCANCEL.
    virtual void CmOk();
    virtual void CmCancel();

    bool IsModal() const { return IsFlagSet(wfModalWindow); }
    TResId GetResId() const { return ResId; }
    const DLGTEMPLATE* GetTemplate() const { return Template; }

    static INT_PTR DialogFunction(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    void EvClose();

    TResId ResId;
    const DLGTEMPLATE* Template = nullptr;

private:
    std::vector<DWORD> TemplateCopy; // DWORD-aligned, as templates must be

    DECLARE_RESPONSE_TABLE(TDialog);
};

} // namespace owl
PLATFORM_VISIBLE_END
