// The pieces the table-view tests share: a small client table model with its row information and context lists, a
// handler that logs what the grids report, and a fixture that shows a manager's window inside a frame of the
// stand-in host, at a fixed size, with helpers that find cells from the grid's measured geometry.
#pragma once

#include <gtest/gtest.h>

#include <owl/owl_test.h>
#include <owl/window.h>
#include <win32_test.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/qor_string.h"
#include "tableview/event_grid_control.h"
#include "tableview/grid_pane.h"
#include "tableview/grid_title_bar.h"
#include "tableview/row_numbers_pane.h"
#include "tableview/table_view.h"
#include "tableview/grid_scroll_bars.h"
#include "tableview/table_view_mgr.h"
#include "velmora_test.h"

namespace TableViewTest {

struct Cell {
    std::wstring text;
    ULONG attr = 0;
};
using CellGrid = std::vector<std::vector<Cell>>; // [row][column]

// A client table: the main grid's cells, and optionally other cells for the second grid (flag 0x10).
class TestTable : public ITableDataManager, public ITableStoredRowInfo, public IListGenerator {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == __uuidof(ITableDataManager))
            *out = static_cast<ITableDataManager*>(this);
        else if (iid == __uuidof(ITableStoredRowInfo))
            *out = static_cast<ITableStoredRowInfo*>(this);
        else if (iid == __uuidof(IListGenerator))
            *out = static_cast<IListGenerator*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT GetCellText(ULONG flags, LONG row, ULONG column, IQorString** text) override {
        ++textReads;
        const Cell* c = At(flags, row, column);
        *text = Qor::String(c ? c->text.c_str() : L"").CopyIQorString();
        return S_OK;
    }
    HRESULT GetCellAttr(ULONG flags, LONG row, ULONG column, ULONG* attr) override {
        const Cell* c = At(flags, row, column);
        *attr = c ? c->attr : 0;
        return S_OK;
    }
    HRESULT GetCount(ULONG flags, ULONG* count) override {
        const CellGrid& g = Of(flags);
        *count = g.empty() ? 0 : ULONG(g[0].size());
        return *count ? S_OK : S_FALSE;
    }
    HRESULT GetSourceName(ULONG, IQorString** name) override {
        *name = Qor::String(L"Tirova").CopyIQorString();
        return S_OK;
    }
    HRESULT GetTitle(ULONG, IQorString** title) override {
        *title = Qor::String(tableTitle.c_str()).CopyIQorString();
        return S_OK;
    }
    HRESULT GetStoredRowCount(ULONG flags, ULONG* count) override {
        *count = ULONG(Of(flags).size());
        return S_OK;
    }
    HRESULT GetListKind(ULONG, LONG row, ULONG column, ULONG* count) override {
        auto it = lists.find({row, column});
        *count = it == lists.end() ? 0 : ULONG(it->second.size());
        return S_OK;
    }
    HRESULT GetListItem(ULONG, LONG row, ULONG column, ULONG index, IQorString** text) override {
        auto it = lists.find({row, column});
        if (it == lists.end() || index >= it->second.size())
            return E_FAIL;
        *text = Qor::String(it->second[index].c_str()).CopyIQorString();
        return S_OK;
    }

    const CellGrid& Of(ULONG flags) const { return (flags & TVF_SecondGridFlag) && !second.empty() ? second : main; }
    const Cell* At(ULONG flags, LONG row, ULONG column) const {
        const CellGrid& g = Of(flags);
        if (row < 0 || size_t(row) >= g.size() || column >= g[size_t(row)].size())
            return nullptr;
        return &g[size_t(row)][column];
    }

    CellGrid main;
    CellGrid second;
    std::map<std::pair<LONG, ULONG>, std::vector<std::wstring>> lists;
    std::wstring tableTitle = L"Test Table";
    long textReads = 0;
};

// A table of rows x columns whose cell (r, c) reads "r<r>c<c>"; row 0 holds bold titles "T<c>" and column 0 the
// labels "L<r>".
CellGrid NumberedTable(int rows, int columns);

// What the grids told the client.
struct ActionCall {
    std::string op; // "selection", "begin", "edited", "list", "latest"
    ULONG flags = 0;
    LONG row = 0;
    ULONG column = 0;
    std::wstring text;
    ULONG kind = 0;
    ULONG index = 0;
    std::vector<TableColumnSpan> spans;
};

