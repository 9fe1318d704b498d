#include "views/results_view_copy_dlg.h"

#include <owl/radiobut.h>

#include "resources/resource.h"

namespace Tirova {

DEFINE_RESPONSE_TABLE1(ResultsViewCopyDlg, Qor::DialogBase)
EV_BN_CLICKED(IDC_CR_IMAGE, OnImageChoice)
EV_BN_CLICKED(IDC_CR_PARAMETERS, OnParamsChoice)
EV_BN_CLICKED(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

ResultsViewCopyDlg::ResultsViewCopyDlg(owl::TWindow* parent, owl::TResId resId, int choice, int shownRuns)
    : Qor::DialogBase(parent, resId), ShownRuns(shownRuns), CopyChoice(choice),
      ImageButton(new owl::TRadioButton(this, IDC_CR_IMAGE)),
      ParamsButton(new owl::TRadioButton(this, IDC_CR_PARAMETERS)) {}

ResultsViewCopyDlg::~ResultsViewCopyDlg() {
    delete ImageButton;
    delete ParamsButton;
}

void ResultsViewCopyDlg::SetupWindow() {
    Qor::DialogBase::SetupWindow();
    if (ShownRuns < 1)
        CopyChoice = CopyGraphsAsImageChoice;
    if (CopyChoice == CopyGraphsAsImageChoice)
        OnImageChoice();
    else
        OnParamsChoice();
}

void ResultsViewCopyDlg::OnImageChoice() {
    ImageButton->Check();
    ParamsButton->Uncheck();
    CopyChoice = CopyGraphsAsImageChoice;
}

void ResultsViewCopyDlg::OnParamsChoice() {
    ImageButton->Uncheck();
    ParamsButton->Check();
    CopyChoice = CopyFittedParamsChoice;
}

} // namespace Tirova
