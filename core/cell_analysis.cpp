// Tirova::CellAnalysis: the analysed cell's window, baseline and samples for the Analysis View, and the cursor
// moves that change them.
#include "core/cell_analysis.h"

#include <algorithm>
#include <cmath>

#include "core/document.h"
#include "core/response_plugins.h"
#include "host/trazel_buffer.h"

namespace Tirova {

namespace {

// The integer part of a sample position, limited to [0, limit].
LONG SampleAt(double position, LONG limit) {
    if (!(position >= 0))
        return 0;
    return position >= double(limit) ? limit : LONG(position);
}

} // namespace

TableViewElem* CellAnalysis::Cell() { return tableData ? tableData->GetCell(row, column) : nullptr; }

TableViewElem* CellAnalysis::AnsweredCell() {
    TableViewElem* cell = active ? Cell() : nullptr;
    return cell && cell->hasResponse ? cell : nullptr;
}

double CellAnalysis::IntervalOf(LONG record) {
    double dt = 1.0;
    ITrazelDataObject* object = nullptr;
    if (document->dataObject &&
        SUCCEEDED(document->dataObject->QueryInterface(__uuidof(ITrazelDataObject), (void**)&object)) && object) {
        if (FAILED(object->GetSampleInterval(record, &dt)))
            dt = 1.0;
        object->Release();
    }
    return dt;
}

bool CellAnalysis::LengthOf(LONG record, LONG& samples) {
    samples = 0;
    return document->dataAccess && document->dataAccess->GetSampleCount(TRAZEL_KIND_SAMPLES, record, &samples) == S_OK;
}

void CellAnalysis::Select(int r, int c) {
    row = r;
    column = c;
    active = true;
    if (AnalysisViewFace* view = document->AnalysisView()) {
        if (AnalysisPlotFace* plot = view->AnalysisPlot())
            plot->rangeReset = true;
        document->views[2].view->Refresh();
    }
}

bool CellAnalysis::GetAnalysisRange(double* startTime, double* stopTime, int* channel, Qor::String* channelTitle,
                                    BaselineLine* effectiveBaseline, double* dtOut, double* result) {
    if (!active) {
        if (!document->HasAnyResponse())
            return false;
        const DocSettings* settings = document->Settings();
        if (TableViewFace* view = document->TableView())
            if (settings && settings->currentRow >= 0 && settings->currentColumn >= 0)
                view->SetCurrentCell(settings->currentRow, settings->currentColumn);
    }
    TableViewElem* cell = Cell();
    if (!cell || !cell->hasResponse)
        return false;
    // Times count from the sample that the calculations take as the dose (the mark, in the window's record).
    const RecordPosition origin = cell->AnalysisOrigin();
    LONG end = cell->windowEnd.sample;
    if (end > 0)
        end -= 1;
    const double dt = IntervalOf(origin.record);
    if (dtOut)
        *dtOut = dt;
    if (startTime)
        *startTime = (cell->windowStart.sample - origin.sample) * dt;
    if (stopTime)
        *stopTime = (end - origin.sample) * dt;
    if (channel)
        *channel = cell->channel;
    if (channelTitle) {
        *channelTitle = Qor::String();
        ITrazelDataObject* object = nullptr;
        if (document->dataObject &&
            SUCCEEDED(document->dataObject->QueryInterface(__uuidof(ITrazelDataObject), (void**)&object)) && object) {
            IQorString* title = nullptr;
            object->GetChannelTitle(TRAZEL_KIND_ENUM, cell->channel, TRAZEL_KIND_ENUM, &title);
            channelTitle->Attach(title);
            object->Release();
        }
    }
    if (effectiveBaseline)
        *effectiveBaseline = cell->GetEffectiveBaseline();
    if (result)
        *result = cell->result;
    return true;
}

bool CellAnalysis::GetValueRange(double* minimum, double* maximum) {
    if (!AnsweredCell())
        return false;
    if (maximum)
        *maximum = document->GetCellMaximum(row, column);
    if (minimum)
        *minimum = document->GetCellMinimum(row, column);
    return true;
}

bool CellAnalysis::GetDoseCommentText(Qor::String* text) {
    if (!AnsweredCell())
        return false;
    if (text)
        *text = Document::DoseCommentText(tableData->GetCell(row, 1)->text, tableData->GetCell(1, column)->text);
    return true;
}

void CellAnalysis::GetBaseline(bool* show, double* slope, double* level, Qor::String* channelTitle) {
    BaselineLine line;
    const bool ok = GetAnalysisRange(nullptr, nullptr, nullptr, channelTitle, &line, nullptr, nullptr);
    if (show)
        *show = ok;
    if (!ok)
        return;
    const DocSettings* settings = document->Settings();
    const int method = settings ? settings->method : 0;
    const bool perDose = settings && settings->perDoseBaseline;
    if (method == CalcIntegral && !perDose)
        line = BaselineLine{1, 0.0, 0.0};
    if (show)
        *show = method != CalcMaxMin && (perDose || method == CalcIntegral);
    if (slope)
        *slope = line.slope;
    if (level)
        *level = line.level;
}

namespace {

// Samples read at a time when only their range is wanted.
constexpr size_t kRangeChunk = 1 << 14;

// The lowest and highest of the finite samples of a sequence given piece by piece, folded in the order of the
// sequence as one pass over the whole of it folds them.
struct MinMaxScan {
    void Add(const float* v, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            if (!std::isfinite(v[k]))
                continue;
            low = any ? std::min(low, v[k]) : v[k];
            high = any ? std::max(high, v[k]) : v[k];
            any = true;
        }
    }
    bool any = false;
    float low = 0.0f, high = 0.0f;
};

} // namespace

