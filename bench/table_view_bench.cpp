// Painting a table view costs what is visible, not the table's length: the visible window of a 20-row and of a
// 1,000,000-row table, in one run (target: the long table at most 1.2 x the short one). Copying all cells grows
// linearly with their number.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"

#include <owl/window.h>
#include <win32_test.h>

#include <string>

#include "base/qor_string.h"
#include "tableview/event_grid_control.h"
#include "tableview/grid_pane.h"
#include "tableview/table_view.h"
#include "tableview/table_view_mgr.h"
#include "velmora_test.h"

namespace {

// A table whose cells are made when they are asked for: "r<row>c<column>", bold titles in row 0.
class GeneratedTable : public ITableDataManager, public ITableStoredRowInfo {
public:
    GeneratedTable(ULONG rows, ULONG columns) : rows_(rows), columns_(columns) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == __uuidof(ITableDataManager))
            *out = static_cast<ITableDataManager*>(this);
        else if (iid == __uuidof(ITableStoredRowInfo))
            *out = static_cast<ITableStoredRowInfo*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetCellText(ULONG, LONG row, ULONG column, IQorString** text) override {
        const std::wstring t = row == 0 ? L"Column " + std::to_wstring(column)
                                        : L"r" + std::to_wstring(row) + L"c" + std::to_wstring(column);
        *text = Qor::String(t).CopyIQorString();
        return S_OK;
    }
    HRESULT GetCellAttr(ULONG, LONG row, ULONG, ULONG* attr) override {
        *attr = row == 0 ? TCA_Bold : TCA_EditText;
        return S_OK;
    }
    HRESULT GetCount(ULONG, ULONG* count) override {
        *count = columns_;
        return S_OK;
    }
    HRESULT GetSourceName(ULONG, IQorString** name) override {
        *name = Qor::String(L"Bench").CopyIQorString();
        return S_OK;
    }
    HRESULT GetTitle(ULONG, IQorString** title) override {
        *title = Qor::String(L"Bench").CopyIQorString();
        return S_OK;
    }
    HRESULT GetStoredRowCount(ULONG, ULONG* count) override {
        *count = rows_;
        return S_OK;
    }

private:
    ULONG rows_;
    ULONG columns_;
};

// A table view of a generated table in a frame of the stand-in host.
class ShownTable {
public:
    // height: of the view; the visible window holds what fits.
    ShownTable(ULONG rows, ULONG columns, int height = 600) : table_(rows, columns) {
        VelmoraTest::StartFramework();
        VelmoraTest::RecordingDesc desc;
        desc.title = L"Bench";
        desc.channels = {{L"Pressure", L"mmHg"}};
        recording_ = VelmoraTest::OpenRecording(desc);
        recording_->HostObject()->QueryInterface(__uuidof(IDocumentFrame), (void**)&frameObject_);
        frameObject_->Release();
        frame_ = new owl::TWindow(static_cast<owl::TWindow*>(nullptr), L"frame");
        frame_->Attr.Style = WS_POPUP | WS_VISIBLE;
        frame_->Attr.W = 800;
        frame_->Attr.H = 600;
        frame_->Create();
        manager_ = new TVF_TableViewMgr;
        manager_->AddRef();
        manager_->CreateView(0x101, frame_->GetHandle(), frameObject_, recording_->RootHandler(), &table_, &table_,
                             nullptr, nullptr);
        manager_->MoveView(0, 0, 0, 800, height, 60, 100, 50);
        manager_->Refresh(0);
        Win32Test::PumpUntilIdle();
    }
    ~ShownTable() {
        manager_->Release();
        delete frame_;
        VelmoraTest::CloseRecording(recording_);
        Win32Test::ResetUser();
    }
    TVF_TableView* View() const { return manager_->view; }
    void PaintCells() const {
        HWND pane = View()->mainGrid->pane->GetHandle();
        ::InvalidateRect(pane, nullptr, FALSE);
        ::UpdateWindow(pane);
    }

private:
    GeneratedTable table_;
    VelmoraTest::Recording* recording_ = nullptr;
    IDocumentFrame* frameObject_ = nullptr;
    owl::TWindow* frame_ = nullptr;
    TVF_TableViewMgr* manager_ = nullptr;
};

// The view is 20 rows high (with its title bar and horizontal scroll bar), so both tables fill the same window.
constexpr int kTwentyRowView = 20 * 16 + 40;

void BM_PaintVisibleCells(benchmark::State& state) {
    ShownTable shown(ULONG(state.range(0)) + 1, 12, kTwentyRowView);
    // Scrolled to the middle of the table (the top of a short one).
    shown.View()->mainGrid->SetTopRow(TVF_Grid::GridPos{LONG(state.range(0) / 2) + 1, 1});
    for (auto _ : state)
        shown.PaintCells();
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_PaintVisibleCells)->Arg(20)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_CopyAllCells(benchmark::State& state) {
    ShownTable shown(ULONG(state.range(0)) + 1, 11);
    const Qor::String tab(L"\t");
    for (auto _ : state)
        benchmark::DoNotOptimize(shown.View()->BuildSelectionText(tab));
    state.SetComplexityN(state.range(0) * 10);
    state.counters["cells"] = double(state.range(0) * 10);
}
BENCHMARK(BM_CopyAllCells)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return TirovaBench::RunBenchmarks(argc, argv); }
