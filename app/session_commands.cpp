// The script commands that drive the host itself: recordings and the document file, the Trazel View selection and
// active point, keys, the document's menu and the answers its prompts get.
#include <cmath>
#include <iomanip>
#include <sstream>

#include "app/recording_summary.h"
#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "win32_test.h"

namespace {

using Args = std::vector<std::string>;

// "1,3" or "all" (every channel); channels are numbered from 1.
bool ParseChannels(const std::string& text, LONG channelCount, std::vector<LONG>& channels, std::string& error) {
    channels.clear();
    if (text == "all")
        return true;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        long c = 0;
        if (!ParseCount(item, c) || c > channelCount) {
            error = "channels are numbers from 1 to " + std::to_string(channelCount) + ", or all";
            return false;
        }
        channels.push_back(LONG(c - 1));
    }
    return true;
}

// A time in seconds of a record as its nearest sample; false when it lies outside the record.
bool SampleAt(VelmoraTest::Recording& rec, LONG record, double seconds, LONG& sample, std::string& error) {
    double interval = rec.SampleInterval(record);
    LONG count = LONG(rec.Samples(record, 0).size());
    if (!(interval > 0) || seconds < 0 || std::lround(seconds / interval) > count) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << "time " << seconds << " s lies outside record " << record + 1 << " (0 to " << count * interval << " s)";
        error = out.str();
        return false;
    }
    sample = LONG(std::lround(seconds / interval));
    return true;
}

// Reads "record N" and "channels LIST" options after the positional arguments.
struct Options {
    LONG record = 0;
    bool channelsGiven = false;
    std::vector<LONG> channels;
};
bool ParseOptions(VelmoraTest::Recording& rec, const Args& args, size_t from, Options& options, std::string& error) {
    for (size_t i = from; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            error = "\"" + args[i] + "\" needs a value";
            return false;
        }
        if (args[i] == "record") {
            long r = 0;
            if (!ParseCount(args[i + 1], r) || r > rec.RecordCount()) {
                error = "records are numbered from 1 to " + std::to_string(rec.RecordCount());
                return false;
            }
            options.record = LONG(r - 1);
        } else if (args[i] == "channels") {
            if (!ParseChannels(args[i + 1], rec.ChannelCount(), options.channels, error))
                return false;
            options.channelsGiven = true;
        } else {
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
    }
    return true;
}

// ---- Keys -----------------------------------------------------------------------------------------------------

struct KeyName {
    const char* name;
    int vk;
};
const KeyName kKeys[] = {{"enter", VK_RETURN}, {"esc", VK_ESCAPE},    {"escape", VK_ESCAPE}, {"tab", VK_TAB},
                         {"space", VK_SPACE},  {"delete", VK_DELETE}, {"up", VK_UP},         {"down", VK_DOWN},
                         {"left", VK_LEFT},    {"right", VK_RIGHT},   {"home", VK_HOME},     {"end", VK_END}};

bool ParseKey(const std::string& text, std::vector<int>& modifiers, int& vk) {
    modifiers.clear();
    std::string rest = text;
    for (;;) {
        size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        std::string m = Lower(rest.substr(0, plus));
        if (m == "shift")
            modifiers.push_back(VK_SHIFT);
        else if (m == "ctrl")
            modifiers.push_back(VK_CONTROL);
        else if (m == "alt")
            modifiers.push_back(VK_MENU);
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    std::string key = Lower(rest);
    if (key.size() >= 2 && key[0] == 'f' && key.find_first_not_of("0123456789", 1) == std::string::npos) {
        int n = std::stoi(key.substr(1));
        if (n < 1 || n > 24)
            return false;
        vk = VK_F1 + n - 1;
        return true;
    }
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9'))) {
        vk = key[0] >= 'a' ? key[0] - 'a' + 'A' : key[0];
        return true;
    }
    for (const KeyName& k : kKeys)
        if (key == k.name) {
            vk = k.vk;
            return true;
        }
    return false;
}

// ---- Prompts ------------------------------------------------------------------------------------------------

