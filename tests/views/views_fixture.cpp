// The view tests' fixture.
#include "views_fixture.h"

#include <win32_test_gdi.h>
#include <win32_test_kernel.h>

#include <cmath>
#include <cstdlib>

#include "base/locale_info.h"
#include "core/document_dialogs.h"
#include "core/module_texts.h"
#include "core/table_view_manager_factory.h"
#include "host/doc_view_class.h"
#include "host/module_object.h"
#include "host/msg_id.h"
#include "host/tirova_document_class.h"
#include "host/tirova_message_classes.h"
#include "resources/resource.h"
#include "tableview/grid_pane.h"
#include "tableview/grid_title_bar.h"
#include "tableview/row_numbers_pane.h"
#include "tableview/table_view.h"
#include "tableview/table_view_mgr.h"
#include "views/module_dialogs.h"
#include "views/tirova_analysis_view.h"
#include "views/tirova_results_view.h"

namespace ViewsTest {

// The folder is chosen and created at the first call and kept for the whole run, so a later change
// of the variable has no effect. An empty variable counts as not set.
std::filesystem::path OutputDir() {
    static const std::filesystem::path dir = [] {
        const char* configured = std::getenv("TIROVA_VIEWS_OUTPUT");
        std::filesystem::path p = configured && *configured
                                      ? std::filesystem::path(configured)
                                      : std::filesystem::temp_directory_path() / "tirova-views-output";
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

// A sawtooth of 50 samples in steps of 0.25 on a base of 10 per channel, plus 1 for each full 600
// samples (integer division). Sample(1, 1249) is 10 + 49 * 0.25 + 2 = 24.25. The steps are exact
// in binary, so expected means carry no rounding from the samples.
float Sample(int channel, int i) { return float(channel * 10) + float(i % 50) * 0.25f + float(i / 600); }

// Every record gets the same samples, so a value alone does not tell which record it was read
// from. The two sample lists must match the two channels above them.
VelmoraTest::RecordingDesc TestRecording(int records) {
    VelmoraTest::RecordingDesc desc;
    desc.title = L"Ileum";
    desc.channels = {{L"Tension 1", L"mN"}, {L"Tension 2", L"mN"}};
    for (int r = 0; r < records; ++r) {
        VelmoraTest::RecordDesc record;
        record.sampleInterval = kInterval;
        record.samples.resize(2);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kSamples; ++i)
                record.samples[size_t(c)].push_back(Sample(c, i));
        desc.records.push_back(record);
    }
    return desc;
}

// The end sample is left out. WindowMean(1, 1000, 1200) covers four full sawteeth: 10 + 6.125 + 1
// = 17.125; sample 1200 would already bring in the next step of the slow part. An empty window
// divides 0 by 0, so from must be less than to.
double WindowMean(int channel, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += double(Sample(channel, i));
    return sum / double(to - from);
}

// Accepts the text if it is the value rounded to four significant digits. For 17.125 the tolerance
// is 0.5 * 10^(1 - 3) = 0.005, so 17.12 and 17.13 both pass; the factor 1.0001 absorbs
// floating-point error at that edge. For a value of 0 the tolerance is 0. The assertion on empty
// text leaves before std::stod, which would throw.
void ExpectShown(const std::wstring& text, double value, const char* what) {
    ASSERT_FALSE(text.empty()) << what;
    const double shown = std::stod(text);
    const double half = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 3);
    EXPECT_LE(std::fabs(shown - value), half * 1.0001)
        << what << ": " << std::string(text.begin(), text.end()) << " for " << value;
}

namespace {

// The reference added here goes to the caller along with the pointer.
ITableViewManager* NewManager() {
    auto* manager = new TVF_TableViewMgr;
    manager->AddRef();
    return manager;
}

// The title comes from the module's string resources, so the module object must exist before this
// runs. The local reference keeps the class object alive during Register and is given up
// afterwards; from then on it lives by the registry's reference.
template <class View> void RegisterView(IVynClassRegistry* registry, UINT titleId, DWORD (*typeId)()) {
    owl::TModule* module = Tirova::ModuleObject();
    const Qor::String title(module->GetHandle(), titleId, true);
    auto* cls = new VynOwlDocViewClass<VynOwlDocView<View>>(title, &ViewClassCategoryGUID, 1, title, typeId, module);
    cls->AddRef();
    registry->Register(static_cast<IDocViewClass*>(cls));
    cls->Release();
}

ICustomDocClass* ModuleDocumentClass() {
    for (IUnknown* object : VelmoraTest::RegisteredClassObjects()) {
        ICustomDocClass* cls = nullptr;
        if (FAILED(object->QueryInterface(__uuidof(ICustomDocClass), (void**)&cls)) || !cls)
            continue;
        // The pointer is returned without a reference of its own. It stays valid as long as the
        // registered object does, so callers must not release it.
        cls->Release();
        return cls;
    }
    return nullptr;
}

} // namespace

// Sets up the module as the host would find it. The module object comes first because the view
// titles are loaded through it; it is created once and kept for later tests, while the factory,
// dialogs and classes are set again on each call.
void RegisterModuleClasses() {
    if (!Tirova::ModuleObject())
        Tirova::ModuleObject() = new owl::TModule(nullptr, Tirova::ModuleInstance(), true);
    IVynClassRegistry* registry = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IVynClassRegistry), (void**)&registry),
              S_OK);
    registry->Release(); // the framework keeps it
    Tirova::SetTableViewManagerFactory(&NewManager);
    Tirova::SetDocumentDialogs(Tirova::ModuleDialogs());
    auto* documentClass = new Tirova::DocumentClass;
    documentClass->AddRef();
    registry->Register(documentClass->ClassFace());
    documentClass->Release();
    RegisterView<Tirova::TirovaTableView>(registry, IDS_TABLE_VIEW_TITLE,
                                          &MsgIdClass<&Tirova::TirovaTableViewGUID, 1>::GetId);
    RegisterView<Tirova::TirovaResultsView>(registry, IDS_RESULTS_VIEW_TITLE,
                                            &MsgIdClass<&Tirova::TirovaResultsViewGUID, 1>::GetId);
    RegisterView<Tirova::TirovaAnalysisView>(registry, IDS_ANALYSIS_VIEW_TITLE,
                                             &MsgIdClass<&Tirova::TirovaAnalysisViewGUID, 1>::GetId);
    RegisterMessageClasses();
}