void CellAnalysis::ReadSamples(double* minimum, double* maximum, int* count, double* firstTime, double* dtOut,
                               float** data, double fromTime, double toTime) {
    ++reads;
    TableViewElem* cell = Cell();
    if (!cell || !cell->hasResponse)
        return;
    const RecordPosition origin = cell->AnalysisOrigin();
    const double dt = IntervalOf(origin.record);
    LONG n = 0;
    if (!LengthOf(origin.record, n))
        return;
    const double span = n * dt;
    const double a = std::clamp(origin.sample * dt + fromTime, 0.0, span);
    const double b = std::clamp(origin.sample * dt + toTime, 0.0, span);
    const LONG first = LONG(std::clamp(std::floor(a / dt), 0.0, double(n)));
    const LONG last = LONG(std::clamp(std::ceil(b / dt), 0.0, double(n)));
    const size_t wanted = size_t(std::max<LONG>(0, last - first));
    if (!data && (minimum || maximum) && wanted > kRangeChunk) {
        // Only the range is wanted: the samples pass through a small buffer instead of one of the whole span.
        MinMaxScan scan;
        std::vector<float> chunk;
        TrazelBuffer buffer(document->dataObject, cell->channel);
        bool read = true;
        for (size_t done = 0; read && done < wanted; done += chunk.size()) {
            chunk.resize(std::min(kRangeChunk, wanted - done));
            read = buffer.Read(chunk, int(first + LONG(done)), origin.record);
            if (read)
                scan.Add(chunk.data(), chunk.size());
        }
        if (read) {
            if (dtOut)
                *dtOut = dt;
            if (count)
                *count = int(wanted);
            if (scan.any && maximum)
                *maximum = scan.high;
            if (scan.any && minimum)
                *minimum = scan.low;
            if (firstTime)
                *firstTime = (first - origin.sample) * dt;
            return;
        }
    }
    // The buffer's read sets every sample it is given (zero where the host has none).
    samples.resize(wanted);
    if (!samples.empty()) {
        TrazelBuffer buffer(document->dataObject, cell->channel);
        buffer.Read(samples, first, origin.record);
    }
    if (dtOut)
        *dtOut = dt;
    if (count)
        *count = int(samples.size());
    if (samples.empty())
        return;
    if (data)
        *data = samples.data();
    // The plot's range comes from the samples it can place: an infinite or missing sample would leave no range.
    if (minimum || maximum) {
        MinMaxScan scan;
        scan.Add(samples.data(), samples.size());
        if (scan.any && maximum)
            *maximum = scan.high;
        if (scan.any && minimum)
            *minimum = scan.low;
    }
    if (firstTime)
        *firstTime = (first - origin.sample) * dt;
}

void CellAnalysis::Recalculate(bool showInTrazelView) {
    if (!document->CalculateResponse(row, column))
        return;
    document->ShowCellResult(row, column);
    document->RefreshTableView();
    if (showInTrazelView)
        document->ShowCellInTrazelView(row, column, 0, Qor::String(), Qor::String(), false);
}

void CellAnalysis::SetBaseline(bool set, double level, double slope) {
    TableViewElem* cell = AnsweredCell();
    if (!cell)
        return;
    cell->explicitBaseline = BaselineLine{BYTE(set ? 1 : 0), level, slope};
    Recalculate(false);
}

void CellAnalysis::MoveWindowStart(double time) {
    TableViewElem* cell = AnsweredCell();
    if (!cell)
        return;
    const RecordPosition origin = cell->AnalysisOrigin();
    const double dt = IntervalOf(origin.record);
    const LONG s = SampleAt(time / dt + origin.sample + 0.5, 0x7FFFFFFF);
    cell->windowStart = RecordPosition(s, origin.record);
    Recalculate(true);
}

void CellAnalysis::MoveWindowStop(double time) {
    TableViewElem* cell = AnsweredCell();
    if (!cell)
        return;
    const RecordPosition origin = cell->AnalysisOrigin();
    const double dt = IntervalOf(origin.record);
    LONG n = 0;
    LengthOf(origin.record, n);
    const LONG s = SampleAt(time / dt + origin.sample + 0.5 + 1, n);
    cell->windowEnd = RecordPosition(s, origin.record);
    Recalculate(true);
}

} // namespace Tirova
