// The Results View as a user works in it, by injected input: run buttons, the options, clicks on points and
// legend rows that jump the Table View to the cell, the fitted-parameter grid, copy (text and picture), print,
// select all, the layout rules and the host's display notification; with a picture of the view of a demo table.
#include <gtest/gtest.h>

#include <owl/dc.h>
#include <owl/owl_test.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "caption_fit.h"
#include "plot_fixture.h"

#include "core/fitted_params_data.h"
#include "tableview/event_grid_control.h"
#include "tableview/grid_column.h"
#include "tableview/grid_pane.h"
#include "tableview/table_view.h"
#include "tableview/table_view_mgr.h"
#include "views/results_view_copy_dlg.h"
#include "views/tirova_results_view.h"
#include "views/tirova_table_view.h"

namespace {

using namespace Tirova;
using PlotTest::OutputDir;
using PlotTest::ResponseText;

const std::vector<std::wstring> kDoses = {L"1e-9", L"3e-9", L"1e-8", L"3e-8", L"1e-7",
                                          L"3e-7", L"1e-6", L"3e-6", L"1e-5"};

ITableViewManager* RealManager() {
    auto* manager = new TVF_TableViewMgr;
    manager->AddRef();
    return static_cast<ITableViewManager*>(manager);
}

// Grid rows of the fitted-parameter tables.
enum Row : unsigned {
    kLabel = 0,
    kBottom = 2,
    kTop = 3,
    kLogEC50 = 4,
    kEC50 = 5,
    kHillSlope = 6,
    kBottomSE = 8,
    kHillSlopeSE = 11,
    kBottomCI = 13,
    kEC50CI = 16,
    kHillSlopeCI = 17,
    kDegreesOfFreedom = 19,
    kRSquared = 20,
    kAnalyzed = 24,
};

double Number(const Qor::String& text) {
    std::wistringstream in(text.wstr());
    double v = std::nan("");
    in >> v;
    return v;
}

class ResultsViewTest : public PlotTest::PlotFixture {
protected:
    void SetUp() override {
        PlotFixture::SetUp();
        // The views' grids are the table-view framework's own windows.
        SetTableViewManagerFactory(&RealManager);
    }
    void TearDown() override {
        // Each view takes its grid and its document slot with it before the document goes.
        for (owl::TWindow* view : {static_cast<owl::TWindow*>(resultsView_), static_cast<owl::TWindow*>(tableView_)})
            if (view) {
                ::DestroyWindow(view->GetHandle());
                delete view;
            }
        resultsView_ = nullptr;
        tableView_ = nullptr;
        PlotFixture::TearDown();
    }

    // Three channels in mN, 20 s at 10 ms.
    void OpenRecording() {
        Open(CoreTest::MakeRecording(3, {{0.01, 2000}}, [](int, int c, size_t i) { return float(c) + 0.001f * i; }));
    }
    // The demo's table: runs on channels 0 to 2 shifted half a decade apart, nine doses, `points` responses each.
    void FillDemo(const std::vector<std::wstring>& labels = {L"Prep 1", L"Prep 2", L"Prep 3"}, size_t points = 9) {
        std::vector<std::vector<std::wstring>> responses(labels.size());
        std::vector<int> channels;
        for (size_t j = 0; j < labels.size(); ++j) {
            channels.push_back(int(j));
            for (size_t i = 0; i < kDoses.size(); ++i)
                responses[j].push_back(i < points
                                           ? ResponseText(std::stod(kDoses[i]), 0.5 * double(j) - 0.5, int(i + 3 * j))
                                           : std::wstring());
        }
        FillTable(labels, kDoses, responses, channels);
        // A cell's channel is its run's, as Add Response leaves it.
        for (size_t j = 0; j < labels.size(); ++j)
            for (size_t i = 0; i < kDoses.size(); ++i)
                Cell(int(i) + 4, int(j) + 2).channel = LONG(j);
    }
    TirovaResultsView* MakeView(int width = 900, int height = 560) {
        resultsView_ =
            new TirovaResultsView(frame.get(), nullptr, nullptr, static_cast<ITirovaDoc*>(doc), nullptr, nullptr);
        resultsView_->Attr.X = resultsView_->Attr.Y = 0;
        resultsView_->Attr.W = width;
        resultsView_->Attr.H = height;
        EXPECT_TRUE(resultsView_->Create());
        Win32Test::PumpUntilIdle();
        return resultsView_;
    }
    TirovaTableView* MakeTableView() {
        tableView_ =
            new TirovaTableView(frame.get(), nullptr, nullptr, static_cast<ITirovaDoc*>(doc), nullptr, nullptr);
        // Below the Results View, in the same frame.
        tableView_->Attr.X = 0;
        tableView_->Attr.Y = 560;
        tableView_->Attr.W = 1000;
        tableView_->Attr.H = 140;
        EXPECT_TRUE(tableView_->Create());
        Win32Test::PumpUntilIdle();
        return tableView_;
    }

