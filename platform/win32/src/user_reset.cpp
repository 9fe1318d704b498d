// The reset between tests: everything of the window half goes back to its start, except registered classes
// (modules register theirs once, when they load) and the clock, which only moves forward.
#include "user_internal.h"

namespace Win32User {
void ResetClipboard();
}

namespace Win32Test {

void ResetUser() {
    using namespace Win32User;
    DestroyAllWindows();
    ResetQueue();
    ResetTimers();
    ResetInput();
    ResetFocus();
    ResetClipboard();
    ResetPrompts();
    ResetMenus();
    ResetScrollBars();
    ResetDrawLog();
    ResetSystem();
    ResetPaint();
}

} // namespace Win32Test
