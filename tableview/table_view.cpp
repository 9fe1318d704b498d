#include "tableview/table_view.h"

#include <owl/dc.h>

#include <algorithm>
#include <memory>

#include "host/enum_getter_base.h"
#include "host/msg_id.h"
#include "tableview/event_grid_control.h"
#include "tableview/grid_pane.h"
#include "tableview/grid_scroll_bars.h"
#include "tableview/grid_title_bar.h"
#include "tableview/grid_toolbar.h"
#include "tableview/row_numbers_pane.h"

using TVF_Grid::EventGridControl;
using TVF_Grid::GridPos;
using TVF_Grid::GridRanges;

namespace {
constexpr WORD kChannelTitlesChanged = 4;
constexpr DWORD kCopyCommand = 0x80010008;
constexpr DWORD kPrintCommand = 0x8001000B;
constexpr DWORD kPrintPreviewCommand = 0x8001000C;
constexpr int kWheelDelta = 120;
} // namespace

DEFINE_RESPONSE_TABLE1(TVF_TableView, owl::TWindow)
EV_WM_SIZE
EV_WM_ERASEBKGND
EV_WM_MOUSEWHEEL
END_RESPONSE_TABLE;

EventTableEntry TVF_TableView::s_eventTable[] = {
    VynTableHeader(),
    VynNotifyEntry<TVF_TableView, LONG>(&FixedIdGetter<TVF_Grid::kNotifyFirstColumnChanged>,
                                        &TVF_TableView::OnFirstColumnChanged),
    VynNotifyEntry<TVF_TableView, LONG, LONG>(&FixedIdGetter<TVF_Grid::kNotifyColumnResized>,
                                              &TVF_TableView::OnColumnResized),
    VynNotifyEntry<TVF_TableView, LONG, LONG>(&FixedIdGetter<TVF_Grid::kNotifyColumnMoved>,
                                              &TVF_TableView::OnColumnMoved),
    VynNotifyEntry<TVF_TableView>(&FixedIdGetter<TVF_Grid::kNotifyGridClicked>, &TVF_TableView::OnGridClicked),
    VynNotifyEntry<TVF_TableView>(&MsgIdGetter<&GUID_3A7D80F0, kChannelTitlesChanged>,
                                  &TVF_TableView::OnChannelTitlesChanged),
    VynNotifyEntry<TVF_TableView>(&MsgIdGetter<&GUID_3A7D80F0, 0>, &TVF_TableView::OnDocumentNotification0),
    VynMessageEntry<TVF_TableView>(&FixedIdGetter<kCopyCommand>, &TVF_TableView::OnCopyCommand),
    VynMessageEntry<TVF_TableView>(&FixedIdGetter<kPrintCommand>, &TVF_TableView::OnPrintCommand),
    VynMessageEntry<TVF_TableView>(&FixedIdGetter<kPrintPreviewCommand>, &TVF_TableView::OnPrintPreviewCommand),
    VynTableEnd(),
};

TVF_TableView::TVF_TableView(owl::TWindow* parent, ITableViewMgrInternal* columnLayout, IDocumentFrame* documentFrame,
                             IMessageHandler* ownerHandler)
    : owl::TWindow(parent, L""), layout(columnLayout), frame(documentFrame), owner(ownerHandler) {
    mainGrid = new EventGridControl(this);
    secondGrid = new EventGridControl(this);
    mainGrid->resizable = secondGrid->resizable = true;
    {
        owl::TScreenDC screen;
        screen.SelectObject(*mainGrid->cellFont);
        TEXTMETRICW tm{};
        screen.GetTextMetrics(tm);
        mainGrid->rowNumberWidth = 6 * tm.tmAveCharWidth;
    }
    mainGrid->Layout();
    if (owner && proxyObject)
        owner->AddSubHandler(static_cast<IMessageHandler*>(proxyObject));
    if (proxy) {
        // The window hears the host document's notifications through every frame up the chain.
        IDocumentFrame* f = frame;
        if (f)
            f->AddRef();
        while (f) {
            ISubject* subject = nullptr;
            if (SUCCEEDED(f->QueryInterface(__uuidof(ISubject), (void**)&subject)) && subject) {
                AddSubject(subject);
                subject->Release();
            }
            IDocumentFrame* parentFrame = nullptr;
            if (FAILED(f->GetParentFrame(&parentFrame)))
                parentFrame = nullptr;
            f->Release();
            f = parentFrame;
        }
    }
}

