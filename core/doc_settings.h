// Tirova::DocSettings: the settings record that the document keeps with the table and saves with it (version 9).
//
// The views name some of its fields differently; they map onto this record as follows:
// - "advance down" (an int, not 0 meaning down) is advanceAfterAdd, stored as a u32 and read as set when not 0;
// - the "second-grid flag" of the Table View is gridStyleFlag;
// - the four axis-range pairs are axisRanges: [0], [1] the Results Plot's X range, [2], [3] its Y range, [4], [5]
//   the Analysis Plot's X range and [6], [7] its Y range (ResultsXRange() ... AnalysisYRange() below);
// - the "restored-ranges flag" of the Results Plot and the "axis lock flag" of the Analysis Plot are both
//   axisRangesLoaded: set when a record of version 9 or later supplied the ranges, so that the plots keep them
//   instead of setting their ranges themselves (AxisRangesLocked() below).
#pragma once

#include "base/bitset.h"
#include "base/qor_string.h"

namespace Tirova {

struct AxisRange {
    double& minimum;
    double& maximum;
};

class DocSettings {
public:
    DocSettings();
    DocSettings(const DocSettings&) = default;
    DocSettings& operator=(const DocSettings&) = default;
    ~DocSettings() = default;

    // Ints, bools, strings and the run set exactly; the analysis times within 1e-15; the axis ranges exactly.
    bool operator==(const DocSettings& other) const;
    bool operator!=(const DocSettings& other) const { return !(*this == other); }

    AxisRange ResultsXRange() { return {axisRanges[0], axisRanges[1]}; }
    AxisRange ResultsYRange() { return {axisRanges[2], axisRanges[3]}; }
    AxisRange AnalysisXRange() { return {axisRanges[4], axisRanges[5]}; }
    AxisRange AnalysisYRange() { return {axisRanges[6], axisRanges[7]}; }
    bool AxisRangesLocked() const { return axisRangesLoaded; }
    bool AdvanceDown() const { return advanceAfterAdd; }

    int autoAnalyzeChannel = -2; // -2: all channels
    int autoAnalyzeIndex = 0;
    Qor::String text;
    double autoAnalyzeStart = 1.0; // seconds after each dose comment
    double autoAnalyzeStop = 5.0;
    int method = 0; // ECalcType
    Qor::String methodName;
    bool gridStyleFlag = false;
    bool scientific = false;
    bool perDoseBaseline = false;
    int significantFigures = 4;
    bool advanceAfterAdd = true;
    int convertSearchChannel = -2;
    int convertOutputChannel = 0;
    Qor::Bitset shownRuns; // bit 0 set
    bool bottomToZero = false;
    bool normalize = false;
    bool fixHillSlope = false;
    bool showLegend = true;
    int currentRow = -1;
    int currentColumn = -1;
    bool axisRangesLoaded = false;
    double axisRanges[8] = {-1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0};
};

} // namespace Tirova
