// The analysis-core test fixture: documents over recordings of the stand-in host, the manager and view doubles.
#include "core_fixture.h"

#include <memory>

#include "core/keyboard_hook.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "host/message_handler.h"
#include "host/msg_id.h"

namespace CoreTest {

namespace {

std::vector<std::unique_ptr<LayoutManager>>& OwnedManagers() {
    static std::vector<std::unique_ptr<LayoutManager>> managers;
    return managers;
}

LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER)
        TimerLog()[hwnd].push_back(UINT_PTR(wParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void SendModuleMessage(Tirova::Document* doc, WORD number) {
    MsgDataHeader descriptor{0, 0, 0};
    descriptor.id = number == 1 ? MsgIdClass<&Tirova::TirovaDocumentGUID, 1>::GetId()
                                : MsgIdClass<&Tirova::TirovaDocumentGUID, 2>::GetId();
    doc->sender.SendNewMessage(doc->sender.target, descriptor, 0);
}

} // namespace

std::vector<LayoutManager*>& Managers() {
    static std::vector<LayoutManager*> managers;
    return managers;
}

void ClearManagers() {
    Managers().clear();
    OwnedManagers().clear();
}

ITableViewManager* MakeLayoutManager() {
    OwnedManagers().push_back(std::make_unique<LayoutManager>());
    LayoutManager* m = OwnedManagers().back().get();
    Managers().push_back(m);
    m->AddRef();
    return m;
}

std::vector<std::string>& ViewLog() {
    static std::vector<std::string> log;
    return log;
}

std::map<HWND, std::vector<UINT_PTR>>& TimerLog() {
    static std::map<HWND, std::vector<UINT_PTR>> log;
    return log;
}

HWND NewTestWindow() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TestWindowProc;
        wc.lpszClassName = L"CoreTestWindow";
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, L"CoreTestWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
}

// ---- The Table View double -------------------------------------------------------------------------------------

Qor::String TestTableView::RunLabel() const {
    std::wstring label =
        Tirova::ReplaceAll(doc_->tableData->GetCell(1, column)->text, Tirova::ModuleText(IDS_LABEL), Qor::String())
            .wstr();
    std::erase_if(label, [](wchar_t c) { return c == L'<' || c == L'>'; });
    return Qor::String(label).Trimmed();
}

Qor::String TestTableView::DoseText() const { return doc_->tableData->GetCell(row, 1)->text; }

void TestTableView::OnMarkDoseClicked() {
    ++markDoseClicks;
    SendModuleMessage(doc_, 1);
}

void TestTableView::OnAddResponseClicked() {
    ++addResponseClicks;
    SendModuleMessage(doc_, 2);
}

void TestTableView::MarkDose(bool fromAddResponse) {
    Log("MarkDose");
    if (!doc_->MarkDose(DoseText(), RunLabel(), channel, row, column, fromAddResponse, false))
        return;
    if (doc_->tableData->GetCell(row, column)->text.IsEmpty())
        doc_->SetCellText(row, column, Tirova::ModuleText(IDS_MARKED));
}

void TestTableView::AddResponse() {
    Log("AddResponse");
    if (!doc_->IsDoseMarked(row, column))
        MarkDose(true);
    doc_->AddResponse(row, column, channel, DoseText());
}

// ---- Documents --------------------------------------------------------------------------------------------------

void DocumentTest::SetUp() {
    VelmoraTest::StartFramework();
    VelmoraTest::Reset();
    Win32Test::ResetUser();
    ViewLog().clear();
    TimerLog().clear();
    ClearManagers();
    Tirova::SetTableViewManagerFactory(&MakeLayoutManager);
}

void DocumentTest::TearDown() {
    DetachViews();
    for (Tirova::Document*& d : others)
        CloseDocument(d);
    others.clear();
    CloseDocument(doc);
    if (rec)
        VelmoraTest::CloseRecording(rec);
    rec = nullptr;
    Tirova::SetTableViewManagerFactory(nullptr);
    ClearManagers();
    Win32Test::ResetUser();
}

namespace {

Tirova::Document* NewDocument(VelmoraTest::Recording* rec) {
    auto* d = new Tirova::Document(rec->HostObject(), nullptr, 0);
    d->AddRef();
    rec->RootHandler()->AddSubHandler(static_cast<IMessageHandler*>(d));
    rec->Subject()->Attach(static_cast<IObserver*>(d));
    d->SetUpDocument(0);
    return d;
}

} // namespace

void DocumentTest::Open(const VelmoraTest::RecordingDesc& desc) {
    rec = VelmoraTest::OpenRecording(desc);
    doc = NewDocument(rec);
}

Tirova::Document* DocumentTest::OpenAnother() {
    others.push_back(NewDocument(rec));
    return others.back();
}

void DocumentTest::CloseDocument(Tirova::Document*& d) {
    if (!d)
        return;
    Tirova::ClearHotkeyTarget(static_cast<Tirova::ITirovaDoc*>(d));
    rec->Subject()->Detach(static_cast<IObserver*>(d));
    rec->RootHandler()->RemoveSubHandler(static_cast<IMessageHandler*>(d));
    d->ReleaseHostLinks();
    d->Release();
    d = nullptr;
}

void DocumentTest::AttachViews(bool withTable, bool withResults, bool withAnalysis) {
    DetachViews();
    if (withTable) {
        table = new TestTableView(doc);
        doc->views[0] = {true, table};
    }
    if (withResults) {
        results = new TestResultsView;
        doc->views[1] = {true, results};
    }
    if (withAnalysis) {
        analysis = new TestAnalysisView;
        doc->views[2] = {true, analysis};
    }
}

void DocumentTest::DetachViews() {
    if (doc)
        for (Tirova::ViewSlot& slot : doc->views)
            slot = Tirova::ViewSlot();
    delete table;
    delete results;
    delete analysis;
    table = nullptr;
    results = nullptr;
    analysis = nullptr;
}

void DocumentTest::Select(RecordPosition start, RecordPosition end) {
    rec->SelectRange(start, end);
    doc->selection[0] = start;
    doc->selection[1] = end;
    doc->selectionUsable = true;
}

std::vector<std::wstring> DocumentTest::ColumnTexts(int column, int from) {
    std::vector<std::wstring> out;
    for (int r = from; r < int(doc->tableData->GetRowCount()); ++r)
        out.push_back(Text(r, column));
    return out;
}

std::vector<BYTE> DocumentTest::Save(Tirova::Document* d) {
    d = d ? d : doc;
    IStream* stream = NewStream();
    EXPECT_EQ(d->settings->Save(stream, TRUE), S_OK);
    std::vector<BYTE> bytes = BytesOf(stream);
    stream->Release();
    return bytes;
}

HRESULT DocumentTest::Load(const std::vector<BYTE>& bytes, Tirova::Document* d) {
    d = d ? d : doc;
    IStream* stream = NewStream(bytes);
    const HRESULT hr = d->settings->Load(stream);
    stream->Release();
    return hr;
}

} // namespace CoreTest
