// ATL subset: interface maps and reference counts of COM objects, the smart pointers and BSTR wrapper, the
// module lock, and windows whose messages go through a message map until their final message.
#include <atlbase.h>
#include <atlcom.h>
#include <atlstr.h>
#include <atlwin.h>

#include <win32_test.h>

#include <gtest/gtest.h>

#include <vector>

struct IAlpha : IUnknown {
    virtual int Alpha() = 0;
};
DECLARE_UUIDOF(IAlpha, "{5B0F2A10-0C1E-4D7B-9E51-2C9A7F6D1A01}");
struct IBeta : IUnknown {
    virtual int Beta() = 0;
};
DECLARE_UUIDOF(IBeta, "{5B0F2A10-0C1E-4D7B-9E51-2C9A7F6D1A02}");
struct IGamma : IUnknown {};
DECLARE_UUIDOF(IGamma, "{5B0F2A10-0C1E-4D7B-9E51-2C9A7F6D1A03}");

namespace {

int liveObjects = 0;

class Both : public CComObjectRootEx<CComMultiThreadModel>, public IAlpha, public IBeta {
public:
    Both() { ++liveObjects; }
    ~Both() { --liveObjects; }
    BEGIN_COM_MAP(Both)
    COM_INTERFACE_ENTRY(IAlpha)
    COM_INTERFACE_ENTRY(IBeta)
    END_COM_MAP()
    int Alpha() override { return 1; }
    int Beta() override { return 2; }
};

TEST(AtlCom, InterfaceMapAndReferenceCounts) {
    CComModule module;
    CComObject<Both>* object = nullptr;
    ASSERT_EQ(CComObject<Both>::CreateInstance(&object), S_OK);
    EXPECT_EQ(module.GetLockCount(), 1); // a live object locks the module
    {
        CComPtr<IAlpha> alpha;
        ASSERT_EQ(object->QueryInterface(__uuidof(IAlpha), reinterpret_cast<void**>(&alpha)), S_OK);
        CComQIPtr<IBeta> beta(alpha.p);
        ASSERT_TRUE(beta);
        EXPECT_EQ(alpha->Alpha() + beta->Beta(), 3);
        CComQIPtr<IGamma> gamma(alpha.p);
        EXPECT_FALSE(gamma);
        // IUnknown is the same object whichever face it is asked from.
        CComPtr<IUnknown> u1, u2;
        alpha->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1));
        beta->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2));
        EXPECT_EQ(u1.p, u2.p);
        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ(alpha->QueryInterface(__uuidof(IGamma), &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(liveObjects, 0);
    EXPECT_EQ(module.GetLockCount(), 0);
}

TEST(AtlBase, BstrOwnsItsText) {
    CComBSTR text(L"dose");
    EXPECT_EQ(text.Length(), 4u);
    CComBSTR copy(text);
    EXPECT_NE(static_cast<BSTR>(copy), static_cast<BSTR>(text));
    BSTR detached = copy.Detach();
    EXPECT_FALSE(copy);
    ::SysFreeString(detached);
    CString s(L"abc");
    EXPECT_EQ(s.GetLength(), 3);
}

std::vector<UINT> handled;
int finalMessages = 0;

class Balloon : public CWindowImpl<Balloon, CWindow, CWinTraits<WS_POPUP, WS_EX_TOOLWINDOW>> {
public:
    DECLARE_WND_CLASS_EX(L"TestBalloon", CS_SAVEBITS | CS_DBLCLKS, COLOR_WINDOW)
    BEGIN_MSG_MAP(Balloon)
    MESSAGE_HANDLER(WM_USER + 1, OnUser)
    MESSAGE_HANDLER(WM_USER + 2, OnPassOn)
    MESSAGE_RANGE_HANDLER(WM_USER + 10, WM_USER + 12, OnRange)
    END_MSG_MAP()

    LRESULT OnUser(UINT msg, WPARAM, LPARAM, BOOL&) {
        handled.push_back(msg);
        return 11;
    }
    LRESULT OnPassOn(UINT msg, WPARAM, LPARAM, BOOL& bHandled) {
        handled.push_back(msg);
        bHandled = FALSE; // on to the default procedure
        return 0;
    }
    LRESULT OnRange(UINT msg, WPARAM, LPARAM, BOOL&) {
        handled.push_back(msg);
        return 0;
    }
    void OnFinalMessage(HWND) override {
        ++finalMessages;
        if (DeleteOnFinal)
            delete this;
    }
    bool DeleteOnFinal = false;
};

TEST(AtlWindows, MessageMapAndFinalMessage) {
    Win32Test::ResetUser();
    handled.clear();
    finalMessages = 0;
    auto* balloon = new Balloon;
    balloon->DeleteOnFinal = true;
    RECT rect{10, 10, 110, 60};
    HWND hwnd = balloon->Create(nullptr, rect, L"Title");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(balloon->GetStyle() & WS_POPUP, static_cast<DWORD>(WS_POPUP));
    EXPECT_TRUE(balloon->GetExStyle() & WS_EX_TOOLWINDOW);
    wchar_t className[64] = {};
    ::GetClassNameW(hwnd, className, 64);
    EXPECT_EQ(std::wstring(className), L"TestBalloon");
    EXPECT_EQ(::SendMessageW(hwnd, WM_USER + 1, 0, 0), 11);
    EXPECT_EQ(::SendMessageW(hwnd, WM_USER + 2, 0, 0), 0);
    ::SendMessageW(hwnd, WM_USER + 11, 0, 0);
    ::SendMessageW(hwnd, WM_USER + 13, 0, 0); // not in the map
    EXPECT_EQ(handled, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 11}));
    ::DestroyWindow(hwnd); // the object deletes itself on its final message
    EXPECT_EQ(finalMessages, 1);
    EXPECT_FALSE(::IsWindow(hwnd));

    // A second window of the same class: the class is registered once.
    Balloon second;
    ASSERT_NE(second.Create(nullptr), nullptr);
    second.DestroyWindow();
    EXPECT_EQ(second.m_hWnd, nullptr);
    EXPECT_EQ(finalMessages, 2);
    Win32Test::ResetUser();
}

} // namespace
