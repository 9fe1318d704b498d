// What the dialog tests share: a document over a recording with dose comments and free comments, the module's
// dialogs installed as the document opens them, and the user's input inside a modal dialog (clicks on controls,
// typing into fields, choosing list items), with snapshots for a person to look at.
#pragma once

#include <owl/window.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/core_fixture.h"
#include "resources/resource.h"

namespace DialogsTest {

// Where the snapshots go: TIROVA_DIALOGS_OUTPUT when set, else a folder of this run under the test temp directory.
std::filesystem::path OutputDir();

// ---- The user's input in a dialog (each pumps until idle) ----
// A left click in the middle of the control.
void ClickControl(HWND dialog, int id);
// Clicks into the field, selects its text with the keyboard and types the new text over it (an empty text
// deletes it).
void TypeInto(HWND dialog, int id, const std::wstring& text);
// Replaces the field's text at once, as a paste does (one change).
void PasteInto(HWND dialog, int id, const std::wstring& text);
// Presses a key while the control has the focus.
void PressKeyIn(HWND dialog, int id, int vk);
void ChooseItem(HWND dialog, int id, int item);
// Clicks list rows: the first alone, each further one with Ctrl held.
void SelectRows(HWND dialog, int id, const std::vector<int>& rows);

std::wstring ControlText(HWND dialog, int id);
bool IsShown(HWND dialog, int id);
bool IsEnabled(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
int SelectedItem(HWND dialog, int id);
std::vector<std::wstring> ListTexts(HWND dialog, int id);
// Presses OK, closing the Settings Warning notice that a refusal shows; true when the notice came.
bool PressOkExpectingWarning(HWND dialog);
// The dialog is still open (not ended).
bool IsOpen(HWND dialog);
// Saves the dialog with its controls as PNG in the output folder.
void Snapshot(HWND dialog, const std::string& name);

template <class T> T& DialogObject(HWND dialog) {
    T* object = dynamic_cast<T*>(owl::TWindow::GetWindowPtr(dialog));
    if (!object)
        throw std::runtime_error("not the expected dialog");
    return *object;
}

// Samples every 10 ms for 60 s on two channels.
constexpr double kInterval = 0.01;
constexpr LONG kSamples = 6000;
inline LONG At(double seconds) { return LONG(seconds / kInterval + 0.5); }

class DialogTest : public CoreTest::DocumentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A recording of two channels with these comments (record 0), a document on it, and the Trazel View
    // selection from `from` to `to` seconds on `channels` (empty: every channel).
    void OpenWithComments(const std::vector<VelmoraTest::CommentDesc>& comments, double from = 0, double to = 59,
                          const std::vector<LONG>& channels = {});
    void SelectSeconds(double from, double to, const std::vector<LONG>& channels = {});

    // The document's commands that open the dialogs.
    enum class Command { Settings, AutoAnalyze, ConvertComments };
    // Runs the document's command with `script` inside the dialog it opens; false when no dialog took the script.
    bool Drive(Command command, std::function<void(HWND)> script, const std::wstring& caption);

    // Prompts of a kind that came up while the last Drive ran, and their texts.
    std::vector<Win32Test::PromptRecord> Prompts(Win32Test::PromptKind kind) const;
};

} // namespace DialogsTest
