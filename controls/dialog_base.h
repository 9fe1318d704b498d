// Qor::DialogBase: the base of the module's dialogs. It loads the dialog template itself, from a chosen module
// in the user-interface language of the host, and changes nothing else of an OWL dialog.
#pragma once

#include <owl/dialog.h>

namespace Qor {

class DialogBase : public owl::TDialog {
public:
    // A null module takes the template from the library's own resources.
    DialogBase(owl::TWindow* parent, owl::TResId resId, owl::TModule* module = nullptr);
};

// The language a dialog's template is asked for: the parent's OWL application language when the parent has an
// application, else the host application's user-interface language, else 0 (neutral).
LANGID DialogTemplateLanguage(owl::TWindow* parent);

} // namespace Qor

// Sets a flag for the life of a scope (a dialog filling its controls) and puts its old value back however the
// scope is left, by an exception too.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : Saved(flag), Flag(&flag) { flag = true; }
    ~ScopedFlag() { *Flag = Saved; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool Saved;
    bool* Flag;
};
