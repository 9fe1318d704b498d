// The document's commands: the menu, its command states and commands, the handlers of the module's messages (which
// the menu, the Table View's buttons and the hotkeys all send), the dialog runners, and the small operations that
// the views call.
#include <owl/window.h>

#include <cstring>

#include "core/com_query.h"
#include "core/document.h"
#include "core/document_dialogs.h"
#include "core/module_texts.h"
#include "host/enum_getter_base.h"
#include "host/host_accessors.h"
#include "host/host_enum_cursor.h"
#include "host/module_object.h"
#include "host/msg_id.h"
#include "host/tirova_menu.h"

namespace Tirova {

namespace {

// What the host does after a change of the settings while optionA is set.
constexpr DWORD kSettingsChangedMessage = 0x800C004F;

DocumentDialogs g_dialogs;

template <WORD N> MsgDataHeader ModuleMessage() {
    return MsgDataHeader{MsgIdClass<&TirovaDocumentGUID, N>::GetId(), 0, 0};
}

int RunInstalledDialog(DocumentDialog dialog, owl::TWindow* parent, Document& document, DocSettings& live) {
    return dialog ? dialog(parent, document, live) : IDCANCEL;
}

} // namespace

void SetDocumentDialogs(const DocumentDialogs& dialogs) { g_dialogs = dialogs; }

const DocumentDialogs& GetDocumentDialogs() { return g_dialogs; }

// ---- Menu and command states ---------------------------------------------------------------------------------------

HRESULT Document::RegisterMenuCommands(IVynCommandList* commandList) {
    return Tirova::RegisterMenuCommands(commandList);
}

void Document::EnableCommand(IVynCommandState* state) {
    if (state)
        state->SetEnabled(VARIANT_TRUE);
}

void Document::EnableAnalysisView(IVynCommandState* state) { EnableCommand(state); }

void Document::EnableCommentTools(IVynCommandState* state) {
    ITrazelDocument* doc = QueryFace<ITrazelDocument>(trazelDocument);
    if (!doc || !state) {
        if (doc)
            doc->Release();
        return;
    }
    VARIANT_BOOL adding = 0, editing = 0;
    doc->IsCommentAddingLocked(0, &adding);
    doc->IsCommentEditingLocked(0, &editing);
    state->SetEnabled(adding == 0 && editing == 0 ? VARIANT_TRUE : VARIANT_FALSE);
    doc->Release();
}

// ---- Commands: each sends what the menu entry stands for ------------------------------------------------------

namespace {

void OpenView(VynMessageSender& sender, DWORD viewTypeId) {
    MsgDataN<4> descriptor{};
    descriptor.id = VYN_MSG_OPEN_VIEW;
    descriptor.size = 4;
    std::memcpy(descriptor.data, &viewTypeId, 4);
    sender.SendNewMessage(sender.target, descriptor, 0);
}

} // namespace

void Document::OnCmdSettings() { sender.SendNewMessage(sender.target, ModuleMessage<0>(), 0); }
void Document::OnCmdTableView() { OpenView(sender, MsgIdClass<&TirovaTableViewGUID, 1>::GetId()); }
void Document::OnCmdAnalysisView() { OpenView(sender, MsgIdClass<&TirovaAnalysisViewGUID, 1>::GetId()); }
void Document::OnCmdGraphView() { OpenView(sender, MsgIdClass<&TirovaResultsViewGUID, 1>::GetId()); }
void Document::OnCmdAutoAnalyze() { sender.SendNewMessage(sender.target, ModuleMessage<3>(), 0); }
void Document::OnCmdConvertComments() { sender.SendNewMessage(sender.target, ModuleMessage<4>(), 0); }
void Document::OnCmdExportXml() { sender.SendNewMessage(sender.target, ModuleMessage<6>(), 0); }
void Document::OnCmdExportText() { sender.SendNewMessage(sender.target, ModuleMessage<5>(), 0); }

// ---- The module's messages --------------------------------------------------------------------------------------
// A handler's 0 takes the message; 1 lets it go on to the document's sub-handlers. Mark Dose and Add Response are
// taken, so that they act once.

DWORD Document::OnOpenSettingsDialog() {
    OpenSettingsDialog();
    return 1;
}

DWORD Document::OnMarkDoseInTrazelView() {
    if (TableViewFace* view = TableView())
        view->MarkDose(false);
    return 0;
}

DWORD Document::OnAddResponseInTrazelView() {
    if (TableViewFace* view = TableView())
        view->AddResponse();
    return 0;
}

DWORD Document::OnOpenAutoAnalyzeDialog() {
    RunAutoAnalyzeDialog();
    return 1;
}

DWORD Document::OnOpenConvertCommentsDialog() {
    RunConvertCommentsDialog();
    return 1;
}

DWORD Document::OnExportToText() {
    ExportToText();
    return 1;
}

DWORD Document::OnExportToXml() {
    ExportToXml();
    return 1;
}

DWORD Document::OnRecalculateTableView() {
    RecalculateAll();
    return 1;
}

// ---- Dialog runners ---------------------------------------------------------------------------------------------

owl::TWindow* Document::DialogParent(bool& temporary) {
    temporary = false;
    if (owl::TWindow* window = frameWindow ? owl::TWindow::GetWindowPtr(frameWindow) : nullptr)
        return window;
    temporary = true;
    return new owl::TWindow(frameWindow, ModuleObject());
}

void Document::OpenSettingsDialog() {
    if (!settings)
        return;
    bool temporary = false;
    owl::TWindow* parent = DialogParent(temporary);
    const DocSettings before = settings->record;
    const bool optionA = settings->optionA, optionB = settings->optionB;
    const int answer = RunInstalledDialog(g_dialogs.settings, parent, *this, settings->record);
    if (answer == IDOK &&
        (settings->record != before || settings->optionA != optionA || settings->optionB != optionB)) {
        RecalculateAll();
        MarkStreamDirty();
        if (settings && settings->optionA)
            sender.SendNewMessage(sender.target, MsgDataHeader{kSettingsChangedMessage, 0, 0}, 0);
        else if (settings)
            settings->dirty = true;
        if (AnalysisViewFace* analysis = AnalysisView()) {
            if (AnalysisPlotFace* plot = analysis->AnalysisPlot())
                plot->rangeReset = false;
            views[2].view->Refresh();
        }
    }
    if (temporary)
        delete parent;
}

void Document::RunAutoAnalyzeDialog() {
    if (!settings)
        return;
    bool temporary = false;
    owl::TWindow* parent = DialogParent(temporary);
    const DocSettings before = settings->record;
    if (RunInstalledDialog(g_dialogs.autoAnalyze, parent, *this, settings->record) == IDOK) {
        if (settings->record != before)
            MarkStreamDirty();
        AutoAnalyzeSelection();
    }
    if (temporary)
        delete parent;
}

void Document::RunConvertCommentsDialog() {
    if (!settings)
        return;
    bool temporary = false;
    owl::TWindow* parent = DialogParent(temporary);
    commentsToConvert.clear();
    convertedTexts.clear();
    if (settings->record.convertSearchChannel == -2)
        settings->record.convertSearchChannel = -1;
    const DocSettings before = settings->record;
    if (RunInstalledDialog(g_dialogs.convertComments, parent, *this, settings->record) == IDOK) {
        if (settings->record != before)
            MarkStreamDirty();
        if (!commentsToConvert.empty() && !convertedTexts.empty())
            ConvertComments();
    }
    if (temporary)
        delete parent;
}

// ---- The views ---------------------------------------------------------------------------------------------------

int Document::ViewSlotOf(DocumentViewFace* view) {
    if (dynamic_cast<TableViewFace*>(view))
        return 0;
    if (dynamic_cast<ResultsViewFace*>(view))
        return 1;
    if (dynamic_cast<AnalysisViewFace*>(view))
        return 2;
    return -1;
}

void Document::AttachView(DocumentViewFace* view) {
    const int slot = view ? ViewSlotOf(view) : -1;
    if (slot < 0)
        return;
    views[slot] = ViewSlot{true, view};
    if (slot == 0 && (GetMarkDoseHotkey() == 0 || GetAddResponseHotkey() == 0))
        ShowModuleMessage(IDS_HOTKEYS_UNASSIGNED, IDS_HOTKEYS_UNASSIGNED_TITLE, MB_ICONINFORMATION);
    view->Refresh();
}

void Document::DetachView(DocumentViewFace* view) {
    const int slot = view ? ViewSlotOf(view) : -1;
    if (slot >= 0 && views[slot].view == view)
        views[slot] = ViewSlot();
}

HRESULT Document::GetTableData(TableViewData** out) {
    if (!out)
        return E_POINTER;
    *out = tableData;
    if (tableData)
        tableData->AddRef();
    return tableData ? S_OK : S_FALSE;
}

int Document::GetTableRowCount() { return matrix ? int(matrix->GetRowCount()) : 0; }

void Document::SetShownRuns(Qor::Bitset runs) {
    if (settings)
        settings->record.shownRuns = runs;
}

void Document::SetShowLegend(bool show) {
    if (!settings)
        return;
    if (settings->record.showLegend != show) {
        settings->dirty = true;
        MarkStreamDirty();
    }
    settings->record.showLegend = show;
}

namespace {

template <DWORD (DocumentViewFace::*Command)()> void RunOnResultsView(Document& doc) {
    ResultsViewFace* results = doc.ResultsView();
    if (!results)
        return;
    // The graphs take the whole output area.
    results->SetHalfAreaLayout(false);
    (doc.views[1].view->*Command)();
}

} // namespace

void Document::CopyResultsView() { RunOnResultsView<&DocumentViewFace::CopyToClipboard>(*this); }
void Document::PrintPreviewResultsView() { RunOnResultsView<&DocumentViewFace::PrintPreview>(*this); }
void Document::PrintResultsView() { RunOnResultsView<&DocumentViewFace::Print>(*this); }

// ---- The Trazel View selection -------------------------------------------------------------------------------

void Document::SelectInTrazelView(const RecordPosition& start, const RecordPosition& end, int channel) {
    showingComment = true;
    IUnknown* object = nullptr;
    if (IVynClassRegistry* registry = GetVynClassRegistry())
        registry->CreateObject(0, MsgIdClass<&GUID_C203FC30, 20>::GetId(), __uuidof(IUnknown), (void**)&object);
    if (ITrazelSelectionMessage* message = ProbeHostInterface(object)) {
        message->Reset();
        const TrazelPosition from = start, to = end;
        message->SetRange(&from, &to);
        if (channel == -2) {
            message->SetAllChannels(GetChannelTitleCount(trazelDocument), 0);
        } else {
            IUnknown* list = nullptr;
            if (ITrazelChannelListMaker* maker = QueryFace<ITrazelChannelListMaker>(channelListMaker)) {
                maker->MakeList(0, channel, 2, &list);
                maker->Release();
            }
            message->SetChannels(channel, list);
            if (list)
                list->Release();
        }
        if (IMessage* sent = QueryFace<IMessage>(object)) {
            sender.Send(sender.target, sent);
            sent->Release();
        }
    }
    if (object)
        object->Release();
    showingComment = false;
}

} // namespace Tirova
