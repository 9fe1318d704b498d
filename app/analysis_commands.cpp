// The script commands that work with the module's analysis: the Table View's current cell, typing into it, Mark
// Dose and Add Response, the table and the fitted parameters as text, and the exports. They act as a user does: through
// the views' windows, the keyboard, the menu and the prompts.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "win32_test.h"

namespace {

using Args = std::vector<std::string>;

constexpr int kMarkDoseButton = 101;
constexpr int kAddResponseButton = 102;
constexpr int kCopyParametersButton = 201;

// The newest view window of that title in the current recording's frame, or null.
HWND ViewWindow(Session& s, const wchar_t* title) {
    HWND frame = s.Current() ? s.Current()->FrameWindow() : nullptr;
    for (HWND child = frame ? GetWindow(frame, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[64] = {};
        GetWindowTextW(child, text, 64);
        if (std::wstring(text) == title)
            return child;
    }
    return nullptr;
}

HWND RequireTableView(Session& s, std::string& error) {
    if (!s.RequireDocument(error))
        return nullptr;
    HWND view = ViewWindow(s, L"Tirova Table View");
    if (!view)
        error = "no Table View is open (menu \"Table View\" opens one)";
    return view;
}

// The view, opened through the menu when the recording shows none.
HWND OpenedView(Session& s, const wchar_t* title, const char* menuText, std::string& error) {
    if (!s.RequireDocument(error))
        return nullptr;
    if (HWND view = ViewWindow(s, title))
        return view;
    if (!RunMenuCommand(s, menuText, error))
        return nullptr;
    HWND view = ViewWindow(s, title);
    if (!view)
        error = std::string("the menu opened no ") + Utf8(title);
    return view;
}

// A row of the table: a dose row from 1, or a header row by name; a column by its letters (A is the doses').
bool ParseCell(const std::string& rowText, const std::string& columnText, int& row, int& column, std::string& error) {
    const std::string r = Lower(rowText);
    long n = 0;
    if (r == "label")
        row = 1;
    else if (r == "repeat")
        row = 2;
    else if (r == "channel")
        row = 3;
    else if (ParseCount(rowText, n))
        row = int(n) + 3;
    else {
        error = "a row is a dose row from 1, label, repeat or channel";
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

void Press(HWND window, int vk, int times = 1) {
    SetFocus(window);
    Win32Test::PumpUntilIdle();
    for (int i = 0; i < times; ++i)
        Win32Test::PressKey(vk);
}

bool ClickButton(HWND view, int id, const char* name, std::string& error) {
    HWND button = GetDlgItem(view, id);
    if (!button) {
        error = std::string("the view has no ") + name + " button";
        return false;
    }
    if (!IsWindowEnabled(button)) {
        error =
            std::string(name) + " is disabled (it needs a current data cell of a run and a selection on its channel)";
        return false;
    }
    SendMessageW(button, BM_CLICK, 0, 0);
    Win32Test::PumpUntilIdle();
    return true;
}

// Runs a step and fails it when it asked something the script did not answer.
template <class F> bool Answered(const char* what, F step, std::string& error) {
    const size_t unexpected = Win32Test::UnexpectedPromptCount();
    if (!step())
        return false;
    if (Win32Test::UnexpectedPromptCount() == unexpected)
        return true;
    const auto& log = Win32Test::PromptLog();
    error = std::string(what) + " asked something the script did not answer";
    if (!log.empty())
        error += ": \"" + Utf8(log.back().title) + "\" " + Utf8(log.back().text);
    return false;
}

// ---- Text as a table ----------------------------------------------------------------------------------------------

// Tab-separated lines as columns padded to their widths.
void PrintColumns(std::ostream& out, const std::wstring& text) {
    std::vector<std::vector<std::string>> rows;
    std::wistringstream lines(text);
    for (std::wstring line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        std::vector<std::string> cells;
        size_t at = 0;
        for (;;) {
            const size_t tab = line.find(L'\t', at);
            cells.push_back(Utf8(line.substr(at, tab == std::wstring::npos ? std::wstring::npos : tab - at)));
            if (tab == std::wstring::npos)
                break;
            at = tab + 1;
        }
        rows.push_back(cells);
    }
    auto width = [](const std::string& s) {
        return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    std::vector<size_t> widths;
    for (const auto& cells : rows)
        for (size_t c = 0; c < cells.size(); ++c) {
            widths.resize(std::max(widths.size(), cells.size()));
            widths[c] = std::max(widths[c], width(cells[c]));
        }
    for (const auto& cells : rows) {
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c)
            line += cells[c] + (c + 1 < cells.size() ? std::string(widths[c] - width(cells[c]) + 2, ' ') : "");
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << "\n";
    }
}

// The text of an exported text file: UTF-16LE behind a byte-order mark, else one byte a character.
std::wstring DecodeTextFile(const std::string& bytes) {
    std::wstring text;
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            unsigned unit = (unsigned char)bytes[i] | (unsigned char)bytes[i + 1] << 8;
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                unsigned low = (unsigned char)bytes[i + 2] | (unsigned char)bytes[i + 3] << 8;
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
            text += wchar_t(unit);
        }
    } else {
        for (char c : bytes)
            text += wchar_t((unsigned char)c);
    }
    return text;
}

bool Export(Session& s, const char* menuText, const std::string& path, std::string& error) {
    if (!s.RequireDocument(error))
        return false;
    Win32Test::QueueSaveFileAnswer(FromUtf8(path));
    if (!RunMenuCommand(s, menuText, error))
        return false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = std::string("\"") + menuText + "\" wrote no file " + path;
        return false;
    }
    return true;
}

bool PrintTable(Session& s, std::string& error) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velmora-table-" + std::to_string(::getpid()) + ".txt");
    if (!Export(s, "Export to Text", file.string(), error))
        return false;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(file);
    PrintColumns(s.Out(), DecodeTextFile(bytes));
    return true;
}

