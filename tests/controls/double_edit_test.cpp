// The number edit and its range validator: what can be typed, what the text reads as, whether it is whole and in
// range, under the user's decimal separator; the marker that typing sets and clears; the reports, the transfer,
// the formatting, and a picture of the field with its mark and balloon.
#include "controls_fixture.h"
#include "platform/owl/dialog_template_builder.h"

#include <owl/applicat.h>
#include <owl/dialog.h>

#include <cfloat>
#include <cmath>

#include "controls/balloon_help.h"
#include "controls/double_edit.h"
#include "controls/error_provider.h"
#include "controls/range_validator.h"

namespace {

constexpr int FieldId = 302;
constexpr int MarkId = 301;

const DLGTEMPLATE& FieldTemplate() {
    static DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 62, L"Auto-Analyze Selection");
    static bool built = false;
    if (!built) {
        builder.Item(0x82, 303, SS_LEFT, 7, 9, 40, 8, L"Start (s):")
            .Item(0x81, FieldId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 80, 12)
            .Item(0x82, MarkId, SS_LEFT, 134, 8, 10, 10)
            .Item(0x81, 304, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 24, 80, 12)
            .Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 84, 42, 50, 14, L"OK")
            .Item(0x80, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 42, 50, 14, L"Cancel");
        built = true;
    }
    return *builder.Get();
}

class DoubleEditTest : public ControlsTestBase {
protected:
    void TearDown() override {
        dialog.reset();
        ControlsTestBase::TearDown();
    }
    // A dialog with the field, its range validator built as the Auto-Analyze dialog builds it (upper bound first,
    // then lower), and optionally a marker.
    DoubleEdit* MakeField(bool withMarker) {
        dialog = std::make_unique<owl::TDialog>(nullptr, FieldTemplate(), owl::AutoDelete);
        auto* edit = new DoubleEdit(dialog.get(), FieldId);
        edit->SetValidator(new FltRangeValidator(3600.0, -3600.0));
        marker = withMarker ? new QorControls::ErrorProvider(dialog.get(), MarkId) : nullptr;
        if (marker)
            edit->SetErrorProvider(marker);
        dialog->Create();
        edit->SetFocus();
        return edit;
    }
    static void Type(DoubleEdit* edit, const std::wstring& keys) {
        edit->SetText(L"");
        edit->SetFocus();
        Win32Test::TypeText(keys);
    }
    std::unique_ptr<owl::TDialog> dialog;
    QorControls::ErrorProvider* marker = nullptr;
};

TEST_F(DoubleEditTest, TypedInputsFilteredReadCheckedAndRounded) {
    struct Case {
        const wchar_t* locale;
        const wchar_t* keys;
        const wchar_t* text; // what the field holds after the filter
        bool whole;          // IsTextValid
        bool inRange;        // the validator, reporting off
        double value;        // GetValue
    } cases[] = {
        {L"en-US", L"12.5", L"12.5", true, true, 12.5},
        {L"en-US", L"1a2b", L"12", true, true, 12},
        {L"en-US", L"12,5", L"125", true, true, 125}, // not the separator here
        {L"en-US", L"12e", L"12e", false, true, 12},  // a lone exponent letter: not whole, but 12 is in range
        {L"en-US", L"", L"", false, true, 0},         // empty: not whole, counts as 0 for the range
        {L"en-US", L"-", L"-", false, true, 0},
        {L"en-US", L"-0.5", L"-0.5", true, true, -0.5},
        {L"en-US", L"3600", L"3600", true, true, 3600}, // the bounds are inside
        {L"en-US", L"-3600", L"-3600", true, true, -3600},
        {L"en-US", L"3600.5", L"3600.5", true, false, 3600.5},
        {L"en-US", L"-3600.01", L"-3600.01", true, false, -3600.01},
        {L"en-US", L"2.123456789012", L"2.123456789012", true, true, 2.123456789},
        {L"en-US", L"5.123456789012", L"5.123456789012", true, true, 5.12345679},
        {L"en-US", L"1e-305", L"1e-305", true, true, 1e-305}, // stays a number (not NaN)
        {L"en-US", L"0", L"0", true, true, 0},
        {L"de-DE", L"12,5", L"12,5", true, true, 12.5},
        {L"de-DE", L"12.5", L"125", true, true, 125},
        {L"de-DE", L"-0,25e1", L"-0,25e1", true, true, -2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.locale, c.locale + 5) << " typed \""
                                        << std::string(c.keys, c.keys + wcslen(c.keys)) << "\"");
        Win32Test::SetUserLocale(c.locale);
        LocaleInfo::Rebuild();
        DoubleEdit* edit = MakeField(false);
        Type(edit, c.keys);
        EXPECT_EQ(edit->GetText(), c.text);
        EXPECT_EQ(edit->IsTextValid(), c.whole);
        EXPECT_EQ(edit->IsValid(false), c.inRange);
        EXPECT_DOUBLE_EQ(edit->GetValue(), c.value);
    }
}

