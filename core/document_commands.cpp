// The document's menu commands and the handlers of the module's messages. The Table View's Mark Dose and Add
// Response and the recalculation are here; the menu, the dialogs, the workers and the exports come with the
// document's commands, and until then their entries take the commands and messages and do nothing.
#include "core/document.h"

namespace Tirova {

void Document::EnableCommand(IVynCommandState* state) {
    if (state)
        state->SetEnabled(VARIANT_TRUE);
}

void Document::EnableAnalysisView(IVynCommandState* state) { EnableCommand(state); }

DWORD Document::OnMarkDoseInTrazelView() {
    if (TableViewFace* view = TableView())
        view->MarkDose(false);
    return 1;
}

DWORD Document::OnAddResponseInTrazelView() {
    if (TableViewFace* view = TableView())
        view->AddResponse();
    return 1;
}

DWORD Document::OnRecalculateTableView() {
    RecalculateAll();
    return 1;
}

void Document::EnableCommentTools(IVynCommandState*) {}
void Document::OnCmdSettings() {}
void Document::OnCmdTableView() {}
void Document::OnCmdAnalysisView() {}
void Document::OnCmdGraphView() {}
void Document::OnCmdAutoAnalyze() {}
void Document::OnCmdConvertComments() {}
void Document::OnCmdExportXml() {}
void Document::OnCmdExportText() {}
DWORD Document::OnOpenSettingsDialog() { return 1; }
DWORD Document::OnOpenAutoAnalyzeDialog() { return 1; }
DWORD Document::OnOpenConvertCommentsDialog() { return 1; }
DWORD Document::OnExportToText() { return 1; }
DWORD Document::OnExportToXml() { return 1; }

} // namespace Tirova
