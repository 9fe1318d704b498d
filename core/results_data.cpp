// ResultsData: defaults, the axis-range check and the resets before a refit.
#include "core/results_data.h"

#include <algorithm>
#include <cmath>

#include "core/document.h"

namespace {

// As colour references (blue byte highest), the form the graph library's pens and brushes take.
constexpr COLORREF kCurveColours[ResultsData::kCurves] = {0xFF0000, 0x9F9F5F, 0x3373B8, 0x33405C,
                                                          0x781F87, 0x238E23, 0xFF00FF, 0x8E2323};

bool Usable(double minimum, double maximum) {
    const double size = std::max(std::fabs(minimum), std::fabs(maximum));
    return std::fabs(maximum - minimum) > 1e-8 * size && !(std::fabs(minimum) < 1e-30 && std::fabs(maximum) < 1e-30);
}

} // namespace

ResultsData::ResultsData(Tirova::Document* doc) : document(doc) { Reset(); }

void ResultsData::Reset() {
    xMinimum = yMinimum = -1.0;
    xMaximum = yMaximum = 1.0;
    rangesReset = 1;
    std::fill(std::begin(firstSlots), std::end(firstSlots), 0);
    std::fill(std::begin(secondSlots), std::end(secondSlots), 0);
    std::copy(std::begin(kCurveColours), std::end(kCurveColours), curveColours);
    words[0] = words[1] = 0;
    fitResults.clear();
    dataSeries.clear();
    curveSeries.clear();
}

bool ResultsData::ValidateAxisRanges(double* xMin, double* xMax, double* yMin, double* yMax) {
    if (!Usable(xMinimum, xMaximum) || !Usable(yMinimum, yMaximum)) {
        const bool normalized = document && document->settings && document->settings->record.normalize;
        xMinimum = -1.0;
        xMaximum = 1.0;
        yMinimum = normalized ? 0.0 : -1.0;
        yMaximum = normalized ? 100.0 : 1.0;
        rangesReset = 1;
    }
    const double xPad = 0.1 * (xMaximum - xMinimum), yPad = 0.1 * (yMaximum - yMinimum);
    if (xMin)
        *xMin = xMinimum - xPad;
    if (xMax)
        *xMax = xMaximum + xPad;
    if (yMin)
        *yMin = yMinimum - yPad;
    if (yMax)
        *yMax = yMaximum + yPad;
    return true;
}

void ResultsData::ResetFitResults() {
    static const Tirova::FitResult empty;
    for (size_t i = 0; i < fitResults.size(); ++i) {
        fitResults[i] = empty;
        dataSeries.at(i).Clear();
    }
}

void ResultsData::ResetCurveSeries() {
    for (Tirova::RunSeries& series : curveSeries)
        series.Clear();
}
