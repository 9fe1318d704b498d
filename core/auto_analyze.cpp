// Auto-Analyze Selection: a response for every dose comment inside the Trazel View selection, each over the window
// the user chose after its comment, in the cell the comment belongs to (made when the table has none).
#include <cmath>
#include <limits>
#include <string>

#include "base/format_stream.h"
#include "core/analysis_window.h"
#include "core/com_query.h"
#include "core/document.h"
#include "core/missing_result.h"
#include "core/module_texts.h"
#include "core/operation_progress.h"
#include "core/text_helpers.h"
#include "host/host_accessors.h"

namespace Tirova {

namespace {

// The percentage the last run wrote: one value for the process.
int g_autoAnalyzeLastPercent = -1;

constexpr double kDefaultSampleInterval = 0.001;
constexpr int kMinimumWindow = 2;

// A sample offset p + seconds / dt, truncated toward zero and kept within the range of a sample offset, with room
// for the one sample that the clamp may add.
LONG OffsetAfter(LONG p, double seconds, double dt) {
    constexpr LONG lowest = std::numeric_limits<LONG>::min() + 2, highest = std::numeric_limits<LONG>::max() - 2;
    const double at = std::trunc(double(p) + seconds / dt);
    if (!(at > double(lowest)))
        return lowest;
    if (!(at < double(highest)))
        return highest;
    return LONG(at);
}

Qor::String ChannelText(LONG channel) { return Qor::String(std::to_wstring(channel)); }

} // namespace

AnalysisWindow ComputeAnalysisWindow(const RecordPosition& p, double start, double stop, double dt, LONG n,
                                     const RecordPosition& selStart, const RecordPosition& selEnd) {
    AnalysisWindow w;
    w.start = RecordPosition(OffsetAfter(p.sample, start, dt), p.record);
    w.end = RecordPosition(OffsetAfter(p.sample, stop, dt), p.record);
    if (w.start.sample < 0) {
        w.start.sample = 0;
        w.shortened = true;
    }
    if (w.end <= w.start)
        w.end = RecordPosition(w.start.sample + 1, w.start.record);
    const RecordPosition recordEnd(n, p.record);
    if (w.start >= recordEnd) {
        w.start = RecordPosition(n - 2, p.record);
        w.end = RecordPosition(n - 1, p.record);
    }
    if (w.end > recordEnd) {
        w.end = RecordPosition(n - 1, p.record);
        w.shortened = true;
    }
    if (w.start < selStart) {
        w.start = selStart;
        w.shortened = true;
    }
    if (w.end <= selStart) {
        w.start = selStart;
        w.end = RecordPosition(selStart.sample + 1, selStart.record);
    }
    if (w.start >= selEnd) {
        w.start = RecordPosition(selEnd.sample - 1, selEnd.record);
        w.end = selEnd;
    }
    if (w.end > selEnd) {
        w.end = selEnd;
        w.shortened = true;
    }
    return w;
}

bool SplitDoseComment(const Qor::String& text, Qor::String& doseText, Qor::String& runLabel) {
    const std::wstring t = text.wstr();
    const size_t open1 = t.find(L'<');
    const size_t close1 = open1 == std::wstring::npos ? open1 : t.find(L'>', open1 + 1);
    const size_t open2 = close1 == std::wstring::npos ? close1 : t.find(L'<', close1 + 1);
    const size_t close2 = open2 == std::wstring::npos ? open2 : t.find(L'>', open2 + 1);
    if (close2 == std::wstring::npos) {
        doseText = runLabel = Qor::String();
        return false;
    }
    doseText = Qor::String(t.substr(open1 + 1, close1 - open1 - 1));
    runLabel = Qor::String(t.substr(open2 + 1, close2 - open2 - 1));
    return true;
}

double Document::SampleIntervalAt(const RecordPosition& position) {
    double dt = 0.0;
    if (ITrazelDataObject* object = DataObject()) {
        const TrazelPosition at = position;
        LONG record = 0;
        if (SUCCEEDED(object->GetRecordOfPosition(&at, &record)) && FAILED(object->GetSampleInterval(record, &dt)))
            dt = 0.0;
    }
    return dt > 0.0 && IsFiniteValue(dt) ? dt : kDefaultSampleInterval;
}

LONG Document::RecordLength(LONG record) {
    LONG n = 0;
    if (!dataAccess || FAILED(dataAccess->GetSampleCount(0, record, &n)))
        return 0;
    return n;
}

bool Document::AnalyzeDoseComment(const RecordPosition& selStart, const RecordPosition& selEnd, bool analyse,
                                  bool& limited, bool& enough, DoseCommentRef comment) {
    limited = false;
    enough = true;
    if (!tableData || !matrix || !settings)
        return false;
    const Qor::String text = Lowered(comment.text);
    const int rows = int(matrix->GetRowCount()), columns = int(matrix->GetColumnCount());
    int row = -1, column = -1;
    for (int r = int(TableViewMatrix::kFirstDataRow); r < rows && row < 0; ++r)
        for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c) {
            const TableViewElem* cell = tableData->GetCell(r, c);
            if (Lowered(DoseCommentText(tableData->GetCell(r, 1)->text, tableData->GetCell(1, c)->text)) == text &&
                cell->doseMark == comment.position &&
                StringToInt(tableData->GetCell(3, c)->text.NarrowStr()) == comment.channel) {
                row = r;
                column = c;
                break;
            }
        }
    if (row < 0)
        return false;
    if (!analyse)
        return tableData->GetCell(row, column)->marked != 0;