TEST_F(DoubleEditTest, RoundingToSignificantDigits) {
    struct Case {
        double in;
        int digits;
        double out;
    } cases[] = {
        {35, 1, 40}, {-35, 1, -30},       {0.000123456, 2, 0.000123}, {2.5, 1, 2.5}, {5.5, 1, 6}, {123456, 3, 123500},
        {0, 9, 0},   {1e-310, 9, 1e-310}, {-2.2e-308, 9, -2.2e-308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(DoubleEdit::RoundToSignificant(c.in, c.digits), c.out);
    }
    EXPECT_TRUE(std::isnan(DoubleEdit::RoundToSignificant(INFINITY, 9)));
    // Below about 3e-300 the scale overflows: the value comes back unrounded rather than as NaN.
    EXPECT_DOUBLE_EQ(DoubleEdit::RoundToSignificant(2.5e-301, 9), 2.5e-301);
}

TEST_F(DoubleEditTest, ALongTextIsCheckedAndReadAsOneNumber) {
    DoubleEdit* edit = MakeField(false);
    const std::wstring typed = L"00000000000000000000000000001000"; // 32 characters
    Type(edit, typed);
    ASSERT_EQ(edit->GetText(), typed);
    EXPECT_TRUE(edit->IsValid(false));
    EXPECT_TRUE(edit->IsTextValid());
    EXPECT_DOUBLE_EQ(edit->GetValue(), 1000);
    const std::wstring forty = L"1234.5678901234567890123456789012345678"; // 40 characters
    Type(edit, forty);
    EXPECT_TRUE(edit->IsTextValid());
    EXPECT_TRUE(edit->IsValid(false));
    EXPECT_DOUBLE_EQ(edit->GetValue(), 1234.56789);
}

TEST_F(DoubleEditTest, WithoutARangeEveryFiniteValuePasses) {
    dialog = std::make_unique<owl::TDialog>(nullptr, FieldTemplate(), owl::AutoDelete);
    auto* edit = new DoubleEdit(dialog.get(), FieldId);
    edit->SetErrorProvider(nullptr);
    dialog->Create();
    auto* range = dynamic_cast<FltRangeValidator*>(edit->GetValidator());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->UpperBound, DBL_MAX);
    EXPECT_EQ(range->LowerBound, -DBL_MAX);
    for (const wchar_t* text : {L"0", L"-5", L"-1e300", L"1e300", L"2.2e-308"}) {
        edit->SetText(text);
        EXPECT_TRUE(edit->IsValid(false)) << text;
    }
}

TEST_F(DoubleEditTest, TheValidatorAsTheAutoAnalyzeDialogBuildsIt) {
    FltRangeValidator range(3600.0, -3600.0);
    EXPECT_TRUE(range.IsValid(L"0"));
    EXPECT_TRUE(range.IsValid(L"-3600"));
    EXPECT_TRUE(range.IsValid(L"3600"));
    EXPECT_FALSE(range.IsValid(L"3600.5"));
    EXPECT_FALSE(range.IsValid(L"1x")); // a character outside the set
    // The bounds can be set on the validator the dialog holds.
    range.UpperBound = 10;
    range.LowerBound = 5;
    EXPECT_FALSE(range.IsValid(L"0"));
    EXPECT_TRUE(range.IsValid(L"7.5"));
}

TEST_F(DoubleEditTest, TypingSetsAndClearsTheMarker) {
    DoubleEdit* edit = MakeField(true);
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(dynamic_cast<QorControls::FltRangeValidatorErrProv*>(edit->GetValidator()), nullptr);
    Type(edit, L"4000");
    EXPECT_TRUE(marker->IsWindowVisible());
    Type(edit, L"12");
    EXPECT_FALSE(marker->IsWindowVisible());
    Type(edit, L"12e");
    EXPECT_TRUE(marker->IsWindowVisible());
    // Leaving the invalid field: the marker is the only report, no message box and no focus taken back.
    ::SetFocus(::GetDlgItem(dialog->GetHandle(), 304));
    Win32Test::PumpUntilIdle();
    EXPECT_TRUE(Win32Test::PromptLog().empty());
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog->GetHandle(), 304));
}

