// TStatic: a static text control.
#pragma once

#include <owl/control.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TStatic : public TControl {
public:
    TStatic(TWindow* parent, int id, LPCWSTR title, int x, int y, int w, int h, UINT textLimit = 0,
            TModule* module = nullptr);
    TStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

    LPCWSTR GetClassName() override;
    UINT Transfer(void* buffer, TTransferDirection direction) override;

    int GetTextLen() const { return GetWindowTextLength(); }
    int GetText(LPWSTR text, int maxChars) const { return GetWindowText(text, maxChars); }
    tstring GetText() const { return GetWindowText(); }
    void SetText(LPCWSTR text) { SetWindowText(text); }
    void SetText(const tstring& text) { SetWindowText(text.c_str()); }
    void Clear() { SetWindowText(L""); }
    UINT GetTextLimit() const { return TextLimit; }
    void SetTextLimit(UINT limit) { TextLimit = limit; }

protected:
    UINT TextLimit;
};

} // namespace owl
PLATFORM_VISIBLE_END
