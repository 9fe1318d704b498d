// TEdit: an edit control with an optional validator that filters typed characters and checks the text.
#pragma once

#include <owl/static.h>
#include <owl/validate.h>

#include <memory>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TEdit : public TStatic {
public:
    TEdit(TWindow* parent, int id, LPCWSTR text, int x, int y, int w, int h, UINT textLimit = 0, bool multiline = false,
          TModule* module = nullptr);
    TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
    ~TEdit() override;

    LPCWSTR GetClassName() override;
    void SetupWindow() override;
    bool CanClose() override;
    UINT Transfer(void* buffer, TTransferDirection direction) override;

    // The edit owns its validator; a new one replaces (and deletes) the old.
    void SetValidator(TValidator* validator);
    TValidator* GetValidator() const { return Validator; }
    // Whether the text passes the validator (true without one); reportErr lets the validator report a failure.
    bool IsValid(bool reportErr = false);
    void ValidatorError();

    void LimitText(UINT limit);
    void SetSelection(int startPos, int endPos);
    void GetSelection(int& startPos, int& endPos) const;
    void Insert(LPCWSTR text);
    bool IsModified() const;
    void ClearModify();
    int GetNumLines() const;

protected:
    void EvChar(UINT key, UINT repeatCount, UINT flags);
    void EvKillFocus(HWND hWndGetFocus);
    UINT EvGetDlgCode(const MSG* msg);
    void EvChildInvalid(HWND handle);

    TValidator* Validator = nullptr;
    bool Multiline = false;

    DECLARE_RESPONSE_TABLE(TEdit);
};

} // namespace owl
PLATFORM_VISIBLE_END