    // ---- The user's input
    void ClickRun(int i) {
        HWND window = resultsView_->RunButtonWindow(i)->GetHandle();
        RECT r{};
        ::GetClientRect(window, &r);
        ASSERT_TRUE(::IsWindowVisible(window)) << "button " << i;
        Win32Test::Click(window, r.right / 2, r.bottom / 2);
        Win32Test::PumpUntilIdle();
    }
    void ClickBox(int id) {
        HWND box = resultsView_->CheckBox(id)->GetHandle();
        RECT r{};
        ::GetClientRect(box, &r);
        Win32Test::Click(box, 6, r.bottom / 2);
        Win32Test::PumpUntilIdle();
    }
    void ClickPlot(POINT client) {
        ClickAt(resultsView_->Plot(), client);
        Win32Test::PumpUntilIdle();
    }
    POINT PointPixel(int slot, size_t index) {
        const RunSeries& points = doc->resultsData->curveSeries.at(size_t(slot));
        return PixelOf(resultsView_->Plot(), points.x.at(index), points.y.at(index));
    }
    // Copy with the Copy Results View dialog answered by clicking `choice`, then OK.
    void CopyChoosing(int choice) {
        Win32Test::QueueDialogScript(
            [choice](HWND dialog) {
                for (int id : {choice, IDOK}) {
                    HWND control = ::GetDlgItem(dialog, id);
                    RECT r{};
                    ::GetClientRect(control, &r);
                    Win32Test::Click(control, 6, r.bottom / 2);
                }
            },
            L"Copy Results View");
        EXPECT_EQ(resultsView_->OnCopy(), 0u);
        Win32Test::PumpUntilIdle();
    }

    // Opens the Copy dialog and cancels it: whether it came up with the picture (1206) checked.
    bool CopyDialogStartsOnThePicture() {
        bool picture = false;
        Win32Test::QueueDialogScript(
            [&](HWND dialog) {
                picture = ::SendMessageW(::GetDlgItem(dialog, 1206), BM_GETCHECK, 0, 0) == BST_CHECKED;
                ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            },
            L"Copy Results View");
        resultsView_->OnCopy();
        return picture;
    }

    // ---- What the user sees
    std::wstring ButtonText(int i) { return resultsView_->RunButton(i)->GetText(); }
    bool Pressed(int i) { return resultsView_->RunButton(i)->GetButtonState() == owl::TButtonGadget::Down; }
    bool Shown(owl::TWindow* w) { return ::IsWindowVisible(w->GetHandle()) != 0; }
    Qor::String Grid(unsigned row) { return doc->fittedParams->Text(row, 1); }
    Qor::Bitset& Runs() { return doc->settings->record.shownRuns; }
    static std::wstring ClipboardText() {
        std::wstring text;
        if (::OpenClipboard(nullptr)) {
            if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT))
                if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
                    text = chars;
                    ::GlobalUnlock(data);
                }
            ::CloseClipboard();
        }
        return text;
    }

    TirovaResultsView* resultsView_ = nullptr;
    TirovaTableView* tableView_ = nullptr;
};

// ---- Runs -----------------------------------------------------------------------------------------------------------

TEST_F(ResultsViewTest, RunButtonsShowSelectAndHideTheirRuns) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    ASSERT_EQ(view->RunColumns(), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(Shown(view->RunsLabel()));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Shown(view->RunButtonWindow(i)), i < 3) << i;
    // At first only run 0 is shown; its fitted parameters are on show and its button carries the mark.
    EXPECT_EQ(doc->resultsData->firstSlots[0], 2u);
    EXPECT_EQ(doc->resultsData->firstSlots[1], 0u);
    EXPECT_EQ(ButtonText(0), L"Prep 1 \u2022");
    EXPECT_EQ(ButtonText(1), L"Prep 2");
    EXPECT_TRUE(Pressed(0));
    EXPECT_FALSE(Pressed(1));
    EXPECT_EQ(Grid(kLabel), L"Prep 1");

    // A hidden run: shown and selected.
    ClickRun(1);
    EXPECT_TRUE(Runs().Test(1));
    EXPECT_TRUE(Pressed(1));
    EXPECT_EQ(doc->resultsData->firstSlots[1], 3u);
    EXPECT_EQ(view->Plot()->Model().SelectedSlot(), 1);
    EXPECT_EQ(Grid(kLabel), L"Prep 2");
    EXPECT_EQ(ButtonText(1), L"Prep 2 \u2022");
    EXPECT_EQ(ButtonText(0), L"Prep 1") << "the mark moves with the parameters on show";

    // The selected run: hidden.
    ClickRun(1);
    EXPECT_FALSE(Runs().Test(1));
    EXPECT_FALSE(Pressed(1));
    EXPECT_EQ(doc->resultsData->firstSlots[1], 0u);
    EXPECT_EQ(ButtonText(1), L"Prep 2");

    // Shown and selected again; then a shown run that is not selected is only selected.
    ClickRun(1);
    EXPECT_TRUE(Runs().Test(1));
    EXPECT_EQ(Grid(kLabel), L"Prep 2");
    ClickRun(0);
    EXPECT_TRUE(Runs().Test(0));
    EXPECT_TRUE(Pressed(0));
    EXPECT_EQ(view->Plot()->Model().SelectedSlot(), 0);
    EXPECT_EQ(Grid(kLabel), L"Prep 1");
    EXPECT_EQ(doc->resultsData->firstSlots[0], 2u);
    EXPECT_EQ(doc->resultsData->firstSlots[1], 3u);
}

