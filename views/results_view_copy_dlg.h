// Tirova::ResultsViewCopyDlg: the small dialog of the Results View's Copy, asking whether to copy the graphs as a
// picture or the fitted parameters as text. Both radio buttons start a group of their own, so the dialog keeps
// them exclusive itself; after OK the choice is always one of the two values below.
#pragma once

#include "controls/dialog_base.h"

namespace owl {
class TRadioButton;
}

namespace Tirova {

enum ResultsCopyChoice : int {
    CopyGraphsAsImageChoice = 0,
    CopyFittedParamsChoice = 2,
};

class ResultsViewCopyDlg : public Qor::DialogBase {
public:
    // `choice`: the choice to start with; `shownRuns`: the number of runs shown (below 1 only the picture can be
    // copied, so the dialog starts with it).
    ResultsViewCopyDlg(owl::TWindow* parent, owl::TResId resId, int choice, int shownRuns);
    ~ResultsViewCopyDlg() override;

    void SetupWindow() override;

    int GetCopyChoice() const { return CopyChoice; }

protected:
    void OnImageChoice();
    void OnParamsChoice();

private:
    int ShownRuns;
    int CopyChoice;
    owl::TRadioButton* ImageButton;
    owl::TRadioButton* ParamsButton;

    DECLARE_RESPONSE_TABLE(ResultsViewCopyDlg);
};

} // namespace Tirova
