#include "table_fixture.h"

#include <unistd.h>

#include <cstdlib>

namespace TableViewTest {

CellGrid NumberedTable(int rows, int columns) {
    CellGrid g(size_t(rows), std::vector<Cell>(size_t(columns), Cell{}));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            Cell& cell = g[size_t(r)][size_t(c)];
            if (r == 0)
                cell = Cell{L"T" + std::to_wstring(c), TCA_Bold};
            else if (c == 0)
                cell = Cell{L"L" + std::to_wstring(r), 0};
            else
                cell = Cell{L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c), TCA_EditText};
        }
    return g;
}

std::filesystem::path OutputDir() {
    static const std::filesystem::path dir = [] {
        const char* env = std::getenv("TIROVA_TABLEVIEW_OUTPUT");
        std::filesystem::path p =
            env && *env ? std::filesystem::path(env)
                        : std::filesystem::path(::testing::TempDir()) / ("tableview_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

void TableViewFixture::SetUp() {
    Win32Test::ResetUser();
    Win32Test::ResetGdi();
    Win32Test::ResetKernel();
    VelmoraTest::StartFramework();
    VelmoraTest::Reset();
    VelmoraTest::RecordingDesc desc;
    desc.title = L"Experiment 1";
    desc.channels = {{L"Pressure", L"mmHg"}, {L"Flow", L"ml/min"}, {L"Heart rate", L"bpm"}, {L"Tension", L"g"}};
    VelmoraTest::RecordDesc record;
    record.sampleInterval = 0.01;
    record.samples.assign(4, std::vector<float>(100, 0.0f));
    desc.records.push_back(record);
    recording = VelmoraTest::OpenRecording(desc);
    recording->HostObject()->QueryInterface(__uuidof(IDocumentFrame), (void**)&frameObject);
    frameObject->Release(); // the recording keeps it

    frame = new owl::TWindow(static_cast<owl::TWindow*>(nullptr), L"frame");
    frame->Attr.Style = WS_POPUP | WS_VISIBLE;
    frame->Attr.X = 20;
    frame->Attr.Y = 20;
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    frame->Create();

    manager = new TVF_TableViewMgr;
    manager->AddRef();
    table.main = NumberedTable(6, 4);
}

void TableViewFixture::TearDown() {
    if (manager)
        manager->Release();
    manager = nullptr;
    delete frame;
    frame = nullptr;
    VelmoraTest::CloseRecording(recording);
    recording = nullptr;
    Win32Test::ResetUser();
    Win32Test::ResetGdi();
}

void TableViewFixture::Show(ULONG style, int width, int height, int labelWidth, int defaultWidth, int secondHeight) {
    ASSERT_EQ(manager->CreateView(style, frame->GetHandle(), frameObject, recording->RootHandler(), &table, &table,
                                  &actions, &table),
              S_OK);
    ASSERT_EQ(manager->MoveView(0, 0, 0, width, height, labelWidth, defaultWidth, secondHeight), S_OK);
    ASSERT_EQ(manager->Refresh(0), S_OK);
    Pump();
}

POINT TableViewFixture::CellPoint(TVF_Grid::GridControl* grid, int row, int column) const {
    const TVF_Grid::GridPane* pane = grid->pane;
    const TVF_Grid::GridColumn* c = pane->Column(column - grid->colBase);
    const int x = c->x - pane->hOffset + c->width / 2;
    const int y = (row - grid->rowBase) * pane->rowHeight - pane->vOffset + pane->rowHeight / 2;
    return POINT{x, y};
}

void TableViewFixture::ClickCell(TVF_Grid::GridControl* grid, int row, int column) {
    const POINT p = CellPoint(grid, row, column);
    Win32Test::Click(PaneOf(grid), p.x, p.y);
}

std::vector<LONG> TableViewFixture::SelectionOf(TVF_Grid::GridControl* grid) const {
    const TVF_Grid::GridRanges& r = grid->selection->Ranges();
    return {r.firstRow, r.endRow, r.firstColumn, r.endColumn};
}

void TableViewFixture::Pump() const { Win32Test::PumpUntilIdle(); }

} // namespace TableViewTest
