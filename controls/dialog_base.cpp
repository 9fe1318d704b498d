#include "controls/dialog_base.h"

#include <owl/applicat.h>

#include "controls/resource_instance.h"
#include "host/host_accessors.h"

namespace Qor {

namespace {

// The template a TDialogRes found; a template the module does not have at all cannot make a dialog.
const DLGTEMPLATE& FoundTemplate(const owl::TDialogRes& resource) {
    if (!resource.IsOK())
        throw owl::TXWindow("dialog template not found");
    return *resource.GetTemplate();
}

HINSTANCE TemplateInstance(owl::TModule* module) { return module ? module->GetHandle() : GetLibraryResourceInstance(); }

} // namespace

LANGID DialogTemplateLanguage(owl::TWindow* parent) {
    if (parent)
        if (owl::TApplication* app = parent->GetApplication())
            return app->GetLangId();
    LANGID language = 0;
    if (ITrazelApplication* host = GetTrazelApplication())
        if (FAILED(host->GetUILanguage(&language)))
            language = 0;
    return language;
}

// The TDialogRes lives until the TDialog part is built (the end of its initialiser), and the dialog keeps its own
// copy of the template from then on.
DialogBase::DialogBase(owl::TWindow* parent, owl::TResId resId, owl::TModule* module)
    : owl::TDialog(parent,
                   FoundTemplate(owl::TDialogRes(TemplateInstance(module), resId, DialogTemplateLanguage(parent))),
                   owl::AutoDelete, module) {}

} // namespace Qor
