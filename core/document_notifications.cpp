// The document's handlers of the host's notifications: the Trazel View selection and the dose comment it offers
// the Table View, the comments that the user removes, re-texts or moves, and the protection of dose marks against
// edits of the recorded data.
#include "base/xqor.h"
#include "core/com_query.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "host/enum_getter_base.h"

namespace Tirova {

namespace {

struct HostComment {
    RecordPosition position;
    LONG channel = -1;
    Qor::String text;
};

HostComment ReadHostComment(ITrazelComment* comment, ITrazelDataObject* object) {
    HostComment c;
    TrazelCommentPos host = 0;
    DWORD classId = 0;
    IQorString* text = nullptr;
    comment->Read(&host, &c.channel, &classId, &text);
    c.text.Attach(text);
    TrazelPosition p{0, 0};
    if (object)
        object->FromHostPosition(host, &p);
    c.position = p;
    return c;
}

bool Answer(HRESULT (ITrazelViewSelection::*query)(VARIANT_BOOL*), ITrazelViewSelection* selection) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    if (selection)
        (selection->*query)(&answer);
    return answer != VARIANT_FALSE;
}

} // namespace

// ---- The selection ----------------------------------------------------------------------------------------------

void Document::ScanSelectionForDoseComments() {
    const int channelCount = GetChannelTitleCount(trazelDocument);
    selectionUsable = false;
    const bool view = Answer(&ITrazelViewSelection::IsViewPresent, viewSelection);
    const bool range = Answer(&ITrazelViewSelection::HasRange, viewSelection);
    const bool point = Answer(&ITrazelViewSelection::HasActivePoint, viewSelection);
    unsigned count = 0;
    if (view && (range || point)) {
        TrazelPosition start{0, 0}, end{0, 0};
        viewSelection->GetSelection(0, &start, &end);
        selection[0] = start;
        selection[1] = end;
        selectionUsable = range;
        ScanCommentsInRange(-2, Qor::String(), count, ScanFind, Qor::String(), false, selection[0], selection[1]);
    }
    TableViewFace* table = TableView();
    if (!table)
        return;
    table->UpdateControls();
    if (!view || !range || showingComment)
        return;

    auto passes = [this](int channel) {
        VARIANT_BOOL usable = VARIANT_FALSE;
        viewSelection->IsChannelUsable(channel, &usable);
        return usable != VARIANT_FALSE;
    };
    std::vector<int> channels;
    int passing = 0;
    for (int c = 0; c < channelCount; ++c)
        passing += passes(c) ? 1 : 0;
    if (passing > 1 && table->HasCurrentCell() && table->CurrentChannel() >= 0)
        channels.push_back(table->CurrentChannel());
    else
        for (int c = 0; c < channelCount; ++c)
            channels.push_back(c);

    const Qor::String finder = ModuleText(IDS_DOSE_COMMENT_FINDER);
    // The earliest dose comment inside the selection; of two at one place the lower channel.
    RecordPosition best = RecordPosition::None();
    Qor::String text;
    int bestChannel = 0;
    bool found = false;
    for (int c : channels) {
        const bool usable = passes(c);
        if (ScanCommentsInRange(c, finder, count, ScanFind, Qor::String(), true, selection[0], selection[1]) &&
            usable) {
            found = true;
            if (workPosition < best) {
                best = workPosition;
                text = workText;
                bestChannel = c;
            }
        }
    }
    if (found) {
        table->ApplyDoseComment(DoseCommentRef{text.Trimmed(), best, bestChannel}, true, false, false);
        table->SetCommentOffered(true);
        return;
    }

    // Else the latest one before it, unless the selection starts at the recording's first sample.
    const RecordPosition start = selection[0];
    if (start.record <= 0 && !(start.record == 0 && start.sample > 0))
        return;
    for (int c : channels) {
        if (!passes(c) || !FindPreviousComment(c, finder, start, RecordPosition(0, 0)))
            continue;
        if (!found || workPosition > best) {
            best = workPosition;
            text = workText;
            bestChannel = c;
        }
        found = true;
    }
    if (!found)
        return;
    table->SetCommentOffered(false);
    table->ApplyDoseComment(DoseCommentRef{text.Trimmed(), best, bestChannel}, true, false, false);
    table->SetCommentOffered(true);
}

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

