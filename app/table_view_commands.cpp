// The script commands of the Table View: what a user does in it, with the mouse and the keyboard. Cells are
// clicked in its grid and typed into, its buttons pressed, cells cleared with Delete or Backspace, rows and
// columns inserted and deleted from the title lists, the table copied, printed and saved as a picture.
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "velmora_test.h"
#include "win32_test.h"

namespace {

using Args = std::vector<std::string>;

// The Table View's buttons.
constexpr int kSettingsButton = 1000;
constexpr int kMarkDoseButton = 1001;
constexpr int kAddResponseButton = 1002;
constexpr int kDeleteButton = 1003;
constexpr int kRecalculateButton = 1004;
constexpr int kHelpButton = 9;

// The grid's geometry as the Table View sets it up: rows 16 pixels high, columns at their default width of 90
// pixels with a grid line after each (a script has no way to resize them).
constexpr int kRowHeight = 16;
constexpr int kColumnPitch = 91;
constexpr int kColumnWidth = 90;

// The Table View, brought to the front of the views that share the recording's frame, as the user does before
// working in it.
HWND RequireTableView(Session& s, std::string& error) {
    if (!s.RequireDocument(error))
        return nullptr;
    HWND view = ViewWindow(s, L"Tirova Table View");
    if (!view)
        error = "no Table View is open (menu \"Table View\" opens one)";
    else
        BringWindowToTop(view);
    return view;
}

// A window's class name, lower-cased (class names are compared without regard to case).
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::wstring lower = name;
    for (wchar_t& ch : lower)
        ch = wchar_t(std::towlower(wint_t(ch)));
    return lower;
}

// The first visible descendant of a window class (given in lower case), depth first.
HWND FindVisible(HWND parent, const wchar_t* className) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        if (ClassOf(child) == className)
            return child;
        if (HWND inner = FindVisible(child, className))
            return inner;
    }
    return nullptr;
}

// The main grid of the Table View: its control and the panes of its cells, row labels and column titles.
struct Grid {
    HWND control = nullptr;
    HWND cells = nullptr;
    HWND rowLabels = nullptr;
    HWND titles = nullptr;
    HWND vBar = nullptr;
    HWND hBar = nullptr;
};

bool FindGrid(HWND view, Grid& grid, std::string& error) {
    grid.control = FindVisible(view, L"gridcontrol");
    if (!grid.control) {
        error = "the Table View shows no grid";
        return false;
    }
    grid.cells = FindVisible(grid.control, L"gridpane");
    grid.rowLabels = FindVisible(grid.control, L"gridrownumbers");
    grid.titles = FindVisible(grid.control, L"gridtitlebar");
    for (HWND child = GetWindow(grid.control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == L"scrollbar" && IsWindowVisible(child))
            (GetWindowLongW(child, GWL_STYLE) & SBS_VERT ? grid.vBar : grid.hBar) = child;
    if (!grid.cells || !grid.rowLabels || !grid.titles) {
        error = "the Table View's grid has no cells";
        return false;
    }
    return true;
}

int ScrollPosition(HWND bar) {
    if (!bar)
        return 0;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &info);
    return info.nPos;
}

int ClientHeight(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r.bottom - r.top;
}

int ClientWidth(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r.right - r.left;
}

// A row and a column as the Table View shows them: dose rows numbered from 1, header rows by name, columns by
// their letters.
std::string RowName(int row) {
    static const char* const headers[] = {"the title row", "the label row", "the repeat row", "the channel row"};
    return row >= 0 && row < 4 ? headers[row] : "dose row " + std::to_string(row - 3);
}

std::string ColumnName(int column) {
    if (column < 1)
        return "the row labels";
    return "column " + std::string(size_t((column - 1) / 26 + 1), char('A' + (column - 1) % 26));
}

// Drags the vertical bar's thumb to a position, as a user does: the bar reports the tracked position while the
// thumb moves, then the position where it was let go.
void DragThumb(HWND bar, int position) {
    Win32Test::ScrollBarAction(bar, SB_THUMBTRACK, position);
    Win32Test::ScrollBarAction(bar, SB_THUMBPOSITION, position);
}

