// TWindow: creation with its children, set-up and clean-up, aliases of windows made elsewhere, default
// processing by the previous window procedure, and teardown.
#include "owl_fixture.h"

#include <owl/dc.h>
#include <owl/edit.h>
#include <owl/static.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingWindow : public owl::TWindow {
public:
    RecordingWindow(owl::TWindow* parent, std::vector<std::string>& log, const char* name)
        : TWindow(parent, L"rec"), Log(log), Name(name) {}
    ~RecordingWindow() override { Log.push_back(Name + " deleted"); }
    void SetupWindow() override {
        Log.push_back(Name + " setup (handle " + (GetHandle() ? "set" : "none") + ")");
        TWindow::SetupWindow();
    }
    void CleanupWindow() override {
        Log.push_back(Name + " cleanup");
        TWindow::CleanupWindow();
    }
    void Paint(owl::TDC& dc, bool, owl::TRect&) override {
        owl::TBrush red(owl::TColor(255, 0, 0));
        dc.FillRect(GetClientRect(), red);
        Log.push_back(Name + " paint");
    }

    std::vector<std::string>& Log;
    std::string Name;
};

using Windows = OwlTestBase;

TEST_F(Windows, CreateSetsUpParentThenChildrenAndDestroysInReverse) {
    std::vector<std::string> log;
    auto* top = new RecordingWindow(nullptr, log, "top");
    top->Attr.Style = WS_POPUP | WS_VISIBLE;
    top->Attr.W = 100;
    top->Attr.H = 80;
    auto* child = new RecordingWindow(top, log, "child");
    child->Attr.X = 10;
    child->Attr.Y = 10;
    child->Attr.W = 30;
    child->Attr.H = 20;
    ASSERT_TRUE(top->Create());
    EXPECT_EQ(log, (std::vector<std::string>{"top setup (handle set)", "child setup (handle set)"}));
    EXPECT_EQ(owl::TWindow::GetWindowPtr(child->GetHandle()), child);
    EXPECT_EQ(::GetParent(child->GetHandle()), top->GetHandle());
    EXPECT_EQ(child->GetParent(), top);

    // Destroying the window cleans up both objects while they are whole; they stay, detached.
    HWND childHandle = child->GetHandle();
    log.clear();
    top->Destroy();
    EXPECT_FALSE(::IsWindow(childHandle));
    EXPECT_EQ(top->GetHandle(), nullptr);
    EXPECT_EQ(child->GetHandle(), nullptr);
    EXPECT_EQ(owl::TWindow::GetWindowPtr(childHandle), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"top cleanup", "child cleanup"}));

    // The parent object owns its children.
    log.clear();
    delete top;
    EXPECT_EQ(log, (std::vector<std::string>{"top deleted", "child deleted"}));
}

TEST_F(Windows, DeletingAWindowObjectDestroysItsWindows) {
    std::vector<std::string> log;
    auto* top = new RecordingWindow(nullptr, log, "top");
    top->Attr.Style = WS_POPUP;
    auto* child = new RecordingWindow(top, log, "child");
    top->Create();
    HWND topHandle = top->GetHandle(), childHandle = child->GetHandle();
    log.clear();
    delete top;
    EXPECT_FALSE(::IsWindow(topHandle));
    EXPECT_FALSE(::IsWindow(childHandle));
    EXPECT_EQ(owl::TWindow::GetWindowPtr(topHandle), nullptr);
    // The windows go first, while both objects are whole, so the overrides of CleanupWindow run.
    EXPECT_EQ(log, (std::vector<std::string>{"top cleanup", "child cleanup", "top deleted", "child deleted"}));

    // Deleting a child object on its own cleans up only the child; an object on the stack cleans up its
    // child objects when it goes out of scope.
    log.clear();
    {
        RecordingWindow frame(nullptr, log, "frame");
        frame.Attr.Style = WS_POPUP;
        auto* first = new RecordingWindow(&frame, log, "first");
        new RecordingWindow(&frame, log, "second");
        frame.Create();
        log.clear();
        delete first;
        EXPECT_EQ(log, (std::vector<std::string>{"first cleanup", "first deleted"}));
        log.clear();
    }
    EXPECT_EQ(log[0], "frame deleted");
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
              (std::vector<std::string>{"second cleanup", "second deleted"}));
}

// Records Attr as the window's own handlers see it.
class SizeWatcher : public owl::TWindow {
public:
    explicit SizeWatcher(owl::TWindow* parent) : TWindow(parent, L"watch") {}
    std::vector<owl::TRect> SeenInEvSize;

protected:
    void EvSize(UINT sizeType, const owl::TSize& size) {
        SeenInEvSize.push_back(owl::TRect(owl::TPoint(Attr.X, Attr.Y), owl::TSize(Attr.W, Attr.H)));
        TWindow::EvSize(sizeType, size);
    }
    DECLARE_RESPONSE_TABLE(SizeWatcher);
};
DEFINE_RESPONSE_TABLE1(SizeWatcher, owl::TWindow)
EV_WM_SIZE
END_RESPONSE_TABLE;

