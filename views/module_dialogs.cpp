#include "views/module_dialogs.h"

#include "resources/resource.h"
#include "views/auto_analyze_sel_dlg.h"
#include "views/convert_comments_dlg.h"
#include "views/table_view_settings_dlg.h"

namespace Tirova {

namespace {

template <class Dialog> int RunDialog(owl::TWindow* parent, UINT templateId, Document& document, DocSettings& live) {
    Dialog dialog(parent, templateId, &document, &live);
    return dialog.Execute();
}

int RunSettings(owl::TWindow* parent, Document& document, DocSettings& live) {
    return RunDialog<TableViewSettingsDlg>(parent, IDD_SETTINGS, document, live);
}

int RunAutoAnalyze(owl::TWindow* parent, Document& document, DocSettings& live) {
    return RunDialog<AutoAnalyzeSelDlg>(parent, IDD_AUTO_ANALYZE, document, live);
}

int RunConvertComments(owl::TWindow* parent, Document& document, DocSettings& live) {
    return RunDialog<ConvertCommentsDlg>(parent, IDD_CONVERT_COMMENTS, document, live);
}

} // namespace

DocumentDialogs ModuleDialogs() {
    DocumentDialogs dialogs;
    dialogs.settings = &RunSettings;
    dialogs.autoAnalyze = &RunAutoAnalyze;
    dialogs.convertComments = &RunConvertComments;
    return dialogs;
}

} // namespace Tirova
