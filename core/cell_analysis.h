// Tirova::CellAnalysis: the analysed cell, the one cell whose data the Analysis View shows and whose response
// window and baseline the user drags there. Times are seconds relative to the cell's dose mark: time t stands for
// sample dose + t / dt of the dose mark's record.
#pragma once

#include <vector>

#include "base/qor_string.h"
#include "core/table_view_elem.h"

namespace Tirova {

class Document;
class TableViewData;

class CellAnalysis {
public:
    CellAnalysis(Document* document, TableViewData* tableData) : document(document), tableData(tableData) {}

    // Makes (row, column) the analysed cell and has the Analysis View reset its range and refresh.
    void Select(int row, int column);
    // The window's first and last sample times, the channel and its title, the effective baseline, the sample
    // interval and the result. Before any selection, the current cell kept in the settings is made the Table
    // View's current cell first. False when the cell has no response. Every out-parameter may be null.
    bool GetAnalysisRange(double* startTime, double* stopTime, int* channel, Qor::String* channelTitle,
                          BaselineLine* effectiveBaseline, double* dt, double* result);
    // The largest and smallest sample of the window, as Maximum and Minimum find them (no baseline).
    bool GetValueRange(double* minimum, double* maximum);
    bool GetWindowTimes(double* minimum, double* maximum) { return GetValueRange(minimum, maximum); }
    // The cell's dose comment "QZ: <dose> <run label>".
    bool GetDoseCommentText(Qor::String* text);
    // The baseline line the Analysis View draws, and whether it draws one.
    void GetBaseline(bool* show, double* slope, double* level, Qor::String* channelTitle);
    // Reads the cell's channel from fromTime to toTime (clamped to the record) into `samples`; the minimum and
    // maximum are those of its finite samples (left as they were when it has none).
    void ReadSamples(double* minimum, double* maximum, int* count, double* firstTime, double* dt, float** data,
                     double fromTime, double toTime);
    // The Baseline cursor was dragged: the explicit baseline, then the response again.
    void SetBaseline(bool set, double level, double slope);
    // The Start or Stop cursor was dragged to a time.
    void MoveWindowStart(double time);
    void MoveWindowStop(double time);

    int row = 0;
    int column = 0;
    std::vector<float> samples;
    unsigned reads = 0; // ReadSamples calls so far: `samples` holds the last one's
    bool active = false;
    Document* document;
    TableViewData* tableData;

private:
    TableViewElem* Cell();
    // The analysed cell when it is active and has a response, else null.
    TableViewElem* AnsweredCell();
    // The interval of a record, and its length in samples (false when the host has no such record).
    double IntervalOf(LONG record);
    bool LengthOf(LONG record, LONG& samples);
    void Recalculate(bool showInTrazelView);
};

} // namespace Tirova
