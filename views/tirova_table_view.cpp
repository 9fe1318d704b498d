// Tirova::TirovaTableView.
#include "views/tirova_table_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/module_texts.h"
#include "core/table_export.h"
#include "core/text_helpers.h"
#include "host/enum_getter_base.h"
#include "host/msg_id.h"
#include "resources/resource.h"

namespace Tirova {

DEFINE_RESPONSE_TABLE1(TirovaTableView, TirovaViewBase)
EV_WM_KEYDOWN
EV_WM_CHAR
EV_WM_LBUTTONDOWN
EV_BN_CLICKED(TirovaTableView::IDC_MARK_DOSE, OnMarkDoseClicked)
EV_BN_CLICKED(TirovaTableView::IDC_ADD_RESPONSE, OnAddResponseClicked)
END_RESPONSE_TABLE;

namespace {

constexpr int kMargin = 8;
constexpr int kButtonHeight = 24;
constexpr int kTableTop = 2 * kMargin + kButtonHeight + 24;

} // namespace

TirovaTableView::TirovaTableView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                                 owl::TModule* module, IDocView2*)
    : TirovaViewBase(parent, IDS_TABLE_VIEW_TITLE, viewClass, docView, document, module) {
    markDose = new owl::TButton(this, IDC_MARK_DOSE, L"Mark Dose", kMargin, kMargin, 110, kButtonHeight);
    addResponse =
        new owl::TButton(this, IDC_ADD_RESPONSE, L"Add Response", 2 * kMargin + 110, kMargin, 110, kButtonHeight);
    entryLine = new owl::TStatic(this, IDC_ENTRY_LINE, L"", kMargin, 2 * kMargin + kButtonHeight,
                                 std::max(Attr.W - 2 * kMargin, 200), 20);
}

void TirovaTableView::UpdateEntryLine() {
    if (!entryLine->GetHandle())
        return;
    const std::wstring line = L"Entry: " + entry.wstr() +
                              (offeredComment.IsEmpty() ? std::wstring() : L"    Offered: " + offeredComment.wstr());
    entryLine->SetWindowText(line.c_str());
}

void TirovaTableView::SetupWindow() {
    TirovaViewBase::SetupWindow();
    UpdateControls();
}

// ---- The current cell -----------------------------------------------------------------------------------------

void TirovaTableView::SetCurrentCell(int r, int c) {
    if (!doc || !doc->tableData)
        return;
    const int rows = int(doc->tableData->GetRowCount());
    const int columns = doc->matrix ? int(doc->matrix->GetColumnCount()) : 0;
    if (r < 1 || c < 1 || r >= rows || c >= columns)
        return;
    row = r;
    column = c;
    hasCurrentCell = true;
    entry = Qor::String();
    offeredComment = Qor::String();
    currentChannel = column > 1 ? StringToInt(doc->tableData->GetCell(3, column)->text.NarrowStr()) : -1;
    if (DocSettings* settings = doc->Settings()) {
        settings->currentRow = row;
        settings->currentColumn = column;
    }
    if (doc->cellAnalysis)
        doc->cellAnalysis->Select(row, column);
    UpdateControls();
    Invalidate();
}

bool TirovaTableView::MarkDoseEnabled() const {
    if (!doc || !doc->settings || doc->settings->markingBlocked || !ValidCell())
        return false;
    if (doc->sampling)
        return true;
    if (doc->RecordingIsEmpty() || !doc->viewSelection)
        return false;
    VARIANT_BOOL usable = VARIANT_FALSE;
    doc->viewSelection->IsChannelUsable(currentChannel, &usable);
    return usable != VARIANT_FALSE;
}

bool TirovaTableView::AddResponseEnabled() const {
    return doc && doc->settings && !doc->settings->markingBlocked && doc->selectionUsable &&
           doc->selection[0].record == doc->selection[1].record && ValidCell();
}

void TirovaTableView::UpdateControls() {
    if (!GetHandle())
        return;
    markDose->EnableWindow(MarkDoseEnabled());
    addResponse->EnableWindow(AddResponseEnabled());
    UpdateEntryLine();
}