void Document::SelectEndOfRecording(DWORD) {
    if (settings && settings->markingBlocked)
        return;
    LONG records = 0;
    if (ITrazelDataObject* object = DataObject())
        object->GetRecordCount(0, &records);
    selection[0] = selection[1] = RecordPosition(-1, records);
}

void Document::RescanSelection(DWORD) {
    if (settings && settings->markingBlocked)
        return;
    ScanSelectionForDoseComments();
    if (TableViewFace* view = TableView())
        view->UpdateControls();
}

void Document::OnOpenComplete(DWORD, DWORD) {
    if (TableViewFace* view = TableView())
        if (settings && settings->record.currentRow >= 0 && settings->record.currentColumn >= 0)
            view->SetCurrentCell(settings->record.currentRow, settings->record.currentColumn);
    openComplete = true;
}

void Document::EndHostEdit() { hostEditInProgress = false; }

void Document::RefreshOnHostChange(DWORD) { RefreshAllViews(); }

// ---- Comments ---------------------------------------------------------------------------------------------------

namespace {

// Calls f(row, column, cell) for every marked cell whose dose comment is `lowered` on `channel` (the column's
// channel), in table order, until f answers false.
template <class F> void ForEachCellOfComment(Document& doc, const Qor::String& lowered, LONG channel, F f) {
    if (!doc.tableData || !doc.matrix)
        return;
    const int rows = int(doc.matrix->GetRowCount()), columns = int(doc.matrix->GetColumnCount());
    for (int r = int(TableViewMatrix::kFirstDataRow); r < rows; ++r)
        for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c) {
            TableViewElem* cell = doc.tableData->GetCell(r, c);
            if (!cell || !cell->marked || StringToInt(doc.tableData->GetCell(3, c)->text.NarrowStr()) != channel ||
                Lowered(Document::DoseCommentText(doc.tableData->GetCell(r, 1)->text,
                                                  doc.tableData->GetCell(1, c)->text)) != lowered)
                continue;
            if (!f(r, c, *cell))
                return;
        }
}

} // namespace

bool Document::UnmarkCellOfComment(ITrazelComment* comment) {
    if (!comment)
        return false;
    const HostComment c = ReadHostComment(comment, DataObject());
    bool unmarked = false;
    ForEachCellOfComment(*this, Lowered(c.text), c.channel, [&](int r, int col, TableViewElem& cell) {
        if (cell.doseMark != c.position)
            return true;
        cell.text = Qor::String();
        cell.marked = 0;
        SetCellHasResponse(r, col, false);
        unmarked = true;
        return false;
    });
    return unmarked;
}

void Document::OnCommentsRemoved(DWORD count, ITrazelComment** comments, DWORD) {
    commentsChanged = true;
    if (commentEditInProgress)
        return;
    bool unmarked = false;
    for (DWORD i = 0; comments && i < count; ++i) {
        ITrazelComment* comment = comments[i];
        if (!comment)
            continue;
        comment->AddRef();
        unmarked = UnmarkCellOfComment(comment) || unmarked;
        comment->Release();
    }
    if (unmarked && !commentDeleteInProgress)
        ShowModuleMessage(IDS_DOSE_COMMENT_CHANGED, IDS_DOSE_COMMENT_CHANGED_CAPTION, MB_ICONINFORMATION);
}