TEST_F(ResultsViewTest, ALoneRunIsAlwaysShownWithoutButtons) {
    OpenRecording();
    FillDemo({L"Only"});
    Runs().ClearRange(0, 64);
    TirovaResultsView* view = MakeView();
    EXPECT_TRUE(Runs().Test(0)) << "the one run is shown whatever the settings said";
    EXPECT_FALSE(Shown(view->RunsLabel()));
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(Shown(view->RunButtonWindow(i)));
    EXPECT_EQ(doc->resultsData->firstSlots[0], 2u);
    EXPECT_EQ(Grid(kLabel), L"Only");
}

TEST_F(ResultsViewTest, LongRunLabelsAreShortenedOnTheirButtons) {
    EXPECT_EQ(TirovaResultsView::ButtonLabel(Qor::String(L"Fifteen chars!!")).wstr(), L"Fifteen chars!!");
    EXPECT_EQ(TirovaResultsView::ButtonLabel(Qor::String(L"Sixteen chars!!!")).wstr(), L"Sixteen char...");
    OpenRecording();
    FillDemo({L"Sixteen chars!!!", L"B"});
    MakeView();
    EXPECT_EQ(ButtonText(0), L"Sixteen char... \u2022");
    EXPECT_EQ(Grid(kLabel), L"Sixteen chars!!!") << "the grid keeps the whole label";
}

// Bits of the run set at or above the number of runs name no run: they are cleared, so that nothing counts them as
// shown and a run added later does not come up shown.
TEST_F(ResultsViewTest, StaleRunBitsAreClearedAndNeverCountAsShownRuns) {
    OpenRecording();
    FillDemo({L"A", L"B"});
    for (unsigned bit : {0u, 1u, 2u, 5u, 40u})
        Runs().Set(bit);
    TirovaResultsView* view = MakeView();
    EXPECT_EQ(Runs().Count(), 2);
    EXPECT_FALSE(Runs().Test(2));
    EXPECT_FALSE(Runs().Test(40));

    // Hiding a run leaves the tables as they are: no phantom shown run makes them empty.
    ClickRun(1); // selects
    ClickRun(1); // hides
    EXPECT_EQ(Runs().Count(), 1);
    EXPECT_EQ(doc->fittedParamsCopy->Text(0, 1), L"A");
    // The Copy dialog counts the runs shown, not stale bits: none shown opens it on the picture.
    ClickRun(0); // run 0 became the selected run when run 1 went: this hides it
    EXPECT_EQ(Runs().Count(), 0);
    view->lastCopyChoice = CopyFittedParamsChoice;
    EXPECT_TRUE(CopyDialogStartsOnThePicture());

    // A third run added later starts hidden.
    doc->SetCellText(1, 4, Qor::String(L"C"));
    view->Refresh();
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(view->RunColumns().size(), 3u);
    EXPECT_FALSE(Runs().Test(2));
    EXPECT_FALSE(Pressed(2));
    EXPECT_EQ(doc->resultsData->firstSlots[2], 0u);
}

// ---- Options --------------------------------------------------------------------------------------------------------

