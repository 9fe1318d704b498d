// TApplication: the process's application object (main window, user-interface language).
#pragma once

#include <owl/module.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TFrameWindow;
class TWindow;

class TApplication : public TModule {
public:
    // The first application object built becomes the process's application object until it is destroyed.
    // A null instance means the main executable.
    explicit TApplication(LPCWSTR name = nullptr, HINSTANCE instance = nullptr);
    ~TApplication() override;

    // The user-interface language that resource lookups try first.
    TLangId GetLangId() const { return LangId; }
    void SetLangId(TLangId language) { LangId = language; }

    TWindow* GetMainWindow() const { return MainWindow; }
    TWindow* SetMainWindow(TWindow* window);

    // Runs the message loop until WM_QUIT; returns its exit code.
    virtual int Run();
    // The loop's idle step, for a host that runs its own loop to call when its queue is empty: every gadget window
    // asks its gadgets' command state (enabled, text, check). True when more idle time is wanted.
    virtual bool IdleAction(long idleCount);
    int MessageLoop();
    // Offers a message to PreProcessMsg of its window and that window's parents; true when one took it.
    static bool ProcessAppMsg(MSG& msg);

    TLangId LangId;

protected:
    TWindow* MainWindow = nullptr;
};

// Installs OWL's message filter (the PreProcessMsg walk) in the window system's message pump.
void InstallMessageFilter();

// The process's application object, or null when none exists.
TApplication* GetApplicationObject();

} // namespace owl
PLATFORM_VISIBLE_END