TEST_F(Windows, AttrFollowsThePlaceAndSizeOfTheWindow) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame(300, 200));
    auto* child = new SizeWatcher(frame.get());
    child->Attr.X = 5;
    child->Attr.Y = 6;
    child->Attr.W = 50;
    child->Attr.H = 40;
    child->Create();
    const owl::TRect created(5, 6, 55, 46);
    ASSERT_FALSE(child->SeenInEvSize.empty());
    EXPECT_EQ(child->SeenInEvSize.back(), created);

    // Parent-client coordinates, whichever way the window is moved, and already inside the WM_SIZE handler.
    child->MoveWindow(owl::TRect(20, 30, 140, 110));
    EXPECT_EQ(child->SeenInEvSize.back(), owl::TRect(20, 30, 140, 110));
    ::SetWindowPos(child->GetHandle(), nullptr, 0, 0, 77, 33, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(owl::TRect(owl::TPoint(child->Attr.X, child->Attr.Y), owl::TSize(child->Attr.W, child->Attr.H)),
              owl::TRect(20, 30, 97, 63));
    ::MoveWindow(child->GetHandle(), 1, 2, 3, 4, FALSE);
    EXPECT_EQ(child->Attr.X, 1);
    EXPECT_EQ(child->Attr.H, 4);

    // A top-level window created at the default place records where it went.
    owl::TWindow top(static_cast<owl::TWindow*>(nullptr), L"top");
    top.Attr.Style = WS_POPUP;
    top.Create();
    RECT rect{};
    ::GetWindowRect(top.GetHandle(), &rect);
    EXPECT_EQ(top.Attr.X, rect.left);
    EXPECT_EQ(top.Attr.W, rect.right - rect.left);
}

TEST_F(Windows, PaintGoesThroughBeginPaintAndPaint) {
    std::vector<std::string> log;
    RecordingWindow window(nullptr, log, "w");
    window.Attr.Style = WS_POPUP | WS_VISIBLE;
    window.Attr.W = 40;
    window.Attr.H = 30;
    window.Create();
    log.clear();
    window.Invalidate();
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"w paint"}));
    EXPECT_EQ(Win32Test::WindowPixel(window.GetHandle(), 5, 5), RGB(255, 0, 0));
}

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 1)
        return 77;
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

class AliasWithHandler : public owl::TWindow {
public:
    using TWindow::TWindow;
    LRESULT OnUser2(WPARAM, LPARAM) { return 5; }
    DECLARE_RESPONSE_TABLE(AliasWithHandler);
};
DEFINE_RESPONSE_TABLE1(AliasWithHandler, owl::TWindow)
EV_MESSAGE(WM_USER + 2, OnUser2)
END_RESPONSE_TABLE;

TEST_F(Windows, AliasSeesMessagesFirstAndLeavesTheWindowAlive) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CountingProc;
    wc.lpszClassName = L"ForeignClass";
    // Registered classes outlive the per-test reset: a repeated run in the same process finds it there already.
    static const ATOM foreignClass = ::RegisterClassExW(&wc);
    ASSERT_NE(foreignClass, 0);
    HWND foreign = ::CreateWindowExW(0, L"ForeignClass", L"made elsewhere", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                     nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    {
        AliasWithHandler alias(foreign);
        EXPECT_TRUE(alias.IsFlagSet(owl::wfAlias));
        EXPECT_EQ(alias.GetHandle(), foreign);
        EXPECT_EQ(owl::TWindow::GetWindowPtr(foreign), &alias);
        EXPECT_EQ(std::wstring(alias.GetCaption()), L"made elsewhere");
        EXPECT_EQ(::SendMessageW(foreign, WM_USER + 2, 0, 0), 5);  // the alias's table
        EXPECT_EQ(::SendMessageW(foreign, WM_USER + 1, 0, 0), 77); // default processing: the old procedure
    }
    EXPECT_TRUE(::IsWindow(foreign));
    EXPECT_EQ(owl::TWindow::GetWindowPtr(foreign), nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(foreign, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CountingProc));
    ::DestroyWindow(foreign);

    owl::TWindow none(static_cast<HWND>(nullptr));
    EXPECT_EQ(none.GetHandle(), nullptr);
}

// An alias over an edit control that an OWL object made: it swallows the digit 5 and logs the destruction.
class EditAlias : public owl::TWindow {
public:
    EditAlias(HWND handle, std::vector<std::string>& log) : TWindow(handle), Log(log) {}
    ~EditAlias() override { Log.push_back("alias deleted"); }
    std::vector<std::string>& Log;

protected:
    void EvChar(UINT key, UINT repeatCount, UINT flags) {
        if (key == L'5')
            return;
        TWindow::EvChar(key, repeatCount, flags);
    }
    void EvDestroy() {
        Log.push_back("alias sees destroy");
        TWindow::EvDestroy();
    }
    DECLARE_RESPONSE_TABLE(EditAlias);
};
DEFINE_RESPONSE_TABLE1(EditAlias, owl::TWindow)
EV_WM_CHAR
EV_WM_DESTROY
END_RESPONSE_TABLE;

