// Tirova::ResultsPlotModel: what the Results Plot keeps in the document's results model (ResultsData) and how
// it reads it back: the sampled curve and the points of each curve slot, the colour slot of each run, the series
// handed to the plotters, the hit test of a click and the fitted parameters shown for a slot.
//
// How the plot uses the fields of ResultsData: firstSlots are the eight shown columns (the table column of the
// run in slot k, 0 for none), secondSlots the eight colour-slot columns, words[0] the selected slot and words[1]
// the selected column. fitResults[k] and dataSeries[k] are slot k's fit and sampled curve (ResetFitResults empties
// both together), curveSeries[k] slot k's points (ResetCurveSeries empties them). A curve record uses x and y;
// a point record all six vectors: x the log10 of the dose, y the response after the plot's adjustments, dose,
// response, table row and table column. The x and y values are kept as the floats the plotters draw.
#pragma once

#include <windows.h>

#include <vector>

#include "core/fit_result.h"
#include "core/results_data.h"

namespace Tirova {

class Document;

// The values one series hands to its plotter.
struct ResultsSeriesRecord {
    int count = 0;
    const float* x = nullptr;
    const float* y = nullptr;
    COLORREF colour = 0;
};

// What a click found (ResultsPlotModel::HitTest).
struct ResultsHit {
    int slot = 0;
    int index = 0;
    double dose = 0.0;
    double response = 0.0;
    int row = 0;
    int column = 0;
    double pointX = 0.0;
    double pointY = 0.0;
    bool isPoint = false;
};

class ResultsPlotModel {
public:
    static constexpr int kSlots = ResultsData::kCurves;

    explicit ResultsPlotModel(Document* document) : document_(document) {}

    // Null without a document or results model.
    ResultsData* Data() const;

    int ShownColumn(int slot) const;
    int SelectedSlot() const;
    int SelectedColumn() const;
    void Select(int slot, int column);

    // The two resets of a drawing: fits with their curves (before the first curve series), the points (before
    // the first point series).
    void ResetFitsAndCurves();
    void ResetPoints();

    // Stores the fit of slot k and samples its curve over seven times the doses' log span. A fit id other than 0
    // names the fit and its points: the curve last sampled for the same id and adjustments is taken again.
    void SampleSigmoidCurve(const FitResult& fit, const std::vector<double>& doses,
                            const std::vector<double>& responses, int slot, unsigned fitId = 0);
    // Stores the point record of slot series - 8 and widens the data extents by its points.
    void StoreRunPoints(const std::vector<double>& doses, const std::vector<double>& responses,
                        const std::vector<int>& rows, const std::vector<int>& columns, int series);
    // The colour slot (0 to 7) of a run's column: a run keeps its colour while it stays shown.
    int ColourSlotOf(int column);
    // Series 0 to 7: curve record s; 8 to 15: point record s - 8.
    ResultsSeriesRecord GetSeriesRecord(int series, int column);

    // Points first (within 7 pixels; the first found wins), then curves (within 5 pixels; the nearest wins). A hit
    // selects its slot and column.
    bool HitTest(double x, double y, double xScale, double yScale, ResultsHit& hit);

    // The slot's fit (an empty one for a slot without a fit) shown through the document.
    void ShowFittedParams(int slot, int row, int column, bool flag);

    // The plot's settings that the adjustments read.
    bool BottomToZero() const;
    bool Normalize() const;

private:
    void Grow(int slot);
    void SampleInto(std::vector<float>& xs, std::vector<float>& ys, const FitResult& fit,
                    const std::vector<double>& doses, const std::vector<double>& responses) const;
    RunSeries* CurveRecord(int slot);
    RunSeries* PointRecord(int slot);

    Document* document_;
    // The float values of each record as drawn (the same numbers as the records' x and y).
    std::vector<float> curveX_[kSlots], curveY_[kSlots];
    // What the curve of each slot was last sampled from, and whether it is the slot's curve in this drawing.
    struct CurveSource {
        unsigned fitId = 0;
        bool bottomToZero = false;
        bool normalize = false;
    };
    CurveSource curveSource_[kSlots];
    bool curveLive_[kSlots] = {};
    std::vector<float> pointX_[kSlots], pointY_[kSlots];
};

} // namespace Tirova
