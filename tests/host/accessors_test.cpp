// The host-service accessors and the small operations on them: menu entries, unit names, display palettes and
// colours, the pop-up setting and the owner window.
#include "host_fixture.h"

#include <cmath>
#include <limits>

#include "host/host_accessors.h"

namespace {

class Accessors : public HostTest {};

TEST_F(Accessors, EachAccessorHandsOutOneObjectForTheProcess) {
    IVynIdRegistry* ids = GetVynIdRegistry();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(GetVynIdRegistry(), ids);
    IVynIdRegistry* direct = nullptr;
    CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IVynIdRegistry), (void**)&direct);
    EXPECT_EQ(direct, ids);
    direct->Release();
    EXPECT_NE(GetVynClassRegistry(), nullptr);
    EXPECT_NE(GetVynSubjectRegistry(), nullptr);
    EXPECT_NE(GetTrazelApplication(), nullptr);
    EXPECT_NE(GetUnitTestRegistry(), nullptr);
    EXPECT_NE(GetVynMessageService(), nullptr);
    EXPECT_EQ(GetVynMessageService(), GetVynMessageService());
    EXPECT_NE(GetVynUnitService(), nullptr);
}

TEST_F(Accessors, UnitPrefixCodes) {
    struct Case {
        wchar_t prefix;
        int code;
    } cases[] = {{0, 1},    {L'a', 2}, {L'f', 3},  {L'p', 4},  {L'n', 5}, {L'u', 6}, {0x00B5, 6},
                 {L'm', 7}, {L'k', 9}, {L'M', 10}, {L'G', 11}, {L'K', 0}, {L'g', 0}, {L'x', 0}};
    for (const Case& c : cases)
        EXPECT_EQ(UnitPrefixFromChar(c.prefix), c.code) << int(c.prefix);
}

TEST_F(Accessors, UnitNamesGoToTheUnitsService) {
    IUnitName* name = MakeUnitName(UnitRequest{L"V", L'm'});
    ASSERT_NE(name, nullptr);
    name->Release();
    auto made = VelmoraTest::UnitNamesMade();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].prefixCode, 7u);
    EXPECT_EQ(made[0].text, L"V");
}

TEST_F(Accessors, MenuEntriesCarryTheFactoryValues) {
    const GUID type = MakeGuid("{0E7A0003-0000-4000-8000-00000000AB03}");
    IVynCommandList* list = GetVynCommandList(&type, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    IVynCommand* group = MakeVynMenuGroup(Qor::String(L"Tirova"), Qor::String(), Qor::String(L"TirovaGroup"));
    IVynCommand* entry = MakeVynMenuEntry(Qor::String(L"Settings"));
    IVynCommand* separator = MakeVynMenuEntry(Qor::String(L"-"));
    for (IVynCommand* c : {group, entry, separator}) {
        list->Add(c);
        c->Release();
    }
    list->Release();
    auto menu = VelmoraTest::CommandListOf(type);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].groupText, L"Tirova");
    EXPECT_EQ(menu[0].name, L"TirovaGroup");
    EXPECT_EQ(menu[0].kind, 56u);
    EXPECT_EQ(menu[0].order, 10000u);
    EXPECT_EQ(menu[1].text, L"Settings");
    EXPECT_EQ(menu[1].kind, 2u);
    EXPECT_EQ(menu[2].name, L"-") << "a separator passes its text in the third value";
    EXPECT_EQ(menu[2].text, L"");
}

TEST_F(Accessors, GraphColoursFromTheDisplaySettings) {
    IVynPropertyReader* reader = nullptr;
    GetVynDisplaySettingsService()->QueryInterface(__uuidof(IVynPropertyReader), (void**)&reader);
    struct Case {
        LONG c, d, a;
        DWORD expectC;
        COLORREF expectD, expectA;
    } cases[] = {
        // 0x800C000C read as 0 is stored as 1. The first colour comes from the palette that the last set-up
        // left (the extended one at first); without a host palette the second switches to the basic table.
        {0, 21, 1, 1, 0x6A6AFF, 0xFF0000},
        // Index 21 of the basic table's 20 entries wraps to entry 1.
        {4, 1, 21, 4, 0xFF0000, 0xFF0000},
        {1, -1, -21, 1, 0x123456, 0x654321}, // negative indexes are refused: the colours stay as they were
    };
    for (const Case& c : cases) {
        VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_C, c.c);
        VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_D, c.d);
        VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_A, c.a);
        HostGraphColours colours;
        colours.reader = reader;
        colours.colour0D = 0x123456;
        colours.colour0A = 0x654321;
        LoadHostGraphColours(colours);
        EXPECT_EQ(colours.value0C, c.expectC);
        EXPECT_EQ(colours.colour0D, c.expectD) << c.d;
        EXPECT_EQ(colours.colour0A, c.expectA) << c.a;
    }
    // With a host palette the second colour is the host's, and the extended table comes back.
    VelmoraTest::SetHostPalette(true);
    ITrazelColourPalette* palette = nullptr;
    GetVynDisplaySettingsService()->QueryInterface(__uuidof(ITrazelColourPalette), (void**)&palette);
    VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_A, 2);
    HostGraphColours colours;
    colours.reader = reader;
    colours.palette = palette;
    LoadHostGraphColours(colours);
    EXPECT_EQ(colours.colour0A, palette->ColourOfIndex(2));
    VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_A, -1);
    LoadHostGraphColours(colours);
    EXPECT_EQ(colours.colour0A, palette->ColourOfIndex(0xFFFF)) << "the host's palette gets the 16-bit index";
    EXPECT_EQ(GetDisplayPalette().count1, 37u);
    EXPECT_EQ(GetDisplayPalette().offset, 18u);
    palette->Release();
    reader->Release();
}

TEST_F(Accessors, PopupsFollowTheHostSetting) {
    EXPECT_TRUE(ShouldShowPopups()) << "shown unless the host says otherwise";
    VelmoraTest::SetSetting(L"qor\\application\\visible", false);
    EXPECT_FALSE(ShouldShowPopups());
    VelmoraTest::SetSetting(L"qor\\application\\visible", true);
    EXPECT_TRUE(ShouldShowPopups());
}

TEST_F(Accessors, OwnerWindowIsTheHostsMainWindow) {
    HWND main = reinterpret_cast<HWND>(0x4242);
    VelmoraTest::SetMainWindow(main);
    EXPECT_EQ(FindOwnerWindow(), main);
    VelmoraTest::SetMainWindow(nullptr);
    EXPECT_EQ(FindOwnerWindow(), nullptr) << "no main window and no top-level window of the process";
}

TEST_F(Accessors, FinitenessLooksAtTheExponent) {
    struct Case {
        double x;
        bool finite;
    } cases[] = {{0.0, true},
                 {-1e308, true},
                 {std::numeric_limits<double>::denorm_min(), true},
                 {std::numeric_limits<double>::infinity(), false},
                 {-std::numeric_limits<double>::infinity(), false},
                 {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(Trazel::isFinite(c.x), c.finite) << c.x;
}

} // namespace
