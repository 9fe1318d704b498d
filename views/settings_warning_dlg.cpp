/*
 * Builds the invalid-field notice. The constructor allocates both child controls and the
 * destructor deletes them. The icon is sent only after the base SetupWindow, because the message
 * needs the control's window to exist.
 */
#include "views/settings_warning_dlg.h"

#include <owl/gdiobjec.h>
#include <owl/static.h>

#include "controls/bitmap_window.h"
#include "core/module_texts.h"

namespace Tirova {

SettingsWarningDlg::SettingsWarningDlg(owl::TWindow* parent)
    : Qor::DialogBase(parent, IDD_SETTINGS_WARNING), Icon(new owl::TStatic(this, IDC_SW_ICON)),
      Marker(new QorControls::BitmapWindow(this, new owl::TBitmap(ModuleInstance(), IDB_INVALID_SETTING))) {}

SettingsWarningDlg::~SettingsWarningDlg() {
    delete Icon;
    delete Marker;
}

void SettingsWarningDlg::SetupWindow() {
    Qor::DialogBase::SetupWindow();
    Icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_ERROR)));
}

} // namespace Tirova
