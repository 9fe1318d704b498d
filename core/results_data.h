// ResultsData: the model behind the Results View: the Results Plot's axis ranges, the colours of its eight curves,
// one fit result per fitted curve and the plotted points and sampled curves of each run.
#pragma once

#include <vector>

#include <windows.h>

#include "core/fit_result.h"

namespace Tirova {

class Document;

// The plotted data of one run or of one fitted curve; what each vector holds is the Results Plot's.
struct RunSeries {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> dose;
    std::vector<double> response;
    std::vector<double> row;
    std::vector<double> column;

    void Clear() {
        x.clear();
        y.clear();
        dose.clear();
        response.clear();
        row.clear();
        column.clear();
    }
};

} // namespace Tirova

class ResultsData {
public:
    static constexpr int kCurves = 8;

    explicit ResultsData(Tirova::Document* document);

    // Every default: ranges -1 to 1, ranges reset, empty slot tables, the curve colours, no fit results and no
    // series.
    void Reset();
    // The axis ranges padded by a tenth of their width on each side; degenerate ranges (ends closer than 1e-8 of
    // their size, or both ends below 1e-30) fall back to -1 to 1 (y 0 to 100 when graphs are normalised) first.
    // Always true.
    bool ValidateAxisRanges(double* xMin, double* xMax, double* yMin, double* yMax);
    // Before each refit: every fit result back to the default and the data series of the same index emptied.
    // A fit result without a data series of its index is a programming error: std::out_of_range.
    void ResetFitResults();
    // Empties every curve series (the records stay).
    void ResetCurveSeries();

    double xMinimum = -1.0;
    double xMaximum = 1.0;
    double yMinimum = -1.0;
    double yMaximum = 1.0;
    BYTE rangesReset = 1;
    DWORD firstSlots[kCurves] = {};
    DWORD secondSlots[kCurves] = {};
    COLORREF curveColours[kCurves] = {};
    std::vector<Tirova::FitResult> fitResults;
    std::vector<Tirova::RunSeries> dataSeries;
    std::vector<Tirova::RunSeries> curveSeries;
    DWORD words[2] = {};
    Tirova::Document* document;
};
