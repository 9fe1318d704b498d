// What the view tests share: the module's classes registered with the stand-in host as the module registers them,
// a recording with the module's document on it, its Table View opened through the document's menu, and the user's
// input into that view: clicks on cells and titles found from the grid's own geometry, typing, keys and buttons.
#pragma once

#include <gtest/gtest.h>

#include <owl/owl_test.h>
#include <win32_test.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/document.h"
#include "tableview/event_grid_control.h"
#include "velmora_test.h"
#include "views/tirova_table_view.h"

namespace ViewsTest {

// Where the pictures and files made for a person go: TIROVA_VIEWS_OUTPUT when set, else a folder under the test
// temp directory.
std::filesystem::path OutputDir();

// The recording of these tests: channels "Tension 1" and "Tension 2" [mN], sampled every 10 ms for 60 s per
// record; sample i of channel c.
constexpr double kInterval = 0.01;
constexpr int kSamples = 6000;
float Sample(int channel, int i);
VelmoraTest::RecordingDesc TestRecording(int records = 1);
// The mean of a channel over the samples [from, to) of a record, as Average computes a response.
double WindowMean(int channel, int from, int to);

// A response as the table shows it (4 significant figures) against the value the test computed.
void ExpectShown(const std::wstring& text, double value, const char* what = "");

// The module's classes registered with the host's registries (the document class, the three view classes and the
// module's message classes), as the module's registration does it.
void RegisterModuleClasses();

class TableViewTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Opens a recording, the module's document on it and the Table View through the document's menu.
    void Open(const VelmoraTest::RecordingDesc& desc = TestRecording());
    void OpenTableView();
    // Runs the document's menu command of that text (without its '&'); false when the menu has none.
    bool RunMenuCommand(const std::wstring& text);
    // Closes everything and starts afresh, for a table of cases that each need a new recording.
    void Restart() {
        TearDown();
        SetUp();
    }

    Tirova::Document* Doc() const { return doc; }
    Tirova::TirovaTableView* View() const;
    TVF_Grid::EventGridControl* Grid() const;
    HWND ViewWindow() const { return View() ? View()->GetHandle() : nullptr; }
    HWND Cells() const;

    // ---- The user's input, in whole-table coordinates (row 0 the titles, column 0 the labels).
    void ClickCell(LONG row, ULONG column, bool shift = false);
    // Column titles and row labels: a left click, or a right click that chooses item (from 1) of the list shown.
    void ClickTitle(ULONG column, bool right = false, UINT item = 0);
    void ClickRowLabel(LONG row, bool right = false, UINT item = 0);
    // Types into the open editor (or the grid, which opens one) and presses Enter.
    void Type(const std::wstring& text);
    // The grid's commit of an edited text, as its editor reports it: for response cells, which the grid offers
    // no editor of its own (their attribute lacks the editable bit).
    void Commit(LONG row, ULONG column, const std::wstring& text);
    // The channel of a channel cell, chosen from the cell's list (the cell is clicked first).
    void ChooseChannel(ULONG column, int channel);
    void PressKey(int vk);
    void ClickButton(int id);
    bool Enabled(int id) const;
    // Builds a table: runs (label, channel from 0) in columns 2 on, doses down column 1.
    void BuildTable(const std::vector<std::pair<std::wstring, int>>& runs, const std::vector<std::wstring>& doses);

    // Marks the dose of (row, column) at time t of the recording (its Mark Dose button), or adds its response over
    // [from, to) seconds (its Add Response button).
    void MarkDoseAt(LONG row, ULONG column, double t);
    void AddResponseAt(LONG row, ULONG column, double from, double to);
    // A range of cells, as a click and a Shift+click select it.
    void SelectCells(LONG row, ULONG column, LONG lastRow, ULONG lastColumn);

    // ---- The recording and the prompts.
    void Select(double from, double to, LONG record = 0);
    void Point(double time, LONG record = 0);
    // The host's Copy, Print or Print Preview command, with the Table View the active view.
    void HostMessage(DWORD id);
    std::vector<Win32Test::PromptRecord> MessageBoxes() const;
    std::vector<std::wstring> CommentTexts() const;

    // ---- The table.
    std::wstring Text(LONG row, ULONG column) const;
    ULONG Attr(LONG row, ULONG column) const;
    LONG Rows() const { return View()->RowCount(); }
    ULONG Columns() const { return View()->ColumnCount(); }

    VelmoraTest::Recording* rec = nullptr;
    IUnknown* document = nullptr; // the module's document as the host holds it
    Tirova::Document* doc = nullptr;
};

} // namespace ViewsTest