TEST_F(ResultsViewTest, NormalisingScalesThePlotAndDisablesSetBottomToZero) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    EXPECT_FALSE(Shown(view->CheckBox(TirovaResultsView::IDC_BOTTOM_TO_ZERO))) << "kept hidden";
    EXPECT_FALSE(Shown(view->CheckBox(TirovaResultsView::IDC_SHOW_LEGEND)));
    const size_t changes = rec->StreamChanges().size();
    ClickBox(TirovaResultsView::IDC_NORMALIZE);
    EXPECT_TRUE(doc->Settings()->normalize);
    EXPECT_TRUE(doc->settings->dirty);
    EXPECT_GT(rec->StreamChanges().size(), changes) << "the host learns of the change";
    EXPECT_FALSE(view->CheckBox(TirovaResultsView::IDC_BOTTOM_TO_ZERO)->IsWindowEnabled());
    EXPECT_EQ(view->Plot()->GetDrawer()->GetYUnits(), L"%");
    // Points are in per cent of the fitted span.
    const RunSeries& points = doc->resultsData->curveSeries.at(0);
    ASSERT_EQ(points.y.size(), 9u);
    EXPECT_NEAR(points.y.front(), 0.0, 5.0);
    EXPECT_NEAR(points.y.back(), 100.0, 5.0);

    ClickBox(TirovaResultsView::IDC_NORMALIZE);
    EXPECT_FALSE(doc->Settings()->normalize);
    EXPECT_TRUE(view->CheckBox(TirovaResultsView::IDC_BOTTOM_TO_ZERO)->IsWindowEnabled());
    EXPECT_EQ(view->Plot()->GetDrawer()->GetYUnits(), L"mN");
}

// Reading the fit: best-fit values, standard errors, confidence intervals and goodness of fit; a free Hill slope
// needs four points, a fixed one three.
TEST_F(ResultsViewTest, TheGridShowsTheFitAndFitFailedBelowEnoughPoints) {
    OpenRecording();
    FillDemo({L"Full", L"Four", L"Three"});
    // Run 1 keeps the four responses about its EC50 (doses 1e-8 to 3e-7), run 2 three of them.
    for (int r = 4; r < 13; ++r) {
        if (r < 6 || r > 9)
            SetResponse(r, 3, L"");
        if (r < 6 || r > 8)
            SetResponse(r, 4, L"");
    }
    MakeView();
    EXPECT_NEAR(Number(Grid(kBottom)), 10.0, 1.5);
    EXPECT_NEAR(Number(Grid(kTop)), 90.0, 1.5);
    const double logEC50 = Number(Grid(kLogEC50));
    EXPECT_NEAR(logEC50, -7.5, 0.05);
    EXPECT_NEAR(Number(Grid(kEC50)), std::pow(10.0, logEC50), 1e-3 * std::pow(10.0, logEC50));
    EXPECT_NE(Grid(kEC50).wstr().find(L"e-008"), std::wstring::npos) << Grid(kEC50).wstr();
    EXPECT_NEAR(Number(Grid(kHillSlope)), 1.0, 0.1);
    EXPECT_GT(Number(Grid(kBottomSE)), 0.0);
    EXPECT_GT(Number(Grid(kHillSlopeSE)), 0.0);
    // "low to high" around the value.
    const std::wstring ci = Grid(kBottomCI).wstr();
    const size_t to = ci.find(L" to ");
    ASSERT_NE(to, std::wstring::npos) << ci;
    EXPECT_LT(Number(Qor::String(ci.substr(0, to))), Number(Grid(kBottom)));
    EXPECT_GT(Number(Qor::String(ci.substr(to + 4))), Number(Grid(kBottom)));
    EXPECT_NE(Grid(kEC50CI).wstr().find(L" to "), std::wstring::npos);
    EXPECT_EQ(Grid(kDegreesOfFreedom), L"5");
    EXPECT_GT(Number(Grid(kRSquared)), 0.99);
    EXPECT_EQ(Grid(kAnalyzed), L"9");

    // Below four points a free slope cannot be fitted: the points stay, the parameters are empty.
    ClickRun(1);
    EXPECT_EQ(Grid(kLabel), L"Four (FIT FAILED)");
    ClickRun(2);
    EXPECT_EQ(Grid(kLabel), L"Three (FIT FAILED)");
    EXPECT_EQ(Grid(kBottom), L"");
    EXPECT_EQ(Grid(kAnalyzed), L"3");
    EXPECT_EQ(doc->resultsData->curveSeries.at(2).x.size(), 3u);

    // Fixing the Hill slope at 1.0 leaves three parameters to fit.
    const size_t changes = rec->StreamChanges().size();
    ClickBox(TirovaResultsView::IDC_FIX_HILL_SLOPE);
    EXPECT_TRUE(doc->Settings()->fixHillSlope);
    EXPECT_GT(rec->StreamChanges().size(), changes);
    ClickRun(1); // selects run 1
    EXPECT_EQ(Grid(kLabel), L"Four");
    EXPECT_EQ(Number(Grid(kHillSlope)), 1.0);
    EXPECT_FALSE(std::isnan(Number(Grid(kBottom))));
    ClickRun(0);
    EXPECT_EQ(Grid(kLabel), L"Full");
    EXPECT_EQ(Number(Grid(kHillSlope)), 1.0) << "every run is fitted with the slope fixed";
}