TVF_TableView::~TVF_TableView() {
    Teardown();
    if (mainRenderer)
        mainRenderer->Release();
    if (secondRenderer)
        secondRenderer->Release();
    mainRenderer = secondRenderer = nullptr;
}

HRESULT TVF_TableView::QueryInterface(REFIID iid, void** out) { return TVF_Grid::AnswerSubjectFace(this, iid, out); }

void TVF_TableView::GetWindowClass(WNDCLASSW& wndClass) {
    owl::TWindow::GetWindowClass(wndClass);
    wndClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
}

void TVF_TableView::SetupWindow() {
    owl::TWindow::SetupWindow();
    for (EventGridControl* grid : {mainGrid, secondGrid}) {
        grid->customRowLabels = true;
        if (grid->rowNumbers->GetHandle())
            grid->rowNumbers->Invalidate(false);
        AddSubject(grid->Subject());
    }
    Layout();
}

void TVF_TableView::Teardown() {
    for (TVF_Renderer* r : {mainRenderer, secondRenderer})
        if (r)
            r->Disconnect();
    RemoveSubject(mainGrid->Subject());
    RemoveSubject(secondGrid->Subject());
    if (owner && proxyObject) {
        owner->RemoveSubHandler(static_cast<IMessageHandler*>(proxyObject));
        owner = nullptr;
    }
}

// ---- Data, channel titles and style ----------------------------------------------------------------------------

TVF_Renderer* TVF_TableView::CreateMainRenderer() {
    auto* r = new TVF_Renderer(mainGrid);
    r->AddRef();
    return r;
}

TVF_Renderer* TVF_TableView::CreateSecondRenderer() {
    auto* r = new TVF_Renderer(secondGrid);
    r->AddRef();
    return r;
}

void TVF_TableView::ConnectData(ITableDataManager* dataSource, ITableStoredRowInfo* storedRows,
                                ITableUserActionHandler* actions, IListGenerator* listGenerator) {
    for (TVF_Renderer* r : {mainRenderer, secondRenderer})
        if (r)
            r->Disconnect();
    data = dataSource;
    rowInfo = storedRows;
    if (dataSource && actions) {
        mainGrid->SetData(dataSource, storedRows, actions, listGenerator, TVF_MainGridFlag);
        secondGrid->SetData(dataSource, storedRows, actions, listGenerator, TVF_SecondGridFlag);
    }
    auto install = [&](TVF_Renderer*& renderer, EventGridControl* grid, ULONG identity, bool second) {
        TVF_Renderer* made = second ? CreateSecondRenderer() : CreateMainRenderer();
        made->Init(layout, dataSource, storedRows, identity);
        made->SetChannelTitles(&channelTitles);
        grid->SetRenderer(made);
        if (renderer)
            renderer->Release();
        renderer = made;
    };
    install(mainRenderer, mainGrid, TVF_MainGridFlag, false);
    if (secondGridShown)
        install(secondRenderer, secondGrid, TVF_SecondGridFlag, true);
}

HRESULT TVF_TableView::Create(ULONG styleWord, IDocumentFrame* documentFrame, ITableDataManager* dataSource,
                              ITableStoredRowInfo* storedRows, ITableUserActionHandler* actions,
                              IListGenerator* listGenerator) {
    frame = documentFrame;
    ReadChannelTitles();
    CopyChannelTitlesToGrids();
    ConnectData(dataSource, storedRows, actions, listGenerator);
    ApplyStyle(styleWord);
    mainGrid->SetSelection(new TVF_Grid::GridSelection((styleWord & TVS_FullRow) != 0, mainGrid));
    secondGrid->SetSelection(new TVF_Grid::GridSelection((styleWord & TVS_FullRow) != 0, secondGrid));
    return S_OK;
}