// Scrolls the grid as a user drags its scroll bars, until the row (from 1) and the column position (from 1) are
// in view; then gives their point in the cell pane. A row of 0 is the column titles, a column of 0 the labels.
bool PointOf(Grid& grid, int row, int column, POINT& point, std::string& error) {
    const int visibleRows = std::max(ClientHeight(grid.cells) / kRowHeight, 1);
    if (row >= 1 && grid.vBar) {
        const int top = ScrollPosition(grid.vBar);
        if (row - 1 < top || row - 1 >= top + visibleRows - 1)
            DragThumb(grid.vBar, std::max(row - visibleRows / 2, 0));
    }
    if (column >= 1 && grid.hBar) {
        for (int guard = 0; guard < 1000; ++guard) {
            const int x = (column - 1) * kColumnPitch - ScrollPosition(grid.hBar);
            if (x < 0)
                Win32Test::ScrollBarAction(grid.hBar, SB_LINEUP);
            else if (x + kColumnWidth > ClientWidth(grid.cells) && x > 0)
                Win32Test::ScrollBarAction(grid.hBar, SB_LINEDOWN);
            else
                break;
        }
    }
    const int top = ScrollPosition(grid.vBar);
    point.x = column >= 1 ? (column - 1) * kColumnPitch - ScrollPosition(grid.hBar) + kColumnWidth / 2 : 4;
    point.y = row >= 1 ? (row - 1 - top) * kRowHeight + kRowHeight / 2 : ClientHeight(grid.titles) / 2;
    if (row >= 1 && (point.y < 0 || point.y >= ClientHeight(grid.cells))) {
        error = RowName(row) + " cannot be scrolled into view";
        return false;
    }
    if (column >= 1 && (point.x < 0 || point.x >= ClientWidth(grid.cells))) {
        error = ColumnName(column) + " cannot be scrolled into view";
        return false;
    }
    return true;
}

// A point that PointOf gave, in the window that takes the click: the cells themselves, the column titles above
// them (their x is the cells' x), or the row labels beside them (their y is the cells' y).
POINT InWindow(const Grid& grid, HWND target, POINT p) {
    if (target == grid.cells)
        return p;
    POINT at = p;
    MapWindowPoints(grid.cells, target, &at, 1);
    if (target == grid.titles)
        at.y = ClientHeight(grid.titles) / 2;
    else
        at.x = 4;
    return at;
}

// A row of the table: a dose row from 1, or a header row by name; a column by its letters (A is the doses').
bool ParseCell(const std::string& rowText, const std::string& columnText, int& row, int& column, std::string& error) {
    const std::string r = Lower(rowText);
    long n = 0;
    if (r == "title")
        row = 0;
    else if (r == "label")
        row = 1;
    else if (r == "repeat")
        row = 2;
    else if (r == "channel")
        row = 3;
    else if (ParseCount(rowText, n))
        row = int(n) + 3;
    else {
        error = "a row is a dose row from 1, or title, label, repeat or channel";
        return false;
    }
    std::string letters = Lower(columnText);
    if (letters.empty() || letters.find_first_not_of(letters[0]) != std::string::npos || letters[0] < 'a' ||
        letters[0] > 'z') {
        error = "a column is given by its letters (A, B, ..., Z, AA, BB, ...)";
        return false;
    }
    column = (letters[0] - 'a') + 1 + 26 * int(letters.size() - 1);
    return true;
}

// The answers to queue for a step's message boxes, in the order they will be asked.
bool QueueAnswers(const Args& a, size_t from, std::string& error) {
    std::vector<int> answers;
    for (size_t i = from; i < a.size(); ++i) {
        const std::string t = Lower(a[i]);
        if (t == "yes")
            answers.push_back(IDYES);
        else if (t == "no")
            answers.push_back(IDNO);
        else if (t == "ok")
            answers.push_back(IDOK);
        else {
            error = "an answer is yes, no or ok";
            return false;
        }
    }
    for (int answer : answers)
        Win32Test::QueueMessageBoxAnswer(answer);
    return true;
}

// ---- Clicks and typing ------------------------------------------------------------------------------------------

