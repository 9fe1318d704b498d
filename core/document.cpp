// Tirova::Document: construction and end, the host's framework calls, its small interfaces, the table models and
// the central refresh of the attached views.
#include "core/com_query.h"
#include "core/document.h"

#include <cstdlib>
#include <ctime>

#include "core/keyboard_hook.h"
#include "core/module_texts.h"
#include "core/table_view_manager_factory.h"
#include "host/msg_id.h"

namespace Tirova {

namespace {

template <class T> void ReleaseAndClear(T*& p) {
    if (p)
        p->Release();
    p = nullptr;
}

} // namespace

Document::Document(IUnknown* hostObject, IUnknown* classObject, DWORD flags)
    : TrazelChildDocument(hostObject, classObject, flags) {
    // The registries may take and drop references while the document is being built.
    InternalAddRef();
    settings = new PersistStreamSettings(this);
    settings->AddRef();
    resultsData = new ResultsData(this);
    if (IMessageHookRegistry* hooks = QueryFace<IMessageHookRegistry>(hostObject)) {
        hooks->Release(); // the host keeps its registry alive
        messageHookRegistry = hooks;
        messageHookRegistry->Register(static_cast<IMessageHook*>(this));
    }
    if (IOnlineDataSinkRegistry* sinks = QueryFace<IOnlineDataSinkRegistry>(hostObject)) {
        sinks->Register(static_cast<IOnlineDataSink*>(this));
        sinks->Release();
    }
    std::srand(unsigned(std::time(nullptr)));
    AcquireKeyboardHook();
    InternalRelease();
}

Document::~Document() {
    ReleaseKeyboardHook();
    if (IOnlineDataSinkRegistry* sinks = QueryFace<IOnlineDataSinkRegistry>(dataObject)) {
        sinks->Unregister(static_cast<IOnlineDataSink*>(this));
        sinks->Release();
    }
    ReleaseAndClear(settings);
    ReleaseAndClear(fittedParamsCopy);
    ReleaseAndClear(resultsManager);
    ReleaseAndClear(fittedParams);
    ReleaseAndClear(tableManager);
    ReleaseAndClear(tableData);
    ReleaseAndClear(matrix);
    delete resultsData;
    delete cellAnalysis;
}

HRESULT Document::QueryInterface(REFIID iid, void** out) {
    if (out && iid == __uuidof(ITirovaDoc)) {
        *out = static_cast<ITirovaDoc*>(this);
        AddRef();
        return S_OK;
    }
    return TrazelChildDocument::QueryInterface(iid, out);
}

HRESULT Document::ReleaseHostLinks() {
    if (messageHookRegistry)
        messageHookRegistry->Unregister(static_cast<IMessageHook*>(this));
    messageHookRegistry = nullptr;
    if (IOnlineDataSinkRegistry* sinks = QueryFace<IOnlineDataSinkRegistry>(dataObject)) {
        sinks->Unregister(static_cast<IOnlineDataSink*>(this));
        sinks->Release();
    }
    // The host's objects go with the host: nothing reaches them from here on.
    dataObject = nullptr;
    dataAccess = nullptr;
    viewSelection = nullptr;
    ReleaseAndClear(settings);
    TrazelChildDocument::ReleaseHostLinks();
    return S_OK;
}

ITrazelDataObject* Document::DataObject() const {
    ITrazelDataObject* object = QueryFace<ITrazelDataObject>(dataObject);
    if (object)
        object->Release(); // the host keeps its data object alive
    return object;
}

HRESULT Document::SetUpDocument(DWORD) {
    LONG recordingSize = 0;
    if (ITrazelDocument* doc = QueryFace<ITrazelDocument>(trazelDocument)) {
        IUnknown* data = nullptr;
        if (SUCCEEDED(doc->GetDataObject(0, &data)) && data) {
            if (ITrazelDataObject* object = QueryFace<ITrazelDataObject>(data)) {
                object->GetDataEnd(0, &recordingSize);
                object->Release();
            }
            data->Release();
        }
        doc->Release();
    }

    const DWORD hotkeyObjectId = DWORD(GuidIndexGetter<&GUID_A01E0F88>::Get()) << 16;
    if (IDocumentFrame* frame = QueryFace<IDocumentFrame>(hostFrame)) {
        IUnknown* object = nullptr;
        if (SUCCEEDED(frame->GetObjectById(hotkeyObjectId, &object)) && object) {
            if (IShortcutKeyManager* manager = QueryFace<IShortcutKeyManager>(object)) {
                manager->Release(); // the frame keeps it
                shortcutManager = manager;
            }
            object->Release();
        }
        frame->Release();
    }
    if (shortcutManager) {
        DefineHotkey(kMarkDoseHotkeyName, kMarkDoseDefaultHotkey, hotkeyObjectId);
        DefineHotkey(kAddResponseHotkeyName, kAddResponseDefaultHotkey, hotkeyObjectId);
    }

    if (settings && (!settings->loaded || (recordingSize == 0 && !settings->saveCheck)))
        CreateTableData();
    if (settings)
        settings->saveCheck = false;
    return S_OK;
}

void Document::DefineHotkey(const wchar_t* name, DWORD defaultCode, DWORD messageId) {
    Qor::String category(kHotkeyCategory), text(name);
    DWORD code = 0;
    if (shortcutManager->GetCode(category.GetIQorString(), text.GetIQorString(), &code) != E_FAIL)
        return;
    IShortcutKeyManager* manager = shortcutManager;
    manager->SetCode(0, 0, 0, category.GetIQorString(), text.GetIQorString(), text.GetIQorString());
    DWORD id = messageId;
    IQorString *t1 = nullptr, *t2 = nullptr, *t3 = nullptr;
    const HRESULT hr =
        manager->Define(0, defaultCode, 0, category.GetIQorString(), text.GetIQorString(), &id, &t1, &t2, &t3);
    for (IQorString* t : {t1, t2, t3})
        if (t)
            t->Release();
    if (SUCCEEDED(hr))
        manager->SetCode(0, defaultCode, 0, category.GetIQorString(), text.GetIQorString(), text.GetIQorString());
}

DWORD Document::HotkeyCode(const wchar_t* name) {
    if (!shortcutManager)
        return 0;
    Qor::String category(kHotkeyCategory), text(name);
    DWORD code = 0;
    if (FAILED(shortcutManager->GetCode(category.GetIQorString(), text.GetIQorString(), &code)))
        return 0;
    return code;
}

DWORD Document::GetMarkDoseHotkey() { return HotkeyCode(kMarkDoseHotkeyName); }
DWORD Document::GetAddResponseHotkey() { return HotkeyCode(kAddResponseHotkeyName); }

// ---- ITirovaDoc ------------------------------------------------------------------------------------------------

HRESULT Document::GetSamplingState(VARIANT_BOOL* state) {
    if (!state)
        return E_POINTER;
    *state = sampling ? VARIANT_BOOL(0xFFFF) : VARIANT_BOOL(0);
    return S_OK;
}

HRESULT Document::MarkDose() {
    if (TableViewFace* view = TableView())
        view->OnMarkDoseClicked();
    return S_OK;
}

HRESULT Document::AddResponse() {
    if (TableViewFace* view = TableView())
        view->OnAddResponseClicked();
    return S_OK;
}

HRESULT Document::GetMarkDoseHotkey(DWORD* code) {
    if (!code)
        return E_POINTER;
    *code = GetMarkDoseHotkey();
    return S_OK;
}

HRESULT Document::GetAddResponseHotkey(DWORD* code) {
    if (!code)
        return E_POINTER;
    *code = GetAddResponseHotkey();
    return S_OK;
}

// ---- IMessageHook and IOnlineDataSink -----------------------------------------------------------------------

HRESULT Document::OnMessage(IMessage*) {
    GuidIndexGetter<&GUID_87D10240>::Get();
    return S_OK;
}

HRESULT Document::GetSinkInfo(DWORD*, VARIANT_BOOL*) { return S_OK; }

HRESULT Document::PrepareSampling(DWORD) {
    sampling = true;
    return S_OK;
}

HRESULT Document::StartSampling(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                VARIANT_BOOL canMark) {
    sampling = true;
    if (settings)
        settings->markingBlocked = !canMark;
    if (TableViewFace* view = TableView())
        view->UpdateControls();
    return S_OK;
}

HRESULT Document::StopSampling(DWORD* result) {
    if (result)
        *result = 0;
    sampling = false;
    return S_OK;
}

HRESULT Document::FinishSampling(DWORD) {
    sampling = false;
    return S_OK;
}

HRESULT Document::GetPendingCount(DWORD* count) {
    if (count)
        *count = 0;
    return S_OK;
}

HRESULT Document::GetProgress(DWORD, DWORD, DWORD, DWORD* percent) {
    if (percent)
        *percent = 100;
    return S_OK;
}

// ---- Table models -------------------------------------------------------------------------------------------

TableModels Document::MakeTableModels() {
    TableModels models;
    models.matrix = new TableViewMatrix(this);
    models.matrix->AddRef();
    models.tableData = new TableViewData(models.matrix);
    models.tableData->AddRef();
    models.cellAnalysis = new CellAnalysis(this, models.tableData);
    models.tableManager = CreateTableViewManager();
    models.resultsManager = CreateTableViewManager();
    return models;
}

void Document::DiscardTableModels(TableModels& models) {
    delete models.cellAnalysis;
    models.cellAnalysis = nullptr;
    ReleaseAndClear(models.tableManager);
    ReleaseAndClear(models.resultsManager);
    ReleaseAndClear(models.tableData);
    ReleaseAndClear(models.matrix);
}

void Document::InstallTableModels(TableModels& models) {
    if (!frameWindow)
        if (IVynAppFrame* frame = GetAppFrame())
            frame->GetWindow(&frameWindow);
    if (ITrazelDataObject* object = DataObject()) {
        ITrazelChildDataList* list = nullptr;
        if (SUCCEEDED(object->GetChildDataList(&list)) && list) {
            // The table replaced goes from the host's list: it would keep every loaded table alive, each still
            // pointing at this document.
            if (matrix)
                list->Remove(matrix);
            list->Add(0, models.matrix);
            list->Release();
        }
    }
    TableModels old{matrix, tableData, cellAnalysis, tableManager, resultsManager};
    matrix = models.matrix;
    tableData = models.tableData;
    cellAnalysis = models.cellAnalysis;
    tableManager = models.tableManager;
    resultsManager = models.resultsManager;
    models = TableModels();
    DiscardTableModels(old);
}

void Document::CreateTableData() {
    TableModels models = MakeTableModels();
    InstallTableModels(models);
    for (FittedParamsData** table : {&fittedParams, &fittedParamsCopy}) {
        ReleaseAndClear(*table);
        *table = new FittedParamsData(this);
        (*table)->AddRef();
    }
}

Document* DocumentOf(IUnknown* face) {
    ITirovaDoc* doc = QueryFace<ITirovaDoc>(face);
    if (!doc)
        return nullptr;
    doc->Release(); // the caller's reference keeps the document
    return static_cast<Document*>(doc);
}

IUnknown* NewDocument(IUnknown* hostObject, IUnknown* classObject, DWORD flags) {
    return (new Document(hostObject, classObject, flags))->OuterUnknown();
}

// ---- Views ------------------------------------------------------------------------------------------------------

TableViewFace* Document::TableView() const {
    return views[0].view ? dynamic_cast<TableViewFace*>(views[0].view) : nullptr;
}

ResultsViewFace* Document::ResultsView() const {
    return views[1].view ? dynamic_cast<ResultsViewFace*>(views[1].view) : nullptr;
}

AnalysisViewFace* Document::AnalysisView() const {
    return views[2].view ? dynamic_cast<AnalysisViewFace*>(views[2].view) : nullptr;
}

void Document::RefreshAllViews() {
    for (const ViewSlot& slot : views)
        if (slot.attached && slot.view) {
            InvalidateRect(slot.view->ViewWindow(), nullptr, TRUE);
            slot.view->Refresh();
        }
    if (TableView())
        views[0].view->Refresh();
    if (AnalysisViewFace* analysis = AnalysisView()) {
        if (AnalysisPlotFace* plot = analysis->AnalysisPlot())
            plot->rangeReset = false;
        views[2].view->Refresh();
    }
    if (ResultsView())
        views[1].view->Refresh();
}

void Document::RefreshTableView() {
    if (TableView())
        views[0].view->Refresh();
}

void Document::RestartResultsPlot(double x, double y) {
    ResultsViewFace* results = ResultsView();
    ResultsPlotFace* plot = results ? results->ResultsPlot() : nullptr;
    if (!plot)
        return;
    plot->passCounter = 3;
    SetTimer(plot->PlotWindow(), 1, 25, nullptr);
    plot->clickX = x;
    plot->clickY = y;
    plot->passCopy = plot->passCounter;
    plot->Refresh();
}

void Document::SetResultsPlotClickPoint(double x, double y) { RestartResultsPlot(x, y); }

void Document::ClearResponsesAfterHostEdit() {
    if (!HasAnyDoseMark())
        return;
    const int rows = int(tableData ? tableData->GetRowCount() : 0);
    const int columns = int(matrix ? matrix->GetColumnCount() : 0);
    for (int r = int(TableViewMatrix::kFirstDataRow); r < rows; ++r)
        for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c) {
            ClearDoseMark(r, c);
            SetCellHasResponse(r, c, false);
        }
    if (TableViewFace* view = TableView()) {
        if (tableManager)
            tableManager->SelectRows(0, 0, 0);
        view->UpdateControls();
        SetResultsPlotClickPoint(2147483647.0, 2147483647.0);
    }
}

bool Document::AnyCell(BYTE TableViewElem::*flag) {
    const unsigned columns = matrix ? matrix->GetColumnCount() : 0;
    for (unsigned c = 0; c < columns; ++c)
        for (const TableViewElem& cell : matrix->columns[c])
            if (cell.*flag)
                return true;
    return false;
}

bool Document::HasAnyResponse() { return AnyCell(&TableViewElem::hasResponse); }

bool Document::HasAnyDoseMark() { return AnyCell(&TableViewElem::marked); }

} // namespace Tirova