void TirovaTableView::Refresh() {
    if (hasCurrentCell && doc && doc->tableData && column > 1)
        currentChannel = StringToInt(doc->tableData->GetCell(3, column)->text.NarrowStr());
    UpdateControls();
    Invalidate();
}

void TirovaTableView::ApplyDoseComment(DoseCommentRef comment, bool, bool, bool) {
    if (!ValidCell())
        return;
    offeredComment = comment.text;
    UpdateControls();
    Invalidate();
}

// ---- Mark Dose and Add Response ---------------------------------------------------------------------------------

Qor::String TirovaTableView::RunLabel() const {
    std::wstring label =
        ReplaceAll(doc->tableData->GetCell(1, column)->text, ModuleText(IDS_LABEL), Qor::String()).wstr();
    std::erase_if(label, [](wchar_t ch) { return ch == L'<' || ch == L'>'; });
    return Qor::String(label).Trimmed();
}

Qor::String TirovaTableView::DoseText() const { return doc->tableData->GetCell(row, 1)->text; }

void TirovaTableView::ShowCellError() {
    if (errorShown)
        return;
    errorShown = true;
    MessageBox(ModuleText(IDS_CELL_ERROR).c_str(), ModuleText(IDS_CELL_ERROR_CAPTION).c_str(), MB_ICONERROR);
    errorShown = false;
}

void TirovaTableView::OnMarkDoseClicked() {
    if (!doc || !MarkDoseEnabled())
        return;
    doc->sender.SendNewMessage(doc->sender.target, MsgDataHeader{MsgIdClass<&TirovaDocumentGUID, 1>::GetId(), 0, 0}, 0);
}

void TirovaTableView::OnAddResponseClicked() {
    if (!doc || !AddResponseEnabled())
        return;
    doc->sender.SendNewMessage(doc->sender.target, MsgDataHeader{MsgIdClass<&TirovaDocumentGUID, 2>::GetId(), 0, 0}, 0);
}

void TirovaTableView::MarkDose(bool fromAddResponse) {
    if (!doc || !doc->tableData)
        return;
    if (!fromAddResponse && !MarkDoseEnabled()) {
        ShowCellError();
        return;
    }
    const bool wasEmpty = doc->tableData->GetCell(row, column)->text.IsEmpty();
    if (!doc->MarkDose(DoseText(), RunLabel(), currentChannel, row, column, fromAddResponse, false))
        return;
    if (wasEmpty)
        doc->SetCellText(row, column, ModuleText(IDS_MARKED));
    Invalidate();
}

void TirovaTableView::AddResponse() {
    if (!doc || !doc->tableData)
        return;
    if (!ValidCell() || !AddResponseEnabled()) {
        ShowCellError();
        return;
    }
    if (!doc->IsDoseMarked(row, column))
        MarkDose(true);
    doc->AddResponse(row, column, currentChannel, DoseText());
    // The next dose is the next row.
    const DocSettings* settings = doc->Settings();
    if (settings && settings->AdvanceDown() && row + 1 < doc->GetTableRowCount())
        SetCurrentCell(row + 1, column);
    Invalidate();
}

bool TirovaTableView::ExportToText() {
    if (!doc)
        return false;
    Qor::String fileName;
    bool cancelled = false;
    if (!doc->ChooseExportFile(ModuleText(IDS_TEXT_FILTER), ModuleText(IDS_TEXT_EXTENSION),
                               ModuleText(IDS_EXPORT_TEXT_TITLE), fileName, cancelled))
        return cancelled;
    return WriteTableText(doc, fileName);
}

// ---- Typing into the table --------------------------------------------------------------------------------------

