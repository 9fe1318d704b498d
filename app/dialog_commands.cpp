// The script commands that answer the module's dialogs: Settings, Auto-Analyze Selection and Convert Comments.
// Each queues a script for the dialog, then runs the menu command that opens it; the script fills the dialog's
// controls as a user does (choices in its lists, text in its fields, clicks on its buttons) and confirms it.
// A dialog that refuses its OK button is cancelled, and the step fails with what the dialog marked.
#include <memory>

#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "resources/resource.h"
#include "trazel_document.h"
#include "win32_test.h"

namespace {

using Args = std::vector<std::string>;

// What a dialog script saw, for the step's message.
struct DialogRun {
    bool ran = false;
    std::string refusal; // set when the dialog kept itself open after OK, or when a control could not be set
};

// A user's choice of a list item (CBN_SELCHANGE to the dialog).
void Choose(HWND dialog, int id, int item) { Win32Test::ChooseComboItem(GetDlgItem(dialog, id), item); }

// The list item whose text matches (without regard to case), or -1.
int FindItem(HWND dialog, int id, const std::wstring& text) {
    HWND list = GetDlgItem(dialog, id);
    const int count = int(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t item[256] = {};
        SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(item));
        if (Lower(Utf8(item)) == Lower(Utf8(text)))
            return i;
    }
    return -1;
}

// New text in a field, as when the user replaces what it holds (the dialog's change handlers run).
void SetField(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextW(dialog, id, FromUtf8(text).c_str());
    Win32Test::PumpUntilIdle();
}

void Click(HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    Win32Test::PumpUntilIdle();
}

