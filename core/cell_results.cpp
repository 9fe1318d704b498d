// Add Response and the cell results: the central cell-text update with its placeholders and run labels, the full
// recalculation, and showing a cell's dose comment and window in the Trazel View with its point in the Results
// View.
#include <cfloat>
#include <cmath>

#include "base/format_stream.h"
#include "base/number_text.h"
#include "core/com_query.h"
#include "core/document.h"
#include "core/missing_result.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "host/enum_getter_base.h"
#include "host/host_accessors.h"
#include "host/host_enum_cursor.h"
#include "host/msg_id.h"
#include "host/show_comment_msg.h"

namespace Tirova {

namespace {

constexpr double kNoPoint = 2147483647.0;

bool PositiveDose(const Qor::String& text) {
    double dose = 0.0;
    return ParseLocaleDouble(text, dose) && dose > 0.0 && IsFiniteValue(dose);
}

} // namespace

bool Document::IsChannelUsable(int channel) {
    if (viewSelection) {
        VARIANT_BOOL usable = VARIANT_FALSE;
        viewSelection->IsChannelUsable(channel, &usable);
        return usable != VARIANT_FALSE;
    }
    return channel >= 0 && channel < GetChannelTitleCount(trazelDocument);
}

void Document::AddResponse(int row, int column, int channel, Qor::String doseText) {
    if (!tableData || !settings)
        return;
    if (channel != -2 && !IsChannelUsable(channel))
        return;
    // A response belongs to a dose: a row without one (its placeholder included) gets none.
    if (!PositiveDose(doseText))
        return;
    if (TableViewElem* cell = tableData->GetCell(row, column)) {
        cell->doseText = doseText;
        cell->channel = channel;
        cell->windowStart = selection[0];
        cell->windowEnd = selection[1];
        cell->hasResponse = 1;
        if (!CalculateResponse(row, column))
            return;
    }
    ShowCellResult(row, column);
    RefreshAllViews();
}

void Document::ShowCellResult(int row, int column) {
    if (!tableData || !settings)
        return;
    TableViewElem* cell = tableData->GetCell(row, column);
    if (!cell) {
        SetCellText(row, column, L"?");
        return;
    }
    if (cell->hasResponse)
        SetCellText(row, column,
                    Qor::String(DoubleToWString(cell->result, settings->record.significantFigures,
                                                settings->record.scientific)));
}

void Document::SetCellText(int row, int column, Qor::String text) {
    if (!tableData || !matrix)
        return;
    text = text.Trimmed();
    TableViewElem* cell = tableData->GetCell(row, column);
    if (!cell)
        return;
    if (Lowered(cell->text) != Lowered(text)) {
        if (row == 1 && matrix->columns.GetCount() > unsigned(column) && matrix->columns[0].GetCount() > 2 &&
            matrix->columns[unsigned(column)].GetCount() > 2)
            matrix->columns[unsigned(column)][2].text = Qor::String();
        if (settings)
            settings->dirty = true;
    }
    cell->text = text;
    if (text.IsEmpty() && row == 3 && column == 1)
        cell->text = ModuleText(IDS_DOSE_LABEL);
    if (!text.IsEmpty()) {
        // Entering into the last column or row opens the next one; the cells may move while the table grows.
        if (unsigned(column) + 1 == matrix->GetColumnCount())
            tableData->AppendColumn();
        if (unsigned(row) + 1 == matrix->GetRowCount())
            matrix->AppendRow();
    }

    ULONG attribute = 0;
    tableData->GetCellAttr(TVF_MainGridFlag, row, ULONG(column), &attribute);
    auto at = [this](int r, int c) { return tableData->GetCell(r, c); };
    auto inside = [this](int r, int c) {
        return r >= 0 && c >= 0 && unsigned(r) < matrix->GetRowCount() && unsigned(c) < matrix->GetColumnCount();
    };
    if ((attribute & TCA_Channel) && text == kNoChannelText) {
        at(row, column)->attribute = kAttrChannelPlaceholder;
        return;
    }

    // The cell's own placeholders.
    const bool placeholderKind = (attribute & (TCA_Bold | TCA_Placeholder)) || column == 1;
    if (!(attribute & TCA_Channel) && placeholderKind) {
        TableViewElem* self = at(row, column);
        if (text.IsEmpty()) {
            if (row == 1 && column != 1) {
                self->text = TableViewMatrix::DefaultRunLabel(unsigned(column));
                self->attribute = kAttrRunLabelPlaceholder;
            } else if (column == 1 && row != 1 && row != 3) {
                self->attribute = kAttrDosePlaceholder;
                self->text = ModuleText(IDS_ENTER_DOSE);
                self->value = 0.0;
            }
        } else {
            self->attribute = kAttrEntered;
            bool nextDose = column == 1;
            if (column == 1) {
                self->attribute = kAttrDoseEntered;
                self->value = StringToDouble(text);
            }
            if (row == 3 && column == 1) {
                self->attribute = kAttrHeaderEntered;
            } else if (row == 3) {
                nextDose = false;
            } else if (row == 1) {
                self->attribute = kAttrHeaderEntered;
                if (inside(1, column + 1) && !(at(1, column + 1)->attribute & TCA_EditText)) {
                    at(1, column + 1)->text = TableViewMatrix::DefaultRunLabel(unsigned(column) + 1);
                    at(1, column + 1)->attribute = kAttrRunLabelPlaceholder;
                }
                if (inside(3, column + 1) && !(at(3, column + 1)->attribute & TCA_EditText))
                    at(3, column + 1)->attribute = kAttrChannelPlaceholder;
            }
            if (nextDose && inside(row + 1, 1) && !(at(row + 1, 1)->attribute & (TCA_EditText | TCA_EditList))) {
                at(row + 1, 1)->text = ModuleText(IDS_ENTER_DOSE);
                at(row + 1, 1)->attribute = kAttrDosePlaceholder;
            }
        }
    }

    // The next run's placeholders, once a channel is chosen for this one.
    if ((attribute & TCA_Placeholder) && (attribute & TCA_Channel) && !text.IsEmpty()) {
        at(3, column)->attribute = kAttrChannelEntered;
        if (inside(3, column + 1) && !(at(3, column + 1)->attribute & TCA_EditText))
            at(3, column + 1)->attribute = kAttrChannelPlaceholder;
        if (inside(1, column + 1) && !(at(1, column + 1)->attribute & TCA_EditText)) {
            at(1, column + 1)->text = TableViewMatrix::DefaultRunLabel(unsigned(column) + 1);
            at(1, column + 1)->attribute = kAttrRunLabelPlaceholder;
        }
    }

    RecomputeRepeatLabels();
    MarkStreamDirty();

    RefreshAllViews();
    RestartResultsPlot(kNoPoint, kNoPoint);
}

void Document::RecomputeRepeatLabels() {
    if (!tableData || !matrix)
        return;
    auto at = [this](int r, int c) { return tableData->GetCell(r, c); };
    // Runs that share a label are repeats: the first keeps an empty row 2, its namesakes count up.
    const int columns = int(matrix->GetColumnCount());
    for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c)
        at(2, c)->text = Qor::String();
    for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c) {
        const Qor::String label = Lowered(at(1, c)->text);
        unsigned n = 1;
        for (int d = c + 1; d < columns; ++d)
            if (Lowered(at(1, d)->text) == label && at(2, d)->text.IsEmpty())
                at(2, d)->text = Qor::Format(ModuleText(IDS_REPEAT_FORMAT), n++);
    }
}