// ---- Clicks ---------------------------------------------------------------------------------------------------------

TEST_F(ResultsViewTest, ClickingAPointJumpsTheTableViewToItsCell) {
    OpenRecording();
    FillDemo();
    TirovaTableView* table = MakeTableView();
    TirovaResultsView* view = MakeView();
    ClickRun(2); // run 2 shown and selected too
    ClickRun(0); // run 0 selected again
    ASSERT_EQ(doc->resultsData->curveSeries.at(2).x.size(), 9u);

    ClickPlot(PointPixel(2, 4));
    EXPECT_EQ(table->row, 8) << "the fifth dose";
    EXPECT_EQ(table->column, 4u) << "of the third run";
    EXPECT_TRUE(table->cellValid);
    EXPECT_EQ(Grid(kLabel), L"Prep 3");
    EXPECT_EQ(ButtonText(2), L"Prep 3 \u2022");
    EXPECT_EQ(view->Plot()->MarkerFactor(), 3) << "the point is highlighted, large at first";
    EXPECT_EQ(doc->cellAnalysis->row, 8);
    EXPECT_EQ(doc->cellAnalysis->column, 4);

    ClickPlot(PointPixel(0, 0));
    EXPECT_EQ(table->row, 4);
    EXPECT_EQ(table->column, 2u);
    EXPECT_EQ(Grid(kLabel), L"Prep 1");
}

// A legend row selects the run drawn in it, whatever runs before it are hidden.
TEST_F(ResultsViewTest, ALegendRowShowsTheRunDrawnInIt) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    ClickRun(1);
    ClickRun(2);
    ClickRun(0); // selects run 0
    ClickRun(0); // hides it: the legend's rows are runs 1 and 2
    ASSERT_EQ(view->Plot()->LegendSlots(), (std::vector<int>{1, 2}));
    const MGraph1::XYCLegendState box = view->Plot()->Legend();
    ClickPlot(POINT{box.left + 2, box.top + box.rowHeight + box.rowHeight / 2});
    EXPECT_EQ(Grid(kLabel), L"Prep 3");
    EXPECT_EQ(view->Plot()->Model().SelectedSlot(), 2);
    ClickPlot(POINT{box.left + 2, box.top + box.rowHeight / 2});
    EXPECT_EQ(Grid(kLabel), L"Prep 2");
}

// A response range restored from the document holds until the user changes the response scale: normalising (or
// leaving it) then rescales the plot as in a new document, while the restored dose domain stays.
TEST_F(ResultsViewTest, ARestoredRangeGivesWayWhenTheUserChangesTheScale) {
    struct Range {
        double low, high;
    };
    auto rangeOf = [](TirovaResultsView* view) {
        Range r{};
        view->Plot()->GetDrawer()->GetRange(&r.low, &r.high);
        return r;
    };
    auto settle = [] {
        for (int tick = 0; tick < 4; ++tick) {
            Win32Test::AdvanceTime(25);
            Win32Test::PumpUntilIdle();
        }
    };
    // What a new document shows before and after each click of "Normalize graphs".
    std::vector<Range> fresh;
    {
        OpenRecording();
        FillDemo();
        TirovaResultsView* view = MakeView();
        settle();
        for (int click = 0; click < 2; ++click) {
            ClickBox(TirovaResultsView::IDC_NORMALIZE);
            settle();
            fresh.push_back(rangeOf(view));
        }
        TearDown();
        SetUp();
    }
    ASSERT_LT(fresh[0].low, 0.0);
    ASSERT_GT(fresh[0].high, 100.0);

    for (int box : {TirovaResultsView::IDC_NORMALIZE, TirovaResultsView::IDC_BOTTOM_TO_ZERO}) {
        SCOPED_TRACE(box == TirovaResultsView::IDC_NORMALIZE ? "normalize" : "bottom to zero");
        OpenRecording();
        FillDemo();
        doc->settings->record.axisRangesLoaded = true; // as a document of the current version loads them
        doc->settings->record.axisRanges[0] = -12.0;
        doc->settings->record.axisRanges[1] = -2.0;
        doc->settings->record.axisRanges[2] = 0.25;
        doc->settings->record.axisRanges[3] = 3.25;
        TirovaResultsView* view = MakeView();
        settle();
        EXPECT_EQ(rangeOf(view).low, 0.25);
        EXPECT_EQ(rangeOf(view).high, 3.25);
        for (int click = 0; click < 2; ++click) {
            // "Set bottom to zero" is kept hidden; its command still applies.
            if (box == TirovaResultsView::IDC_NORMALIZE)
                ClickBox(box);
            else
                ::SendMessageW(view->CheckBox(box)->GetHandle(), BM_CLICK, 0, 0);
            settle();
            const Range now = rangeOf(view);
            EXPECT_FALSE(now.low == 0.25 && now.high == 3.25) << "click " << click;
            if (box == TirovaResultsView::IDC_NORMALIZE) {
                EXPECT_NEAR(now.low, fresh[size_t(click)].low, 1e-9) << "click " << click;
                EXPECT_NEAR(now.high, fresh[size_t(click)].high, 1e-9) << "click " << click;
            }
        }
        double low, high;
        view->Plot()->GetDrawer()->GetDomain(&low, &high);
        EXPECT_EQ(low, -12.0);
        EXPECT_EQ(high, -2.0);
        EXPECT_TRUE(doc->Settings()->AxisRangesLocked()) << "the Analysis Plot keeps its restored ranges";
        TearDown();
        SetUp();
    }
}