// ---- The fixture ----------------------------------------------------------------------------------------------

void TableViewTest::SetUp() {
    // The framework and the simulated Windows state are put back to their defaults before the
    // classes are registered, so each test registers on a fresh state.
    VelmoraTest::StartFramework();
    VelmoraTest::Reset();
    Win32Test::ResetUser();
    Win32Test::ResetGdi();
    Win32Test::ResetProfile();
    RegisterModuleClasses();
}

void TableViewTest::TearDown() {
    // A test may end with no recording open, hence the check. The recording is closed while the
    // manager factory is still set, and the pointers are cleared after it.
    if (rec)
        VelmoraTest::CloseRecording(rec);
    rec = nullptr;
    doc = nullptr;
    document = nullptr;
    Tirova::SetTableViewManagerFactory(nullptr);
    // LocaleInfo is rebuilt after the reset, so that it follows the restored locale and not the
    // one the test had chosen.
    if (Win32Test::UserLocaleName() != L"en-US") {
        Win32Test::ResetLocale();
        LocaleInfo::Rebuild();
    }
    Win32Test::ResetUser();
    Win32Test::ResetGdi();
    Win32Test::ResetProfile();
    OwlTest::RemoveTestApplication();
}

// The order matters: the document is opened from the registered class, the recording then reports
// that opening is complete, and the frame is shown before the view is opened from the menu. In a
// hidden frame IsWindowVisible would be false for the buttons too. A failed assertion leaves only
// this method, and the calling test goes on.
void TableViewTest::Open(const VelmoraTest::RecordingDesc& desc) {
    rec = VelmoraTest::OpenRecording(desc);
    ICustomDocClass* cls = ModuleDocumentClass();
    ASSERT_TRUE(cls);
    document = rec->OpenDocument(cls);
    ASSERT_TRUE(document);
    doc = Tirova::DocumentOf(document);
    ASSERT_TRUE(doc);
    rec->OpenComplete();
    HWND frame = rec->FrameWindow();
    ShowWindow(frame, SW_SHOW);
    SetActiveWindow(frame);
    OpenTableView();
}

// Runs the first command whose plain text is exactly the one given. False means either that no
// such entry exists or that the command returned something other than S_OK.
bool TableViewTest::RunMenuCommand(const std::wstring& text) {
    for (const VelmoraTest::MenuEntry& entry : VelmoraTest::DocumentMenu(rec, document))
        if (entry.kind == VelmoraTest::MenuEntry::Command && VelmoraTest::PlainMenuText(entry.text) == text) {
            const HRESULT hr = VelmoraTest::ExecuteMenuCommand(rec, document, entry.commandId);
            Win32Test::PumpUntilIdle();
            return hr == S_OK;
        }
    return false;
}

void TableViewTest::OpenTableView() {
    ASSERT_TRUE(RunMenuCommand(L"Table View"));
    ASSERT_TRUE(View()) << "the menu opened no Table View";
}

// Null before Open and when the document has no Table View. The methods that read or edit cells
// use the result without a check, so they need an open view.
Tirova::TirovaTableView* TableViewTest::View() const {
    return doc ? dynamic_cast<Tirova::TirovaTableView*>(doc->TableView()) : nullptr;
}

