// TCheckBox: an automatic check box.
#pragma once

#include <owl/button.h>

#define BF_UNCHECKED 0
#define BF_CHECKED 1
#define BF_GRAYED 2

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TGroupBox;

class TCheckBox : public TButton {
public:
    TCheckBox(TWindow* parent, int id, LPCWSTR title, int x, int y, int w, int h, TGroupBox* group = nullptr,
              TModule* module = nullptr);
    TCheckBox(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);

    UINT Transfer(void* buffer, TTransferDirection direction) override;

    // Programmatic changes send no notification.
    void Check() { SetCheck(BF_CHECKED); }
    void Uncheck() { SetCheck(BF_UNCHECKED); }
    void Toggle() { SetCheck(GetCheck() == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED); }
    UINT GetCheck() const { return static_cast<UINT>(SendMessage(BM_GETCHECK)); }
    void SetCheck(UINT check) { SendMessage(BM_SETCHECK, check); }
    bool IsChecked() const { return GetCheck() == BF_CHECKED; }

protected:
    TGroupBox* Group;
};

} // namespace owl
PLATFORM_VISIBLE_END