// ---- Copy, print, select all
// ------------------------------------------------------------------------------------------

TEST_F(ResultsViewTest, CopyingParametersPutsEveryShownCurveOnTheClipboard) {
    OpenRecording();
    FillDemo({L"A", L"B", L"C"}, 5);
    TirovaResultsView* view = MakeView();
    ClickRun(1);
    ClickRun(2);
    // The tables are emptied (a row deletion does this) while run 0 is hidden: slot 0 stays empty and slots 1
    // and 2 are filled again by the next drawing.
    ClickRun(0);
    ClickRun(0);
    doc->DeleteRow(TVF_MainGridFlag, 12);
    view->Refresh();
    Win32Test::PumpUntilIdle();
    ASSERT_EQ(doc->fittedParamsCopy->Text(0, 1), L"");
    ASSERT_EQ(doc->fittedParamsCopy->Text(0, 3), L"C");

    CopyChoosing(1208);
    EXPECT_EQ(view->LastCopyChoice(), CopyFittedParamsChoice);
    std::wstring expected;
    for (unsigned r = 0; r < FittedParamsData::kRows; ++r)
        expected += doc->fittedParamsCopy->Text(r, 0).wstr() + L"\t" + doc->fittedParamsCopy->Text(r, 2).wstr() +
                    L"\t" + doc->fittedParamsCopy->Text(r, 3).wstr() + L"\r\n";
    const std::wstring text = ClipboardText();
    EXPECT_EQ(text, expected) << "both labelled curves, the empty slot left out";
    EXPECT_EQ(text.substr(0, 5), L"\tB\tC\r");
    EXPECT_NE(text.find(L"\r\nAnalyzed\t5\t5\r\n"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");

    // The grid's "Copy Fitted Parameters" copies the same text without asking.
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    EXPECT_EQ(view->OnListItemChosen(0x8, 2, 3, 1, 0), S_OK);
    EXPECT_EQ(ClipboardText(), expected);
    EXPECT_EQ(view->OnListItemChosen(0x8, 1, 3, 1, 0), E_NOTIMPL);
}

// A right click on the fitted parameters offers "Copy Fitted Parameters", which copies every fitted curve; the
// table itself still answers that it has no lists.
TEST_F(ResultsViewTest, TheGridsContextListCopiesTheFittedParameters) {
    OpenRecording();
    FillDemo({L"A", L"B"}, 5);
    TirovaResultsView* view = MakeView();
    ClickRun(1);
    Win32Test::PumpUntilIdle();
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    ASSERT_EQ(view->OnListItemChosen(0x8, 2, 3, 1, 0), S_OK);
    const std::wstring expected = ClipboardText();
    ASSERT_NE(expected.find(L"BOTTOM"), std::wstring::npos);
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();

    auto* manager = dynamic_cast<TVF_TableViewMgr*>(doc->resultsManager);
    ASSERT_TRUE(manager && manager->view);
    TVF_Grid::GridPane* pane = manager->view->MainGrid()->pane;
    const TVF_Grid::GridColumn* column = pane->Column(0);
    ASSERT_NE(column, nullptr);
    Win32Test::ClearPromptLog();
    Win32Test::QueueMenuChoice(1);
    Win32Test::Click(pane->GetHandle(), column->x + column->width / 2 - pane->hOffset, 2 * pane->rowHeight + 4,
                     Win32Test::Button::Right);
    Win32Test::PumpUntilIdle();
    std::vector<std::wstring> offered;
    for (const auto& prompt : Win32Test::PromptLog())
        if (prompt.kind == Win32Test::PromptKind::PopupMenu)
            for (const auto& item : prompt.items)
                offered.push_back(item.text);
    EXPECT_EQ(offered, std::vector<std::wstring>{L"Copy Fitted Parameters"});
    EXPECT_EQ(ClipboardText(), expected);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);

    ULONG count = 0;
    EXPECT_EQ(static_cast<IListGenerator*>(doc->fittedParams)->GetListKind(0, 3, 1, &count), E_FAIL);
    EXPECT_EQ(count, 1u);
}

TEST_F(ResultsViewTest, CopyingThePictureGivesTheGraphsAsAMetafile) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    ClickRun(1);
    CopyChoosing(1206);
    EXPECT_EQ(view->LastCopyChoice(), CopyGraphsAsImageChoice);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    auto* picture = static_cast<HENHMETAFILE>(::GetClipboardData(CF_ENHMETAFILE));
    const bool metafilePicture = ::GetClipboardData(CF_METAFILEPICT) != nullptr;
    ::CloseClipboard();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(metafilePicture);
    Canvas canvas(640, 400);
    RECT all{0, 0, 640, 400};
    ASSERT_TRUE(::PlayEnhMetaFile(canvas.dc, picture, &all));
    EXPECT_GT(PlotTest::CountPixels(canvas, RGB(0, 0, 255), 1), 50) << "the first run's blue points and curve";
    PlotTest::SavePicture(canvas, "results-view-copied-picture.png");
    // The next Copy starts on the picture.
    EXPECT_TRUE(CopyDialogStartsOnThePicture());
}