bool Document::RecalculateAll() {
    bool ok = true;
    if (matrix)
        for (unsigned c = 0; c < matrix->GetColumnCount(); ++c)
            for (unsigned r = 0; r < matrix->columns[c].GetCount(); ++r)
                if (matrix->columns[c][r].hasResponse) {
                    if (!CalculateResponse(int(r), int(c)))
                        ok = false;
                    ShowCellResult(int(r), int(c));
                }
    if (resultsData) {
        resultsData->xMinimum = resultsData->yMinimum = -1.0;
        resultsData->xMaximum = resultsData->yMaximum = 1.0;
        resultsData->rangesReset = 1;
    }
    RefreshAllViews();
    return ok;
}

RecordPosition Document::GetDosePosition(int row, int column) {
    TableViewElem* cell = tableData ? tableData->GetCell(row, column) : nullptr;
    return cell ? cell->doseMark : RecordPosition(0, 0);
}

double Document::GetRowDose(int row) {
    TableViewElem* cell = tableData ? tableData->GetCell(row, 1) : nullptr;
    return cell ? cell->value : 0.0;
}

void Document::ShowDoseComment(RecordPosition position, LONG channel) {
    ITrazelDataObject* object = DataObject();
    ITrazelCommentAccess* access = QueryFace<ITrazelCommentAccess>(dataObject);
    if (!object || !access) {
        if (access)
            access->Release();
        return;
    }
    const TrazelPosition at = position;
    ITrazelComment* found = nullptr;
    // Dose comments first, then comments of any class.
    for (DWORD classId : {MsgIdClass<&GUID_BE34F202, 0>::GetId(), DWORD(0)}) {
        HostEnumCursor cursor;
        if (FAILED(access->OpenEnumerator(0, channel, &at, 0x7FFFFFFF, classId, cursor.OutArg())))
            break;
        ITrazelComment* first = cursor.Take();
        if (!first)
            continue;
        TrazelCommentPos host = 0;
        TrazelPosition where{0, 0};
        first->Read(&host, nullptr, nullptr, nullptr);
        object->FromHostPosition(host, &where);
        if (RecordPosition(where) == position) {
            found = first;
            break;
        }
        first->Release();
    }
    access->Release();
    if (!found)
        return;
    if (!sampling) {
        auto* message = new ShowComment2Msg(found, 0x60000000);
        message->AddRef();
        sender.Send(sender.target, message);
        message->Release();
    }
    found->Release();
}

