// The class-object table, CoCreateInstance, initialisation counts and GUID text.
#include <gtest/gtest.h>

#include <cstring>

#include "win32_test.h"
#include "windows.h"

namespace {

// Tests a table that maps class ids to factories, along with COM initialisation counts, GUID text
// and task memory. A test registers a factory that lives on its stack; CoCreateInstance finds it
// in the table, calls its CreateInstance and gets back a heap-allocated widget carrying the
// factory's number, which shows which registration answered. COM must be initialised before the
// table can be used, so the fixture does that before each of its tests. Reference counts are plain
// fields that the tests read directly.
struct IWidget : IUnknown {
    virtual int Value() = 0;
};

} // namespace

// Gives IWidget the id that __uuidof returns, so it has to come before the first use of
// __uuidof(IWidget).
DECLARE_UUIDOF(IWidget, "{6A2B7C10-1111-4A2B-9C3D-0123456789AB}");

namespace {

constexpr CLSID kWidgetClass = MakeGuid("{6A2B7C10-2222-4A2B-9C3D-0123456789AB}");

// A widget starts with one reference, owned by whoever created it, and deletes itself when the
// count reaches zero. It must therefore be created with new.
struct Widget final : IWidget {
    LONG refs = 1;
    int value;
    explicit Widget(int v) : value(v) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == __uuidof(IWidget)) {
            *ppv = static_cast<IWidget*>(this);
            // Each pointer handed out carries its own reference, which the receiver must release.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override {
        // The new count is kept in a local because the member no longer exists once the object has
        // deleted itself.
        LONG n = --refs;
        if (n == 0)
            delete this;
        return ULONG(n);
    }
    int Value() override { return value; }
};

// Unlike the widget, the factory does not delete itself at zero: it is a local of the test, and
// its count stays readable after the table has let go of it.
struct WidgetFactory : IClassFactory {
    LONG refs = 1;
    int value;
    explicit WidgetFactory(int v) : value(v) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Widget* w = new Widget(value);
        // The widget starts at 1 and a successful query makes it 2, so the Release below leaves
        // the caller's single reference. If the query fails, that same Release brings the count to
        // 0 and frees the widget.
        HRESULT hr = w->QueryInterface(riid, ppv);
        w->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

class ComClassTableTest : public ::testing::Test {
protected:
    // S_OK means this was the first initialisation on the thread; a repeated one would give
    // S_FALSE and stop the test. Each test therefore depends on the previous one having left COM
    // uninitialised.
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    void TearDown() override { Win32Test::ResetComClassTable(); }
};

// Before the thread initialised COM, the class table answers as Windows does: not initialised.
TEST(ComBeforeInitialisation, ClassObjectCallsAreRefused) {
    // An earlier test may have left registrations or an initialised COM behind, and this test
    // needs neither.
    Win32Test::ResetComClassTable();
    WidgetFactory factory(3);
    DWORD cookie = 0;
    // Starts as a non-null value so that the later null check proves the refused calls cleared it.
    void* out = reinterpret_cast<void*>(1);
    struct Case {
        const char* call;
        HRESULT result;
    } cases[] = {
        {"CoRegisterClassObject",
         CoRegisterClassObject(kWidgetClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)},
        {"CoGetClassObject", CoGetClassObject(kWidgetClass, CLSCTX_ALL, nullptr, IID_IClassFactory, &out)},
        {"CoCreateInstance", CoCreateInstance(kWidgetClass, nullptr, CLSCTX_ALL, __uuidof(IWidget), &out)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, CO_E_NOTINITIALIZED) << c.call;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory.refs, 1) << "nothing was registered";
    EXPECT_TRUE(Win32Test::RegisteredClasses().empty());

    // OleInitialize initialises COM too; once it is undone, COM refuses again.
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    // The same call that was refused above now succeeds, with only OleInitialize in between.
    ASSERT_EQ(CoRegisterClassObject(kWidgetClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    OleUninitialize();
    EXPECT_EQ(CoGetClassObject(kWidgetClass, CLSCTX_ALL, nullptr, IID_IClassFactory, &out), CO_E_NOTINITIALIZED);
}

TEST_F(ComClassTableTest, RegisterLookUpRevoke) {
    WidgetFactory factory(7);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoGetClassObject(kWidgetClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);

    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kWidgetClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    // The table holds a reference of its own on top of the test's 1; revoking gives it back.
    EXPECT_EQ(factory.refs, 2);
    EXPECT_EQ(Win32Test::RegisteredClasses(), std::vector<CLSID>{kWidgetClass});

    IClassFactory* got = nullptr;
    ASSERT_EQ(CoGetClassObject(kWidgetClass, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&got)),
              S_OK);
    EXPECT_EQ(got, &factory);
    // Drops the reference that came with the looked-up pointer, leaving the test's and the
    // table's.
    got->Release();
    // A context the registration does not serve, and an interface the object lacks.
    EXPECT_EQ(CoGetClassObject(kWidgetClass, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, &out),
              REGDB_E_CLASSNOTREG);
    // The class is found this time; the refusal comes from the factory's own QueryInterface, which
    // does not know IWidget.
    EXPECT_EQ(CoGetClassObject(kWidgetClass, CLSCTX_INPROC_SERVER, nullptr, __uuidof(IWidget), &out), E_NOINTERFACE);

    IWidget* widget = nullptr;
    ASSERT_EQ(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWidget),
                               reinterpret_cast<void**>(&widget)),
              S_OK);
    // The 7 was given to the factory, so it shows that the widget came through its CreateInstance.
    EXPECT_EQ(widget->Value(), 7);
    widget->Release();

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.refs, 1);
    // A cookie is good for one revocation; the second finds no registration.
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
}

