// Every caption of the module's dialogs, in English and in German, fits its control in the dialog's font: the
// templates size their controls in dialog units for an 8-point MS Shell Dlg, and a caption that outgrows its control
// is clipped (a label's second line, a check box's last word).
#include "dialogs_fixture.h"

#include "caption_fit.h"
#include "views/results_view_copy.h"
#include "views/settings_warning_dlg.h"

namespace {

using namespace DialogsTest;

struct Language {
    LANGID id;
    const wchar_t* settings;
    const wchar_t* autoAnalyze;
    const wchar_t* convert;
    const wchar_t* copy;
};

const Language kLanguages[] = {
    {0x0409, L"Tirova Settings", L"Auto-Analyze Selection", L"Convert Comments", L"Copy Results View"},
    {0x0407, L"Tirova-Einstellungen", L"Auswahl automatisch analysieren", L"Kommentare umwandeln",
     L"Ergebnisansicht kopieren"},
};

class DialogCaptions : public DialogTest {
protected:
    // The dialog's captions: none too big for its control, and at least one measured.
    static std::function<void(HWND)> Check(const std::wstring& title) {
        return [title](HWND d) {
            std::vector<ViewsTest::CaptionSpace> captions = ViewsTest::Captions(d);
            std::string name(title.begin(), title.end());
            EXPECT_FALSE(captions.empty()) << name << ": no caption measured";
            auto tooBig = ViewsTest::ThoseThatDoNotFit(captions);
            EXPECT_TRUE(tooBig.empty()) << name << ":" << ViewsTest::Describe(tooBig);
            ClickControl(d, IDCANCEL);
        };
    }
};

TEST_F(DialogCaptions, EveryCaptionFitsItsControlInBothLanguages) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.id);
        VelmoraTest::SetUILanguage(language.id);
        OpenWithComments({{0, At(5), 0, L"QZ: <1> <A>"}, {0, At(20), 1, L"Free comment"}});
        EXPECT_TRUE(Drive(Command::Settings, Check(language.settings), language.settings));
        EXPECT_TRUE(Drive(Command::AutoAnalyze, Check(language.autoAnalyze), language.autoAnalyze));
        EXPECT_TRUE(Drive(Command::ConvertComments, Check(language.convert), language.convert));

        owl::TWindow view(nullptr, L"Tirova Results View");
        view.Create();
        bool copied = false;
        Win32Test::QueueDialogScript(
            [&](HWND d) {
                copied = true;
                Check(language.copy)(d);
            },
            language.copy);
        int lastChoice = 0;
        Tirova::RunResultsViewCopy(view, *doc, 1, lastChoice, [] {});
        EXPECT_TRUE(copied);

        bool warned = false;
        Win32Test::QueueDialogScript(
            [&](HWND d) {
                warned = true;
                Check(L"Settings Warning")(d);
            },
            L"Tirova");
        Tirova::SettingsWarningDlg(nullptr).Execute();
        EXPECT_TRUE(warned);
    }
    VelmoraTest::SetUILanguage(0x0409);
}

} // namespace
