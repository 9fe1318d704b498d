// Response tables: a class's own entries are found before its base's; handlers reach commands, notifications
// and command-enable queries the way OWL routes them.
#include "owl_fixture.h"

#include <owl/button.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

class BaseWindow : public owl::TWindow {
public:
    using TWindow::TWindow;

protected:
    void EvSize(UINT, const owl::TSize& size) {
        calls.push_back("Base::EvSize " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
    }
    void EvTimer(UINT id) { calls.push_back("Base::EvTimer " + std::to_string(id)); }
    void CmApply() { calls.push_back("Base::CmApply"); }
    void CmOnlyBase() { calls.push_back("Base::CmOnlyBase"); }
    void BnClicked() { calls.push_back("Base::BnClicked"); }
    LRESULT EvUser(WPARAM w, LPARAM l) {
        calls.push_back("Base::EvUser " + std::to_string(w) + " " + std::to_string(l));
        return 42;
    }

    DECLARE_RESPONSE_TABLE(BaseWindow);
};

DEFINE_RESPONSE_TABLE1(BaseWindow, owl::TWindow)
EV_WM_SIZE
EV_WM_TIMER
EV_COMMAND(101, CmApply)
EV_COMMAND(102, CmOnlyBase)
EV_BN_CLICKED(200, BnClicked)
EV_MESSAGE(WM_USER + 5, EvUser)
END_RESPONSE_TABLE;

class DerivedWindow : public BaseWindow {
public:
    using BaseWindow::BaseWindow;

protected:
    void EvSize(UINT sizeType, const owl::TSize& size) {
        calls.push_back("Derived::EvSize");
        BaseWindow::EvSize(sizeType, size);
    }
    void CmApply() { calls.push_back("Derived::CmApply"); }
    void CeApply(owl::TCommandEnabler& enabler) {
        calls.push_back("Derived::CeApply");
        enabler.Enable(false);
    }

    DECLARE_RESPONSE_TABLE(DerivedWindow);
};

DEFINE_RESPONSE_TABLE1(DerivedWindow, BaseWindow)
EV_WM_SIZE
EV_COMMAND(101, CmApply)
EV_COMMAND_ENABLE(101, CeApply)
END_RESPONSE_TABLE;

class ResponseTables : public OwlTestBase {
protected:
    void SetUp() override {
        OwlTestBase::SetUp();
        calls.clear();
    }
};

TEST_F(ResponseTables, OwnTableIsSearchedBeforeTheBases) {
    DerivedWindow derived(static_cast<owl::TWindow*>(nullptr), L"derived");
    derived.Attr.Style = WS_POPUP;
    derived.Attr.W = 100;
    derived.Attr.H = 50;
    derived.Create();
    calls.clear();

    derived.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
    derived.SendMessage(WM_TIMER, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"Derived::EvSize", "Base::EvSize 120x80", "Base::EvTimer 7"}));

    calls.clear();
    BaseWindow base(static_cast<owl::TWindow*>(nullptr), L"base");
    base.Attr.Style = WS_POPUP;
    base.Create();
    calls.clear();
    base.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(3, 4));
    EXPECT_EQ(calls, (std::vector<std::string>{"Base::EvSize 3x4"}));
}

TEST_F(ResponseTables, CommandsAndMessagesFindTheMostDerivedEntry) {
    DerivedWindow derived(static_cast<owl::TWindow*>(nullptr));
    derived.Attr.Style = WS_POPUP;
    derived.Create();
    calls.clear();
    derived.SendMessage(WM_COMMAND, 101);
    derived.SendMessage(WM_COMMAND, 102);
    EXPECT_EQ(derived.SendMessage(WM_USER + 5, 3, 4), 42);
    EXPECT_EQ(calls, (std::vector<std::string>{"Derived::CmApply", "Base::CmOnlyBase", "Base::EvUser 3 4"}));
}

TEST_F(ResponseTables, ControlNotificationsReachTheParentsEntry) {
    std::unique_ptr<owl::TWindow> frame(MakeFrame());
    auto* parent = new BaseWindow(frame.get(), L"parent");
    parent->Attr.W = 200;
    parent->Attr.H = 100;
    auto* button = new owl::TButton(parent, 200, L"Go", 5, 5, 60, 20);
    auto* other = new owl::TButton(parent, 101, L"Apply", 70, 5, 60, 20);
    parent->Create();
    calls.clear();

    Win32Test::Click(button->GetHandle(), 10, 10);
    // A click of a button without a notification entry counts as its command.
    Win32Test::Click(other->GetHandle(), 10, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{"Base::BnClicked", "Base::CmApply"}));
}

TEST_F(ResponseTables, CommandsTravelUpToTheParents) {
    auto* parent = new DerivedWindow(static_cast<owl::TWindow*>(nullptr), L"parent");
    parent->Attr.Style = WS_POPUP;
    auto* child = new owl::TWindow(parent, L"child");
    parent->Create();
    calls.clear();
    child->SendMessage(WM_COMMAND, 101);
    child->SendMessage(WM_COMMAND, 999); // nobody handles it
    EXPECT_EQ(calls, (std::vector<std::string>{"Derived::CmApply"}));
    delete parent; // deletes the child too
}

TEST_F(ResponseTables, CommandEnableQueries) {
    DerivedWindow window(static_cast<owl::TWindow*>(nullptr));
    window.Attr.Style = WS_POPUP;
    window.Create();
    calls.clear();

    owl::TCommandEnabler apply(101);
    window.SendMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&apply));
    EXPECT_TRUE(apply.GetHandled());
    EXPECT_FALSE(apply.GetEnabled());
    EXPECT_EQ(calls, (std::vector<std::string>{"Derived::CeApply"}));

    // Without an enable entry a command is available when a command entry handles it.
    owl::TCommandEnabler onlyBase(102), unknown(555);
    window.SendMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&onlyBase));
    window.SendMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&unknown));
    EXPECT_TRUE(onlyBase.GetEnabled());
    EXPECT_FALSE(unknown.GetEnabled());
}

} // namespace