bool ClickCell(Session& s, const Args& a, size_t at, bool shift, std::string& e) {
    int row = 0, column = 0;
    if (!ParseCell(a[at], a[at + 1], row, column, e))
        return false;
    HWND view = RequireTableView(s, e);
    Grid grid;
    POINT p{};
    if (!view || !FindGrid(view, grid, e) || !PointOf(grid, row, column, p, e))
        return false;
    if (shift)
        Win32Test::KeyDown(VK_SHIFT);
    HWND target = row == 0 ? grid.titles : column == 0 ? grid.rowLabels : grid.cells;
    const POINT click = InWindow(grid, target, p);
    Win32Test::Click(target, click.x, click.y);
    if (shift)
        Win32Test::KeyUp(VK_SHIFT);
    Win32Test::PumpUntilIdle();
    return true;
}

// Types into the current cell as a user does: into its editor when one is open, else into the grid, which opens
// one; then Enter. In a channel cell the text is a channel number from 1, chosen from the cell's list.
bool EnterText(Session& s, const std::string& text, std::string& e) {
    HWND view = RequireTableView(s, e);
    Grid grid;
    if (!view || !FindGrid(view, grid, e))
        return false;
    HWND focus = GetFocus();
    const bool inGrid = focus && (focus == grid.cells || IsChild(grid.cells, focus));
    if (!inGrid) {
        SetFocus(grid.cells);
        Win32Test::PumpUntilIdle();
        focus = GetFocus();
    }
    HWND editor = focus != grid.cells ? focus : nullptr;
    HWND combo = editor && ClassOf(editor) == L"combobox" ? editor : editor ? GetParent(editor) : nullptr;
    if (combo && ClassOf(combo) == L"combobox") {
        long n = 0;
        const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        if (!ParseCount(text, n) || n > long(count)) {
            e = "a channel is a number from 1 to " + std::to_string(long(count));
            return false;
        }
        Win32Test::ChooseComboItem(combo, int(n - 1));
    } else {
        Win32Test::TypeText(FromUtf8(text));
        // Typing opens the grid's editor on a cell that it edits; elsewhere the keys do nothing, and Enter would
        // only move on.
        HWND now = GetFocus();
        if (!text.empty() && (!now || now == grid.cells || !IsChild(grid.cells, now))) {
            e = "the grid opened no editor for the text: the current cell is not one that is typed into (row "
                "numbers, column titles and repeat labels are not), or no single cell is selected";
            return false;
        }
    }
    Win32Test::PressKey(VK_RETURN);
    Win32Test::PumpUntilIdle();
    return true;
}

// A button of the Table View; Mark Dose and Add Response say what they need when they are disabled.
bool PressButton(HWND view, int id, const char* name, std::string& error) {
    if (ClickButton(view, id, name, error))
        return true;
    if ((id == kMarkDoseButton || id == kAddResponseButton) && error.find("disabled") != std::string::npos)
        error += " (it needs a current data cell of a run and a selection on its channel)";
    return false;
}

// A key pressed in the grid (its focus kept where the user left it inside the grid).
bool PressInGrid(Session& s, int vk, std::string& e) {
    HWND view = RequireTableView(s, e);
    Grid grid;
    if (!view || !FindGrid(view, grid, e))
        return false;
    HWND focus = GetFocus();
    if (!focus || (focus != grid.cells && !IsChild(grid.cells, focus)))
        SetFocus(grid.cells);
    Win32Test::PumpUntilIdle();
    Win32Test::PressKey(vk);
    Win32Test::PumpUntilIdle();
    return true;
}

// The title list of a row label or a column title, as a right click shows it, with one item chosen.
bool TitleMenu(Session& s, bool ofColumn, const std::string& place, const std::string& item, std::string& e) {
    HWND view = RequireTableView(s, e);
    Grid grid;
    if (!view || !FindGrid(view, grid, e))
        return false;
    int row = 0, column = 0;
    if (!(ofColumn ? ParseCell("title", place, row, column, e) : ParseCell(place, "a", row, column, e)))
        return false;
    column = ofColumn ? column : 0;
    const std::string which = Lower(item);
    if (which != "insert" && which != "delete") {
        e = "the item is insert or delete";
        return false;
    }
    POINT p{};
    if (!PointOf(grid, row, column, p, e))
        return false;
    Win32Test::QueueMenuChoice(which == "insert" ? 1 : 2);
    const size_t prompts = Win32Test::PromptLog().size();
    HWND target = ofColumn ? grid.titles : grid.rowLabels;
    const POINT at = InWindow(grid, target, p);
    Win32Test::Click(target, at.x, at.y, Win32Test::Button::Right);
    Win32Test::PumpUntilIdle();
    bool offered = false;
    for (size_t i = prompts; i < Win32Test::PromptLog().size(); ++i)
        offered = offered || Win32Test::PromptLog()[i].kind == Win32Test::PromptKind::PopupMenu;
    if (!offered) {
        Win32Test::QueueMenuChoice(0); // the unused choice is not left for a later menu
        Win32Test::ClearPromptLog();
        e = std::string("that ") + (ofColumn ? "column" : "row") + " has no list of its own";
        return false;
    }
    return true;
}

