#include "views/module_help.h"

#include "base/qor_string.h"
#include "host/host_accessors.h"

namespace Tirova {

void ShowModuleHelp(const wchar_t* topic) {
    ITrazelApplication* application = GetTrazelApplication();
    if (!application)
        return;
    const Qor::String file(kHelpFile), name(topic);
    application->ShowHelp(file.GetIQorString(), name.GetIQorString());
}

} // namespace Tirova
