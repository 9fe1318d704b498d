#include "views/table_view_settings_dlg.h"

#include <owl/radiobut.h>
#include <owl/updown.h>

#include "base/format_stream.h"
#include "controls/bmp_txt_button.h"
#include "controls/error_provider.h"
#include "core/module_texts.h"
#include "views/marker_state.h"
#include "views/module_help.h"
#include "views/settings_warning_dlg.h"

namespace Tirova {

namespace {

// The methods in the list's order, with their texts.
const struct {
    ECalcType method;
    UINT text;
} kMethods[] = {{CalcAverage, IDS_CALC_AVERAGE},
                {CalcMaximum, IDS_CALC_MAXIMUM},
                {CalcMinimum, IDS_CALC_MINIMUM},
                {CalcMaxMin, IDS_CALC_MAX_MIN},
                {CalcIntegral, IDS_CALC_INTEGRAL}};

// The method list's text is read into a buffer of this many characters, its terminating null included.
constexpr int kMethodNameBuffer = 260;

} // namespace

DEFINE_RESPONSE_TABLE1(TableViewSettingsDlg, Qor::DialogBase)
EV_CBN_SELCHANGE(IDC_ST_METHOD, EvMethodChanged)
EV_EN_CHANGE(IDC_ST_FIGURES, EvFiguresChanged)
EV_BN_CLICKED(IDC_DLG_HELP, EvHelpButton)
EV_WM_HELP
END_RESPONSE_TABLE;

TableViewSettingsDlg::TableViewSettingsDlg(owl::TWindow* parent, owl::TResId resId, Document* document,
                                           DocSettings* settings)
    : Qor::DialogBase(parent, resId), Doc(document), Settings(settings), Copy(*settings),
      MethodList(new TypedComboBox<ECalcType>(this, IDC_ST_METHOD)),
      Scientific(new TwoStateCheckBox(this, IDC_ST_SCIENTIFIC)),
      Baseline(new BaselineCheckbox(this, IDC_ST_BASELINE, *settings)),
      Help(new QorControls::TBmpTxtButton(this, IDC_DLG_HELP, Qor::String())),
      Down(new owl::TRadioButton(this, IDC_ST_DOWN)), Across(new owl::TRadioButton(this, IDC_ST_ACROSS)),
      Figures(new SimpleIntEdit(this, IDC_ST_FIGURES)), Spin(new owl::TUpDown(this, IDC_ST_FIGURES_SPIN)),
      Marker(new QorControls::ErrorProvider(this, IDC_ST_FIGURES_MARK)) {}

TableViewSettingsDlg::~TableViewSettingsDlg() {
    if (GetHandle())
        Destroy(IDCANCEL);
    delete MethodList;
    delete Scientific;
    delete Baseline;
    delete Help;
    delete Down;
    delete Across;
    delete Figures;
    delete Spin;
    delete Marker;
}

void TableViewSettingsDlg::SetupWindow() {
    Qor::DialogBase::SetupWindow();
    Help->SetGlyph(IDB_HELP_GLYPH);
    Help->SetPopupText(ModuleText(IDS_SETTINGS_HELP));
    MethodList->ClearItems();
    for (const auto& m : kMethods)
        MethodList->AddItem(ModuleText(m.text), m.method);
    Spin->SetRange(Figures->MinValue, Figures->MaxValue);
    ClearMarker(*Marker);
    LoadControls();
    SetUp = true;
}

void TableViewSettingsDlg::LoadControls() {
    MethodList->SetSelIndex(MethodList->FindValue(ECalcType(Copy.method)));
    Scientific->SetCheck(Copy.scientific ? BF_CHECKED : BF_UNCHECKED);
    Baseline->MethodChanged(Settings->method);
    Figures->SetValue(Copy.significantFigures);
    Down->SetCheck(Copy.advanceAfterAdd ? BF_CHECKED : BF_UNCHECKED);
    Across->SetCheck(Copy.advanceAfterAdd ? BF_UNCHECKED : BF_CHECKED);
}

void TableViewSettingsDlg::EvMethodChanged() {
    ECalcType method = CalcAverage;
    if (MethodList->SelectedValue(method))
        Baseline->MethodChanged(method);
}

void TableViewSettingsDlg::EvFiguresChanged() {
    if (!SetUp)
        return;
    ClearMarker(*Marker);
    if (!Figures->IsValueValid())
        Marker->SetError(
            true, ModuleText(IDS_INVALID_SIGNIFICANT_FIGURES_TITLE),
            Qor::Format(ModuleText(IDS_INVALID_SIGNIFICANT_FIGURES), Figures->MinValue, Figures->MaxValue));
}

bool TableViewSettingsDlg::CanClose() {
    if (!Figures->IsValueValid()) {
        SettingsWarningDlg(this).Execute();
        return false;
    }
    // A record whose method is none of the list's keeps its method and name while the user picks none.
    ECalcType method = CalcAverage;
    if (MethodList->SelectedValue(method)) {
        wchar_t name[kMethodNameBuffer] = {};
        MethodList->GetText(name, kMethodNameBuffer);
        Copy.method = method;
        Copy.methodName = Qor::String(name);
    }
    Copy.scientific = Scientific->IsChecked();
    Copy.perDoseBaseline = Baseline->StoredCheck();
    Copy.significantFigures = Figures->GetValue();
    Copy.advanceAfterAdd = Down->IsChecked();
    *Settings = Copy;
    return Qor::DialogBase::CanClose();
}

void TableViewSettingsDlg::EvHelpButton() { ShowModuleHelp(L"qz_settings"); }

void TableViewSettingsDlg::EvHelp(const HELPINFO&) { EvHelpButton(); }

} // namespace Tirova
