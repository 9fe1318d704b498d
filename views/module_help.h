// The module's help: a topic of its help file, shown by the host application.
#pragma once

namespace Tirova {

inline constexpr const wchar_t* kHelpFile = L"TirovaHelp";

// Asks the host application to show the topic; nothing happens when the host has no application object.
void ShowModuleHelp(const wchar_t* topic);

} // namespace Tirova
