#include "views/auto_analyze_sel_dlg.h"

#include <owl/combobox.h>
#include <owl/static.h>

#include <map>
#include <memory>

#include "base/format_stream.h"
#include "controls/bmp_txt_button.h"
#include "controls/double_edit.h"
#include "controls/range_validator.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "host/enum_getter_base.h"
#include "views/marker_state.h"
#include "views/module_help.h"
#include "views/settings_warning_dlg.h"
#include "views/trazel_selection.h"

namespace Tirova {

namespace {

// A window with fewer samples than this is not analysed.
constexpr int kMinimumSamples = 2;

// Gives the time field a range validator, or sets the bounds of the one it has. The control library's validator
// takes its bounds upper first.
void SetTimeRange(DoubleEdit& field) {
    if (auto* validator = dynamic_cast<FltRangeValidator*>(field.GetValidator())) {
        validator->UpperBound = AutoAnalyzeSelDlg::kMaximumTime;
        validator->LowerBound = AutoAnalyzeSelDlg::kMinimumTime;
    } else {
        field.SetValidator(new FltRangeValidator(AutoAnalyzeSelDlg::kMaximumTime, AutoAnalyzeSelDlg::kMinimumTime));
    }
}

} // namespace

DEFINE_RESPONSE_TABLE1(AutoAnalyzeSelDlg, Qor::DialogBase)
EV_CBN_SELCHANGE(IDC_AA_CHANNEL, EvChannelSelChange)
EV_EN_CHANGE(IDC_AA_START, ValidateStartTime)
EV_EN_CHANGE(IDC_AA_STOP, ValidateStopTime)
EV_BN_CLICKED(IDCANCEL, CmCancel)
EV_BN_CLICKED(IDC_DLG_HELP, ShowHelp)
EV_WM_HELP
END_RESPONSE_TABLE;

AutoAnalyzeSelDlg::AutoAnalyzeSelDlg(owl::TWindow* parent, owl::TResId resId, Document* document, DocSettings* settings)
    : Qor::DialogBase(parent, resId), Doc(document), Settings(settings), Copy(*settings) {
    ChannelList = new owl::TComboBox(this, IDC_AA_CHANNEL);
    ColumnText = new owl::TStatic(this, IDC_AA_COLUMN);
    Help = new QorControls::TBmpTxtButton(this, IDC_DLG_HELP, Qor::String());
    CountText = new owl::TStatic(this, IDC_AA_COUNT);
    CountMark = new QorControls::ErrorProvider(this, IDC_AA_COUNT_MARK);
    StartField = new DoubleEdit(this, IDC_AA_START);
    StartMark = new QorControls::ErrorProvider(this, IDC_AA_START_MARK);
    StopField = new DoubleEdit(this, IDC_AA_STOP);
    StopMark = new QorControls::ErrorProvider(this, IDC_AA_STOP_MARK);
}

AutoAnalyzeSelDlg::~AutoAnalyzeSelDlg() {
    if (GetHandle())
        Destroy(IDCANCEL);
    delete ChannelList;
    delete ColumnText;
    delete Help;
    delete CountText;
    delete CountMark;
    delete StartField;
    delete StartMark;
    delete StopField;
    delete StopMark;
}

bool AutoAnalyzeSelDlg::EvInitDialog(HWND focus) {
    Qor::DialogBase::EvInitDialog(focus);
    return false;
}

void AutoAnalyzeSelDlg::SetupWindow() {
    Qor::DialogBase::SetupWindow();
    Help->SetGlyph(IDB_HELP_GLYPH);
    Help->SetPopupText(ModuleText(IDS_AUTO_ANALYZE_HELP));
    const std::unique_ptr<std::map<int, Qor::String>> titles(
        GetChannelTitles(Doc->trazelDocument, Copy.autoAnalyzeChannel));
    ChannelList->ClearList();
    ChannelList->AddString(ModuleText(IDS_ANY_CHANNEL).c_str());
    for (const auto& [channel, title] : *titles)
        ChannelList->AddString(title.c_str());
    SetTimeRange(*StartField);
    SetTimeRange(*StopField);
    ClearMarker(*StartMark);
    ClearMarker(*StopMark);
    WriteControls(Copy);
    Ready = true;
    if (!Doc->selectionUsable) {
        MessageBox(ModuleText(IDS_NO_SELECTION).c_str(), ModuleText(IDS_NO_SELECTION_CAPTION).c_str(), MB_ICONERROR);
        CmCancel();
    }
}

int AutoAnalyzeSelDlg::SelectedChannel() const {
    const int index = ChannelList->GetSelIndex();
    return index <= 0 ? -2 : index - 1;
}

void AutoAnalyzeSelDlg::SelectChannel(int channel) { ChannelList->SetSelIndex(channel == -2 ? 0 : channel + 1); }

bool AutoAnalyzeSelDlg::ReadControls(DocSettings& s) {
    s.autoAnalyzeChannel = SelectedChannel();
    s.autoAnalyzeStart = StartField->GetValue();
    s.autoAnalyzeStop = StopField->GetValue();
    return true;
}

bool AutoAnalyzeSelDlg::WriteControls(const DocSettings& s) {
    SelectChannel(s.autoAnalyzeChannel);
    StartField->SetText(StartField->FormatValue(s.autoAnalyzeStart).c_str());
    StopField->SetText(StopField->FormatValue(s.autoAnalyzeStop).c_str());
    const int only = SingleSelectedChannel(*Doc);
    if (only >= 0) {
        SelectChannel(only);
        ReadControls(Copy);
    }
    if (UpdateDoseCommentCount() &&
        !Doc->GetAutoAnalyzeRange(Copy.autoAnalyzeChannel, Copy.autoAnalyzeStart, Copy.autoAnalyzeStop))
        ShowNotEnoughSamples();
    return true;
}

bool AutoAnalyzeSelDlg::UpdateDoseCommentCount() {
    ColumnText->SetText(Doc->CountDoseComments(Copy.autoAnalyzeChannel).c_str());
    const int n = int(Doc->foundDoseComments.size());
    CountText->SetText(Qor::Format(ModuleText(IDS_DOSE_COMMENTS_FOUND), n).c_str());
    ClearMarker(*CountMark);
    if (n > 0)
        return true;
    CountMark->SetError(true, ModuleText(IDS_NO_DOSE_COMMENTS_TITLE), ModuleText(IDS_NO_DOSE_COMMENTS));
    CountText->SetText(ModuleText(IDS_NO_DOSE_COMMENTS_TITLE).c_str());
    ColumnText->SetText(ModuleText(IDS_COLUMN_NONE).c_str());
    return false;
}

void AutoAnalyzeSelDlg::ShowNotEnoughSamples() {
    StopMark->SetError(true, ModuleText(IDS_NOT_ENOUGH_SAMPLES_TITLE),
                       Qor::Format(ModuleText(IDS_NOT_ENOUGH_SAMPLES), kMinimumSamples));
    SetMarkerToWarning(*StopMark);
}

void AutoAnalyzeSelDlg::EvChannelSelChange() {
    ReadControls(Copy);
    UpdateDoseCommentCount();
}

void AutoAnalyzeSelDlg::ValidateStartTime() {
    if (!Ready)
        return;
    ClearMarker(*StartMark);
    if (!StartField->IsValid(false))
        StartMark->SetError(true, ModuleText(IDS_INVALID_START_TITLE),
                            Qor::Format(ModuleText(IDS_INVALID_START), kMinimumTime, kMaximumTime));
    ValidateStopTime();
}

void AutoAnalyzeSelDlg::ValidateStopTime() {
    if (!Ready)
        return;
    SetMarkerToError(*StopMark);
    ClearMarker(*StopMark);
    if (!StopField->IsValid(false)) {
        StopMark->SetError(true, ModuleText(IDS_INVALID_STOP_TITLE),
                           Qor::Format(ModuleText(IDS_INVALID_STOP), kMinimumTime, kMaximumTime));
        return;
    }
    if (!(StartField->GetValue() < StopField->GetValue())) {
        StopMark->SetError(true, ModuleText(IDS_INVALID_STOP_TITLE), ModuleText(IDS_STOP_BEFORE_START));
        return;
    }
    ReadControls(Copy);
    if (!Doc->GetAutoAnalyzeRange(Copy.autoAnalyzeChannel, Copy.autoAnalyzeStart, Copy.autoAnalyzeStop))
        ShowNotEnoughSamples();
}

bool AutoAnalyzeSelDlg::CanClose() {
    ValidateStartTime();
    // A window that does not end after it starts holds no sample: refused like any invalid field.
    if (!StartField->IsValid(false) || !StopField->IsValid(false) || Doc->foundDoseComments.empty() ||
        !(StartField->GetValue() < StopField->GetValue())) {
        SettingsWarningDlg(this).Execute();
        return false;
    }
    // Refused while the host samples, before anything is stored: a dialog the user then cancels leaves the
    // document's settings as they were.
    if (Doc->sampling) {
        MessageBox(ModuleText(IDS_CANNOT_ANALYZE).c_str(), ModuleText(IDS_CANNOT_ANALYZE_CAPTION).c_str(),
                   MB_ICONERROR);
        return false;
    }
    ReadControls(Copy);
    *Settings = Copy;
    return Qor::DialogBase::CanClose();
}

void AutoAnalyzeSelDlg::ShowHelp() { ShowModuleHelp(L"qz_autoanalyze"); }

void AutoAnalyzeSelDlg::EvHelp(const HELPINFO&) { ShowHelp(); }

} // namespace Tirova
