// Tirova::TirovaResultsView: construction, set-up and layout, the run buttons and options, and the host's
// commands.
#include "views/tirova_results_view.h"

#include <algorithm>

#include "core/document.h"
#include "core/text_helpers.h"
#include "host/msg_id.h"
#include "resources/resource.h"
#include "views/grid_owner.h"
#include "velmora_ids.h"
#include "views/results_grid_list.h"
#include "views/results_view_copy.h"

namespace Tirova {

namespace {

constexpr DWORD kCopyMessage = 0x80010008;
constexpr DWORD kPrintMessage = 0x8001000B;
constexpr DWORD kPrintPreviewMessage = 0x8001000C;
constexpr DWORD kSelectAllMessage = 0x8001000E;
constexpr DWORD kSelectAllItem = 0x80170008;
constexpr DWORD kPreferredSize = 0x80080002;
// The host's display settings changed: notification 8 of the recording's notification class.
constexpr WORD kDisplaySettingsNotification = 8;

constexpr DWORD kControlStyle = 0x50010300; // WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x300
constexpr LONG kGridLabelWidth = 160;
constexpr LONG kGridDefaultWidth = 170;
constexpr wchar_t kBullet = L'\u2022';
const wchar_t kMark[] = L" \u2022";

// The labels' and check boxes' one font, made once for the process.
HFONT ControlFont() {
    static owl::TFont* font = new owl::TFont(L"Tahoma", 13, 0, 0, 0, FW_NORMAL);
    return *font;
}

VARIANT_BOOL AsVariantBool(bool on) { return on ? VARIANT_BOOL(0xFFFF) : VARIANT_BOOL(0); }

// A button's text without its mark: every bullet removed, blanks trimmed at both ends.
Qor::String WithoutMark(const wchar_t* text) {
    return ReplaceAll(Qor::String(text ? text : L""), Qor::String(std::wstring(1, kBullet)), Qor::String()).Trimmed();
}

} // namespace

DEFINE_RESPONSE_TABLE1(TirovaResultsView, TirovaViewBase)
EV_WM_SIZE
EV_WM_CLOSE
EV_WM_ERASEBKGND
END_RESPONSE_TABLE;

EventTableEntry TirovaResultsView::s_eventTable[] = {
    VynTableHeader(),
    VynNotifyEntry<TirovaResultsView, LONG*>(&FixedIdGetter<kPreferredSize>, &TirovaResultsView::OnPreferredSize),
    VynStateEntry<TirovaResultsView>(&FixedIdGetter<kSelectAllItem>, &TirovaResultsView::QuerySelectAllState),
    VynMessageEntry<TirovaResultsView>(&FixedIdGetter<kSelectAllMessage>, &TirovaResultsView::OnSelectAll),
    VynMessageEntry<TirovaResultsView>(&FixedIdGetter<kCopyMessage>, &TirovaResultsView::OnCopy),
    VynMessageEntry<TirovaResultsView>(&FixedIdGetter<kPrintMessage>, &TirovaResultsView::OnPrint),
    VynMessageEntry<TirovaResultsView>(&FixedIdGetter<kPrintPreviewMessage>, &TirovaResultsView::OnPrintPreview),
    // The id waits for the host's index of the class: a failed fetch is asked again at the next use.
    VynNotifyEntry<TirovaResultsView>(&MsgIdGetter<&GUID_3A7D80F0, kDisplaySettingsNotification>,
                                      &TirovaResultsView::OnDisplaySettingsNotify),
    VynTableEnd(),
};

// ---- Construction and set-up ------------------------------------------------------------------------------------

TirovaResultsView::TirovaResultsView(owl::TWindow* parent, IUnknown*, IDocView2* docView, IUnknown* document,
                                     owl::TModule* module, IDocView2* titleView)
    : TirovaViewBase(parent, titleView, docView, document,
                     Qor::String(module ? module->GetHandle() : nullptr, IDS_RESULTS_VIEW_TITLE, true), module) {
    Attr.Style |= WS_CLIPCHILDREN;
    auto control = [&](owl::TWindow* w) {
        w->Attr.Style |= kControlStyle;
        return w;
    };
    runsLabel =
        static_cast<owl::TStatic*>(control(new owl::TStatic(this, IDC_RUNS_LABEL, L"Runs:", 0, 0, 1, 1, 0, module)));
    bottomToZero = static_cast<owl::TCheckBox*>(
        control(new owl::TCheckBox(this, IDC_BOTTOM_TO_ZERO, L"Set bottom to zero", 0, 0, 1, 1, nullptr, module)));
    normalize = static_cast<owl::TCheckBox*>(
        control(new owl::TCheckBox(this, IDC_NORMALIZE, L"Normalize graphs", 0, 0, 1, 1, nullptr, module)));
    showLegend = static_cast<owl::TCheckBox*>(
        control(new owl::TCheckBox(this, IDC_SHOW_LEGEND, L"Show legend", 0, 0, 1, 1, nullptr, module)));
    fixHillSlope = static_cast<owl::TCheckBox*>(
        control(new owl::TCheckBox(this, IDC_FIX_HILL_SLOPE, L"Fix Hill slope at 1.0", 0, 0, 1, 1, nullptr, module)));
    for (int i = 0; i < kRunButtons; ++i) {
        runWindows[i] = new BorderlessGadgetWindow(this, new owl::TGadgetWindowFont2());
        runWindows[i]->SetShrinkWrap(true, true);
        owl::TScreenDC dc;
        dc.SelectObject(runWindows[i]->GetFont());
        TEXTMETRICW metrics{};
        dc.GetTextMetrics(metrics);
        dc.RestoreFont();
        runButtons[i] = new TextButtonGadget(IDC_FIRST_RUN_BUTTON + i);
        runButtons[i]->SetShadowStyle(owl::TButtonGadget::DoubleShadow);
        runButtons[i]->SetSize(owl::TSize(int(metrics.tmAveCharWidth * 1.1), 23));
        if (i == 0)
            runButtons[i]->SetButtonState(owl::TButtonGadget::Down);
        runWindows[i]->Insert(*runButtons[i]);
    }
    plot = new TirovaResultsPlot(this, module, doc);
}

// The children go in this order; each one leaves the window's child list as it goes.
TirovaResultsView::~TirovaResultsView() {
    delete plot;
    delete fixHillSlope;
    delete showLegend;
    delete normalize;
    delete bottomToZero;
    delete runsLabel;
    for (BorderlessGadgetWindow* window : runWindows)
        delete window;
    if (gridList)
        gridList->Release();
}

HRESULT TirovaResultsView::QueryInterface(REFIID iid, void** out) {
    return QueryGridActionHandler(static_cast<ITableUserActionHandler*>(this), iid, out);
}

ITableViewManager* TirovaResultsView::Manager() const { return doc ? doc->resultsManager : nullptr; }

HWND TirovaResultsView::GridWindow() const { return ManagedGridWindow(Manager()); }

owl::TCheckBox* TirovaResultsView::CheckBox(int id) const {
    switch (id) {
    case IDC_BOTTOM_TO_ZERO:
        return bottomToZero;
    case IDC_NORMALIZE:
        return normalize;
    case IDC_FIX_HILL_SLOPE:
        return fixHillSlope;
    case IDC_SHOW_LEGEND:
        return showLegend;
    default:
        return nullptr;
    }
}

void TirovaResultsView::GetWindowClass(WNDCLASSW& wndClass) {
    TirovaViewBase::GetWindowClass(wndClass);
    wndClass.style |= CS_HREDRAW | CS_VREDRAW;
    wndClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void TirovaResultsView::SetupWindow() {
    ITableViewManager* manager = Manager();
    FittedParamsData* table = doc ? doc->fittedParams : nullptr;
    gridStyle = kGridStyle;
    if (manager && table) {
        IDocumentFrame* frame = nullptr;
        if (!document || FAILED(document->QueryInterface(__uuidof(IDocumentFrame), (void**)&frame)))
            frame = nullptr;
        if (!gridList)
            gridList = new ResultsGridList(dynamic_cast<IListGenerator*>(table));
        manager->CreateView(gridStyle, GetHandle(), frame, static_cast<IMessageHandler*>(proxyObject),
                            static_cast<ITableDataManager*>(table), static_cast<ITableStoredRowInfo*>(table), this,
                            gridList);
        if (frame)
            frame->Release();
    }
    owl::TWindow::SetupWindow();
    if (doc)
        doc->AttachView(this);
    Refresh();
    if (plot)
        plot->Refresh();
    for (owl::TWindow* w : {static_cast<owl::TWindow*>(runsLabel), static_cast<owl::TWindow*>(bottomToZero),
                            static_cast<owl::TWindow*>(normalize), static_cast<owl::TWindow*>(showLegend),
                            static_cast<owl::TWindow*>(fixHillSlope)})
        w->SetWindowFont(ControlFont(), false);
    const DocSettings* settings = doc ? doc->Settings() : nullptr;
    auto setCheck = [](owl::TCheckBox* box, bool on) { box->SetCheck(on ? BF_CHECKED : BF_UNCHECKED); };
    setCheck(bottomToZero, settings && settings->bottomToZero);
    bottomToZero->ShowWindow(SW_HIDE);
    ApplyBottomToZero();
    setCheck(normalize, settings && settings->normalize);
    ApplyNormalize();
    setCheck(showLegend, settings && settings->showLegend);
    showLegend->ShowWindow(SW_HIDE);
    StoreCheck(IDC_SHOW_LEGEND, &DocSettings::showLegend);
    setCheck(fixHillSlope, settings && settings->fixHillSlope);
    StoreCheck(IDC_FIX_HILL_SLOPE, &DocSettings::fixHillSlope);
    setUp = true;
}

void TirovaResultsView::CleanupWindow() {
    if (ITableViewManager* manager = Manager())
        manager->DestroyView(0);
    if (doc)
        doc->DetachView(this);
    owl::TWindow::CleanupWindow();
}

void TirovaResultsView::Paint(owl::TDC& dc, bool erase, owl::TRect& rect) {
    ::FillRect(dc.GetHandle(), &rect, ::GetSysColorBrush(COLOR_BTNFACE));
    ViewBase::Paint(dc, erase, rect);
}

// ---- Layout -----------------------------------------------------------------------------------------------------

void TirovaResultsView::EvSize(UINT sizeType, const owl::TSize& size) {
    owl::TWindow::EvSize(sizeType, size);
    ITableViewManager* manager = Manager();
    const int w = size.cx, h = size.cy;
    if (w == 0 && h == 0) {
        if (manager)
            manager->MoveView(0, 0, 0, 0, 0, kGridLabelWidth, kGridDefaultWidth, 0);
        return;
    }
    if (runsLabel->GetHandle())
        runsLabel->MoveWindow(8, 8, 30, 23, true);
    const int runs = int(runColumns.size());
    int x = 44;
    for (BorderlessGadgetWindow* window : runWindows) {
        if (!window->GetHandle())
            continue;
        int width = window->Attr.W;
        if (runs > 0)
            width = std::min(width, w / runs);
        window->MoveWindow(x, 8, width, window->Attr.H, true);
        x += window->Attr.W;
    }
    if (normalize->GetHandle())
        normalize->MoveWindow(8, h - 31, 105, 23, true);
    if (fixHillSlope->GetHandle()) {
        const int fx = std::max(int(w - 8 - 112.5), 133);
        fixHillSlope->ShowWindow(w > fx + 112.5 ? SW_SHOW : SW_HIDE);
        fixHillSlope->MoveWindow(fx, h - 31, 112, 23, true);
    }
    if (manager)
        manager->MoveView(0, std::max(w - 325, 8), 39, 317, h - 78, kGridLabelWidth, kGridDefaultWidth, 0);
    if (plot && plot->GetHandle())
        plot->MoveWindow(owl::TRect(8, 39, w - 333, h - 39), true);
}

// ---- Runs -------------------------------------------------------------------------------------------------------

void TirovaResultsView::ScanRuns(std::vector<int>& columns, std::vector<Qor::String>& labels) const {
    columns.clear();
    labels.clear();
    TableViewData* table = doc ? doc->tableData : nullptr;
    TableViewMatrix* matrix = table ? table->Matrix() : nullptr;
    if (!matrix)
        return;
    const int count = int(matrix->GetColumnCount());
    for (int c = int(TableViewMatrix::kFirstRunColumn); c < count; ++c) {
        const TableViewElem* label = table->GetCell(1, c);
        const TableViewElem* repeat = table->GetCell(2, c);
        if (!label || (label->attribute & TCA_Placeholder) || !repeat || !repeat->text.IsEmpty())
            continue;
        columns.push_back(c);
        labels.push_back(label->text);
    }
}

Qor::String TirovaResultsView::ButtonLabel(const Qor::String& label) {
    const std::wstring& text = label.wstr();
    if (text.size() <= 15)
        return label;
    return Qor::String(text.substr(0, 12) + L"...");
}

int TirovaResultsView::ApplyShownColumns(const Qor::Bitset& runs) {
    ResultsData* data = doc ? doc->resultsData : nullptr;
    if (!data)
        return 0;
    int shown = 0;
    for (int u = 0; u < kRunButtons; ++u) {
        data->firstSlots[u] = 0;
        if (size_t(u) < runColumns.size() && runs.Test(unsigned(u))) {
            data->firstSlots[u] = DWORD(runColumns[size_t(u)]);
            ++shown;
        }
    }
    return shown;
}

void TirovaResultsView::Refresh() {
    if (ITableViewManager* manager = Manager())
        manager->Refresh(0);
    std::vector<Qor::String> labels;
    ScanRuns(runColumns, labels);
    const int n = int(runColumns.size());
    DocSettings* settings = doc ? doc->Settings() : nullptr;
    if (settings) {
        Qor::Bitset& runs = settings->shownRuns;
        if (n == 1 && runs.GetFill() == 0)
            runs.Set(0);
        // Bits at n and above name no run: a phantom would count as shown, and a run added later would come up
        // shown by it.
        if (runs.GetFill() == 0)
            runs.ClearRange(unsigned(n), 32u * runs.GetWordCount());
    }
    if (runsLabel->GetHandle())
        runsLabel->ShowWindow(n > 1 ? SW_SHOW : SW_HIDE);
    for (int i = 0; i < kRunButtons; ++i)
        if (runWindows[i]->GetHandle())
            runWindows[i]->ShowWindow(n >= 2 && i < n ? SW_SHOW : SW_HIDE);
    if (ResultsData* data = doc ? doc->resultsData : nullptr)
        std::fill(std::begin(data->firstSlots), std::end(data->firstSlots), 0);
    for (int u = 0; u < n && u < kRunButtons; ++u) {
        const Qor::String label = ButtonLabel(labels[size_t(u)]);
        if (WithoutMark(runButtons[u]->GetText()) != label.Trimmed())
            runButtons[u]->SetText(label.c_str());
        const bool shown = settings && settings->shownRuns.Test(unsigned(u));
        if (shown && doc->resultsData)
            doc->resultsData->firstSlots[u] = DWORD(runColumns[size_t(u)]);
        runButtons[u]->SetButtonState(shown ? owl::TButtonGadget::Down : owl::TButtonGadget::Up);
    }
    if (plot)
        plot->ApplyHostDisplaySettings();
}

void TirovaResultsView::RefreshAndReset() {
    if (ITableViewManager* manager = Manager())
        manager->Refresh(0);
}

void TirovaResultsView::UpdateRunButtons(int index, bool mark) {
    std::vector<int> columns;
    std::vector<Qor::String> labels;
    ScanRuns(columns, labels);
    for (size_t u = 0; u < labels.size() && u < runColumns.size() && u < size_t(kRunButtons); ++u) {
        std::wstring text = ButtonLabel(labels[u]).wstr();
        if (mark && int(u) == index)
            text += kMark;
        if (text != runButtons[u]->GetText())
            runButtons[u]->SetText(text.c_str());
    }
}

void TirovaResultsView::SetPlotClickPoint(double x, double y) {
    if (plot)
        plot->SetClickPoint(x, y);
}

void TirovaResultsView::ToggleRun(int i) {
    DocSettings* settings = doc ? doc->Settings() : nullptr;
    ResultsData* data = doc ? doc->resultsData : nullptr;
    if (!settings || !data || !plot || i < 0 || i >= kRunButtons)
        return;
    Qor::Bitset runs = settings->shownRuns;
    ResultsPlotModel& model = plot->Model();
    const int runColumn = size_t(i) < runColumns.size() ? runColumns[size_t(i)] : 0;
    if (!runs.Test(unsigned(i)) || model.SelectedSlot() != i) {
        runButtons[i]->SetButtonState(owl::TButtonGadget::Down);
        runs.Set(unsigned(i));
        model.Select(i, runColumn);
    } else {
        runButtons[i]->SetButtonState(owl::TButtonGadget::Up);
        runs.Reset(unsigned(i));
        UpdateRunButtons(i, false);
        if (model.SelectedColumn() == runColumn)
            model.Select(model.SelectedSlot(), 0);
    }
    doc->SetShownRuns(runs);
    const int counted = ApplyShownColumns(runs);
    ResetDataExtents(false);
    const int bits = runs.Count();
    if (bits < 0 || counted < bits) {
        if (doc->ResultsView() == this)
            ClearGridSelection();
        for (FittedParamsData* table : {doc->fittedParams, doc->fittedParamsCopy})
            if (table)
                table->BuildFittedRowTitles();
        if (ITableViewManager* manager = Manager())
            manager->Refresh(0);
    }
    plot->Refresh();
    plot->SetClickPoint(TirovaResultsPlot::kNoPoint, TirovaResultsPlot::kNoPoint);
}

// ---- Options ----------------------------------------------------------------------------------------------------

void TirovaResultsView::StoreCheck(int id, bool DocSettings::*setting) {
    owl::TCheckBox* box = CheckBox(id);
    if (!box || !doc || !doc->settings)
        return;
    const bool checked = box->GetCheck() == BF_CHECKED;
    bool& value = doc->settings->record.*setting;
    if (value != checked) {
        value = checked;
        doc->settings->dirty = true;
        doc->MarkStreamDirty();
    }
}

void TirovaResultsView::ResetDataExtents(bool normalized) {
    ResultsData* data = doc ? doc->resultsData : nullptr;
    if (!data)
        return;
    data->xMinimum = -1.0;
    data->xMaximum = 1.0;
    data->yMinimum = normalized ? 0.0 : -1.0;
    data->yMaximum = normalized ? 100.0 : 1.0;
    data->rangesReset = 1;
}

void TirovaResultsView::ApplyBottomToZero() {
    StoreCheck(IDC_BOTTOM_TO_ZERO, &DocSettings::bottomToZero);
    ResetDataExtents(false);
    if (plot)
        plot->Refresh();
}

void TirovaResultsView::ApplyNormalize() {
    StoreCheck(IDC_NORMALIZE, &DocSettings::normalize);
    const bool normalized = doc && doc->Settings() && doc->Settings()->normalize;
    bottomToZero->EnableWindow(!normalized);
    ResetDataExtents(normalized);
    if (doc && doc->views[1].view)
        if (auto* view = dynamic_cast<TirovaViewBase*>(doc->views[1].view))
            view->Refresh();
    if (plot) {
        plot->Refresh();
        plot->SetClickPoint(TirovaResultsPlot::kNoPoint, TirovaResultsPlot::kNoPoint);
    }
}

LRESULT TirovaResultsView::EvCommand(UINT id, HWND control, UINT notifyCode) {
    const int command = int(id);
    if (command >= IDC_FIRST_RUN_BUTTON && command < IDC_FIRST_RUN_BUTTON + kRunButtons) {
        ToggleRun(command - IDC_FIRST_RUN_BUTTON);
        return 0;
    }
    switch (command) {
    case IDC_BOTTOM_TO_ZERO:
        // The user's new scale is not that of any range the document restored.
        if (plot)
            plot->ReleaseRestoredRange();
        ApplyBottomToZero();
        return 0;
    case IDC_NORMALIZE:
        if (plot)
            plot->ReleaseRestoredRange();
        ApplyNormalize();
        return 0;
    case IDC_FIX_HILL_SLOPE:
        StoreCheck(IDC_FIX_HILL_SLOPE, &DocSettings::fixHillSlope);
        if (plot)
            plot->Refresh();
        return 0;
    case IDC_SHOW_LEGEND:
        StoreCheck(IDC_SHOW_LEGEND, &DocSettings::showLegend);
        if (plot)
            plot->Refresh();
        return 0;
    default:
        return TirovaViewBase::EvCommand(id, control, notifyCode);
    }
}

// ---- The view bases and the host's commands -----------------------------------------------------------------------

void TirovaResultsView::GetCopyTitle(Qor::String& title) {
    static const Qor::String text = LoadText(IDS_COPY_RESULTS_VIEW);
    title = text;
}

void TirovaResultsView::GetPrintTitle(Qor::String& title) {
    static const Qor::String text = LoadText(IDS_PRINT_RESULTS_VIEW);
    title = text;
}

void TirovaResultsView::GetQualifiedTitle(Qor::String& title) { title = QualifiedTitle(IDS_RESULTS_VIEW_TITLE); }

void TirovaResultsView::DrawImage(HDC dc, HDC attributeDC, const RECT& rect) {
    if (plot)
        plot->DrawToDC(dc, attributeDC, rect);
}

HRESULT TirovaResultsView::OnListItemChosen(ULONG, ULONG kind, LONG, ULONG, ULONG index) {
    if (kind != 2 || index != 0)
        return E_NOTIMPL;
    CopyAllFittedParams();
    return S_OK;
}

DWORD TirovaResultsView::OnCopy() {
    if (!doc)
        return 0;
    RunResultsViewCopy(*this, *doc, int(runColumns.size()), lastCopyChoice, [this] { CopyGraphsAsImage(); });
    return 0;
}

void TirovaResultsView::CopyGraphsAsImage() { TirovaViewBase::CopyToClipboard(); }

void TirovaResultsView::CopyAllFittedParams() {
    if (doc)
        Tirova::CopyAllFittedParams(*this, *doc);
}

void TirovaResultsView::CopyFittedParamsText(unsigned columnCount) {
    if (doc)
        Tirova::CopyFittedParamsText(*this, *doc, columnCount);
}

void TirovaResultsView::OnPreferredSize(LONG* size) {
    if (!size)
        return;
    size[0] = 512;
    size[1] = 196;
}

void TirovaResultsView::QuerySelectAllState(IVynCommandState* state) {
    ULONG rows = 0;
    if (doc && doc->fittedParams)
        doc->fittedParams->GetStoredRowCount(0, &rows);
    if (state)
        state->SetEnabled(AsVariantBool(rows >= 1));
}

DWORD TirovaResultsView::OnSelectAll() {
    ULONG rows = 0;
    if (doc && doc->fittedParams)
        doc->fittedParams->GetStoredRowCount(0, &rows);
    if (ITableViewManager* manager = Manager())
        manager->SelectRows(0, 1, LONG(rows));
    return 1;
}

void TirovaResultsView::ClearGridSelection() {
    if (ITableViewManager* manager = Manager())
        manager->SelectRows(0, 0, 0);
}

DWORD TirovaResultsView::OnPrint() {
    TirovaViewBase::Print();
    ClearGridSelection();
    return 1;
}

DWORD TirovaResultsView::OnPrintPreview() {
    TirovaViewBase::PrintPreview();
    ClearGridSelection();
    return 1;
}

void TirovaResultsView::OnDisplaySettingsNotify() {
    if (plot)
        plot->ApplyHostDisplaySettings();
}

} // namespace Tirova
