// Tirova::SettingsWarningDlg: the notice a dialog shows when the user confirms it while a field is marked invalid.
// Its only button is Cancel (id 2), so it always ends as cancelled; the callers ignore the result.
#pragma once

#include "controls/dialog_base.h"

namespace owl {
class TStatic;
}
namespace QorControls {
class BitmapWindow;
}

namespace Tirova {

class SettingsWarningDlg : public Qor::DialogBase {
public:
    explicit SettingsWarningDlg(owl::TWindow* parent);
    ~SettingsWarningDlg() override;

    void SetupWindow() override;

private:
    owl::TStatic* Icon;                // the system's error icon
    QorControls::BitmapWindow* Marker; // the invalid-setting mark the other dialogs show
};

} // namespace Tirova