TEST_F(ResultsViewTest, PrintingWritesTheGraphsAndClearsTheGridSelection) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    CoreTest::CommandState state;
    view->QuerySelectAllState(&state);
    EXPECT_EQ(state.enabled, VARIANT_BOOL(0xFFFF));
    EXPECT_EQ(view->OnSelectAll(), 1u);
    auto* manager = dynamic_cast<TVF_TableViewMgr*>(doc->resultsManager);
    ASSERT_TRUE(manager && manager->view);
    const TVF_Grid::GridSelection& selection = *manager->view->MainGrid()->selection;
    ASSERT_TRUE(selection.HasSelection());
    EXPECT_EQ(selection.Ranges().firstRow, 1) << "every row but the label row";
    EXPECT_EQ(selection.Ranges().endRow, 25);

    const std::string pdf = (OutputDir() / "results-view-printed.pdf").string();
    VelmoraTest::SetPrintOutput(pdf);
    const size_t before = VelmoraTest::PrintRequests().size();
    EXPECT_EQ(view->OnPrint(), 1u) << "the grid may print too";
    VelmoraTest::SetPrintOutput(std::string());
    const auto requests = VelmoraTest::PrintRequests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().output, pdf);
    EXPECT_EQ(requests.back().pages, 1u);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    EXPECT_FALSE(selection.HasSelection());

    // A preview draws the same page and clears the selection too.
    view->OnSelectAll();
    EXPECT_EQ(view->OnPrintPreview(), 1u);
    ASSERT_EQ(VelmoraTest::PrintRequests().size(), before + 2);
    EXPECT_TRUE(VelmoraTest::PrintRequests().back().preview);
    EXPECT_FALSE(selection.HasSelection());
}

// ---- Layout and the host
// ------------------------------------------------------------------------------------------------

TEST_F(ResultsViewTest, LayoutFollowsTheWidth) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    owl::TCheckBox* fix = view->CheckBox(TirovaResultsView::IDC_FIX_HILL_SLOPE);
    struct Case {
        int width;
        bool fixShown;
        int gridX;
        int plotRight;
    } cases[] = {{245, false, 8, 245 - 333}, {246, true, 8, 246 - 333}, {300, true, 8, -33}, {900, true, 575, 567}};
    for (const Case& c : cases) {
        view->MoveWindow(0, 0, c.width, 500, true);
        Win32Test::PumpUntilIdle();
        EXPECT_EQ(Shown(fix), c.fixShown) << c.width;
        RECT grid{};
        ::GetWindowRect(view->GridWindow(), &grid);
        POINT corner{grid.left, grid.top};
        ::ScreenToClient(view->GetHandle(), &corner);
        EXPECT_EQ(corner.x, c.gridX) << c.width;
        EXPECT_EQ(corner.y, 39);
        RECT plot{};
        ::GetWindowRect(view->Plot()->GetHandle(), &plot);
        EXPECT_EQ(plot.right - plot.left, std::max(c.plotRight - 8, 0)) << c.width;
    }
    LONG size[2] = {0, 0};
    view->OnPreferredSize(size);
    EXPECT_EQ(size[0], 512);
    EXPECT_EQ(size[1], 196);
}

