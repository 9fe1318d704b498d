#include <owl/applicat.h>
#include <owl/owl_test.h>
#include <owl/window.h>

#if !defined(_WIN32)
#include <win32_test_user.h>
#endif

#include "idle_actions.h"

namespace owl {

namespace {
TApplication* processApplication = nullptr;
TApplication* testApplication = nullptr;
} // namespace

// The user-interface language starts as English (United States), the default user locale of this system.
TApplication::TApplication(LPCWSTR name, HINSTANCE instance) : TModule(name, instance, false), LangId(0x0409) {
    if (!processApplication)
        processApplication = this;
}

TApplication::~TApplication() {
    if (processApplication == this)
        processApplication = nullptr;
}

TWindow* TApplication::SetMainWindow(TWindow* window) {
    TWindow* previous = MainWindow;
    MainWindow = window;
    return previous;
}

int TApplication::Run() { return MessageLoop(); }

bool TApplication::IdleAction(long idleCount) { return RunGadgetWindowIdleActions(idleCount); }

namespace {
// Set while the pump's pre-translation runs, so the hook is not replaced from inside itself.
bool inPreTranslate = false;
} // namespace

#if defined(_WIN32)
namespace {
// Every message the thread takes off its queue, in any loop (the host's, a modal dialog's, a menu's), is offered
// to OWL's PreProcessMsg walk; one that a window takes becomes WM_NULL, so the loop that fetched it does nothing
// with it. No exception may cross back into user32.
LRESULT CALLBACK GetMessageFilter(int code, WPARAM removal, LPARAM lParam) {
    if (code == HC_ACTION && removal == PM_REMOVE && !inPreTranslate) {
        MSG& msg = *reinterpret_cast<MSG*>(lParam);
        inPreTranslate = true;
        try {
            if (TApplication::ProcessAppMsg(msg))
                msg.message = WM_NULL;
        } catch (const std::exception&) {
            msg.message = WM_NULL;
        }
        inPreTranslate = false;
    }
    return ::CallNextHookEx(nullptr, code, removal, lParam);
}
} // namespace

void InstallMessageFilter() {
    // One filter a thread, for as long as the thread lives.
    thread_local HHOOK filter = ::SetWindowsHookExW(WH_GETMESSAGE, GetMessageFilter, nullptr, ::GetCurrentThreadId());
    (void)filter;
}
#else
void InstallMessageFilter() {
    // The stand-in's pump offers each message to OWL's PreProcessMsg walk, as an OWL message loop would; the hook
    // is installed again whenever windows are made because resetting the window system drops it.
    if (!inPreTranslate)
        Win32Test::SetPreTranslateHook([](MSG& msg) {
            inPreTranslate = true;
            bool taken = false;
            try {
                taken = TApplication::ProcessAppMsg(msg);
            } catch (...) {
                inPreTranslate = false;
                throw;
            }
            inPreTranslate = false;
            return taken;
        });
}
#endif

bool TApplication::ProcessAppMsg(MSG& msg) {
    for (HWND handle = msg.hwnd; handle; handle = ::GetParent(handle))
        if (TWindow* window = TWindow::GetWindowPtr(handle))
            if (window->PreProcessMsg(msg))
                return true;
    return false;
}

int TApplication::MessageLoop() {
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
#if defined(_WIN32)
        // The thread's message filter has offered it to PreProcessMsg already.
        const bool taken = msg.message == WM_NULL;
#else
        const bool taken = ProcessAppMsg(msg);
#endif
        if (!taken) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

TApplication* GetApplicationObject() { return processApplication; }

} // namespace owl

namespace OwlTest {

owl::TApplication& SetApplicationLanguage(LANGID language) {
    owl::TApplication* app = owl::GetApplicationObject();
    if (!app) {
        owl::testApplication = new owl::TApplication(L"OwlTestApplication");
        app = owl::testApplication;
    }
    app->SetLangId(language);
    return *app;
}

int PumpMessages() {
    int count = 0;
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++count;
        if (msg.message == WM_QUIT)
            break;
        if (!owl::TApplication::ProcessAppMsg(msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return count;
}

void RemoveTestApplication() {
    delete owl::testApplication;
    owl::testApplication = nullptr;
}

} // namespace OwlTest
