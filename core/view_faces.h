// What the document needs of the views that attach to it. The views are OWL windows of their own; each one
// implements DocumentViewFace and the face of its kind, and the document finds a view's kind by a run-time type
// test on these faces. Slot 0 holds the Table View, slot 1 the Results View, slot 2 the Analysis View.
#pragma once

#include <windows.h>

#include "core/dose_comment_ref.h"

namespace Tirova {

// Every view: its window and its refresh, copy and print commands.
class DocumentViewFace {
public:
    virtual ~DocumentViewFace() = default;
    virtual HWND ViewWindow() const = 0;
    // Shows the view's current state from the document.
    virtual void Refresh() = 0;
    // Each answers 1: the host's message goes on to further handlers.
    virtual DWORD CopyToClipboard() = 0;
    virtual DWORD PrintPreview() = 0;
    virtual DWORD Print() = 0;
};

// The Table View.
class TableViewFace {
public:
    virtual ~TableViewFace() = default;
    virtual bool HasCurrentCell() const = 0;
    virtual int CurrentChannel() const = 0;
    // Set by the document after it offers a dose comment; read by the view when its current cell changes.
    virtual bool CommentOffered() const = 0;
    virtual void SetCommentOffered(bool offered) = 0;
    // Selects (row, column) in the grid and makes it the analysed cell (CellAnalysis::Select).
    virtual void SetCurrentCell(int row, int column) = 0;
    // Enables the Mark Dose, Add Response and Delete buttons after a change of the document's state.
    virtual void UpdateControls() = 0;
    // Makes the cell that carries the comment current: stopAtResponse ends the lookup at a matching cell that has a
    // response; showInTrazelView also shows the cell there (showFlag is passed on to that).
    virtual void ApplyDoseComment(DoseCommentRef comment, bool stopAtResponse, bool showInTrazelView,
                                  bool showFlag) = 0;
    // While off, the view does not show its current cell in the Trazel View when that cell changes.
    virtual void SetTrazelViewUpdates(bool on) = 0;
    // The buttons (and their hotkeys): each sends the module's message when the button is enabled.
    virtual void OnMarkDoseClicked() = 0;
    virtual void OnAddResponseClicked() = 0;
    // The operations behind the module's messages 1 and 2.
    virtual void MarkDose(bool fromAddResponse) = 0;
    virtual void AddResponse() = 0;
    virtual bool ExportToText() = 0;
    // The file and the system's reason of the last export that could not be written (an empty path when the
    // export failed before it had a name).
    virtual void LastExportFailure(Qor::String& path, DWORD& error) const = 0;
};

// The Results View's plot: the staged redraw that the document starts.
class ResultsPlotFace {
public:
    virtual ~ResultsPlotFace() = default;
    virtual HWND PlotWindow() const = 0;
    // Recomputes the axis ranges and titles and redraws.
    virtual void Refresh() = 0;

    int passCounter = 1;
    int passCopy = 1;
    // 2147483647.0 in both: no click point.
    double clickX = 2147483647.0;
    double clickY = 2147483647.0;
};

// The Results View.
class ResultsViewFace {
public:
    virtual ~ResultsViewFace() = default;
    // Null before the plot exists.
    virtual ResultsPlotFace* ResultsPlot() = 0;
    // When set, the view's print and copy drawing gives the graphs half of the output rectangle.
    virtual void SetHalfAreaLayout(bool half) = 0;
    virtual void SetPlotClickPoint(double x, double y) = 0;
    virtual void UpdateRunButtons(int run, bool mark) = 0;
};

// The Analysis View's plot.
class AnalysisPlotFace {
public:
    virtual ~AnalysisPlotFace() = default;
    // While set, the plot resets its display range for a newly selected cell.
    bool rangeReset = false;
    // Set after the table's structure changed: the plot builds its data anew at its next refresh.
    bool rebuild = false;
};

// The Analysis View.
class AnalysisViewFace {
public:
    virtual ~AnalysisViewFace() = default;
    // Null before the plot exists.
    virtual AnalysisPlotFace* AnalysisPlot() = 0;
};

// One view slot of the document.
struct ViewSlot {
    bool attached = false;
    DocumentViewFace* view = nullptr;
};

} // namespace Tirova