void TirovaTableView::EnterText(const Qor::String& typed) {
    if (!doc || !doc->tableData || !hasCurrentCell)
        return;
    const Qor::String text = typed.Trimmed();
    const Qor::String before = doc->tableData->GetCell(row, column)->text;
    if (row == 3 && column > 1) {
        // A channel is chosen by its number from 1.
        const int channel = StringToInt(text.NarrowStr());
        if (channel < 1 || channel > GetChannelTitleCount(doc->trazelDocument)) {
            MessageBeep(MB_ICONERROR);
            return;
        }
        doc->SetCellText(3, column, Qor::String(std::to_wstring(channel - 1)));
        if (doc->ColumnHasDoseMark(column))
            doc->RewriteColumnDoseComments(column, doc->tableData->GetCell(1, column)->text, false);
    } else if (row == 1 && column > 1) {
        doc->SetCellText(1, column, text);
        if (doc->ColumnHasDoseMark(column))
            doc->RewriteColumnDoseComments(column, before, true);
    } else if (column == 1 && row > 3) {
        doc->SetCellText(row, 1, text);
        if (doc->RowHasDoseMark(row))
            doc->RewriteRowDoseComments(row, before);
    } else if (row > 3) {
        doc->SetCellText(row, column, text);
    }
    currentChannel = column > 1 ? StringToInt(doc->tableData->GetCell(3, column)->text.NarrowStr()) : -1;
    UpdateControls();
    Invalidate();
}

void TirovaTableView::EvKeyDown(UINT key, UINT, UINT) {
    if (!doc || !doc->tableData)
        return;
    const int r = hasCurrentCell ? row : 0, c = hasCurrentCell ? column : 0;
    switch (key) {
    case VK_HOME:
        SetCurrentCell(1, 1);
        break;
    case VK_UP:
        SetCurrentCell(std::max(1, r - 1), std::max(1, c));
        break;
    case VK_DOWN:
        SetCurrentCell(r + 1, std::max(1, c));
        break;
    case VK_LEFT:
        SetCurrentCell(std::max(1, r), std::max(1, c - 1));
        break;
    case VK_RIGHT:
        SetCurrentCell(std::max(1, r), c + 1);
        break;
    case VK_RETURN: {
        const Qor::String typed = entry;
        entry = Qor::String();
        EnterText(typed);
        break;
    }
    case VK_ESCAPE:
        entry = Qor::String();
        UpdateEntryLine();
        break;
    case VK_BACK:
        if (!entry.IsEmpty())
            entry = entry.Mid(0, entry.Length() - 1);
        UpdateEntryLine();
        break;
    default:
        break;
    }
}

void TirovaTableView::EvChar(UINT key, UINT, UINT) {
    if (key < 0x20 || !hasCurrentCell)
        return;
    entry = Qor::String(entry.wstr() + wchar_t(key));
    UpdateEntryLine();
}

void TirovaTableView::EvLButtonDown(UINT, const owl::TPoint&) { SetFocus(); }

// ---- Drawing ------------------------------------------------------------------------------------------------------

void TirovaTableView::Paint(owl::TDC& dc, bool, owl::TRect&) {
    dc.SetBkMode(TRANSPARENT);
    if (!doc || !doc->tableData || !doc->matrix)
        return;
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    const int lineHeight = int(metrics.tmHeight) + 4;

    const int rows = int(doc->tableData->GetRowCount());
    const int columns = int(doc->matrix->GetColumnCount());
    std::vector<int> widths(size_t(columns), 24);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const Qor::String& text = doc->tableData->GetCell(r, c)->text;
            widths[size_t(c)] =
                std::max(widths[size_t(c)], int(dc.GetTextExtent(text.c_str(), int(text.Length())).cx) + 12);
        }
    int x = kMargin;
    owl::TBrush frame(GetSysColor(COLOR_WINDOWTEXT));
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const int y = kTableTop + r * lineHeight;
            const Qor::String& text = doc->tableData->GetCell(r, c)->text;
            dc.TextOut(x + 6, y + 2, text.c_str(), int(text.Length()));
            if (hasCurrentCell && r == row && c == column)
                dc.FrameRect(owl::TRect(x, y, x + widths[size_t(c)], y + lineHeight), frame);
        }
        x += widths[size_t(c)];
    }
}

} // namespace Tirova
