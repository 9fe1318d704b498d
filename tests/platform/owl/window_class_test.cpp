// TWindow's window classes, the set-up inside WM_CREATE, and the current event of HandleMessage.
#include "owl_fixture.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using WindowClasses = OwlTestBase;

// Two window classes of their own that change the class but keep OWL's class name.
class PlainWindow : public owl::TWindow {
public:
    explicit PlainWindow(owl::TWindow* parent) : TWindow(parent, L"plain") { Attr.Style = WS_POPUP; }
};
class FaceColouredWindow : public owl::TWindow {
public:
    explicit FaceColouredWindow(owl::TWindow* parent) : TWindow(parent, L"face") { Attr.Style = WS_POPUP; }
    void GetWindowClass(WNDCLASSW& wndClass) override {
        TWindow::GetWindowClass(wndClass);
        wndClass.style |= CS_HREDRAW | CS_VREDRAW;
        wndClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    }
};
class NoDoubleClickWindow : public owl::TWindow {
public:
    explicit NoDoubleClickWindow(owl::TWindow* parent) : TWindow(parent, L"single") { Attr.Style = WS_POPUP; }
    void GetWindowClass(WNDCLASSW& wndClass) override {
        TWindow::GetWindowClass(wndClass);
        wndClass.style &= ~UINT(CS_DBLCLKS);
    }
};

struct ClassFacts {
    std::wstring name;
    ULONG_PTR style;
    ULONG_PTR background;
};
ClassFacts FactsOf(owl::TWindow& window) {
    wchar_t name[128] = {};
    ::GetClassNameW(window.GetHandle(), name, 128);
    return {name, ::GetClassLongPtrW(window.GetHandle(), GCL_STYLE),
            ::GetClassLongPtrW(window.GetHandle(), GCLP_HBRBACKGROUND)};
}

// Whichever window is created first, each class gets what its own GetWindowClass says.
TEST_F(WindowClasses, EachClassThatChangesItsWindowClassRegistersItsOwn) {
    for (bool faceFirst : {false, true}) {
        Win32Test::ResetUser();
        PlainWindow plain(nullptr);
        FaceColouredWindow face(nullptr);
        NoDoubleClickWindow single(nullptr);
        if (faceFirst)
            face.Create();
        plain.Create();
        single.Create();
        face.Create();
        const ClassFacts p = FactsOf(plain), f = FactsOf(face), s = FactsOf(single);
        SCOPED_TRACE(faceFirst ? "face-coloured first" : "plain first");
        EXPECT_NE(p.name, f.name);
        EXPECT_NE(p.name, s.name);
        EXPECT_NE(f.name, s.name);
        EXPECT_EQ(p.style, ULONG_PTR(CS_DBLCLKS));
        EXPECT_EQ(p.background, ULONG_PTR(COLOR_WINDOW + 1));
        EXPECT_EQ(f.style, ULONG_PTR(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
        EXPECT_EQ(f.background, ULONG_PTR(COLOR_BTNFACE + 1));
        EXPECT_EQ(s.style, 0u);
        // A second window of a class uses the class already registered.
        FaceColouredWindow again(nullptr);
        again.Create();
        EXPECT_EQ(FactsOf(again).name, f.name);
    }
}

// A view that makes a child in SetupWindow and lays it out in EvSize, as the module's views do.
class LayoutWindow : public owl::TWindow {
public:
    LayoutWindow(owl::TWindow* parent, std::vector<std::string>& log) : TWindow(parent, L"layout"), Log(log) {
        Attr.Style = WS_CHILD | WS_VISIBLE;
        Attr.W = 120;
        Attr.H = 80;
    }
    void SetupWindow() override {
        Log.push_back(std::string("setup ") + (GetHandle() ? "with handle" : "without handle"));
        Pane = new owl::TWindow(this, L"pane");
        Pane->Attr.Style = WS_CHILD | WS_VISIBLE;
        TWindow::SetupWindow();
    }
    LRESULT EvCreate(CREATESTRUCTW& cs) {
        Log.push_back("create");
        LRESULT result = TWindow::EvCreate(cs);
        Log.push_back("create done");
        return result;
    }
    void EvSize(UINT sizeType, const owl::TSize& size) {
        Log.push_back(std::string("size, pane ") + (Pane && Pane->GetHandle() ? "made" : "missing"));
        if (Pane && Pane->GetHandle())
            Pane->MoveWindow(owl::TRect(0, 0, size.cx / 2, size.cy), false);
        TWindow::EvSize(sizeType, size);
    }
    std::vector<std::string>& Log;
    owl::TWindow* Pane = nullptr;
    DECLARE_RESPONSE_TABLE(LayoutWindow);
};
DEFINE_RESPONSE_TABLE1(LayoutWindow, owl::TWindow)
EV_WM_CREATE
EV_WM_SIZE
END_RESPONSE_TABLE;

TEST_F(WindowClasses, SetupWindowRunsInsideWmCreateBeforeTheFirstSize) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame());
    std::vector<std::string> log;
    auto* view = new LayoutWindow(frame.get(), log);
    ASSERT_TRUE(view->Create());
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
              (std::vector<std::string>{"create", "setup with handle", "create done", "size, pane made"}));
    EXPECT_TRUE(view->IsFlagSet(owl::wfFullyCreated));
    RECT pane{};
    ::GetWindowRect(view->Pane->GetHandle(), &pane);
    EXPECT_EQ(pane.right - pane.left, 60) << "laid out by the first WM_SIZE";
    log.clear();
    view->MoveWindow(owl::TRect(0, 0, 100, 50), true);
    EXPECT_EQ(log, std::vector<std::string>{"size, pane made"}) << "set up once";
}