class LoggingEdit : public owl::TEdit {
public:
    LoggingEdit(owl::TWindow* parent, std::vector<std::string>& log)
        : TEdit(parent, 100, L"", 0, 0, 80, 20), Log(log) {}
    void CleanupWindow() override {
        Log.push_back("edit cleanup");
        TEdit::CleanupWindow();
    }
    std::vector<std::string>& Log;
};

TEST_F(Windows, AnAliasOverAnOwlControlHandsOnToThatControlsObject) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame());
    std::vector<std::string> log;
    auto* edit = new LoggingEdit(frame.get(), log);
    edit->SetValidator(new owl::TFilterValidator(owl::TCharSet(L"0-9")));
    edit->Create();
    HWND handle = edit->GetHandle();
    auto* alias = new EditAlias(handle, log);
    EXPECT_EQ(owl::TWindow::GetWindowPtr(handle), alias);
    EXPECT_EQ(owl::TWindow::GetWindowPtrOfType<owl::TEdit>(handle), edit);

    // The alias sees the characters first; the rest reach the edit object (its validator) and then the control.
    edit->SetFocus();
    Win32Test::TypeText(L"1a52");
    EXPECT_EQ(edit->GetText(), L"12");

    // Letting go of the alias leaves the edit object in charge, still typing.
    delete alias;
    EXPECT_EQ(owl::TWindow::GetWindowPtr(handle), edit);
    Win32Test::TypeText(L"5");
    EXPECT_EQ(edit->GetText(), L"125");

    // An alias attached again sees the control's destruction first when the edit object is deleted; both let go.
    alias = new EditAlias(handle, log);
    log.clear();
    delete edit;
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(alias->GetHandle(), nullptr);
    EXPECT_EQ(owl::TWindow::GetWindowPtr(handle), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"alias sees destroy", "edit cleanup"}));
    delete alias;
}

TEST_F(Windows, DestroyingTheWindowElsewhereDetachesTheObject) {
    owl::TWindow window(static_cast<owl::TWindow*>(nullptr), L"x");
    window.Attr.Style = WS_POPUP;
    window.Create();
    HWND handle = window.GetHandle();
    ::DestroyWindow(handle);
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(owl::TWindow::GetWindowPtr(handle), nullptr);
}

TEST_F(Windows, StateCallsGoToTheWindow) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame());
    auto* child = new owl::TStatic(frame.get(), 7, L"text", 5, 6, 50, 20);
    child->Create();
    EXPECT_EQ(child->GetId(), 7);
    EXPECT_EQ(frame->ChildWithId(7), child);
    EXPECT_EQ(child->GetText(), L"text");
    child->SetText(L"other");
    EXPECT_EQ(child->GetWindowTextLength(), 5);
    EXPECT_TRUE(child->ModifyStyle(0, SS_NOTIFY));
    EXPECT_TRUE(child->GetStyle() & SS_NOTIFY);
    EXPECT_FALSE(child->ModifyStyle(0, SS_NOTIFY)); // no change
    child->MoveWindow(owl::TRect(1, 2, 41, 22));
    EXPECT_EQ(child->GetClientRect(), owl::TRect(0, 0, 40, 20));
    child->ShowWindow(SW_HIDE);
    EXPECT_FALSE(child->IsWindowVisible());
    child->EnableWindow(false);
    EXPECT_FALSE(child->IsWindowEnabled());
}

class KeyFilter : public owl::TWindow {
public:
    KeyFilter(owl::TWindow* parent, std::vector<std::string>& log, const char* name, bool takes)
        : TWindow(parent, L"filter"), Log(log), Name(name), Takes(takes) {}
    bool PreProcessMsg(MSG& msg) override {
        if (msg.message != WM_KEYDOWN)
            return false;
        Log.push_back(Name + " offered");
        return Takes;
    }
    std::vector<std::string>& Log;
    std::string Name;
    bool Takes;
};

TEST_F(Windows, QueuedMessagesAreOfferedToTheTargetThenItsParents) {
    std::vector<std::string> log;
    auto* top = new KeyFilter(nullptr, log, "top", true);
    top->Attr.Style = WS_POPUP | WS_VISIBLE;
    top->Attr.W = 100;
    top->Attr.H = 100;
    auto* middle = new KeyFilter(top, log, "middle", false);
    middle->Attr.W = 80;
    middle->Attr.H = 80;
    auto* inner = new KeyFilter(middle, log, "inner", false);
    inner->Attr.W = 40;
    inner->Attr.H = 40;
    top->Create();
    ::PostMessageW(inner->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"inner offered", "middle offered", "top offered"}));

    // A window that takes the message stops the walk.
    log.clear();
    middle->Takes = true;
    EXPECT_EQ(::PostMessageW(inner->GetHandle(), WM_KEYDOWN, VK_DELETE, 0), TRUE);
    EXPECT_EQ(OwlTest::PumpMessages(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"inner offered", "middle offered"}));
    delete top;
}

} // namespace
