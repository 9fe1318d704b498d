// What the groups of script commands share: reading their arguments and running a command of the document's menu.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/session.h"
#include "win32_test.h"

// A number in the classic notation, the whole word.
bool ParseNumber(const std::string& text, double& value);
// A whole number from 1.
bool ParseCount(const std::string& text, long& value);
// The command takes from `least` to `most` arguments.
bool Arity(const std::vector<std::string>& args, size_t least, size_t most, std::string& error);
std::string Lower(std::string s);

// "Export to Text" names "&Export to Text...": the '&' marks and a trailing "..." may be left out.
bool MenuTextMatches(const std::wstring& entry, const std::wstring& wanted);
// Runs the current document's menu command as the user chooses it; fails when it is missing or disabled, when no
// handler takes it, or when it asked something that the script did not answer beforehand.
bool RunMenuCommand(Session& s, const std::string& text, std::string& error);

// The newest window of that title among the current recording's views, or null.
HWND ViewWindow(Session& s, const wchar_t* title);
// Clicks a view's button with the mouse; fails when the view has no such button or it is disabled.
bool ClickButton(HWND view, int id, const std::string& name, std::string& error);

// The host's message (Copy, Print, Print Preview) made by its message service and handed to the recording's frame,
// which passes it to the view that holds the focus, as the host does for the active view.
bool RouteHostMessage(Session& s, DWORD id, std::string& error);
// Runs `print`, which has the host print a view, with the print service writing the PDF file at `path`; fails when
// nothing was printed.
bool PrintToPdf(const std::string& path, const std::function<bool()>& print, std::string& error);
// A PNG picture of a window as it shows now, the folder made when it is missing.
bool SaveWindowPicture(HWND window, const std::string& path, std::string& error);
// The window drawn alone, with its children, as PrintWindow gives it (what covers it or what it covers on the
// screen plays no part); null when it cannot be drawn. The caller deletes the bitmap.
HBITMAP PrintedWindow(HWND window);

// Runs a step and fails it when it asked something the script did not answer.
template <class F> bool Answered(const std::string& what, F step, std::string& error) {
    const size_t unexpected = Win32Test::UnexpectedPromptCount();
    if (!step())
        return false;
    if (Win32Test::UnexpectedPromptCount() == unexpected)
        return true;
    const auto& log = Win32Test::PromptLog();
    error = what + " asked something the script did not answer";
    if (!log.empty())
        error += ": \"" + Utf8(log.back().title) + "\" " + Utf8(log.back().text);
    return false;
}

// The clipboard's Unicode text (empty when it holds none).
std::wstring ClipboardUnicodeText();
// Tab-separated lines as columns padded to their widths.
void PrintColumns(std::ostream& out, const std::wstring& text);
// The Results View's fitted parameters as its Copy puts them on the clipboard, the Copy Results View dialog
// answered with the parameters (the view is opened when the recording shows none).
bool CopyResultsViewParameters(Session& s, std::wstring& text, std::string& error);
