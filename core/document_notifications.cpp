// The document's handlers of the host's notifications. The selection scan, the comment handlers and the
// protection of dose marks against host edits come with the notification handling of the document; until then
// their entries take the notifications and do nothing.
#include "core/document.h"

namespace Tirova {

void Document::OnMarkingBlockChanged(bool active) {
    if (settings)
        settings->markingBlocked = !active;
    if (TableViewFace* view = TableView())
        view->UpdateControls();
    if (active) {
        LONG end = 0;
        if (ITrazelDataObject* object = DataObject())
            object->GetDataEnd(0, &end);
        selection[0] = selection[1] = RecordPosition(-1, end);
    }
}

void Document::OnOpenComplete(DWORD, DWORD) {
    if (TableViewFace* view = TableView())
        if (settings && settings->record.currentRow >= 0 && settings->record.currentColumn >= 0)
            view->SetCurrentCell(settings->record.currentRow, settings->record.currentColumn);
    openComplete = true;
}

void Document::EndHostEdit() { hostEditInProgress = false; }

void Document::RefreshOnHostChange(DWORD) { RefreshAllViews(); }

void Document::SelectEndOfRecording(DWORD) {}
void Document::RescanSelection(DWORD) {}
void Document::ScanSelectionForDoseComments() {}
void Document::OnCommentsRemoved(DWORD, ITrazelComment**, DWORD) {}
void Document::OnCommentTextChanging(ITrazelComment*, IQorString*, DWORD) {}
void Document::OnCommentMoved(ITrazelComment*, TrazelPosition, TrazelPosition, DWORD) {}
void Document::BeginHostEdit(TrazelPosition, DWORD, DWORD) {}
void Document::FinishHostEdit(DWORD, DWORD, DWORD, DWORD) {}
void Document::FinishHostEdit1(DWORD) {}
void Document::BeforeEditAt(TrazelPosition, DWORD, DWORD) {}
void Document::AfterEditAt(TrazelPosition, DWORD, DWORD) {}
void Document::BeforeEditAt1(TrazelPosition, DWORD) {}
void Document::AfterEditAt1(TrazelPosition, DWORD) {}
void Document::BeforeWholeEdit(DWORD) {}
void Document::OfferCommentToTableView(DWORD, DWORD, DWORD, DWORD, DWORD, ITrazelComment*, DWORD, DWORD) {}

} // namespace Tirova