class ActionLog : public ITableUserActionHandler {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT OnSelectionChanged(ULONG flags, const TableColumnSpan* spans, ULONG count) override {
        ActionCall c;
        c.op = "selection";
        c.flags = flags;
        c.spans.assign(spans, spans + count);
        calls.push_back(c);
        return S_OK;
    }
    HRESULT OnBeginCellEdit(ULONG flags, LONG row, ULONG column) override {
        calls.push_back(Make("begin", flags, row, column));
        return S_OK;
    }
    HRESULT OnCellEdited(ULONG flags, LONG row, ULONG column, IQorString* text) override {
        Qor::String t;
        t.Assign(text);
        ActionCall c = Make("edited", flags, row, column);
        c.text = t.wstr();
        calls.push_back(c);
        return S_OK;
    }
    HRESULT OnListItemChosen(ULONG flags, ULONG kind, LONG row, ULONG column, ULONG index) override {
        ActionCall c = Make("list", flags, row, column);
        c.kind = kind;
        c.index = index;
        calls.push_back(c);
        return kind == 1 ? clearAnswer : S_OK;
    }
    HRESULT OnShowLatestRowChanged(ULONG flags, VARIANT_BOOL on) override {
        ActionCall c = Make("latest", flags, 0, 0);
        c.kind = ULONG(LONG(on));
        calls.push_back(c);
        return E_NOTIMPL;
    }
    std::vector<ActionCall> Of(const std::string& op) const {
        std::vector<ActionCall> out;
        for (const ActionCall& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }
    static ActionCall Make(const char* op, ULONG flags, LONG row, ULONG column) {
        ActionCall c;
        c.op = op;
        c.flags = flags;
        c.row = row;
        c.column = column;
        return c;
    }
    std::vector<ActionCall> calls;
    HRESULT clearAnswer = S_OK;
};

// A memory device context on a bitmap that logs its drawing calls.
class LoggedMemoryDC {
public:
    LoggedMemoryDC(int width, int height) {
        HDC screen = ::GetDC(nullptr);
        dc_ = ::CreateCompatibleDC(screen);
        bitmap_ = ::CreateCompatibleBitmap(screen, width, height);
        ::ReleaseDC(nullptr, screen);
        old_ = ::SelectObject(dc_, bitmap_);
        Win32Test::EnableGdiCallLog(dc_, true);
    }
    ~LoggedMemoryDC() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    LoggedMemoryDC(const LoggedMemoryDC&) = delete;
    LoggedMemoryDC& operator=(const LoggedMemoryDC&) = delete;
    HDC Handle() const { return dc_; }
    std::vector<Win32Test::GdiCall> Calls(const char* op) const {
        std::vector<Win32Test::GdiCall> out;
        for (const auto& call : Win32Test::GetGdiCallLog(dc_))
            if (call.op == op)
                out.push_back(call);
        return out;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// Where the pictures and files made for a person go: TIROVA_TABLEVIEW_OUTPUT when set, else a folder of this run
// under the test temp directory.
std::filesystem::path OutputDir();

// A manager's window over a test table inside a frame of the stand-in host.
class TableViewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the view with a style, moves it to (0, 0, width, height) and refreshes it.
    void Show(ULONG style, int width = 480, int height = 300, int labelWidth = 60, int defaultWidth = 100,
              int secondHeight = 50);

    TVF_TableView* View() const { return manager->view; }
    TVF_Grid::EventGridControl* Main() const { return View()->mainGrid; }
    TVF_Grid::EventGridControl* Second() const { return View()->secondGrid; }
    HWND PaneOf(TVF_Grid::GridControl* grid) const { return grid->pane->GetHandle(); }

    // The centre of a cell (absolute row, grid position) in the pane's client coordinates.
    POINT CellPoint(TVF_Grid::GridControl* grid, int row, int column) const;
    void ClickCell(TVF_Grid::GridControl* grid, int row, int column);
    // The selection of a grid as {first row, end row, first column, end column}.
    std::vector<LONG> SelectionOf(TVF_Grid::GridControl* grid) const;
    // Runs posted messages and pending paints.
    void Pump() const;

    TestTable table;
    ActionLog actions;
    VelmoraTest::Recording* recording = nullptr;
    IDocumentFrame* frameObject = nullptr;
    owl::TWindow* frame = nullptr;
    TVF_TableViewMgr* manager = nullptr;
};

} // namespace TableViewTest