// Goes through the document's table manager, not through View(), and gives null if a link on the
// way is missing.
TVF_Grid::EventGridControl* TableViewTest::Grid() const {
    auto* manager = doc ? dynamic_cast<TVF_TableViewMgr*>(doc->tableManager) : nullptr;
    return manager && manager->view ? manager->view->mainGrid : nullptr;
}

HWND TableViewTest::Cells() const { return Grid() ? Grid()->pane->GetHandle() : nullptr; }

namespace {

// The centre of a cell of the pane (absolute row, grid position) in the pane's client coordinates.
POINT CellCentre(TVF_Grid::GridControl* grid, LONG row, LONG position) {
    // Row and column are counted from the grid's first shown ones, then the pixel scroll offsets
    // are taken off. With rowBase 1, rows 20 high and no offset, row 5 is at y = 4 * 20 + 10 = 90.
    // The point is not limited to the window, so a cell scrolled out of view gives a point outside
    // it.
    const TVF_Grid::GridPane* pane = grid->pane;
    const TVF_Grid::GridColumn* c = pane->Column(int(position - grid->colBase));
    const int x = c ? int(c->x) - pane->hOffset + int(c->width) / 2 : 0;
    const int y = int(row - grid->rowBase) * pane->rowHeight - pane->vOffset + pane->rowHeight / 2;
    return POINT{x, y};
}

} // namespace

void TableViewTest::ClickCell(LONG row, ULONG column, bool shift) {
    const POINT p = CellCentre(Grid(), row, LONG(column));
    // A user's clicks are apart: two on one cell are no double-click.
    Win32Test::AdvanceTime(GetDoubleClickTime() + 1);
    // Shift is held just around the click, which extends the selection from the current cell. It
    // is released at once so that later clicks are plain ones.
    if (shift)
        Win32Test::KeyDown(VK_SHIFT);
    Win32Test::Click(Cells(), p.x, p.y);
    if (shift)
        Win32Test::KeyUp(VK_SHIFT);
    Win32Test::PumpUntilIdle();
}

void TableViewTest::ClickTitle(ULONG column, bool right, UINT item) {
    // Only x is taken from the cell; the height comes from the title bar, which is a window of its
    // own.
    const POINT p = CellCentre(Grid(), 1, LONG(column));
    HWND titles = Grid()->titleBar->GetHandle();
    RECT r{};
    GetClientRect(titles, &r);
    // The choice is queued before the click because a popup menu runs its own loop and the click
    // does not return until it closes.
    if (right)
        Win32Test::QueueMenuChoice(item);
    Win32Test::Click(titles, p.x, r.bottom / 2, right ? Win32Test::Button::Right : Win32Test::Button::Left);
    Win32Test::PumpUntilIdle();
}

void TableViewTest::ClickRowLabel(LONG row, bool right, UINT item) {
    const POINT p = CellCentre(Grid(), row, 1);
    if (right)
        Win32Test::QueueMenuChoice(item);
    // The row numbers are a separate pane that shares the rows' y with the cells, so y comes from
    // column 1 of the same row. The x of 4 lies just inside the pane.
    Win32Test::Click(Grid()->rowNumbers->GetHandle(), 4, p.y,
                     right ? Win32Test::Button::Right : Win32Test::Button::Left);
    Win32Test::PumpUntilIdle();
}

void TableViewTest::Type(const std::wstring& text) {
    HWND focus = GetFocus();
    // An open cell editor is a child of the pane and keeps the focus. Elsewhere the focus moves to
    // the pane, so that the text and the Return that commits it reach the current cell.
    if (!focus || (focus != Cells() && !IsChild(Cells(), focus)))
        SetFocus(Cells());
    Win32Test::TypeText(text);
    Win32Test::PressKey(VK_RETURN);
    Win32Test::PumpUntilIdle();
}

// Hands the text straight to the view's edit handler, with no editor and no key presses. The local
// string has to outlive the call because the handler gets a pointer into it.
void TableViewTest::Commit(LONG row, ULONG column, const std::wstring& text) {
    const Qor::String committed(text);
    View()->OnCellEdited(TVF_MainGridFlag, row, column, committed.GetIQorString());
    Win32Test::PumpUntilIdle();
}

// Row 3 holds the channels. The click opens a list that takes the focus, which is how its window
// is found; the entry is counted from 0 and Return commits it. A question that the change raises
// must be queued before this call.
void TableViewTest::ChooseChannel(ULONG column, int channel) {
    ClickCell(3, column);
    HWND combo = GetFocus();
    ASSERT_TRUE(combo && combo != Cells()) << "the channel cell opened no list";
    Win32Test::ChooseComboItem(combo, channel);
    Win32Test::PressKey(VK_RETURN);
    Win32Test::PumpUntilIdle();
}

