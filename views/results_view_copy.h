// The Results View's copies of its fitted parameters: the copy table as tab-separated Unicode text on the
// clipboard, and the Copy command that first asks, with the Copy Results View dialog, whether to copy the graphs
// as a picture or the parameters as text.
#pragma once

#include <functional>

#include "base/bitset.h"
#include "base/qor_string.h"

namespace owl {
class TWindow;
}

namespace Tirova {

class Document;
class FittedParamsData;

// The runs the run set shows: its set bits below the number of runs (bits at and above it name no run).
int CountShownRuns(const Qor::Bitset& runs, int runCount);

// The copy table as text: `rowCount` lines, each the row's title and then the cells of the curve columns that
// hold a label (at most columnCount - 1 of them, from the left), every cell but the last followed by a tab and
// the last by CR LF. A curve slot left empty between fitted ones takes no column.
Qor::String FittedParamsText(const FittedParamsData& copyTable, unsigned rowCount, unsigned columnCount);

// FittedParamsText of the document's copy table, over as many rows as the grid's table, put on the clipboard as
// CF_UNICODETEXT for the view's window. A clipboard that cannot be opened is reported in a message box.
void CopyFittedParamsText(owl::TWindow& view, Document& document, unsigned columnCount);
// The same with the copy table's column count: every fitted curve.
void CopyAllFittedParams(owl::TWindow& view, Document& document);

// The Results View's Copy: the Copy Results View dialog over the view, starting with `lastChoice` (the view keeps
// it; 0 at first). On OK the answer becomes `lastChoice` and the graphs are copied with `copyGraphsAsImage`, or
// the fitted parameters as text; Cancel copies nothing and keeps the choice.
void RunResultsViewCopy(owl::TWindow& view, Document& document, int runCount, int& lastChoice,
                        const std::function<void()>& copyGraphsAsImage);

} // namespace Tirova
