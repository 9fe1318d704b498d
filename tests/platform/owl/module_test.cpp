// Module objects: the application object and its language, library loading with bound entry points, the
// version resource and file-name parts.
#include "owl_fixture.h"

#include <owl/applicat.h>
#include <owl/filename.h>
#include <owl/modversi.h>

#include <win32_resource_table.h>

#include <cstring>
#include <vector>

namespace {

using Modules = OwlTestBase;

TEST_F(Modules, ApplicationObjectAndItsLanguage) {
    EXPECT_EQ(owl::GetApplicationObject(), nullptr);
    owl::TApplication& test = OwlTest::SetApplicationLanguage(0x0411);
    EXPECT_EQ(owl::GetApplicationObject(), &test);
    EXPECT_EQ(test.GetLangId(), 0x0411);
    {
        // A second application object does not replace the first.
        owl::TApplication other(L"other");
        EXPECT_EQ(owl::GetApplicationObject(), &test);
    }
    OwlTest::RemoveTestApplication();
    EXPECT_EQ(owl::GetApplicationObject(), nullptr);
    {
        owl::TApplication app(L"Velmora");
        EXPECT_EQ(owl::GetApplicationObject(), &app);
        EXPECT_EQ(app.GetName(), L"Velmora");
        EXPECT_EQ(&OwlTest::SetApplicationLanguage(0x0407), &app); // sets the existing object's language
        EXPECT_EQ(app.GetLangId(), 0x0407);
    }
    EXPECT_EQ(owl::GetApplicationObject(), nullptr);
}

TEST_F(Modules, LibraryEntryPointsAreBoundByName) {
    // uxtheme.dll is served by the Win32 stand-in itself.
    owl::TModule theme(L"uxtheme.dll", true, true, false);
    ASSERT_TRUE(theme.IsLoaded());
    owl::TModuleProcT<BOOL> isThemeActive(theme, "IsThemeActive");
    (void)isThemeActive();
    EXPECT_THROW(owl::TModuleProc(theme, "NoSuchEntry"), owl::TXInvalidModule);
    EXPECT_THROW(owl::TModule(L"no_such_library.dll", true, true), owl::TXInvalidModule);
    owl::TModule optional(L"no_such_library.dll", true, false);
    EXPECT_FALSE(optional.IsLoaded());
}

// A VS_VERSIONINFO block: {length, value length, type, key, padding, value, padding, children}.
class VersionBlock {
public:
    VersionBlock(const std::wstring& key, WORD type) : Key(key), Type(type) {}
    VersionBlock& Value(const std::vector<BYTE>& bytes, WORD valueLength) {
        ValueBytes = bytes;
        ValueLength = valueLength;
        return *this;
    }
    VersionBlock& Text(const std::wstring& text) {
        ValueBytes.clear();
        for (wchar_t ch : text + L'\0') {
            ValueBytes.push_back(static_cast<BYTE>(ch & 0xFF));
            ValueBytes.push_back(static_cast<BYTE>(ch >> 8));
        }
        ValueLength = static_cast<WORD>(text.size() + 1);
        return *this;
    }
    VersionBlock& Child(const VersionBlock& child) {
        Children.push_back(child);
        return *this;
    }
    std::vector<BYTE> Bytes() const {
        std::vector<BYTE> out(6, 0);
        for (wchar_t ch : Key + L'\0') {
            out.push_back(static_cast<BYTE>(ch & 0xFF));
            out.push_back(static_cast<BYTE>(ch >> 8));
        }
        Pad(out);
        out.insert(out.end(), ValueBytes.begin(), ValueBytes.end());
        for (const VersionBlock& child : Children) {
            Pad(out);
            std::vector<BYTE> c = child.Bytes();
            out.insert(out.end(), c.begin(), c.end());
        }
        out[0] = static_cast<BYTE>(out.size() & 0xFF);
        out[1] = static_cast<BYTE>(out.size() >> 8);
        out[2] = static_cast<BYTE>(ValueLength & 0xFF);
        out[3] = static_cast<BYTE>(ValueLength >> 8);
        out[4] = static_cast<BYTE>(Type);
        return out;
    }

private:
    static void Pad(std::vector<BYTE>& out) {
        while (out.size() % 4)
            out.push_back(0);
    }
    std::wstring Key;
    WORD Type;
    WORD ValueLength = 0;
    std::vector<BYTE> ValueBytes;
    std::vector<VersionBlock> Children;
};

TEST_F(Modules, VersionResourceFixedPartAndStrings) {
    owl::TFixedFileInfo fixed{};
    fixed.dwSignature = 0xFEEF04BD;
    fixed.dwFileVersionMS = 0x00010003;
    fixed.dwFileVersionLS = 0x00000400; // 1.3.0.1024
    std::vector<BYTE> fixedBytes(sizeof(fixed));
    std::memcpy(fixedBytes.data(), &fixed, sizeof(fixed));
    static std::vector<BYTE> data =
        VersionBlock(L"VS_VERSION_INFO", 0)
            .Value(fixedBytes, static_cast<WORD>(sizeof(fixed)))
            .Child(VersionBlock(L"StringFileInfo", 1)
                       .Child(VersionBlock(L"040904b0", 1)
                                  .Child(VersionBlock(L"FileDescription", 1).Text(L"Tirova module"))
                                  .Child(VersionBlock(L"FileVersion", 1).Text(L"1.3"))))
            .Child(VersionBlock(L"VarFileInfo", 1))
            .Bytes();
    static const Win32ResourceItem items[] = {
        {nullptr, 16, nullptr, 1, 0x0409, data.data(), static_cast<DWORD>(data.size())}};
    void* token = Win32RegisterResources(&items, items, 1);
    HINSTANCE instance = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&items), &instance);

    owl::TModuleVersionInfo info(instance);
    ASSERT_TRUE(info.IsOK());
    EXPECT_EQ(LOWORD(info.GetFileVersionLS()), 1024);
    EXPECT_EQ(HIWORD(info.GetFileVersionMS()), 1);
    std::wstring version, description, missing;
    EXPECT_TRUE(info.GetFileVersion(version));
    EXPECT_EQ(version, L"1.3");
    EXPECT_TRUE(info.GetFileDescription(description));
    EXPECT_EQ(description, L"Tirova module");
    EXPECT_FALSE(info.GetProductName(missing));
    Win32UnregisterResources(token);

    owl::TModuleVersionInfo none(instance);
    EXPECT_FALSE(none.IsOK());
}

