#include "views/convert_comments_dlg.h"

#include <owl/button.h>
#include <owl/combobox.h>
#include <owl/listbox.h>
#include <owl/static.h>

#include <map>
#include <memory>

#include "base/number_text.h"
#include "base/static_text.h"
#include "controls/bmp_txt_button.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "host/enum_getter_base.h"
#include "views/module_help.h"
#include "views/trazel_selection.h"

namespace Tirova {

namespace {

bool IsNotConverted(const Qor::String& text) { return Lowered(text) == Lowered(ModuleText(IDS_NOT_CONVERTED)); }

bool IsDoseComment(const Qor::String& text) { return ContainsLowered(text, ModuleText(IDS_DOSE_COMMENT_FINDER)); }

// The text between the n-th "<" (from 0) and the ">" after it; empty when there is none.
Qor::String BracketField(const Qor::String& text, int n) {
    const std::wstring t = text.wstr();
    size_t at = 0;
    for (int k = 0;; ++k) {
        const size_t open = t.find(L'<', at);
        if (open == std::wstring::npos)
            return Qor::String();
        const size_t close = t.find(L'>', open + 1);
        if (close == std::wstring::npos)
            return Qor::String();
        if (k == n)
            return Qor::String(t.substr(open + 1, close - open - 1));
        at = close + 1;
    }
}

double DoseValue(const Qor::String& dose) {
    double value = 0;
    return ParseLocaleDouble(dose, value) ? value : 0.0;
}

} // namespace

DEFINE_RESPONSE_TABLE1(ConvertCommentsDlg, Qor::DialogBase)
EV_CBN_SELCHANGE(IDC_CC_SEARCH, EvSearchChannelSelChange)
EV_EN_CHANGE(IDC_CC_RUN_LABEL, EvRunLabelChange)
EV_EN_CHANGE(IDC_CC_DOSE, EvDoseChange)
EV_BN_CLICKED(IDC_CC_ADD, CmAdd)
EV_BN_CLICKED(IDC_CC_REMOVE, CmRemove)
EV_LBN_SELCHANGE(IDC_CC_SOURCE_LIST, EvUnconvertedSelChange)
EV_LBN_SELCHANGE(IDC_CC_CONVERTED_LIST, EvConvertedSelChange)
EV_BN_CLICKED(IDCANCEL, CmCancel)
EV_BN_CLICKED(IDC_DLG_HELP, ShowHelp)
EV_WM_HELP
END_RESPONSE_TABLE;

ConvertCommentsDlg::ConvertCommentsDlg(owl::TWindow* parent, owl::TResId resId, Document* document,
                                       DocSettings* settings)
    : Qor::DialogBase(parent, resId), Doc(document), Settings(settings), Copy(*settings),
      Help(new QorControls::TBmpTxtButton(this, IDC_DLG_HELP, Qor::String())),
      SearchList(new owl::TComboBox(this, IDC_CC_SEARCH)), OutputPlace(new owl::TStatic(this, IDC_CC_OUTPUT_PLACE)),
      OutputList(new owl::TComboBox(this, IDC_CC_OUTPUT)), RunLabelField(new StringEdit(this, IDC_CC_RUN_LABEL)),
      DoseField(new StringEdit(this, IDC_CC_DOSE)), AddButton(new owl::TButton(this, IDC_CC_ADD)),
      RemoveButton(new owl::TButton(this, IDC_CC_REMOVE)), SourceBox(new owl::TListBox(this, IDC_CC_SOURCE_LIST)),
      ConvertedBox(new owl::TListBox(this, IDC_CC_CONVERTED_LIST)) {}

ConvertCommentsDlg::~ConvertCommentsDlg() {
    if (GetHandle())
        Destroy(IDCANCEL);
    Sources.clear();
    Conversions.clear();
    delete Help;
    delete SearchList;
    delete OutputPlace;
    delete OutputList;
    delete RunLabelField;
    delete DoseField;
    delete AddButton;
    delete RemoveButton;
    delete SourceBox;
    delete ConvertedBox;
}

bool ConvertCommentsDlg::EvInitDialog(HWND focus) {
    Qor::DialogBase::EvInitDialog(focus);
    return false;
}

void ConvertCommentsDlg::SetupWindow() {
    Qor::DialogBase::SetupWindow();
    Help->SetGlyph(IDB_HELP_GLYPH);
    Help->SetPopupText(ModuleText(IDS_CONVERT_HELP));
    const std::unique_ptr<std::map<int, Qor::String>> titles(
        GetChannelTitles(Doc->trazelDocument, Copy.convertSearchChannel));
    OutputPlace->ShowWindow(SW_HIDE);
    SearchList->ClearList();
    SearchList->AddString(ModuleText(IDS_ALL_CHANNELS).c_str());
    for (const auto& [channel, title] : *titles)
        SearchList->AddString(title.c_str());
    OutputList->ClearList();
    for (const auto& [channel, title] : *titles)
        OutputList->AddString(title.c_str());
    // The output list stands in the place of its text, in its own size.
    owl::TRect place = OutputPlace->GetWindowRect(), own = OutputList->GetWindowRect();
    owl::TPoint corner(place.left, place.top);
    ::ScreenToClient(GetHandle(), &corner);
    OutputList->MoveWindow(corner.x, corner.y, own.Width(), own.Height(), true);
    WriteControls(Copy);
    Ready = true;
    if (!Doc->selectionUsable) {
        MessageBox(ModuleText(IDS_NO_SELECTION).c_str(), ModuleText(IDS_NO_SELECTION_CAPTION).c_str(), MB_ICONERROR);
        CmCancel();
        return;
    }
    AddButton->EnableWindow(false);
    RemoveButton->EnableWindow(false);
    RunLabelField->EnableWindow(false);
    DoseField->EnableWindow(false);
}

int ConvertCommentsDlg::SearchChannel() const {
    const int index = SearchList->GetSelIndex();
    return index < 0 ? -2 : index == 0 ? -1 : index - 1;
}

void ConvertCommentsDlg::SelectSearchChannel(int channel) { SearchList->SetSelIndex(channel < -1 ? -1 : channel + 1); }

bool ConvertCommentsDlg::WriteControls(DocSettings& s) {
    SelectSearchChannel(s.convertSearchChannel);
    OutputList->SetSelIndex(s.convertOutputChannel);
    const int only = SingleSelectedChannel(*Doc);
    if (only >= 0) {
        SelectSearchChannel(only);
        OutputList->SetSelIndex(only);
        Copy.convertSearchChannel = only;
        Copy.convertOutputChannel = OutputList->GetSelIndex();
    }
    FillCommentLists();
    return true;
}

Qor::String ConvertCommentsDlg::DoseCommentTextOf(Qor::String doseText, const Qor::String& runLabel) {
    int row = 0;
    if (Doc->FindDoseRow(doseText, row)) {
        TableViewData* table = nullptr;
        if (Doc->GetTableData(&table) == S_OK && table) {
            IQorString* stored = nullptr;
            if (SUCCEEDED(table->GetCellText(8, row, 1, &stored)) && stored) {
                doseText.Assign(stored);
                stored->Release();
            }
            table->Release();
        }
    }
    return Document::DoseCommentText(doseText, runLabel);
}

void ConvertCommentsDlg::FillCommentLists() {
    if (!Doc->selectionUsable)
        return;
    Doc->ScanSelectionForDoseComments();
    // Emptying the fields converts nothing: the lists are rebuilt below.
    const bool ready = Ready;
    Ready = false;
    RunLabelField->SetText(L"");
    DoseField->SetText(L"");
    Ready = ready;
    SourceBox->ClearList();
    ConvertedBox->ClearList();
    Sources.clear();
    Conversions.clear();
    for (size_t k = 0; k < Doc->freeComments.size(); ++k) {
        const DoseCommentRef entry = Doc->freeComments[k];
        if (entry.channel != Copy.convertSearchChannel)
            continue;
        Sources.push_back(entry);
        SourceBox->AddString(entry.text.c_str());
        // Only a comment that already is a dose comment is offered converted; a free one waits for the user (who
        // may take what Add reads out of it).
        Qor::String dose, run;
        DoseCommentRef conversion = entry;
        conversion.text = IsDoseComment(entry.text) && Document::ParseDoseComment(entry.text, dose, run)
                              ? DoseCommentTextOf(dose, run)
                              : ModuleText(IDS_NOT_CONVERTED);
        Conversions.push_back(conversion);
        ConvertedBox->AddString(conversion.text.c_str());
    }
}

void ConvertCommentsDlg::RememberEdit() {
    ChangedFlag = true;
    LastEditIndex = SearchList->GetSelIndex();
}

void ConvertCommentsDlg::EvSearchChannelSelChange() {
    if (ChangedFlag && MessageBox(ModuleText(IDS_CHANGES_LOST).c_str(), ModuleText(IDS_CHANGES_LOST_CAPTION).c_str(),
                                  MB_YESNO | MB_ICONWARNING) != IDYES) {
        SearchList->SetSelIndex(LastEditIndex);
        return;
    }
    RunLabelField->EnableWindow(false);
    DoseField->EnableWindow(false);
    LastEditIndex = SearchList->GetSelIndex();
    Copy.convertSearchChannel = SearchChannel();
    Copy.convertOutputChannel = OutputList->GetSelIndex();
    FillCommentLists();
    ChangedFlag = false;
}

void ConvertCommentsDlg::EvUnconvertedSelChange() {
    for (int i = 0; i < ConvertedBox->GetCount(); ++i)
        ConvertedBox->SetSel(i, SourceBox->GetSel(i));
    EvConvertedSelChange();
}

void ConvertCommentsDlg::EvConvertedSelChange() {
    AddButton->EnableWindow(false);
    RemoveButton->EnableWindow(false);
    for (int i = 0; i < ConvertedBox->GetCount(); ++i) {
        SourceBox->SetSel(i, false);
        if (!ConvertedBox->GetSel(i))
            continue;
        SourceBox->SetSel(i, true);
        Ready = false;
        RunLabelField->SetText(L"");
        DoseField->SetText(L"");
        RunLabelField->EnableWindow(true);
        DoseField->EnableWindow(true);
        const Qor::String& conversion = Conversions[size_t(i)].text;
        if (!IsNotConverted(conversion)) {
            RunLabelField->SetText(BracketField(conversion, 1).c_str());
            DoseField->SetText(BracketField(conversion, 0).c_str());
            RemoveButton->EnableWindow(true);
        } else {
            Qor::String dose, run;
            const bool parsed = Document::ParseDoseComment(Sources[size_t(i)].text, dose, run);
            RunLabelField->SetText(run.c_str());
            DoseField->SetText(dose.c_str());
            if (parsed)
                AddButton->EnableWindow(true);
        }
    }
    if (ConvertedBox->GetSelCount() > 1) {
        Ready = false;
        RunLabelField->SetText(L"");
        DoseField->SetText(L"");
        DoseField->EnableWindow(false);
    }
    Ready = true;
}

void ConvertCommentsDlg::ConvertRow(int i, const Qor::String& text) {
    Conversions[size_t(i)].text = text;
    ConvertedBox->DeleteString(i);
    ConvertedBox->InsertString(text.c_str(), i);
    ConvertedBox->SetSel(i, true);
}

void ConvertCommentsDlg::ConvertSelectedRows(bool fromRunLabel) {
    if (!Ready)
        return;
    const bool several = ConvertedBox->GetSelCount() > 1;
    for (int i = 0; i < ConvertedBox->GetCount(); ++i) {
        if (!ConvertedBox->GetSel(i))
            continue;
        Qor::String dose = GetStaticText(*DoseField), run = GetStaticText(*RunLabelField);
        if (fromRunLabel && several) {
            Document::ParseDoseComment(Sources[size_t(i)].text, dose, run);
            run = GetStaticText(*RunLabelField);
        }
        const double value = DoseValue(dose);
        if (!dose.IsEmpty() && !run.IsEmpty() && value > 0) {
            ConvertRow(i, DoseCommentTextOf(dose, run));
            RemoveButton->EnableWindow(true);
        } else if (dose.IsEmpty() || run.IsEmpty() || value == 0) {
            ConvertRow(i, ModuleText(IDS_NOT_CONVERTED));
            RemoveButton->EnableWindow(false);
        }
        RememberEdit();
    }
}

void ConvertCommentsDlg::EvRunLabelChange() { ConvertSelectedRows(true); }

void ConvertCommentsDlg::EvDoseChange() { ConvertSelectedRows(false); }

void ConvertCommentsDlg::CmAdd() {
    const bool one = ConvertedBox->GetSelCount() == 1;
    for (int i = 0; i < ConvertedBox->GetCount(); ++i) {
        if (!ConvertedBox->GetSel(i))
            continue;
        Qor::String dose, run;
        Document::ParseDoseComment(Sources[size_t(i)].text, dose, run);
        if (one) {
            RunLabelField->SetText(run.c_str());
            DoseField->SetText(dose.c_str());
        } else if (!dose.IsEmpty() && !run.IsEmpty() && DoseValue(dose) > 0) {
            ConvertRow(i, DoseCommentTextOf(dose, run));
            RemoveButton->EnableWindow(true);
        }
    }
    EvConvertedSelChange();
    AddButton->EnableWindow(false);
    RememberEdit();
}

void ConvertCommentsDlg::CmRemove() {
    DoseField->SetText(L"");
    RunLabelField->SetText(L"");
    EvConvertedSelChange();
    RemoveButton->EnableWindow(false);
    RememberEdit();
}

bool ConvertCommentsDlg::CanClose() {
    // Refused while the host samples, before anything is stored: a dialog the user then cancels leaves the
    // document's settings and lists as they were.
    if (Doc->sampling) {
        MessageBox(ModuleText(IDS_CANNOT_ANALYZE).c_str(), ModuleText(IDS_CANNOT_ANALYZE_CAPTION).c_str(),
                   MB_ICONERROR);
        return false;
    }
    Copy.convertSearchChannel = SearchChannel();
    Copy.convertOutputChannel = OutputList->GetSelIndex();
    *Settings = Copy;
    if (!Conversions.empty())
        Doc->StoreConversionLists(Sources.data(), Sources.size(), Conversions.data(), Conversions.size());
    return Qor::DialogBase::CanClose();
}

void ConvertCommentsDlg::ShowHelp() { ShowModuleHelp(L"qz_convertcomments"); }

void ConvertCommentsDlg::EvHelp(const HELPINFO&) { ShowHelp(); }

} // namespace Tirova
