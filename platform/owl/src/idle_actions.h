// The idle step of an OWL application loop, shared by TApplication::IdleAction and the test API.
#pragma once

namespace owl {

// Lets every gadget window that has a window ask its gadgets' command state; true when one wants more idle time.
bool RunGadgetWindowIdleActions(long idleCount);

} // namespace owl