TEST_F(DoubleEditTest, WithoutAMarkerTheRangeIsReportedInAMessageBox) {
    DoubleEdit* edit = MakeField(false);
    Type(edit, L"4000");
    ::SetFocus(::GetDlgItem(dialog->GetHandle(), 304));
    Win32Test::PumpUntilIdle();
    const auto& log = Win32Test::PromptLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, L"Please enter a value from -3600 to 3600.");
    EXPECT_EQ(log[0].flags & (MB_ICONEXCLAMATION | MB_TASKMODAL), UINT(MB_ICONEXCLAMATION | MB_TASKMODAL));

    // With an OWL application whose main window is an OWL window, that window owns the box, titled with the
    // application's name.
    Win32Test::ClearPromptLog();
    owl::TApplication& app = OwlTest::SetApplicationLanguage(0x0409);
    owl::TWindow main(static_cast<owl::TWindow*>(nullptr), L"main");
    main.Attr.Style = WS_POPUP | WS_VISIBLE;
    main.Create();
    app.SetMainWindow(&main);
    FltRangeValidator(10, 1).Error(nullptr);
    app.SetMainWindow(nullptr);
    ASSERT_EQ(Win32Test::PromptLog().size(), 1u);
    EXPECT_EQ(Win32Test::PromptLog()[0].owner, main.GetHandle());
    EXPECT_EQ(Win32Test::PromptLog()[0].title, app.GetName());
    EXPECT_EQ(Win32Test::PromptLog()[0].text, L"Please enter a value from 1 to 10.");
}

TEST_F(DoubleEditTest, TransferOnlyWithItsOption) {
    FltRangeValidator range(1e6, -1e6);
    wchar_t text[65] = L"1234.5";
    double value = 99;
    EXPECT_EQ(range.Transfer(text, &value, owl::tdGetData), 0u);
    EXPECT_EQ(value, 99);
    range.SetOption(owl::voTransfer);
    EXPECT_EQ(range.Transfer(text, &value, owl::tdGetData), sizeof(double));
    EXPECT_EQ(value, 1234.5);
    double out = 0.125;
    EXPECT_EQ(range.Transfer(text, &out, owl::tdSetData), sizeof(double));
    EXPECT_STREQ(text, L"0.125");
    Win32Test::SetUserLocale(L"de-DE");
    LocaleInfo::Rebuild();
    EXPECT_EQ(range.Transfer(text, &out, owl::tdSetData), sizeof(double));
    EXPECT_STREQ(text, L"0,125");
}

TEST_F(DoubleEditTest, FormatValueInTheUsersNotation) {
    DoubleEdit* edit = MakeField(false);
    EXPECT_EQ(edit->FormatValue(2.5).wstr(), L"2.5");
    EXPECT_EQ(edit->FormatValue(1.0 / 3).wstr(), L"0.333333333");
    edit->FixedNotation = true;
    edit->SignificantDigits = 3;
    EXPECT_EQ(edit->FormatValue(2.5).wstr(), L"2.500");
    Win32Test::SetUserLocale(L"de-DE");
    LocaleInfo::Rebuild();
    edit->FixedNotation = false;
    EXPECT_EQ(edit->FormatValue(2.5).wstr(), L"2,5");
}

TEST_F(DoubleEditTest, PictureOfTheFieldWithItsMarkAndBalloon) {
    for (bool themed : {true, false}) {
        Win32Test::SetThemeMode(themed ? Win32Test::ThemeMode::Themed : Win32Test::ThemeMode::Classic);
        DoubleEdit* edit = MakeField(true);
        Type(edit, L"4000");
        marker->SetError(true, L"Invalid Start Time", L"Start time must be in the range -3600 s to 3600 s.");
        RECT mark{};
        ::GetWindowRect(marker->GetHandle(), &mark);
        Win32Test::MoveMouse(POINT{(mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2});
        HWND balloon = ::FindWindowW(L"XPBalloonHelp", nullptr);
        ASSERT_NE(balloon, nullptr);
        const std::filesystem::path file =
            PictureDir() / (themed ? "number_edit_mark_balloon_themed.png" : "number_edit_mark_balloon_classic.png");
        EXPECT_TRUE(SaveScreenPng(file, {dialog->GetHandle(), balloon}));
        ::DestroyWindow(balloon);
        Win32Test::PumpUntilIdle();
    }
}

} // namespace