void TVF_TableView::ReadChannelTitles() {
    channelTitles.clear();
    IUnknown* hostDocument = nullptr;
    if (!frame || FAILED(frame->GetHostDocument(&hostDocument)) || !hostDocument)
        return;
    ITrazelDocument* document = nullptr;
    if (SUCCEEDED(hostDocument->QueryInterface(__uuidof(ITrazelDocument), (void**)&document)) && document) {
        std::unique_ptr<std::map<int, Qor::String>> titles(GetChannelTitles(document, 0));
        if (titles)
            channelTitles = *titles;
        document->Release();
    }
    hostDocument->Release();
}

void TVF_TableView::CopyChannelTitlesToGrids() {
    mainGrid->SetListChoices(channelTitles);
    secondGrid->SetListChoices(channelTitles);
}

void TVF_TableView::RepaintGrid(EventGridControl* grid) {
    for (owl::TWindow* w : {static_cast<owl::TWindow*>(grid), static_cast<owl::TWindow*>(grid->titleBar),
                            static_cast<owl::TWindow*>(grid->pane), static_cast<owl::TWindow*>(grid->rowNumbers)})
        if (w->GetHandle())
            w->Invalidate(false);
}

void TVF_TableView::ApplyStyle(ULONG styleWord) {
    style = styleWord;
    for (EventGridControl* grid : {mainGrid, secondGrid}) {
        grid->editable = styleWord & TVS_Editable;
        grid->fullRow = styleWord & TVS_FullRow;
        grid->selection->fullRow = grid->fullRow;
        grid->movable = styleWord & TVS_MovableColumns;
        grid->printWholeGrid = styleWord & TVS_PrintWholeGrids;
    }
    secondGrid->hBarAllowed = !(styleWord & TVS_NoSecondHScroll);
    if (styleWord & TVS_Toolbar) {
        // Once wanted, the toolbar stays.
        mainGrid->toolbarWanted = true;
        if (mainGrid->GetHandle() && !mainGrid->toolbar) {
            mainGrid->toolbar = TVF_Grid::MakeGridToolbar(mainGrid);
            mainGrid->UpdateScrollBars(true);
        }
    }
    secondGridShown = styleWord & TVS_SecondGrid;
    includeLabelColumn = styleWord & TVS_LabelColumn;
    includeTitleRow = styleWord & TVS_TitleRow;
    printWholeGrids = styleWord & TVS_PrintWholeGrids;
    if (!secondGridShown)
        secondGrid->selection->Clear();
    if (secondGridShown && !secondRenderer && data) {
        secondRenderer = CreateSecondRenderer();
        secondRenderer->Init(layout, data, rowInfo, TVF_SecondGridFlag);
        secondRenderer->SetChannelTitles(&channelTitles);
        secondGrid->SetRenderer(secondRenderer);
    }
    Layout();
}

// ---- Layout, refresh and scrolling -----------------------------------------------------------------------------

void TVF_TableView::Layout() {
    if (!GetHandle())
        return;
    const owl::TRect client = GetClientRect();
    const int w = client.Width(), h = client.Height();
    const int H = secondGridShown ? secondGridHeight : 0;
    mainGrid->hBarAllowed = !secondGridShown;
    if (mainGrid->GetHandle()) {
        mainGrid->MoveWindow(0, 0, w, std::max(h - H, 0), true);
        mainGrid->UpdateScrollBars(true);
    }
    if (secondGrid->GetHandle()) {
        secondGrid->ShowWindow(secondGridShown ? SW_SHOW : SW_HIDE);
        if (secondGridShown) {
            secondGrid->MoveWindow(0, h - H, w, H, true);
            secondGrid->UpdateScrollBars(true);
        }
    }
}

void TVF_TableView::EvSize(UINT, const owl::TSize&) {
    DefaultProcessing();
    Layout();
}