TEST_F(ComClassTableTest, NewestRegistrationWinsAndResetReleasesAll) {
    WidgetFactory first(1), second(2);
    DWORD c1, c2;
    CoRegisterClassObject(kWidgetClass, &first, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &c1);
    CoRegisterClassObject(kWidgetClass, &second, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &c2);
    EXPECT_NE(c1, c2);
    IWidget* widget = nullptr;
    CoCreateInstance(kWidgetClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWidget), reinterpret_cast<void**>(&widget));
    ASSERT_NE(widget, nullptr);
    // Both factories are registered under the same class id, and the later one, with value 2,
    // answers. Revoking it below uncovers the earlier one again.
    EXPECT_EQ(widget->Value(), 2);
    widget->Release();
    CoRevokeClassObject(c2);
    CoCreateInstance(kWidgetClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWidget), reinterpret_cast<void**>(&widget));
    EXPECT_EQ(widget->Value(), 1);
    widget->Release();

    Win32Test::ResetComClassTable();
    // The first factory was not revoked by hand, so its count falls back to 1 only because the
    // reset released it. The table must not keep pointers to factories that die with the test.
    EXPECT_EQ(first.refs, 1);
    EXPECT_TRUE(Win32Test::RegisteredClasses().empty());
}

TEST_F(ComClassTableTest, InitialisationCounts) {
    CoUninitialize(); // the fixture's
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    // S_FALSE is still a success: it adds to the count and needs its own OleUninitialize.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    EXPECT_EQ(Win32Test::OleInitializeCount(), 2);
    OleUninitialize();
    OleUninitialize();
    OleUninitialize(); // one too many does no harm
    EXPECT_EQ(Win32Test::OleInitializeCount(), 0);
    // Getting S_OK here shows that the surplus call did not push the count below zero.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}

TEST(GuidTextTest, RoundTripAndMalformedText) {
    constexpr GUID g = MakeGuid("{D6F52E80-B34D-11D3-80C7-005004AD3C53}");
    wchar_t text[39];
    // A GUID in braces is 38 characters, and the terminator makes 39. A buffer of 38 is refused
    // with 0 instead of being filled without a terminator.
    EXPECT_EQ(StringFromGUID2(g, text, 39), 39);
    EXPECT_STREQ(text, L"{D6F52E80-B34D-11D3-80C7-005004AD3C53}");
    EXPECT_EQ(StringFromGUID2(g, text, 38), 0);

    CLSID parsed{};
    EXPECT_EQ(CLSIDFromString(L"{d6f52e80-b34d-11d3-80c7-005004ad3c53}", &parsed), S_OK);
    // Hexadecimal digits are accepted in either case, but the next two checks show that the braces
    // are required and that 'g' is no digit.
    EXPECT_EQ(parsed, g);
    EXPECT_EQ(CLSIDFromString(L"d6f52e80-b34d-11d3-80c7-005004ad3c53", &parsed), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(L"{d6f52e80-b34d-11d3-80c7-005004ad3c5g}", &parsed), CO_E_CLASSSTRING);
    IID iid{};
    // IIDFromString reports malformed text with a different code from CLSIDFromString.
    EXPECT_EQ(IIDFromString(L"{nope}", &iid), E_INVALIDARG);

    LPOLESTR allocated = nullptr;
    ASSERT_EQ(StringFromCLSID(g, &allocated), S_OK);
    // Also relies on the refused call with 38 places having left the earlier text in the buffer.
    EXPECT_STREQ(allocated, text);
    CoTaskMemFree(allocated);
}

TEST(TaskMemoryTest, ReallocKeepsContentsAndSizeZeroFrees) {
    // Reallocating a null pointer acts as a plain allocation.
    char* p = static_cast<char*>(CoTaskMemRealloc(nullptr, 4));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abc", 4);
    // Growing may move the block, so the old pointer must not be used afterwards; the four bytes
    // copied include the terminator that the comparison needs.
    p = static_cast<char*>(CoTaskMemRealloc(p, 4096));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    // The block is freed here (the leak checker of the sanitizer build would see it otherwise).
    EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr);
    CoTaskMemFree(nullptr);

    IMalloc* allocator = nullptr;
    ASSERT_EQ(CoGetMalloc(1, &allocator), S_OK);
    void* q = allocator->Alloc(16);
    ASSERT_NE(q, nullptr);
    CoTaskMemFree(q); // one allocator behind both
    allocator->Release();
}

} // namespace