void Document::ShowCellInTrazelView(int row, int column, int mode, Qor::String text1, Qor::String text2,
                                    bool showComment) {
    if (!openComplete || !tableData || !settings)
        return;
    TableViewElem* cell = tableData->GetCell(row, column);
    if (!cell || cell->text.IsEmpty() || column == 1)
        return;
    ULONG attribute = 0;
    tableData->GetCellAttr(TVF_MainGridFlag, row, ULONG(column), &attribute);
    if (attribute & (TCA_Channel | TCA_Bold | 0x200))
        return;
    if ((mode == 1 || mode == 2) && !IsDoseMarked(row, column))
        return;

    if (showComment) {
        ShowDoseComment(GetDosePosition(row, column), cell->channel);
        if (ResultsViewFace* results = ResultsView()) {
            const Qor::String label = Lowered(tableData->GetCell(1, column)->text);
            bool plotted = false;
            for (DWORD slot : resultsData->firstSlots)
                if (LONG(slot) == column || (slot >= TableViewMatrix::kFirstRunColumn &&
                                             Lowered(tableData->GetCell(1, int(slot))->text) == label))
                    plotted = true;
            if (!plotted) {
                results->SetPlotClickPoint(kNoPoint, kNoPoint);
            } else {
                const double x = StringToDouble(tableData->GetCell(row, 1)->text);
                double y = StringToDouble(cell->text);
                if (settings->record.normalize) {
                    double m = double(FLT_MAX), M = -double(FLT_MAX);
                    const int last = int(tableData->GetRowCount()) - 1;
                    for (int r = int(TableViewMatrix::kFirstDataRow); r < last; ++r) {
                        const double v = StringToDouble(tableData->GetCell(r, column)->text);
                        if (std::fabs(v) > 0 && v < m)
                            m = v;
                    }
                    for (int r = int(TableViewMatrix::kFirstDataRow); r < last; ++r) {
                        const double v = StringToDouble(tableData->GetCell(r, column)->text);
                        if (std::fabs(v) > 0 && v - m > M)
                            M = v - m;
                    }
                    y = 100.0 / M * (y - m);
                }
                if (x > 0 && IsFiniteValue(x) && IsFiniteValue(y))
                    results->SetPlotClickPoint(std::log10(x), y);
            }
        }
    }

    if (mode == 0 && HasCellResponse(row, column)) {
        SelectInTrazelView(cell->windowStart, cell->windowEnd, int(cell->channel));
    } else if (mode == 1 || mode == 2) {
        if (mode == 1)
            commentsChanged = false;
        unsigned count = 0;
        const RecordPosition mark = cell->doseMark;
        ScanCommentsInRange(cell->channel, text1, count, mode == 1 ? ScanDelete : ScanReplace,
                            mode == 1 ? Qor::String() : text2, true, mark,
                            RecordPosition(mark.sample + 1, mark.record));
    }
}

} // namespace Tirova