void TVF_TableView::Move(int x, int y, int w, int h, int labelWidth, int defaultWidth, int secondHeight) {
    MoveWindow(x, y, w, h, false);
    for (EventGridControl* grid : {mainGrid, secondGrid})
        if (grid->ConfiguredRowNumberWidth() < 0)
            grid->SetRowNumberWidth(labelWidth);
    for (TVF_Renderer* r : {mainRenderer, secondRenderer})
        if (r)
            r->defaultColumnWidth = defaultWidth;
    secondGridHeight = secondHeight;
    Layout();
    if (mainRenderer && mainRenderer->HasColumnRange())
        Refresh(ULONG(mainRenderer->columnEnd));
}

void TVF_TableView::Refresh(ULONG columnCount) {
    const LONG n = LONG(columnCount);
    EventGridControl* noted = secondGridShown ? secondGrid : mainGrid;
    const int position = noted->hBar->GetHandle() ? noted->hBar->GetPosition() : 0;
    columnsShrank = mainRenderer && mainRenderer->HasColumnRange() && n < mainRenderer->columnEnd;
    if (columnsShrank) {
        for (TVF_Renderer* r : {mainRenderer, secondRenderer})
            if (r)
                r->columnEnd = n;
        mainGrid->SetLeftColumn(GridPos{mainGrid->colBase, mainGrid->colBase});
        if (secondGridShown)
            secondGrid->SetLeftColumn(GridPos{secondGrid->colBase, secondGrid->colBase});
    }
    if (mainRenderer) {
        mainRenderer->RebuildColumns();
        mainGrid->columnEnd = GridPos{mainRenderer->columnEnd, mainRenderer->columnStart};
        RepaintGrid(mainGrid);
        // The pixel scroll position comes back with the rebuilt columns.
        if (!columnsShrank)
            mainGrid->TrackHScroll(position, true);
    }
    if (secondGridShown && secondRenderer) {
        secondRenderer->RebuildColumns();
        secondGrid->columnEnd = mainGrid->columnEnd;
        RepaintGrid(secondGrid);
        if (!columnsShrank)
            secondGrid->TrackHScroll(position, true);
    }
    columnsShrank = false;
}

void TVF_TableView::InvalidateCell(LONG row, LONG position) {
    if (row < 1 || position < 1)
        return;
    mainGrid->pane->InvalidateCell(row, position);
    if (secondGridShown)
        secondGrid->pane->InvalidateCell(row, position);
}

EventGridControl* TVF_TableView::PickGrid(ULONG flags) const {
    if (flags & TVF_SecondGridFlag)
        return secondGridShown ? secondGrid : nullptr;
    return mainGrid;
}

void TVF_TableView::SelectRows(ULONG flags, LONG firstRow, LONG endRow) {
    EventGridControl* grid = PickGrid(flags);
    if (!grid)
        return;
    if (endRow > 1 && ULONG(firstRow) < ULONG(endRow)) {
        grid->selection->SetSelection(GridRanges{firstRow, grid->rowBase, endRow, grid->rowBase, grid->colBase,
                                                 grid->colBase, grid->colBase + grid->ColumnCount(), grid->colBase});
        grid->SetTopRow(GridPos{firstRow, grid->rowBase});
        if (!grid->IsRowVisible(GridPos{endRow, grid->rowBase}))
            grid->ScrollRowToBottom(GridPos{endRow, grid->rowBase});
    } else {
        grid->selection->Clear();
    }
}

void TVF_TableView::SelectCell(ULONG flags, LONG position, LONG firstRow, LONG endRow) {
    EventGridControl* grid = PickGrid(flags);
    if (!grid)
        return;
    if (endRow - firstRow < 1) {
        grid->selection->Clear();
    } else {
        grid->selection->SetSelection(GridRanges{firstRow, grid->rowBase, endRow, grid->rowBase, position,
                                                 grid->colBase, position + 1, grid->colBase});
        if (!grid->IsRowVisible(GridPos{endRow, grid->rowBase}))
            grid->ScrollRowToBottom(GridPos{endRow, grid->rowBase});
    }
    grid->SetLeftColumn(GridPos{position, grid->colBase});
}