bool Checked(HWND dialog, int id) { return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Presses OK; a dialog that stays open refused: the marks it shows go into the refusal, and it is cancelled.
void Confirm(HWND dialog, DialogRun& run, const std::vector<std::pair<int, const char*>>& marks) {
    Click(dialog, IDOK);
    if (!IsWindowVisible(dialog))
        return;
    run.refusal = "the dialog refused OK";
    std::string marked;
    for (const auto& [id, what] : marks)
        if (IsWindowVisible(GetDlgItem(dialog, id)))
            marked += std::string(marked.empty() ? "" : ", ") + what;
    if (!marked.empty())
        run.refusal += " (marked: " + marked + ")";
    Click(dialog, IDCANCEL);
}

// Queues the script, runs the menu command, and reports a refusal in place of the command's own message.
bool RunDialog(Session& s, const std::wstring& caption, const char* menuText,
               std::function<void(HWND, DialogRun&)> script, std::string& error) {
    auto run = std::make_shared<DialogRun>();
    Win32Test::QueueDialogScript(
        [run, script](HWND dialog) {
            run->ran = true;
            script(dialog, *run);
        },
        caption);
    const bool done = RunMenuCommand(s, menuText, error);
    if (done && !run->ran) {
        error = "the menu command opened no dialog \"" + Utf8(caption) + "\"";
        return false;
    }
    if (!run->refusal.empty()) {
        error = Utf8(caption) + ": " + run->refusal;
        return false;
    }
    return done;
}

// The Trazel View holds a range: the two dialogs that work on it close at once without one.
bool RequireRange(Session& s, std::string& error) {
    if (!s.RequireDocument(error))
        return false;
    VARIANT_BOOL range = VARIANT_FALSE;
    IUnknown* object = nullptr;
    ITrazelDocument* document = s.Current()->Document();
    if (document && SUCCEEDED(document->GetSelectionObject(&object)) && object) {
        ITrazelViewSelection* selection = nullptr;
        if (SUCCEEDED(object->QueryInterface(__uuidof(ITrazelViewSelection), (void**)&selection)) && selection) {
            selection->HasRange(&range);
            selection->Release();
        }
        object->Release();
    }
    if (range == VARIANT_FALSE)
        error = "the dialog needs a selection in the Trazel View (select FROM TO)";
    return range != VARIANT_FALSE;
}

// A channel from 1 as a list item: `firstChannelItem` is the item of channel 1; `word` (any, all) names item 0.
bool ChannelItem(const std::string& text, const char* word, int firstChannelItem, int& item, std::string& error) {
    long n = 0;
    if (word && Lower(text) == word) {
        item = 0;
        return true;
    }
    if (!ParseCount(text, n)) {
        error = std::string("a channel is a number from 1") + (word ? std::string(" or ") + word : std::string());
        return false;
    }
    item = int(n) - 1 + firstChannelItem;
    return true;
}

bool ChooseChannel(HWND dialog, int id, int item, DialogRun& run) {
    if (item >= int(SendMessageW(GetDlgItem(dialog, id), CB_GETCOUNT, 0, 0))) {
        run.refusal = "the recording has no such channel";
        return false;
    }
    Choose(dialog, id, item);
    return true;
}

// ---- Auto-Analyze Selection -----------------------------------------------------------------------------------

bool AutoAnalyze(Session& s, const Args& a, std::string& e) {
    int item = 0;
    // "all" was the word of earlier scripts for the same item.
    if (!Arity(a, 3, 3, e) || !ChannelItem(Lower(a[0]) == "all" ? "any" : a[0], "any", 1, item, e) ||
        !RequireRange(s, e))
        return false;
    const std::string start = a[1], stop = a[2];
    return RunDialog(
        s, L"Auto-Analyze Selection", "Auto-Analyze Selection",
        [item, start, stop](HWND dialog, DialogRun& run) {
            if (!ChooseChannel(dialog, IDC_AA_CHANNEL, item, run)) {
                Click(dialog, IDCANCEL);
                return;
            }
            SetField(dialog, IDC_AA_START, start);
            SetField(dialog, IDC_AA_STOP, stop);
            // Without dose comments there is nothing to analyse: say what makes them.
            Click(dialog, IDOK);
            if (!IsWindowVisible(dialog))
                return;
            std::string marked;
            for (const auto& [id, what] : {std::pair<int, const char*>{IDC_AA_START_MARK, "start"},
                                           std::pair<int, const char*>{IDC_AA_STOP_MARK, "stop"}})
                if (IsWindowVisible(GetDlgItem(dialog, id)))
                    marked += std::string(marked.empty() ? "" : ", ") + what;
            if (IsWindowVisible(GetDlgItem(dialog, IDC_AA_COUNT_MARK)))
                run.refusal = "the selection holds no marked doses on that channel: mark doses first (key F2 at "
                              "each dose), or turn the recording's comments into dose comments with "
                              "convert-comments" +
                              (marked.empty() ? std::string() : " (also marked: " + marked + ")");
            else
                run.refusal = "the dialog refused OK (marked: " + marked + ")";
            Click(dialog, IDCANCEL);
        },
        e);
}

// ---- Convert Comments -----------------------------------------------------------------------------------------

bool ConvertComments(Session& s, const Args& a, std::string& e) {
    if (a.size() < 3) {
        e = "takes SEARCH OUTPUT RUN and what becomes of each comment";
        return false;
    }
    int search = 0, output = 0;
    if (!ChannelItem(a[0], "all", 1, search, e) || !ChannelItem(a[1], nullptr, 0, output, e) || !RequireRange(s, e))
        return false;
    const std::string run = a[2];
    const Args doses(a.begin() + 3, a.end());
    const std::vector<VelmoraTest::CommentDesc> before = s.Current()->Comments();
    const bool done = RunDialog(
        s, L"Convert Comments", "Convert Comments",
        [search, output, run, doses](HWND dialog, DialogRun& r) {
            if (!ChooseChannel(dialog, IDC_CC_SEARCH, search, r) || !ChooseChannel(dialog, IDC_CC_OUTPUT, output, r)) {
                Click(dialog, IDCANCEL);
                return;
            }
            HWND list = GetDlgItem(dialog, IDC_CC_CONVERTED_LIST);
            const int rows = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
            if (int(doses.size()) > rows) {
                r.refusal = "the selection holds " + std::to_string(rows) + " comment(s) on the search channel";
                Click(dialog, IDCANCEL);
                return;
            }
            for (int i = 0; i < int(doses.size()); ++i) {
                const std::string what = Lower(doses[size_t(i)]);
                if (what == "keep")
                    continue;
                Win32Test::SelectListItems(list, {i});
                if (what == "add") {
                    if (IsWindowEnabled(GetDlgItem(dialog, IDC_CC_ADD)))
                        Click(dialog, IDC_CC_ADD);
                    continue;
                }
                SetField(dialog, IDC_CC_RUN_LABEL, run);
                SetField(dialog, IDC_CC_DOSE, what == "-" ? std::string() : doses[size_t(i)]);
            }
            Confirm(dialog, r, {});
        },
        e);
    if (!done)
        return false;
    // A converted comment is one whose text the dialog rewrote (or one it added).
    const std::vector<VelmoraTest::CommentDesc> after = s.Current()->Comments();
    size_t converted = after.size() > before.size() ? after.size() - before.size() : 0;
    for (size_t k = 0; k < std::min(before.size(), after.size()); ++k)
        converted += before[k].text != after[k].text;
    s.Out() << "convert-comments: converted " << converted << (converted == 1 ? " comment\n" : " comments\n");
    return true;
}

// ---- Settings -------------------------------------------------------------------------------------------------

bool ParseSwitch(const std::string& text, bool& on) {
    const std::string t = Lower(text);
    on = t == "on" || t == "yes";
    return on || t == "off" || t == "no";
}

// One control setting of the Settings dialog, applied in the dialog.
struct SettingStep {
    enum Kind { Method, Figures, Check, Radio } kind;
    int id;
    std::string value;
    bool on = false;
};

bool ParseSettings(const Args& a, std::vector<SettingStep>& steps, std::string& error) {
    if (a.empty() || a.size() % 2) {
        error = "takes OPTION VALUE pairs";
        return false;
    }
    for (size_t i = 0; i < a.size(); i += 2) {
        const std::string option = Lower(a[i]), value = a[i + 1];
        bool on = false;
        if (option == "method") {
            steps.push_back({SettingStep::Method, IDC_ST_METHOD, value});
        } else if (option == "figures") {
            steps.push_back({SettingStep::Figures, IDC_ST_FIGURES, value});
        } else if (option == "scientific" || option == "baseline") {
            if (!ParseSwitch(value, on)) {
                error = "\"" + a[i] + "\" is on or off";
                return false;
            }
            steps.push_back({SettingStep::Check, option == "scientific" ? IDC_ST_SCIENTIFIC : IDC_ST_BASELINE, "", on});
        } else if (option == "advance") {
            const std::string v = Lower(value);
            if (v != "down" && v != "across") {
                error = "\"advance\" is down or across";
                return false;
            }
            steps.push_back({SettingStep::Radio, v == "down" ? IDC_ST_DOWN : IDC_ST_ACROSS, v});
        } else {
            error = "unknown setting \"" + a[i] + "\"";
            return false;
        }
    }
    return true;
}

void ApplySetting(HWND dialog, const SettingStep& step, DialogRun& run) {
    switch (step.kind) {
    case SettingStep::Method: {
        const int item = FindItem(dialog, step.id, FromUtf8(step.value));
        if (item < 0)
            run.refusal = "no method \"" + step.value + "\"";
        else
            Choose(dialog, step.id, item);
        break;
    }
    case SettingStep::Figures:
        SetField(dialog, step.id, step.value);
        break;
    case SettingStep::Check:
        if (!IsWindowEnabled(GetDlgItem(dialog, step.id)))
            run.refusal = "the per-dose baseline does not apply to the chosen method";
        else if (Checked(dialog, step.id) != step.on)
            Click(dialog, step.id);
        break;
    case SettingStep::Radio:
        Click(dialog, step.id);
        break;
    }
}

bool Settings(Session& s, const Args& a, std::string& e) {
    std::vector<SettingStep> steps;
    if (!s.RequireDocument(e) || !ParseSettings(a, steps, e))
        return false;
    return RunDialog(
        s, L"Tirova Settings", "Settings",
        [steps](HWND dialog, DialogRun& run) {
            for (const SettingStep& step : steps) {
                ApplySetting(dialog, step, run);
                if (!run.refusal.empty()) {
                    Click(dialog, IDCANCEL);
                    return;
                }
            }
            Confirm(dialog, run, {{IDC_ST_FIGURES_MARK, "significant figures"}});
        },
        e);
}

std::vector<ScriptCommand> Commands() {
    std::vector<ScriptCommand> c;
    c.push_back(
        {"auto-analyze", "CHANNEL START STOP",
         "Run Auto-Analyze Selection over the selection: a response for every dose comment on CHANNEL (a "
         "number from 1, or any) from START to STOP seconds after it. Queue the answers of its notices "
         "before (answer-message ok); a refused Analyze fails the step with the fields it marked. It needs dose "
         "comments in the selection: mark doses first (key F2 at each dose) or run convert-comments.",
         AutoAnalyze});
    c.push_back({"convert-comments", "SEARCH OUTPUT RUN [WHAT...]",
                 "Run Convert Comments: the comments of the selection on channel SEARCH (from 1, or all for those "
                 "made on all channels) become dose comments on channel OUTPUT; the n-th WHAT is the n-th comment's "
                 "dose (of run RUN), - (not converted), add (what Add reads from the comment) or keep (as offered). "
                 "Comments after the last WHAT are converted as the dialog offers them. Says how many comments it "
                 "converted.",
                 ConvertComments});
    c.push_back({"settings", "OPTION VALUE...",
                 "Change the Table View options (menu \"Settings\"): method average|maximum|minimum|max-min|integral, "
                 "figures N (1 to 10), scientific on|off, baseline on|off (per-dose baseline), advance down|across.",
                 Settings});
    return c;
}

} // namespace

std::vector<ScriptCommand> DialogScriptCommands() { return Commands(); }
