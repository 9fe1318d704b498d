// The table-view window: a main grid filling the window and an optional second grid of fixed height below it,
// both over the same data source through the manager. It keeps the grids in step horizontally, routes keys and
// the wheel to them, keeps the host's channel titles, and copies, prints and exports its grids.
#pragma once

#include <owl/window.h>

#include <map>

#include "base/com_object_root.h"
#include "base/qor_string.h"
#include "host/event_table.h"
#include "host/vyn_subject.h"
#include "tableview/table_view_interfaces.h"
#include "tableview/table_view_renderer.h"

namespace TVF_Grid {
class EventGridControl;
}

// Style word of a table view (the manager's CreateView and SetStyle).
enum TableViewStyle : ULONG {
    TVS_Editable = 0x1,
    TVS_SecondGrid = 0x2,
    TVS_FullRow = 0x8,
    TVS_MovableColumns = 0x10,
    TVS_LabelColumn = 0x20,
    TVS_TitleRow = 0x40,
    TVS_NoSecondHScroll = 0x80,
    TVS_PrintWholeGrids = 0x100,
    TVS_Toolbar = 0x200,
};

class TVF_TableView : public owl::TWindow, public VynSubject, public VynCppEventHandler, public Qor::CComObjectRoot {
public:
    TVF_TableView(owl::TWindow* parent, ITableViewMgrInternal* columnLayout, IDocumentFrame* documentFrame,
                  IMessageHandler* ownerHandler);
    ~TVF_TableView() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }

    // Connects the window with its data, the host's channel titles and its style.
    HRESULT Create(ULONG styleWord, IDocumentFrame* documentFrame, ITableDataManager* dataSource,
                   ITableStoredRowInfo* storedRows, ITableUserActionHandler* actions, IListGenerator* listGenerator);
    using owl::TWindow::Create;

    // ---- What the manager asks of its window.
    void Move(int x, int y, int w, int h, int labelWidth, int defaultWidth, int secondGridHeight);
    void Refresh(ULONG columnCount);
    void InvalidateCell(LONG row, LONG position);
    void SelectRows(ULONG flags, LONG firstRow, LONG endRow);
    void SelectCell(ULONG flags, LONG position, LONG firstRow, LONG endRow);
    void ApplyStyle(ULONG styleWord);
    void ScrollToRow(ULONG flags, LONG row);
    void SetShowLatestRow(bool on);
    HRESULT AddToDataPad();
    HRESULT ExportCsv(Qor::String* fileName);
    // Cuts the window from its data and from its owner's handler (before it is deleted).
    void Teardown();

    // ---- Ways out of the table.
    void Copy();
    // Prints (or previews) each chosen grid in turn; the first failed print stops the rest and is the result.
    HRESULT Print(bool preview);
    // The text of the grids that leave the table: the first, a line feed when both are non-empty, the second.
    Qor::String BuildSelectionText(const Qor::String& separator, bool quoteFields = false);

    TVF_Grid::EventGridControl* MainGrid() const { return mainGrid; }
    TVF_Grid::EventGridControl* SecondGrid() const { return secondGrid; }
    TVF_Renderer* MainRenderer() const { return mainRenderer; }
    const std::map<int, Qor::String>& ChannelTitles() const { return channelTitles; }

    TVF_Grid::EventGridControl* mainGrid;
    TVF_Grid::EventGridControl* secondGrid;
    bool secondGridShown = true;
    bool columnsShrank = false;
    bool includeLabelColumn = false;
    bool includeTitleRow = true;
    bool printWholeGrids = false;
    ULONG style = 0;
    int secondGridHeight = 100;
    std::map<int, Qor::String> channelTitles;
    TVF_Renderer* mainRenderer = nullptr;
    TVF_Renderer* secondRenderer = nullptr;
    ITableViewMgrInternal* layout;
    IDocumentFrame* frame;
    IMessageHandler* owner;
    ITableDataManager* data = nullptr;
    ITableStoredRowInfo* rowInfo = nullptr;

    VYN_DECLARE_EVENT_TABLE(TVF_TableView, VynCppEventHandler)

protected:
    bool PreProcessMsg(MSG& msg) override;
    void Paint(owl::TDC&, bool, owl::TRect&) override {}
    LPCWSTR GetClassName() override { return L"TVF_TableView"; }
    void GetWindowClass(WNDCLASSW& wndClass) override;
    void SetupWindow() override;
    virtual TVF_Renderer* CreateMainRenderer();
    virtual TVF_Renderer* CreateSecondRenderer();

    void EvSize(UINT sizeType, const owl::TSize& size);
    bool EvEraseBkgnd(HDC) { return true; }
    void EvMouseWheel(UINT modKeys, int zDelta, const owl::TPoint& point);

private:
    // Event-table handlers.
    void OnFirstColumnChanged(LONG column);
    void OnColumnResized(LONG column, LONG width);
    void OnColumnMoved(LONG from, LONG to);
    void OnGridClicked();
    void OnChannelTitlesChanged();
    void OnDocumentNotification0() {}
    DWORD OnCopyCommand();
    DWORD OnPrintCommand();
    DWORD OnPrintPreviewCommand();

    void Layout();
    void ConnectData(ITableDataManager* dataSource, ITableStoredRowInfo* storedRows, ITableUserActionHandler* actions,
                     IListGenerator* listGenerator);
    void ReadChannelTitles();
    void CopyChannelTitlesToGrids();
    void RepaintGrid(TVF_Grid::EventGridControl* grid);
    // The grid picked by flag 0x10 (the second one only while shown), or null.
    TVF_Grid::EventGridControl* PickGrid(ULONG flags) const;
    // The grid that has the focus (the main one when neither has it).
    TVF_Grid::EventGridControl* FocusGrid() const;
    Qor::String DocumentTitle() const;

    struct GridTransfer {
        TVF_Grid::EventGridControl* grid;
        TVF_Renderer* renderer;
        TVF_RowRange rows;
    };
    // The grids whose rows leave the table: those with a selection, else every shown grid whole.
    std::vector<GridTransfer> ChooseGrids(bool selectionsCount) const;

    DECLARE_RESPONSE_TABLE(TVF_TableView);
};