// ---- Ways out of the view -----------------------------------------------------------------------------------------

// The host's Copy, Print or Print Preview command, with the Table View the active view.
bool HostCommand(Session& s, DWORD id, std::string& e) {
    HWND view = RequireTableView(s, e);
    Grid grid;
    if (!view || !FindGrid(view, grid, e))
        return false;
    HWND focus = GetFocus();
    if (!focus || (focus != view && !IsChild(view, focus)))
        SetFocus(grid.cells);
    return RouteHostMessage(s, id, e);
}

bool PrintClipboardText(Session& s, std::string& e) {
    std::wstring text = ClipboardUnicodeText();
    if (text.empty()) {
        e = "nothing was copied (select cells first)";
        return false;
    }
    for (wchar_t& ch : text)
        if (ch == L'\t')
            ch = L'|';
    std::wstring lines;
    for (wchar_t ch : text)
        if (ch != L'\r')
            lines += ch;
    s.Out() << Utf8(lines);
    if (!lines.empty() && lines.back() != L'\n')
        s.Out() << "\n";
    return true;
}

bool SaveView(Session& s, const std::string& path, std::string& e) {
    HWND view = RequireTableView(s, e);
    return view && SaveWindowPicture(view, path, e);
}

bool PrintView(Session& s, const std::string& path, std::string& e) {
    return PrintToPdf(
        path, [&] { return HostCommand(s, VYN_MSG_PRINT, e); }, e);
}