bool ParseAnswer(const std::string& text, int& answer) {
    const struct {
        const char* name;
        int id;
    } answers[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"yes", IDYES},      {"no", IDNO},
                   {"abort", IDABORT}, {"retry", IDRETRY},   {"ignore", IDIGNORE}};
    for (const auto& a : answers)
        if (Lower(text) == a.name) {
            answer = a.id;
            return true;
        }
    return false;
}

bool ParseControlId(const std::string& text, int& id) {
    if (Lower(text) == "ok" || Lower(text) == "cancel") {
        id = Lower(text) == "ok" ? IDOK : IDCANCEL;
        return true;
    }
    long n = 0;
    if (!ParseCount(text, n))
        return false;
    id = int(n);
    return true;
}

// One step of a dialog script: what the user does to one control.
struct DialogAction {
    enum Kind { Set, Check, Uncheck, Click, Choose } kind;
    int id;
    std::wstring text;
    int index = 0;
};

void RunDialogActions(HWND dialog, const std::vector<DialogAction>& actions) {
    for (const DialogAction& a : actions) {
        HWND control = GetDlgItem(dialog, a.id);
        switch (a.kind) {
        case DialogAction::Set:
            SetDlgItemTextW(dialog, a.id, a.text.c_str());
            break;
        case DialogAction::Check:
        case DialogAction::Uncheck:
            if ((SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) != (a.kind == DialogAction::Check))
                SendMessageW(control, BM_CLICK, 0, 0);
            break;
        case DialogAction::Click:
            if (control)
                SendMessageW(control, BM_CLICK, 0, 0);
            else
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(a.id, BN_CLICKED), 0);
            break;
        case DialogAction::Choose:
            Win32Test::ChooseComboItem(control, a.index);
            break;
        }
        Win32Test::PumpUntilIdle();
    }
}

bool ParseDialogActions(const Args& args, size_t from, std::vector<DialogAction>& actions, std::string& error) {
    for (size_t i = from; i < args.size();) {
        std::string verb = Lower(args[i]);
        DialogAction a{};
        size_t need = verb == "set" || verb == "choose" ? 2 : 1;
        if (i + need >= args.size()) {
            error = "\"" + verb + "\" needs " + std::to_string(need) + " value(s)";
            return false;
        }
        if (!ParseControlId(args[i + 1], a.id)) {
            error = "a control id is a number, ok or cancel";
            return false;
        }
        if (verb == "set") {
            a.kind = DialogAction::Set;
            a.text = FromUtf8(args[i + 2]);
        } else if (verb == "choose") {
            long index = 0;
            if (!ParseCount(args[i + 2], index)) {
                error = "choose takes an item number from 1";
                return false;
            }
            a.kind = DialogAction::Choose;
            a.index = int(index - 1);
        } else if (verb == "check") {
            a.kind = DialogAction::Check;
        } else if (verb == "uncheck") {
            a.kind = DialogAction::Uncheck;
        } else if (verb == "click") {
            a.kind = DialogAction::Click;
        } else {
            error = "unknown dialog action \"" + args[i] + "\" (set, check, uncheck, click, choose)";
            return false;
        }
        actions.push_back(a);
        i += need + 1;
    }
    return true;
}

// ---- Menu ---------------------------------------------------------------------------------------------------

void PrintMenu(Session& s) {
    std::ostream& out = s.Out();
    for (const VelmoraTest::MenuEntry& e : VelmoraTest::DocumentMenu(s.Current(), s.CurrentDocument())) {
        switch (e.kind) {
        case VelmoraTest::MenuEntry::Group:
            out << "group " << Utf8(e.text) << " (" << Utf8(e.path) << ")\n";
            break;
        case VelmoraTest::MenuEntry::Separator:
            out << "  ----\n";
            break;
        case VelmoraTest::MenuEntry::Command: {
            std::string text = Utf8(VelmoraTest::PlainMenuText(e.text));
            out << "  " << std::left << std::setw(28) << text << (e.enabled ? "enabled" : "disabled")
                << (e.checked ? ", checked" : "") << "\n";
            break;
        }
        }
    }
}