void TableViewTest::PressKey(int vk) {
    Win32Test::PressKey(vk);
    Win32Test::PumpUntilIdle();
}

void TableViewTest::ClickButton(int id) {
    HWND button = GetDlgItem(ViewWindow(), id);
    ASSERT_TRUE(button);
    RECT r{};
    GetClientRect(button, &r);
    Win32Test::Click(button, r.right / 2, r.bottom / 2);
    Win32Test::PumpUntilIdle();
}

// An id with no button gives a null window and reads as disabled.
bool TableViewTest::Enabled(int id) const { return IsWindowEnabled(GetDlgItem(ViewWindow(), id)) != FALSE; }

// Run k goes to column k + 2, its label in row 1 and its channel in row 3; dose k goes to row k +
// 4 of column 1, so the third dose lands in row 6. Filling goes in order because the next open
// column or row appears once the one before it is filled.
void TableViewTest::BuildTable(const std::vector<std::pair<std::wstring, int>>& runs,
                               const std::vector<std::wstring>& doses) {
    for (size_t k = 0; k < runs.size(); ++k) {
        ClickCell(1, ULONG(k + 2));
        Type(runs[k].first);
        ChooseChannel(ULONG(k + 2), runs[k].second);
    }
    for (size_t k = 0; k < doses.size(); ++k) {
        ClickCell(LONG(k + 4), 1);
        Type(doses[k]);
    }
}

// The point is set in the recording before the cell is clicked, and the button then acts on both.
void TableViewTest::MarkDoseAt(LONG r, ULONG c, double t) {
    Point(t);
    ClickCell(r, c);
    ClickButton(Tirova::TirovaTableView::IDC_MARK_DOSE);
}

void TableViewTest::AddResponseAt(LONG r, ULONG c, double from, double to) {
    Select(from, to);
    ClickCell(r, c);
    ClickButton(Tirova::TirovaTableView::IDC_ADD_RESPONSE);
}

void TableViewTest::SelectCells(LONG r, ULONG c, LONG lastRow, ULONG lastColumn) {
    ClickCell(r, c);
    ClickCell(lastRow, lastColumn, true);
}

void TableViewTest::Select(double from, double to, LONG record) {
    // Times become sample numbers by rounding: 10 s is sample 1000. A quotient that falls just
    // short, such as 28.9999, gives 29, where a plain cast would give 28. Both ends lie in one
    // record.
    rec->SelectRange({LONG(std::lround(from / kInterval)), record}, {LONG(std::lround(to / kInterval)), record});
    Win32Test::PumpUntilIdle();
}

void TableViewTest::Point(double time, LONG record) {
    rec->SetActivePoint({LONG(std::lround(time / kInterval)), record});
    Win32Test::PumpUntilIdle();
}

void TableViewTest::HostMessage(DWORD id) {
    // The message is handled with the focus inside the view; a focus already on one of its buttons
    // is left there.
    if (Cells() && GetFocus() != Cells() && !IsChild(ViewWindow(), GetFocus()))
        SetFocus(Cells());
    IVynClassRegistry* registry = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IVynClassRegistry), (void**)&registry);
    registry->Release();
    IVynMessageService* service = nullptr;
    registry->GetService(VYN_SERVICE_MESSAGE, __uuidof(IVynMessageService), (void**)&service);
    IMessage* message = nullptr;
    service->CreateMessage(id, 0, nullptr, FALSE, 0, nullptr, &message);
    service->Release();
    // The message starts at the recording's root handler, as one from the host would, and is not
    // handed to the view directly. The reference from CreateMessage is released after it is
    // handled.
    rec->RootHandler()->Handle(message);
    message->Release();
    Win32Test::PumpUntilIdle();
}

// The log also holds prompts of other kinds, which are left out. The result is a copy, so it does
// not grow with boxes shown later.
std::vector<Win32Test::PromptRecord> TableViewTest::MessageBoxes() const {
    std::vector<Win32Test::PromptRecord> boxes;
    for (const Win32Test::PromptRecord& p : Win32Test::PromptLog())
        if (p.kind == Win32Test::PromptKind::MessageBox)
            boxes.push_back(p);
    return boxes;
}

std::vector<std::wstring> TableViewTest::CommentTexts() const {
    std::vector<std::wstring> texts;
    for (const VelmoraTest::CommentDesc& c : rec->Comments())
        texts.push_back(c.text);
    return texts;
}

std::wstring TableViewTest::Text(LONG row, ULONG column) const { return View()->CellText(row, column).wstr(); }

ULONG TableViewTest::Attr(LONG row, ULONG column) const { return View()->CellAttr(row, column); }

} // namespace ViewsTest