void Document::OnCommentTextChanging(ITrazelComment* comment, IQorString* newText, DWORD) {
    if (commentEditInProgress || !comment)
        return;
    Qor::String text;
    if (newText) {
        newText->AddRef();
        text.Attach(newText);
    }
    const Qor::String lowered = Lowered(text);
    bool stillItsComment = false;
    if (ContainsLowered(lowered, Lowered(ModuleText(IDS_DOSE_COMMENT_FINDER)))) {
        // The new text is exactly what a cell at that place writes: nothing changes.
        const HostComment c = ReadHostComment(comment, DataObject());
        ForEachCellOfComment(*this, lowered, c.channel, [&](int, int, TableViewElem& cell) {
            if (cell.doseMark == c.position)
                stillItsComment = true;
            return !stillItsComment;
        });
    }
    if (!stillItsComment && UnmarkCellOfComment(comment))
        ShowModuleMessage(IDS_DOSE_COMMENT_CHANGED, IDS_DOSE_COMMENT_CHANGED_CAPTION, MB_ICONINFORMATION);
}

void Document::OnCommentMoved(ITrazelComment* comment, TrazelPosition oldPosition, TrazelPosition newPosition, DWORD) {
    if (!comment)
        return;
    const HostComment c = ReadHostComment(comment, DataObject());
    ForEachCellOfComment(*this, Lowered(c.text), c.channel, [&](int, int, TableViewElem& cell) {
        if (cell.doseMark == RecordPosition(oldPosition)) {
            cell.doseMark = newPosition;
            RefreshAllViews();
        }
        return true;
    });
}

void Document::OfferCommentToTableView(DWORD, DWORD, DWORD, DWORD, DWORD, ITrazelComment* comment, DWORD, DWORD) {
    TableViewFace* table = TableView();
    if (!table || !comment)
        return;
    const HostComment c = ReadHostComment(comment, DataObject());
    table->SetCommentOffered(false);
    table->ApplyDoseComment(DoseCommentRef{c.text.Trimmed(), c.position, c.channel}, false, true, false);
    table->SetCommentOffered(true);
}

// ---- Edits of the recorded data -----------------------------------------------------------------------------------

void Document::AskBeforeHostEdit(const RecordPosition& from) {
    if (!HasAnyDoseMark() || !HasDoseMarkFrom(from))
        return;
    clearPending = true;
    if (ShowModuleMessage(IDS_CLEAR_RESPONSES, IDS_CLEAR_RESPONSES_CAPTION, MB_YESNO | MB_ICONWARNING) != IDYES) {
        clearPending = false;
        throw XQor(QOR_E_CANCELLED);
    }
}

void Document::BeginHostEdit(TrazelPosition position, DWORD, DWORD) {
    hostEditInProgress = true;
    AskBeforeHostEdit(position);
}

// A part of a host edit asks unless the user has already agreed to losing the responses: a first part that lay
// behind every dose mark asked nothing, and a later part before a mark must not clear them unasked.
void Document::BeforeEditAt(TrazelPosition position, DWORD, DWORD) {
    if (!clearPending)
        AskBeforeHostEdit(position);
}

void Document::BeforeEditAt1(TrazelPosition position, DWORD word) { BeforeEditAt(position, word, 0); }

// Responses go only when the user agreed to it for this edit.
void Document::AfterEditAt(TrazelPosition, DWORD, DWORD) {
    if (clearPending)
        ClearResponsesAfterHostEdit();
    clearPending = false;
    hostEditInProgress = false;
}

void Document::AfterEditAt1(TrazelPosition position, DWORD word) { AfterEditAt(position, word, 0); }

void Document::FinishHostEdit(DWORD, DWORD, DWORD, DWORD) {
    if (clearPending)
        ClearResponsesAfterHostEdit();
    clearPending = false;
}

void Document::FinishHostEdit1(DWORD word) { FinishHostEdit(word, 0, 0, 0); }

void Document::BeforeWholeEdit(DWORD) { AskBeforeHostEdit(RecordPosition(0, 0)); }

} // namespace Tirova
