// The thread's hooks that see the prompts come up (message boxes, Save As, dialogs, popup menus) and answer them
// from the queued answers.
#pragma once

namespace Win32Test::Driver {

// Installs the hooks on the calling thread once; every entry point of the driver calls it.
void EnsurePromptHooks();

} // namespace Win32Test::Driver
