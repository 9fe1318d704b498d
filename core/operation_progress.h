// The host progress window of the document's long operations (Auto-Analyze Selection, Convert Comments, the text
// export): the percentage done after each item and the user's Stop.
#pragma once

#include "base/qor_string.h"
#include "velmora.h"

namespace Tirova {

class OperationProgress {
public:
    // Opens the window titled `title` with an empty text and a Stop button; `lastPercent` is the operation's own
    // record of the percentage it last wrote (kept for the process, -1 before the first).
    OperationProgress(const Qor::String& title, int& lastPercent);
    ~OperationProgress();
    OperationProgress(const OperationProgress&) = delete;
    OperationProgress& operator=(const OperationProgress&) = delete;

    // After item `done` (counted from 0 for the first) of `count`: writes the percentage when it changed and
    // passes it to the window. True when the user pressed Stop. Without a progress window the operation goes on:
    // nobody could have asked it to stop.
    bool Step(unsigned done, unsigned count);
    // Shows the operation as done (100).
    void Finish();
    bool HasWindow() const { return progress_ != nullptr; }

private:
    IVynProgress* progress_;
    int& lastPercent_;
};

} // namespace Tirova