void TVF_TableView::ScrollToRow(ULONG flags, LONG row) {
    EventGridControl* grid = PickGrid(flags);
    if (!grid)
        return;
    const LONG rows = grid->RowCount();
    if (row >= 0 && row < rows) {
        if (row >= 1)
            grid->SetTopRow(GridPos{row, grid->rowBase});
    } else {
        grid->ScrollRowToBottom(GridPos{grid->rowBase + rows, grid->rowBase});
    }
}

void TVF_TableView::SetShowLatestRow(bool on) {
    mainGrid->showLatestRow = on;
    if (mainGrid->toolbar)
        TVF_Grid::SetGridToolbarToggle(mainGrid->toolbar, on);
}

// ---- Grid events ---------------------------------------------------------------------------------------------------

void TVF_TableView::OnFirstColumnChanged(LONG column) {
    mainGrid->SetLeftColumn(GridPos{column, mainGrid->colBase});
    if (secondGridShown)
        secondGrid->SetLeftColumn(GridPos{column, secondGrid->colBase});
}

void TVF_TableView::OnColumnResized(LONG column, LONG width) {
    LONG notification[2] = {column, width};
    Notify(TVF_Grid::kNotifyColumnResized, notification);
    if (layout)
        layout->SetColumnWidth(0, ULONG(column), ULONG(width));
    if (mainRenderer)
        Refresh(ULONG(mainRenderer->columnEnd));
}

void TVF_TableView::OnColumnMoved(LONG from, LONG to) {
    LONG notification[2] = {from, to};
    Notify(TVF_Grid::kNotifyColumnMoved, notification);
    if ((style & TVS_MovableColumns) && layout) {
        layout->MoveColumn(0, ULONG(from), ULONG(to));
        if (mainRenderer)
            Refresh(ULONG(mainRenderer->columnEnd));
    }
}

void TVF_TableView::OnGridClicked() {
    mainGrid->selection->Clear();
    secondGrid->selection->Clear();
}

void TVF_TableView::OnChannelTitlesChanged() {
    ReadChannelTitles();
    mainGrid->SetListChoices(channelTitles);
    RepaintGrid(mainGrid);
    if (secondGridShown) {
        secondGrid->SetListChoices(channelTitles);
        RepaintGrid(secondGrid);
    }
}

DWORD TVF_TableView::OnCopyCommand() {
    Copy();
    return 0;
}

DWORD TVF_TableView::OnPrintCommand() {
    Print(false);
    return 0;
}

DWORD TVF_TableView::OnPrintPreviewCommand() {
    Print(true);
    return 0;
}

// ---- Keys and the wheel
// -----------------------------------------------------------------------------------------------

EventGridControl* TVF_TableView::FocusGrid() const {
    HWND focus = ::GetFocus();
    if (secondGridShown && secondGrid->GetHandle() && focus &&
        (focus == secondGrid->GetHandle() || ::IsChild(secondGrid->GetHandle(), focus)))
        return secondGrid;
    return mainGrid;
}

bool TVF_TableView::PreProcessMsg(MSG& msg) {
    if (owl::TWindow::PreProcessMsg(msg))
        return true;
    if (msg.message >= WM_KEYDOWN && msg.message <= 0x109) {
        // With Ctrl held the host's shortcuts apply.
        if (::GetKeyState(VK_CONTROL) & 0x8000)
            return false;
        // Keys act on the grid that has the focus.
        return TVF_Grid::TranslateGridKey(FocusGrid(), msg);
    }
    return GetHandle() && ::IsDialogMessageW(GetHandle(), &msg);
}

void TVF_TableView::EvMouseWheel(UINT, int zDelta, const owl::TPoint&) {
    const int rows = -zDelta / kWheelDelta;
    if (rows != 0)
        mainGrid->ScrollRows(rows);
}
