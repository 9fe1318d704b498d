// The analysis window of a dose comment in Auto-Analyze Selection: from `start` to `stop` seconds after the
// comment, in whole samples, kept inside the comment's record and inside the selection the run started with.
#pragma once

#include "base/qor_string.h"
#include "core/record_position.h"

namespace Tirova {

struct AnalysisWindow {
    RecordPosition start;
    RecordPosition end;
    bool shortened = false; // a limit of the record or of the selection cut the window
    // At least two samples (the records of the two ends are not compared).
    bool Analysable() const { return end.sample - start.sample >= 2; }
};

// comment: the comment's position; dt: the sample interval (positive); recordLength: the samples of the comment's
// record.
AnalysisWindow ComputeAnalysisWindow(const RecordPosition& comment, double start, double stop, double dt,
                                     LONG recordLength, const RecordPosition& selStart, const RecordPosition& selEnd);

// The dose text (between the first '<' and the next '>') and the run label (in the next pair of brackets) of a
// dose-comment text; false when it lacks one of them.
bool SplitDoseComment(const Qor::String& text, Qor::String& doseText, Qor::String& runLabel);

} // namespace Tirova
