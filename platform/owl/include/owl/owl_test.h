// Test-only controls of the OWL stand-in.
#pragma once

#include <owl/applicat.h>

#include <vector>

PLATFORM_VISIBLE_BEGIN
namespace OwlTest {

// Makes sure the process has an application object (creating a test one when none exists) and sets its
// user-interface language.
owl::TApplication& SetApplicationLanguage(LANGID language);

// Destroys the application object that SetApplicationLanguage created, if any: the process then has none.
void RemoveTestApplication();

} // namespace OwlTest
PLATFORM_VISIBLE_END

PLATFORM_VISIBLE_BEGIN
namespace OwlTest {

// One dialog-template request of TDialogRes.
struct DialogResRequest {
    HINSTANCE Instance;
    int Id; // the integer id, or -1 for a named template
    LANGID Language;
    bool Found;
};
const std::vector<DialogResRequest>& DialogResRequests();
void ClearDialogResRequests();

// Runs the thread's posted messages the way an OWL application loop does: each message is offered to
// PreProcessMsg of its window and that window's parents, and is translated and dispatched only when none takes it.
// Returns the number of messages handled.
int PumpMessages();

// The idle step of an OWL application loop: every gadget window lets its gadgets ask for their command state.
void RunIdleActions();

} // namespace OwlTest
PLATFORM_VISIBLE_END
