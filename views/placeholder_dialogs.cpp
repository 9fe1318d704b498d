// The stand-in dialogs: a template built in memory, a TDialog over it, and the three dialogs' fields.
#include "views/placeholder_dialogs.h"

#include <owl/dialog.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/format_stream.h"
#include "base/number_text.h"
#include "base/utf16.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "host/enum_getter_base.h"
#include "host/module_object.h"
#include "views/placeholder_dialog_ids.h"

namespace Tirova {

namespace {

// A dialog template (the plain form, not the extended one) built word by word.
class TemplateBuilder {
public:
    enum : WORD { Button = 0x80, Edit = 0x81, Static = 0x82 };

    TemplateBuilder(const wchar_t* caption, short cx, short cy) {
        Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
        Dword(0);
        words_.push_back(0); // the item count, set by Template()
        for (short v : {short(0), short(0), cx, cy})
            words_.push_back(WORD(v));
        words_.push_back(0); // no menu
        words_.push_back(0); // the dialog class
        Text(caption);
        words_.push_back(8);
        Text(L"MS Shell Dlg");
    }
    void Add(int id, WORD kind, DWORD style, short x, short y, short cx, short cy, const wchar_t* text) {
        if (words_.size() % 2)
            words_.push_back(0); // items start on a double word
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short v : {x, y, cx, cy})
            words_.push_back(WORD(v));
        words_.push_back(WORD(id));
        words_.push_back(0xFFFF);
        words_.push_back(kind);
        Text(text);
        words_.push_back(0); // no creation data
        ++count_;
    }
    // A label and its edit field in one row.
    void AddField(int id, const wchar_t* label, short row) {
        Add(-1, Static, SS_LEFT, 7, short(9 + 18 * row), 80, 10, label);
        Add(id, Edit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 90, short(7 + 18 * row), 140, 13, L"");
    }
    void AddCheck(int id, const wchar_t* label, short row) {
        Add(id, Button, BS_AUTOCHECKBOX | WS_TABSTOP, 7, short(7 + 18 * row), 220, 12, label);
    }
    void AddOkCancel(const wchar_t* ok, short row) {
        Add(IDOK, Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 120, short(7 + 18 * row), 52, 14, ok);
        Add(IDCANCEL, Button, BS_PUSHBUTTON | WS_TABSTOP, 178, short(7 + 18 * row), 52, 14, L"Cancel");
    }
    const DLGTEMPLATE& Template() {
        words_[4] = count_;
        return *reinterpret_cast<const DLGTEMPLATE*>(words_.data());
    }

private:
    void Dword(DWORD v) {
        words_.push_back(WORD(v & 0xFFFF));
        words_.push_back(WORD(v >> 16));
    }
    void Text(const wchar_t* text) {
        const std::wstring t = text ? text : L"";
        std::vector<char16_t> units(Qor::Utf16Length(t.data(), t.size()));
        Qor::ToUtf16(t.data(), t.size(), units.data());
        for (char16_t u : units)
            words_.push_back(WORD(u));
        words_.push_back(0);
    }

    std::vector<WORD> words_;
    WORD count_ = 0;
};

// A modal dialog over a copy of the settings record, assigned to the live record only on OK.
class PlaceholderDialog : public owl::TDialog {
public:
    PlaceholderDialog(owl::TWindow* parent, const DLGTEMPLATE& t, Document& document, DocSettings& live)
        : owl::TDialog(parent, t, owl::AutoDelete, ModuleObject()), doc(document), live(live), copy(live) {}

protected:
    std::wstring Field(int id) {
        wchar_t text[512] = {};
        GetDlgItemText(id, text, 512);
        return Qor::String(text).Trimmed().wstr();
    }
    void SetField(int id, const std::wstring& text) { SetDlgItemText(id, text.c_str()); }
    bool Checked(int id) { return IsDlgButtonChecked(GetHandle(), id) == BST_CHECKED; }
    void SetCheck(int id, bool on) { CheckDlgButton(GetHandle(), id, on ? BST_CHECKED : BST_UNCHECKED); }
    // Refuses the field: the message, and the dialog stays open.
    void Refuse(const Qor::String& text, const Qor::String& caption) {
        MessageBox(text.c_str(), caption.c_str(), MB_ICONERROR);
    }
    void Accept() {
        live = copy;
        owl::TDialog::CmOk();
    }
    // A channel number from 1 (0-based in the result), or "all" as `all`; false for anything else.
    bool ParseChannel(const std::wstring& text, int all, int& channel) {
        if (Lowered(Qor::String(text)) == L"all") {
            channel = all;
            return true;
        }
        const int n = StringToInt(Qor::String(text).NarrowStr());
        if (n < 1 || n > GetChannelTitleCount(doc.trazelDocument))
            return false;
        channel = n - 1;
        return true;
    }
    std::wstring ChannelText(int channel) { return channel < 0 ? L"all" : std::to_wstring(channel + 1); }

