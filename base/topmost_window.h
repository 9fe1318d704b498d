// A snapshot of the process's top-level windows, and the owner finder for the document's message boxes.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

class TopmostWindow {
public:
    struct Entry {
        BOOL Enabled;
        HWND Window;
    };

    // The process's top-level (non-child) windows in the order EnumWindows reports them, top of the Z-order first.
    TopmostWindow();
    virtual ~TopmostWindow();

    const std::vector<Entry>& Entries() const;
    bool IsEmpty() const { return !List || List->empty(); }
    // The lowest window in the Z-order, or null when there is none.
    HWND LastWindow() const;

private:
    std::unique_ptr<std::vector<Entry>> List;
};

// The owner of the document's message boxes: the host's main window when there is one, else the last top-level
// window of the process, else null.
HWND FindOwnerWindow(HWND hostMainWindow);