    const DocSettings& s = settings->record;
    const AnalysisWindow w = ComputeAnalysisWindow(comment.position, s.autoAnalyzeStart, s.autoAnalyzeStop,
                                                   SampleIntervalAt(comment.position),
                                                   RecordLength(comment.position.record), selStart, selEnd);
    limited = w.shortened;
    if (!w.Analysable()) {
        enough = false;
        return true;
    }
    // The host reports the new selection back before the send returns: `selection` then holds the window.
    SelectInTrazelView(w.start, w.end, s.autoAnalyzeChannel == -2 ? -2 : int(comment.channel));
    SetCellText(3, column, ChannelText(comment.channel));
    AddResponse(row, column, int(comment.channel), tableData->GetCell(row, 1)->text);
    return true;
}

void Document::AttachCommentToTable(DoseCommentRef comment) {
    Qor::String doseText, runLabel;
    if (!tableData || !matrix || !SplitDoseComment(comment.text, doseText, runLabel))
        return;
    int row = 0;
    if (!FindDoseRow(doseText, row)) {
        row = int(matrix->GetRowCount()) - 1;
        SetCellText(row, 1, doseText);
    }
    const Qor::String label = Lowered(runLabel);
    int column = -1;
    for (int c = int(TableViewMatrix::kFirstRunColumn); c < int(matrix->GetColumnCount()); ++c)
        if (Lowered(tableData->GetCell(1, c)->text) == label && !tableData->GetCell(row, c)->marked &&
            StringToInt(tableData->GetCell(3, c)->text.NarrowStr()) == comment.channel) {
            column = c;
            break;
        }
    if (column < 0) {
        column = int(matrix->GetColumnCount()) - 1;
        SetCellText(1, column, runLabel);
    }
    SetCellText(row, column, ModuleText(IDS_MARKED));
    SetCellText(3, column, ChannelText(comment.channel));
    // The updates may have grown the table: the cell is looked up again.
    if (TableViewElem* cell = tableData->GetCell(row, column)) {
        cell->channel = comment.channel;
        cell->doseMark = comment.position;
        cell->marked = 1;
    }
    RefreshAllViews();
}