    Document& doc;
    DocSettings& live;
    DocSettings copy;
};

// ---- Auto-Analyze Selection -------------------------------------------------------------------------------------

class AutoAnalyzeDialog : public PlaceholderDialog {
public:
    using PlaceholderDialog::PlaceholderDialog;

protected:
    void SetupWindow() override {
        PlaceholderDialog::SetupWindow();
        SetField(IDC_AA_CHANNEL, ChannelText(copy.autoAnalyzeChannel));
        SetField(IDC_AA_START, DoubleToWString(copy.autoAnalyzeStart, 6, false));
        SetField(IDC_AA_STOP, DoubleToWString(copy.autoAnalyzeStop, 6, false));
        SetField(IDC_AA_COLUMN, L"Column: " + doc.CountDoseComments(copy.autoAnalyzeChannel).wstr());
    }
    void CmOk() override {
        int channel = 0;
        double start = 0, stop = 0;
        if (!ParseChannel(Field(IDC_AA_CHANNEL), -2, channel) || !ParseLocaleDouble(Field(IDC_AA_START).c_str(), start))
            return Refuse(ModuleText(IDS_INVALID_START), ModuleText(IDS_INVALID_START_TITLE));
        if (!ParseLocaleDouble(Field(IDC_AA_STOP).c_str(), stop))
            return Refuse(ModuleText(IDS_INVALID_STOP), ModuleText(IDS_INVALID_STOP_TITLE));
        if (!(stop > start))
            return Refuse(ModuleText(IDS_STOP_BEFORE_START), ModuleText(IDS_INVALID_STOP_TITLE));
        if (!doc.GetAutoAnalyzeRange(channel, start, stop))
            return Refuse(ModuleText(IDS_CANNOT_ANALYZE), ModuleText(IDS_CANNOT_ANALYZE_CAPTION));
        copy.autoAnalyzeChannel = channel;
        copy.autoAnalyzeStart = start;
        copy.autoAnalyzeStop = stop;
        Accept();
    }
};

int RunAutoAnalyzeDialog(owl::TWindow* parent, Document& doc, DocSettings& live) {
    TemplateBuilder t(L"Auto-Analyze Selection", 240, 100);
    t.AddField(IDC_AA_CHANNEL, L"Channel", 0);
    t.AddField(IDC_AA_START, L"Start (s after dose)", 1);
    t.AddField(IDC_AA_STOP, L"Stop (s after dose)", 2);
    t.Add(IDC_AA_COLUMN, TemplateBuilder::Static, SS_LEFT, 7, 63, 220, 10, L"");
    t.AddOkCancel(L"Analyze", 4);
    AutoAnalyzeDialog dialog(parent, t.Template(), doc, live);
    return dialog.Execute();
}

// ---- Convert Comments -----------------------------------------------------------------------------------------------

class ConvertCommentsDialog : public PlaceholderDialog {
public:
    using PlaceholderDialog::PlaceholderDialog;

protected:
    // The free comments of the selection on the search channel (every channel for -1), in their order.
    std::vector<DoseCommentRef> Offered(int search) {
        std::vector<DoseCommentRef> offered;
        for (const DoseCommentRef& c : doc.freeComments)
            if (search == -1 || c.channel == search)
                offered.push_back(c);
        return offered;
    }
    void SetupWindow() override {
        PlaceholderDialog::SetupWindow();
        doc.ScanSelectionForDoseComments();
        SetField(IDC_CC_SEARCH, ChannelText(copy.convertSearchChannel));
        SetField(IDC_CC_OUTPUT, std::to_wstring(copy.convertOutputChannel + 1));
        std::wstring list;
        for (const DoseCommentRef& c : Offered(copy.convertSearchChannel))
            list += (list.empty() ? L"" : L"; ") + c.text.wstr();
        SetField(IDC_CC_COMMENTS, list);
    }
    void CmOk() override {
        int search = 0, output = 0;
        if (!ParseChannel(Field(IDC_CC_SEARCH), -1, search) || !ParseChannel(Field(IDC_CC_OUTPUT), -1, output) ||
            output < 0)
            return Refuse(ModuleText(IDS_WRONG_CHANNEL), ModuleText(IDS_WRONG_CHANNEL_CAPTION));
        const Qor::String label(Field(IDC_CC_RUN_LABEL));
        std::wistringstream doses(Field(IDC_CC_DOSES));
        std::vector<DoseCommentRef> found = Offered(search), converted;
        for (const DoseCommentRef& c : found) {
            std::wstring dose;
            if (!(doses >> dose))
                dose = L"-";
            const Qor::String text = dose == L"-" || label.IsEmpty()
                                         ? ModuleText(IDS_NOT_CONVERTED)
                                         : Document::DoseCommentText(Qor::String(dose), label);
            converted.push_back(DoseCommentRef{text, c.position, c.channel});
        }
        doc.StoreConversionLists(found.data(), found.size(), converted.data(), converted.size());
        copy.convertSearchChannel = search;
        copy.convertOutputChannel = output;
        Accept();
    }
};

int RunConvertCommentsDialog(owl::TWindow* parent, Document& doc, DocSettings& live) {
    TemplateBuilder t(L"Convert Comments", 240, 120);
    t.AddField(IDC_CC_SEARCH, L"Search channel", 0);
    t.AddField(IDC_CC_OUTPUT, L"Output channel", 1);
    t.AddField(IDC_CC_RUN_LABEL, L"Run label", 2);
    t.AddField(IDC_CC_DOSES, L"Doses", 3);
    t.Add(IDC_CC_COMMENTS, TemplateBuilder::Static, SS_LEFT, 7, 81, 220, 10, L"");
    t.AddOkCancel(L"Convert", 5);
    ConvertCommentsDialog dialog(parent, t.Template(), doc, live);
    return dialog.Execute();
}

// ---- Settings -------------------------------------------------------------------------------------------------------

const UINT kMethodNames[] = {IDS_CALC_AVERAGE, IDS_CALC_MAXIMUM, IDS_CALC_MINIMUM, IDS_CALC_MAX_MIN, IDS_CALC_INTEGRAL};
constexpr int kMinimumFigures = 1;
constexpr int kMaximumFigures = 15;

class SettingsDialog : public PlaceholderDialog {
public:
    using PlaceholderDialog::PlaceholderDialog;

protected:
    void SetupWindow() override {
        PlaceholderDialog::SetupWindow();
        if (copy.method >= 0 && copy.method < int(std::size(kMethodNames)))
            SetField(IDC_ST_METHOD, ModuleText(kMethodNames[copy.method]).wstr());
        SetField(IDC_ST_FIGURES, std::to_wstring(copy.significantFigures));
        SetCheck(IDC_ST_SCIENTIFIC, copy.scientific);
        SetCheck(IDC_ST_PER_DOSE_BASELINE, copy.perDoseBaseline);
        SetCheck(IDC_ST_FIX_HILL_SLOPE, copy.fixHillSlope);
        SetCheck(IDC_ST_ADVANCE, copy.advanceAfterAdd);
        SetCheck(IDC_ST_NORMALIZE, copy.normalize);
        SetCheck(IDC_ST_BOTTOM_TO_ZERO, copy.bottomToZero);
    }
    void CmOk() override {
        int method = -1;
        for (int m = 0; m < int(std::size(kMethodNames)); ++m)
            if (Lowered(ModuleText(kMethodNames[m])) == Lowered(Qor::String(Field(IDC_ST_METHOD))))
                method = m;
        const int figures = StringToInt(Qor::String(Field(IDC_ST_FIGURES)).NarrowStr());
        if (method < 0 || figures < kMinimumFigures || figures > kMaximumFigures)
            return Refuse(Qor::Format(ModuleText(IDS_INVALID_SIGNIFICANT_FIGURES), kMinimumFigures, kMaximumFigures),
                          ModuleText(IDS_INVALID_SIGNIFICANT_FIGURES_TITLE));
        copy.method = method;
        copy.methodName = ModuleText(kMethodNames[method]);
        copy.significantFigures = figures;
        copy.scientific = Checked(IDC_ST_SCIENTIFIC);
        copy.perDoseBaseline = Checked(IDC_ST_PER_DOSE_BASELINE);
        copy.fixHillSlope = Checked(IDC_ST_FIX_HILL_SLOPE);
        copy.advanceAfterAdd = Checked(IDC_ST_ADVANCE);
        copy.normalize = Checked(IDC_ST_NORMALIZE);
        copy.bottomToZero = Checked(IDC_ST_BOTTOM_TO_ZERO);
        Accept();
    }
};

int RunSettingsDialog(owl::TWindow* parent, Document& doc, DocSettings& live) {
    TemplateBuilder t(L"Tirova Settings", 240, 190);
    t.AddField(IDC_ST_METHOD, L"Calculation", 0);
    t.AddField(IDC_ST_FIGURES, L"Significant figures", 1);
    t.AddCheck(IDC_ST_SCIENTIFIC, L"Scientific notation", 2);
    t.AddCheck(IDC_ST_PER_DOSE_BASELINE, L"Subtract the baseline at each dose", 3);
    t.AddCheck(IDC_ST_FIX_HILL_SLOPE, L"Fix the Hill slope at 1", 4);
    t.AddCheck(IDC_ST_ADVANCE, L"Move down after Add Response", 5);
    t.AddCheck(IDC_ST_NORMALIZE, L"Normalize the graphs", 6);
    t.AddCheck(IDC_ST_BOTTOM_TO_ZERO, L"Bottom to zero", 7);
    t.AddOkCancel(L"OK", 9);
    SettingsDialog dialog(parent, t.Template(), doc, live);
    return dialog.Execute();
}

} // namespace

DocumentDialogs PlaceholderDialogs() {
    DocumentDialogs dialogs;
    dialogs.settings = &RunSettingsDialog;
    dialogs.autoAnalyze = &RunAutoAnalyzeDialog;
    dialogs.convertComments = &RunConvertCommentsDialog;
    return dialogs;
}

} // namespace Tirova