std::vector<ScriptCommand> Commands() {
    std::vector<ScriptCommand> c;
    c.push_back({"cell", "ROW COLUMN",
                 "Click a cell of the Table View's grid, which makes it the current cell: ROW is a dose row from 1, "
                 "or title, label, repeat or channel (the run's header rows); COLUMN its letters (A the doses, B "
                 "the first run).",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 2, 2, e) && Answered(
                                                     "cell", [&] { return ClickCell(s, a, 0, false, e); }, e);
                 }});
    c.push_back({"cells", "ROW COLUMN ROW COLUMN",
                 "Select the cells from the first to the second in the Table View's grid (a click, then a click "
                 "with Shift).",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 4, 4, e) && ClickCell(s, a, 0, false, e) && ClickCell(s, a, 2, true, e);
                 }});
    c.push_back({"enter", "TEXT",
                 "Type TEXT into the Table View's current cell and press Enter: a dose, a run label or a response; "
                 "in the channel row the run's channel number from 1, chosen from the cell's list.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && Answered(
                                                     "enter", [&] { return EnterText(s, a[0], e); }, e);
                 }});
    c.push_back({"mark-dose", "",
                 "Press the Table View's Mark Dose button: the dose comment goes into the recording at the selection "
                 "or active point, on the current run's channel.",
                 [](Session& s, const Args& a, std::string& e) {
                     HWND view = Arity(a, 0, 0, e) ? RequireTableView(s, e) : nullptr;
                     return view &&
                            Answered(
                                "Mark Dose", [&] { return PressButton(view, kMarkDoseButton, "Mark Dose", e); }, e);
                 }});
    c.push_back({"add-response", "",
                 "Press the Table View's Add Response button: the current cell's response over the selection.",
                 [](Session& s, const Args& a, std::string& e) {
                     HWND view = Arity(a, 0, 0, e) ? RequireTableView(s, e) : nullptr;
                     return view && Answered(
                                        "Add Response",
                                        [&] { return PressButton(view, kAddResponseButton, "Add Response", e); }, e);
                 }});
    c.push_back({"delete", "[ANSWER...]",
                 "Press Delete in the Table View's grid: the selected cells are cleared. Each ANSWER (yes, no, ok) "
                 "answers one of the questions it asks, in turn.",
                 [](Session& s, const Args& a, std::string& e) {
                     return QueueAnswers(a, 0, e) && Answered(
                                                         "Delete", [&] { return PressInGrid(s, VK_DELETE, e); }, e);
                 }});
    c.push_back({"backspace", "[ANSWER...]", "Press Backspace in the Table View's grid, as delete does.",
                 [](Session& s, const Args& a, std::string& e) {
                     return QueueAnswers(a, 0, e) && Answered(
                                                         "Backspace", [&] { return PressInGrid(s, VK_BACK, e); }, e);
                 }});
    c.push_back({"delete-button", "[ANSWER...]",
                 "Press the Table View's Delete button (the current cell, or the selected cells), answering its "
                 "questions as delete does.",
                 [](Session& s, const Args& a, std::string& e) {
                     HWND view = RequireTableView(s, e);
                     return view && QueueAnswers(a, 0, e) &&
                            Answered(
                                "Delete", [&] { return ClickButton(view, kDeleteButton, "Delete", e); }, e);
                 }});
    c.push_back({"recalculate", "yes|no",
                 "Press the Table View's Recalculate button and answer its question: yes recalculates every "
                 "response.",
                 [](Session& s, const Args& a, std::string& e) {
                     HWND view = Arity(a, 1, 1, e) ? RequireTableView(s, e) : nullptr;
                     return view && QueueAnswers(a, 0, e) &&
                            Answered(
                                "Recalculate", [&] { return ClickButton(view, kRecalculateButton, "Recalculate", e); },
                                e);
                 }});
    c.push_back({"table-settings", "",
                 "Press the Table View's Settings... button (queue the dialog's answers before, as settings does).",
                 [](Session& s, const Args& a, std::string& e) {
                     HWND view = Arity(a, 0, 0, e) ? RequireTableView(s, e) : nullptr;
                     return view &&
                            Answered(
                                "Settings", [&] { return ClickButton(view, kSettingsButton, "Settings", e); }, e);
                 }});
    c.push_back(
        {"table-help", "", "Press the Table View's help button.", [](Session& s, const Args& a, std::string& e) {
             HWND view = Arity(a, 0, 0, e) ? RequireTableView(s, e) : nullptr;
             return view && ClickButton(view, kHelpButton, "help", e);
         }});
    c.push_back({"row-menu", "ROW insert|delete [ANSWER...]",
                 "Right-click a row's label in the Table View and choose Insert Row or Delete Row (ROW a dose row "
                 "from 1), answering its questions in turn.",
                 [](Session& s, const Args& a, std::string& e) {
                     if (a.size() < 2) {
                         e = "takes a row, insert or delete, and the answers";
                         return false;
                     }
                     return QueueAnswers(a, 2, e) &&
                            Answered(
                                "the row's list", [&] { return TitleMenu(s, false, a[0], a[1], e); }, e);
                 }});
    c.push_back({"column-menu", "COLUMN insert|delete [ANSWER...]",
                 "Right-click a column's title in the Table View and choose Insert Column or Delete Column, answering "
                 "its questions in turn.",
                 [](Session& s, const Args& a, std::string& e) {
                     if (a.size() < 2) {
                         e = "takes a column, insert or delete, and the answers";
                         return false;
                     }
                     return QueueAnswers(a, 2, e) &&
                            Answered(
                                "the column's list", [&] { return TitleMenu(s, true, a[0], a[1], e); }, e);
                 }});
    c.push_back({"copy", "",
                 "Copy the Table View's selected cells (the host's Copy with the Table View active) and print the "
                 "copied text, its cells separated by |.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 0, 0, e) && HostCommand(s, VYN_MSG_COPY, e) && PrintClipboardText(s, e);
                 }});
    c.push_back({"select-all", "",
                 "Select every row of the Table View (the host's Select All with the Table View active), for copy or "
                 "delete.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 0, 0, e) && HostCommand(s, VYN_MSG_SELECT_ALL, e);
                 }});
    c.push_back({"save-view", "PATH", "Save the Table View as it shows now as a PNG picture at PATH.",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 1, 1, e) && SaveView(s, a[0], e); }});
    c.push_back({"print-view", "PATH",
                 "Print the Table View (the host's Print with the Table View active) to the PDF file PATH.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && Answered(
                                                     "Print", [&] { return PrintView(s, a[0], e); }, e);
                 }});
    return c;
}

} // namespace

std::vector<ScriptCommand> TableViewScriptCommands() { return Commands(); }