bool PrintFits(Session& s, std::string& error) {
    HWND view = OpenedView(s, L"Tirova Results View", "Results View", error);
    if (!view || !ClickButton(view, kCopyParametersButton, "Copy Fitted Parameters", error))
        return false;
    std::wstring text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = chars;
                GlobalUnlock(data);
            }
        CloseClipboard();
    }
    if (text.empty()) {
        error = "the Results View copied no fitted parameters";
        return false;
    }
    PrintColumns(s.Out(), text);
    return true;
}

std::vector<ScriptCommand> Commands() {
    std::vector<ScriptCommand> c;
    c.push_back({"cell", "ROW COLUMN",
                 "Make a cell the Table View's current cell, with the keyboard: ROW is a dose row from 1, or label, "
                 "repeat or channel (the run's header rows); COLUMN its letters (A the doses, B the first run).",
                 [](Session& s, const Args& a, std::string& e) {
                     int row = 0, column = 0;
                     if (!Arity(a, 2, 2, e) || !ParseCell(a[0], a[1], row, column, e))
                         return false;
                     HWND view = RequireTableView(s, e);
                     if (!view)
                         return false;
                     Press(view, VK_HOME);
                     Press(view, VK_DOWN, row - 1);
                     Press(view, VK_RIGHT, column - 1);
                     return true;
                 }});
    c.push_back({"enter", "TEXT",
                 "Type TEXT into the Table View's current cell and press Enter: a dose, a run label, a value, or in "
                 "the channel row the run's channel number from 1.",
                 [](Session& s, const Args& a, std::string& e) {
                     if (!Arity(a, 1, 1, e))
                         return false;
                     HWND view = RequireTableView(s, e);
                     return view && Answered(
                                        "enter",
                                        [&] {
                                            Press(view, VK_ESCAPE);
                                            Win32Test::TypeText(FromUtf8(a[0]));
                                            Win32Test::PressKey(VK_RETURN);
                                            return true;
                                        },
                                        e);
                 }});
    c.push_back({"mark-dose", "",
                 "Press the Table View's Mark Dose button: the dose comment goes into the recording at the selection "
                 "or active point, on the current run's channel.",
                 [](Session& s, const Args& a, std::string& e) {
                     HWND view = Arity(a, 0, 0, e) ? RequireTableView(s, e) : nullptr;
                     return view &&
                            Answered(
                                "Mark Dose", [&] { return ClickButton(view, kMarkDoseButton, "Mark Dose", e); }, e);
                 }});
    c.push_back({"add-response", "",
                 "Press the Table View's Add Response button: the current cell's response over the selection.",
                 [](Session& s, const Args& a, std::string& e) {
                     HWND view = Arity(a, 0, 0, e) ? RequireTableView(s, e) : nullptr;
                     return view && Answered(
                                        "Add Response",
                                        [&] { return ClickButton(view, kAddResponseButton, "Add Response", e); }, e);
                 }});
    c.push_back({"table", "",
                 "Print the module's table as its text export writes it (doses, run labels, repeats, channels and "
                 "responses).",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 0, 0, e) && PrintTable(s, e); }});
    c.push_back({"fits", "",
                 "Print the fitted parameters of every curve, as the Results View copies them (it is opened when "
                 "none is).",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 0, 0, e) && PrintFits(s, e); }});
    c.push_back({"export-text", "PATH", "Export the table as text to PATH (menu \"Export to Text\").",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && Export(s, "Export to Text", a[0], e);
                 }});
    c.push_back({"export-xml", "PATH", "Export the table as XML to PATH (menu \"Export to XML\").",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && Export(s, "Export to XML", a[0], e);
                 }});
    return c;
}

} // namespace

std::vector<ScriptCommand> AnalysisScriptCommands() { return Commands(); }