TEST(FileNames, PartsMergeAndCanonicalForm) {
    owl::TFileName name(L"C:\\Program Files\\Velmora\\Velmora.exe");
    EXPECT_EQ(name.GetParts(owl::TFileName::Device | owl::TFileName::Path), L"C:\\Program Files\\Velmora\\");
    EXPECT_EQ(name.GetParts(owl::TFileName::File), L"Velmora");
    EXPECT_EQ(name.GetParts(owl::TFileName::Ext), L".exe");
    name.MergeParts(owl::TFileName::File | owl::TFileName::Ext, owl::TFileName(L"Vyn.dll"));
    EXPECT_EQ(name.GetFullFileName(), L"C:\\Program Files\\Velmora\\Vyn.dll");
    EXPECT_EQ(owl::TFileName(L"C:\\a\\.\\b\\..\\c\\d.txt").Canonical(), L"C:\\a\\c\\d.txt");
    EXPECT_EQ(owl::TFileName(L"/opt/app/../lib/x.so").Canonical(), L"\\opt\\lib\\x.so");
    EXPECT_EQ(owl::TFileName(L"\\\\server\\share\\f.txt").GetParts(owl::TFileName::Server), L"\\\\server");
    EXPECT_EQ(owl::TFileName(L".profile").GetParts(owl::TFileName::Ext), L"");
}

} // namespace