// Every caption the two views lay out fits its control in the control's font: a check box's text beside its box, a
// button's inside its focus rectangle, a label's in its rectangle; a caption that did not would be clipped ("Normalize
// graph"). The Results View is as narrow as it gets with all its options shown.
TEST_F(ResultsViewTest, EveryCaptionOfTheViewsFitsItsControl) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    TirovaTableView* table = MakeTableView();
    for (int width : {246, 900}) {
        view->MoveWindow(0, 0, width, 500, true);
        Win32Test::PumpUntilIdle();
        SCOPED_TRACE(width);
        std::vector<ViewsTest::CaptionSpace> captions = ViewsTest::Captions(view->GetHandle());
        std::vector<std::wstring> texts;
        for (const auto& c : captions)
            texts.push_back(c.text);
        for (const wchar_t* expected : {L"Normalize graphs", L"Fix Hill slope at 1.0", L"Runs:"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << "not measured";
        auto tooBig = ViewsTest::ThoseThatDoNotFit(captions);
        EXPECT_TRUE(tooBig.empty()) << ViewsTest::Describe(tooBig);
    }
    auto buttonsFit = [](TirovaTableView* tableView, std::vector<const wchar_t*> expected) {
        std::vector<ViewsTest::CaptionSpace> buttons = ViewsTest::Captions(tableView->GetHandle());
        std::vector<std::wstring> texts;
        for (const auto& c : buttons)
            texts.push_back(c.text);
        for (const wchar_t* text : expected)
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << "not measured";
        auto tooBig = ViewsTest::ThoseThatDoNotFit(buttons);
        EXPECT_TRUE(tooBig.empty()) << ViewsTest::Describe(tooBig);
    };
    buttonsFit(table, {L"Settings...", L"Mark Dose", L"Add Response", L"Delete", L"Recalculate"});
    // The German texts in the same buttons.
    ::DestroyWindow(table->GetHandle());
    delete table;
    VelmoraTest::SetUILanguage(0x0407);
    OwlTest::SetApplicationLanguage(0x0407);
    table = tableView_ = MakeTableView();
    buttonsFit(table, {L"Optionen...", L"Dosis markieren", L"Antwort hinzuf\u00fcgen", L"L\u00f6schen", L"Berechnen"});
    VelmoraTest::SetUILanguage(0x0409);
    OwlTest::RemoveTestApplication();
}

TEST_F(ResultsViewTest, TheHostsDisplayNotificationRestylesTheGraphsGrid) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    view->AddSubject(rec->Subject());
    ASSERT_TRUE(view->Plot()->GetDrawer()->GetDisplayInfo().visible);
    VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_9, 0);
    VelmoraTest::SetDisplayProperty(VYN_PROP_GRID_E, 2);
    rec->Subject()->Notify(VelmoraTest::RecordingNotificationId(7), nullptr);
    EXPECT_TRUE(view->Plot()->GetDrawer()->GetDisplayInfo().visible) << "another notification changes nothing";
    rec->Subject()->Notify(VelmoraTest::RecordingNotificationId(8), nullptr);
    EXPECT_FALSE(view->Plot()->GetDrawer()->GetDisplayInfo().visible) << "the grid is hidden";
    EXPECT_EQ(view->Plot()->GetDrawer()->GetDisplayInfo().style, 2);
    view->RemoveSubject(rec->Subject());
}

// Repainting the view neither refits nor starts another drawing: the fits ran once for the data.
TEST_F(ResultsViewTest, RepaintsOfUnchangedDataDoNotRefit) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView();
    ClickRun(1);
    ClickRun(2);
    const int fits = view->Plot()->FitCount();
    const int passes = view->Plot()->PassCount();
    for (int i = 0; i < 3; ++i) {
        ::InvalidateRect(view->GetHandle(), nullptr, TRUE);
        ::InvalidateRect(view->Plot()->GetGraphWindow()->GetHandle(), nullptr, TRUE);
        Win32Test::PumpUntilIdle();
    }
    EXPECT_EQ(view->Plot()->FitCount(), fits);
    EXPECT_LE(view->Plot()->PassCount(), passes + 3) << "one drawing a repaint";
}

// ---- The picture
// ------------------------------------------------------------------------------------------------------

TEST_F(ResultsViewTest, SnapshotOfTheDemoTable) {
    OpenRecording();
    FillDemo();
    TirovaResultsView* view = MakeView(900, 560);
    ClickRun(1);
    ClickRun(2);
    ClickPlot(PointPixel(1, 4));
    Win32Test::AdvanceTime(60);
    Win32Test::PumpUntilIdle();
    ASSERT_TRUE(Win32Test::SaveWindowPng(view->GetHandle(), (OutputDir() / "results-view.png").string()));
}

} // namespace