std::vector<ScriptCommand> Commands() {
    std::vector<ScriptCommand> c;
    c.push_back({"open-sample", "",
                 "Open the built-in sample experiment as a new recording, with the module's document on it.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 0, 0, e) && s.OpenRecording(VelmoraTest::SampleRecording(), e);
                 }});
    c.push_back({"open-text", "PATH",
                 "Import a recording from a text file (the format is below) as a new recording, with the module's "
                 "document on it.",
                 [](Session& s, const Args& a, std::string& e) {
                     if (!Arity(a, 1, 1, e))
                         return false;
                     VelmoraTest::RecordingDesc desc;
                     std::wstring why;
                     if (!VelmoraTest::ReadTextRecording(a[0], desc, why)) {
                         e = Utf8(why);
                         return false;
                     }
                     return s.OpenRecording(std::move(desc), e);
                 }});
    c.push_back(
        {"open-document", "PATH", "Open a host document file: its recording and the module documents saved in it.",
         [](Session& s, const Args& a, std::string& e) { return Arity(a, 1, 1, e) && s.OpenDocumentFile(a[0], e); }});
    c.push_back(
        {"save-document", "PATH", "Save the current recording with its module documents as a host document file.",
         [](Session& s, const Args& a, std::string& e) { return Arity(a, 1, 1, e) && s.SaveDocumentFile(a[0], e); }});
    c.push_back({"recording", "N", "Make the N-th open recording (from 1, in opening order) the current one.",
                 [](Session& s, const Args& a, std::string& e) {
                     long n = 0;
                     if (!Arity(a, 1, 1, e))
                         return false;
                     if (!ParseCount(a[0], n)) {
                         e = "recordings are numbered from 1";
                         return false;
                     }
                     return s.SelectRecording(size_t(n), e);
                 }});
    c.push_back({"close", "", "Close the current recording and its module documents.",
                 [](Session& s, const Args& a, std::string& e) {
                     if (!Arity(a, 0, 0, e) || !s.RequireRecording(e))
                         return false;
                     s.CloseCurrent();
                     return true;
                 }});
    c.push_back({"select", "FROM TO [channels LIST] [record N]",
                 "Select the Trazel View range from FROM to TO seconds of record N (default 1) on the channels of "
                 "LIST (numbers from 1 separated by commas, or all; default all).",
                 [](Session& s, const Args& a, std::string& e) {
                     if (!s.RequireDocument(e))
                         return false;
                     if (a.size() < 2) {
                         e = "takes FROM and TO in seconds";
                         return false;
                     }
                     Options o;
                     double from = 0, to = 0;
                     if (!ParseNumber(a[0], from) || !ParseNumber(a[1], to) || !(to > from)) {
                         e = "FROM and TO are seconds with FROM below TO";
                         return false;
                     }
                     VelmoraTest::Recording& rec = *s.Current();
                     LONG first = 0, last = 0;
                     if (!ParseOptions(rec, a, 2, o, e) || !SampleAt(rec, o.record, from, first, e) ||
                         !SampleAt(rec, o.record, to, last, e))
                         return false;
                     rec.SetSelectedChannels(o.channels);
                     rec.SelectRange({first, o.record}, {last, o.record});
                     return true;
                 }});
    c.push_back({"point", "TIME [record N]",
                 "Put the Trazel View's active point at TIME seconds of record N (default 1).",
                 [](Session& s, const Args& a, std::string& e) {
                     if (!s.RequireDocument(e))
                         return false;
                     double t = 0;
                     if (a.empty() || !ParseNumber(a[0], t)) {
                         e = "takes a time in seconds";
                         return false;
                     }
                     VelmoraTest::Recording& rec = *s.Current();
                     Options o;
                     LONG sample = 0;
                     if (!ParseOptions(rec, a, 1, o, e) || !SampleAt(rec, o.record, t, sample, e))
                         return false;
                     if (o.channelsGiven)
                         rec.SetSelectedChannels(o.channels);
                     rec.SetActivePoint({sample, o.record});
                     return true;
                 }});
    c.push_back({"key", "KEY...",
                 "Press keys in turn in the current recording's window, through the keyboard hooks: F1 to F24, A to "
                 "Z, 0 to 9, Enter, Esc, Tab, Space, Delete, Up, Down, Left, Right, Home, End, each optionally after "
                 "Shift+, Ctrl+ or Alt+ (as in Shift+F2).",
                 [](Session& s, const Args& a, std::string& e) {
                     if (a.empty()) {
                         e = "takes the keys to press";
                         return false;
                     }
                     for (const std::string& k : a) {
                         std::vector<int> modifiers;
                         int vk = 0;
                         if (!ParseKey(k, modifiers, vk)) {
                             e = "unknown key \"" + k + "\"";
                             return false;
                         }
                         for (int m : modifiers)
                             Win32Test::KeyDown(m);
                         Win32Test::PressKey(vk);
                         for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
                             Win32Test::KeyUp(*m);
                     }
                     return true;
                 }});
    c.push_back({"answer-message", "ANSWER [TEXT]",
                 "Answer the next message box with ok, cancel, yes, no, abort, retry or ignore; with TEXT, only a box "
                 "whose text contains TEXT.",
                 [](Session&, const Args& a, std::string& e) {
                     int answer = 0;
                     if (!Arity(a, 1, 2, e))
                         return false;
                     if (!ParseAnswer(a[0], answer)) {
                         e = "an answer is ok, cancel, yes, no, abort, retry or ignore";
                         return false;
                     }
                     Win32Test::QueueMessageBoxAnswer(answer, a.size() > 1 ? FromUtf8(a[1]) : std::wstring());
                     return true;
                 }});
    c.push_back({"answer-save", "PATH|cancel", "Answer the next Save As dialog with the file PATH, or cancel it.",
                 [](Session&, const Args& a, std::string& e) {
                     if (!Arity(a, 1, 1, e))
                         return false;
                     Win32Test::QueueSaveFileAnswer(a[0] == "cancel" ? std::wstring() : FromUtf8(a[0]));
                     return true;
                 }});
    c.push_back({"answer-dialog", "CAPTION ACTION...",
                 "Drive the next modal dialog whose caption contains CAPTION (\"\" for any): set ID TEXT, check ID, "
                 "uncheck ID, choose ID ITEM (a combo box item from 1), click ID; ID is a control id, ok or cancel. "
                 "End with click ok or click cancel.",
                 [](Session&, const Args& a, std::string& e) {
                     std::vector<DialogAction> actions;
                     if (a.empty() || !ParseDialogActions(a, 1, actions, e)) {
                         if (e.empty())
                             e = "takes the dialog's caption and the actions";
                         return false;
                     }
                     Win32Test::QueueDialogScript([actions](HWND dialog) { RunDialogActions(dialog, actions); },
                                                  FromUtf8(a[0]));
                     return true;
                 }});
    c.push_back({"menu", "TEXT",
                 "Run the command TEXT of the current document's menu (its text without '&' and a trailing \"...\", "
                 "as in \"Export to Text\"). The prompts it shows take the answers queued before; a prompt without an "
                 "answer, a disabled command or one that no handler takes fails the step.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && s.RequireDocument(e) && RunMenuCommand(s, a[0], e);
                 }});
    c.push_back({"show-menu", "",
                 "List the current document's menu: its group, commands with their enabled and checked states, and "
                 "separators.",
                 [](Session& s, const Args& a, std::string& e) {
                     if (!Arity(a, 0, 0, e) || !s.RequireDocument(e))
                         return false;
                     PrintMenu(s);
                     return true;
                 }});
    c.push_back({"summary", "", "Print the current recording's channels, records and comments.",
                 [](Session& s, const Args& a, std::string& e) {
                     if (!Arity(a, 0, 0, e) || !s.RequireRecording(e))
                         return false;
                     PrintRecordingSummary(*s.Current(), s.Out());
                     return true;
                 }});
    c.push_back({"echo", "TEXT...", "Print the words.", [](Session& s, const Args& a, std::string&) {
                     for (size_t i = 0; i < a.size(); ++i)
                         s.Out() << (i ? " " : "") << a[i];
                     s.Out() << "\n";
                     return true;
                 }});
    return c;
}

} // namespace

std::vector<ScriptCommand> SessionScriptCommands() { return Commands(); }