void Document::AutoAnalyzeSelection() {
    if (!settings)
        return;
    OperationProgress progress(ModuleText(IDS_AUTO_ANALYZING), g_autoAnalyzeLastPercent);
    unsigned count = 0;
    ScanCommentsInRange(settings->record.autoAnalyzeChannel, ModuleText(IDS_DOSE_COMMENT_FINDER), count, ScanFind,
                        Qor::String(), false, selection[0], selection[1]);
    const RecordPosition selStart = selection[0], selEnd = selection[1];
    // The cell updates rescan the selection and refill the member: the run keeps its own list.
    const std::vector<DoseCommentRef> comments = foundDoseComments;

    unplacedComments = 0;
    bool allEnough = true, anyLimited = false, stopped = false;
    for (size_t i = 0; i < comments.size(); ++i) {
        bool limited = false, enough = true;
        if (!AnalyzeDoseComment(selStart, selEnd, true, limited, enough, comments[i])) {
            AttachCommentToTable(comments[i]);
            if (!AnalyzeDoseComment(selStart, selEnd, true, limited, enough, comments[i]))
                ++unplacedComments;
        }
        allEnough = allEnough && enough;
        anyLimited = anyLimited || limited;
        if (progress.Step(unsigned(i), unsigned(comments.size()))) {
            stopped = true;
            break;
        }
    }
    if (viewSelection)
        viewSelection->EndSelectionUpdate();
    RefreshAllViews();
    if (!stopped) {
        if (!allEnough) {
            progress.Finish();
            MessageBoxW(FindOwnerWindow(), Qor::Format(ModuleText(IDS_SELECTIONS_NOT_ANALYZED), kMinimumWindow).c_str(),
                        ModuleText(IDS_SELECTIONS_NOT_ANALYZED_CAPTION).c_str(), MB_ICONINFORMATION);
        } else if (anyLimited) {
            progress.Finish();
            ShowModuleMessage(IDS_SELECTIONS_LIMITED, IDS_SELECTIONS_LIMITED_CAPTION, MB_ICONINFORMATION);
        }
    }
    // A comment that no cell could take leaves a marked cell without a response: the user is told how many.
    if (unplacedComments)
        MessageBoxW(FindOwnerWindow(), Qor::Format(ModuleText(IDS_COMMENTS_NOT_PLACED), unplacedComments).c_str(),
                    ModuleText(IDS_MODULE_NAME).c_str(), MB_ICONWARNING);
}

Qor::String Document::CountDoseComments(int channel) {
    if (!tableData || !matrix)
        return Qor::String();
    unsigned count = 0;
    ScanCommentsInRange(channel, ModuleText(IDS_DOSE_COMMENT_FINDER), count, ScanFind, Qor::String(), false,
                        selection[0], selection[1]);
    const int last = int(matrix->GetColumnCount()) - 1;
    const Qor::String lastLetters = tableData->GetCell(0, last)->text;
    if (foundDoseComments.empty())
        return lastLetters;
    Qor::String result;
    for (const DoseCommentRef& comment : foundDoseComments) {
        Qor::String doseText, runLabel;
        SplitDoseComment(comment.text, doseText, runLabel);
        Qor::String letters;
        for (int c = int(TableViewMatrix::kFirstRunColumn); c <= last; ++c)
            if (Lowered(tableData->GetCell(1, c)->text) == Lowered(runLabel)) {
                letters = tableData->GetCell(0, c)->text;
                break;
            }
        if (letters.IsEmpty())
            letters = lastLetters;
        if (result.IsEmpty())
            result = letters;
        else if (result != letters)
            return ModuleText(IDS_MANY);
    }
    return result;
}

bool Document::GetAutoAnalyzeRange(int channel, double start, double stop) {
    unsigned count = 0;
    ScanCommentsInRange(channel, ModuleText(IDS_DOSE_COMMENT_FINDER), count, ScanFind, Qor::String(), false,
                        selection[0], selection[1]);
    if (foundDoseComments.empty())
        return false;
    const RecordPosition at = foundDoseComments.back().position;
    return ComputeAnalysisWindow(at, start, stop, SampleIntervalAt(at), RecordLength(at.record), selection[0],
                                 selection[1])
        .Analysable();
}

} // namespace Tirova
