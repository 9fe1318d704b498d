// A view's picture is that view alone: the views of one recording lie over each other in its frame, and neither
// what a view below paints nor what covers a view may reach the view's saved picture or its pixels on the screen.
// The pictures are written to the test's folder (printed on a failure) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "app/session.h"
#include "session_fixture.h"
#include "velmora_test.h"
#include "win32_test.h"
#include "work_dir.h"

namespace {

std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_view_pictures");
    return path;
}

// Two runs on the first two channels, four doses each marked and analysed.
const char* const kTwoRuns = R"(open-sample
menu "Table View"
cell label B
enter "Prep 1"
cell channel B
enter 1
cell label C
enter "Prep 2"
cell channel C
enter 2
cell 1 A
enter 1e-9
cell 2 A
enter 1e-8
cell 3 A
enter 1e-7
cell 4 A
enter 1e-6
point 30
cell 1 B
key F2
point 90
cell 2 B
key F2
point 150
cell 3 B
key F2
point 210
cell 4 B
key F2
point 30
cell 1 C
key F2
point 90
cell 2 C
key F2
point 150
cell 3 C
key F2
point 210
cell 4 C
key F2
select 0 300
auto-analyze all 20 55
)";

class ViewPictures : public SessionTest {
protected:
    bool Run(const std::string& script) {
        std::istringstream in(script);
        return RunScript(*session, in, "pictures.script", errors) == 0;
    }
    // The view as the screen shows it when it is the only view of its frame, painted afresh.
    void SaveDrawnAlone(HWND view, const std::string& path) {
        HWND frame = GetParent(view);
        for (HWND sibling = GetWindow(frame, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT))
            if (sibling != view)
                ShowWindow(sibling, SW_HIDE);
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        Win32Test::PumpUntilIdle();
        ASSERT_TRUE(Win32Test::SaveWindowPng(view, path));
    }

    std::ostringstream errors;
};

TEST_F(ViewPictures, SavedPictureAndScreenShowTheViewAlone) {
    struct Case {
        const char* name;
        const char* steps; // after the two runs are analysed; the last step saves the picture at PATH
        const wchar_t* view;
    } cases[] = {
        // The Table View brought back over the Results View, then the Results View over it again.
        {"results_reopened", "results-view\nmenu \"Table View\"\nresults-view\nresults-save PATH\n",
         L"Tirova Results View"},
        // The Table View below repaints its grid while the Results View covers it.
        {"results_figures", "results-view\nsettings figures 5\nresults-save PATH\n", L"Tirova Results View"},
        {"results_recalculate", "results-view\nrecalculate yes\nresults-save PATH\n", L"Tirova Results View"},
        // The Table View covered by the Results View: its picture is still the table.
        {"table_covered", "results-view\nsave-view PATH\n", L"Tirova Table View"},
        {"analysis_covered", "analysis-view 2 B\nresults-view\nsave-analysis-view PATH\n", L"Tirova Analysis View"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string saved = (WorkDir() / (std::string(c.name) + "_saved.png")).string();
        const std::string screen = (WorkDir() / (std::string(c.name) + "_screen.png")).string();
        const std::string alone = (WorkDir() / (std::string(c.name) + "_alone.png")).string();
        std::string steps = c.steps;
        steps.replace(steps.find("PATH"), 4, "\"" + saved + "\"");
        ASSERT_TRUE(Run(std::string(kTwoRuns) + steps)) << errors.str();
        HWND view = ViewWindow(*session, c.view);
        ASSERT_TRUE(view);
        ASSERT_TRUE(Win32Test::SaveWindowPng(view, screen));
        SaveDrawnAlone(view, alone);

        const Win32Test::ImageDifference picture = Win32Test::ComparePngFiles(saved, alone);
        EXPECT_TRUE(picture.sameSize);
        EXPECT_EQ(picture.differingPixels, 0) << saved << " against " << alone;
        const Win32Test::ImageDifference shown = Win32Test::ComparePngFiles(screen, alone);
        EXPECT_TRUE(shown.sameSize);
        EXPECT_EQ(shown.differingPixels, 0) << screen << " against " << alone;
    }
}

} // namespace