// A set-up that fails makes the creation fail: no window is left, and the failure reaches the caller.
class FailingSetup : public owl::TWindow {
public:
    explicit FailingSetup(owl::TWindow* parent) : TWindow(parent, L"failing") { Attr.Style = WS_CHILD; }
    void SetupWindow() override {
        made = GetHandle();
        throw std::runtime_error("no resources");
    }
    HWND made = nullptr;
};

TEST_F(WindowClasses, ASetupThatThrowsLeavesNoWindow) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame());
    auto* failing = new FailingSetup(frame.get());
    EXPECT_THROW(failing->Create(), std::runtime_error);
    EXPECT_EQ(failing->GetHandle(), nullptr);
    ASSERT_NE(failing->made, nullptr);
    EXPECT_FALSE(::IsWindow(failing->made));
    EXPECT_EQ(::GetWindow(frame->GetHandle(), GW_CHILD), nullptr);
}

// A window that hands WM_SETTEXT on to the default processing, and sends itself one more from inside.
class TextWindow : public owl::TWindow {
public:
    TextWindow() : TWindow(static_cast<owl::TWindow*>(nullptr), L"start") { Attr.Style = WS_POPUP; }
    LRESULT EvSetTextMessage(WPARAM, LPARAM lParam) {
        const std::wstring text = reinterpret_cast<const wchar_t*>(lParam);
        if (text == L"outer") {
            HandleMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"inner"));
            Seen.push_back(Text());
        }
        LRESULT result = DefaultProcessing();
        Seen.push_back(Text());
        return result;
    }
    std::wstring Text() {
        wchar_t buffer[32] = {};
        ::GetWindowTextW(GetHandle(), buffer, 32);
        return buffer;
    }
    std::vector<std::wstring> Seen;
    DECLARE_RESPONSE_TABLE(TextWindow);
};
DEFINE_RESPONSE_TABLE1(TextWindow, owl::TWindow)
EV_MESSAGE(WM_SETTEXT, EvSetTextMessage)
END_RESPONSE_TABLE;

TEST_F(WindowClasses, HandleMessageMakesItsMessageTheCurrentEvent) {
    TextWindow window;
    window.Create();
    window.Seen.clear();
    // From outside any message: the default processing gets this message.
    window.HandleMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"direct"));
    EXPECT_EQ(window.Seen, std::vector<std::wstring>{L"direct"});
    // Inside another message: the inner one is processed, then the outer one again.
    window.Seen.clear();
    ::SetWindowTextW(window.GetHandle(), L"outer");
    EXPECT_EQ(window.Seen, (std::vector<std::wstring>{L"inner", L"inner", L"outer"}));
}

} // namespace
