// The script commands of the Results View: what a user does in it with the mouse. Its run buttons and check boxes
// are clicked, points and legend rows of its plot clicked, its picture or fitted parameters copied (the Copy
// Results View dialog answered), the view saved as a picture and printed.
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "drag_scale.h"
#include "velmora_test.h"
#include "win32_test.h"

namespace {

using Args = std::vector<std::string>;

const wchar_t kViewTitle[] = L"Tirova Results View";
const wchar_t kGraphTitle[] = L"XYC Results Plot";
const wchar_t kCopyDialogCaption[] = L"Copy Results View";
constexpr int kNormalizeBox = 1002;
constexpr int kFixHillSlopeBox = 1003;
constexpr int kImageChoice = 1206;
constexpr int kParametersChoice = 1208;
constexpr int kRunButtons = 8;
// The graph's context menu: Copy Graphs As Image, Print Preview, Print Graphs, a separator, Show Legend.
constexpr UINT kPrintGraphsCommand = 102;

// The axis strips of each Results View's graph (x, then y), as the host's strip factory made them when the view
// opened: they carry the graph's plot rectangle and its transforms.
std::map<HWND, std::pair<IDragScaleControl*, IDragScaleControl*>>& GraphStrips() {
    static std::map<HWND, std::pair<IDragScaleControl*, IDragScaleControl*>> strips;
    return strips;
}

// The Results View of the current recording, opened through the menu when it shows none, and brought to the front.
HWND OpenResultsView(Session& s, std::string& error) {
    if (!s.RequireDocument(error))
        return nullptr;
    HWND view = ViewWindow(s, kViewTitle);
    if (!view) {
        const auto before = VelmoraTest::DragScaleControls();
        if (!RunMenuCommand(s, "Results View", error))
            return nullptr;
        view = ViewWindow(s, kViewTitle);
        if (!view) {
            error = "the menu opened no Results View";
            return nullptr;
        }
        std::pair<IDragScaleControl*, IDragScaleControl*> strips{nullptr, nullptr};
        for (const VelmoraTest::DragScaleInfo& info : VelmoraTest::DragScaleControls()) {
            bool known = false;
            for (const VelmoraTest::DragScaleInfo& old : before)
                known = known || old.control == info.control;
            if (known)
                continue;
            // The x strip's options have their low two bits set (a horizontal strip, numbered).
            ((info.options & 3) == 3 ? strips.first : strips.second) = info.control;
        }
        GraphStrips()[view] = strips;
    }
    BringWindowToTop(view);
    SetFocus(view);
    Win32Test::PumpUntilIdle();
    return view;
}

// A descendant window with that title, depth first.
HWND FindTitled(HWND parent, const wchar_t* title) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[64] = {};
        GetWindowTextW(child, text, 64);
        if (std::wstring(text) == title)
            return child;
        if (HWND inner = FindTitled(child, title))
            return inner;
    }
    return nullptr;
}

// The run buttons' windows are the view's gadget windows, in the order of the runs.
HWND RunButtonWindow(HWND view, int run) {
    int k = 0;
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name) == L"OWL_GadgetWindow" && k++ == run)
            return child;
    }
    return nullptr;
}

bool ClickRun(Session& s, const std::string& which, std::string& e) {
    long n = 0;
    if (!ParseCount(which, n) || n > kRunButtons) {
        e = "a run is a number from 1 to 8";
        return false;
    }
    HWND view = OpenResultsView(s, e);
    if (!view)
        return false;
    HWND button = RunButtonWindow(view, int(n - 1));
    if (!button || !IsWindowVisible(button)) {
        e = "the Results View shows no button for run " + which + " (buttons come with two runs or more)";
        return false;
    }
    RECT r{};
    GetClientRect(button, &r);
    Win32Test::Click(button, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
    Win32Test::PumpUntilIdle();
    return true;
}

bool SetOption(Session& s, const std::string& name, const std::string& state, std::string& e) {
    const std::string option = Lower(name), on = Lower(state);
    const int id = option == "normalize" ? kNormalizeBox : option == "fix-hill-slope" ? kFixHillSlopeBox : 0;
    if (!id || (on != "on" && on != "off")) {
        e = "takes normalize or fix-hill-slope, and on or off";
        return false;
    }
    HWND view = OpenResultsView(s, e);
    HWND box = view ? GetDlgItem(view, id) : nullptr;
    if (!view)
        return false;
    if (!box || !IsWindowVisible(box) || !IsWindowEnabled(box)) {
        e = "the Results View's " + option + " box is not shown (is the view too narrow?)";
        return false;
    }
    if ((SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != (on == "on")) {
        RECT r{};
        GetClientRect(box, &r);
        Win32Test::Click(box, 6, (r.bottom - r.top) / 2);
        Win32Test::PumpUntilIdle();
    }
    return true;
}

// The graph window and its plot rectangle, from the strips' places along its edges.
struct Graph {
    HWND window = nullptr;
    RECT plot{};
    DragScaleMap x{1, 0}, y{1, 0};
};

bool StripRect(IDragScaleControl* strip, RECT& rect) {
    const auto calls = VelmoraTest::DragScaleCalls(strip);
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->rfind("SetRect ", 0) == 0) {
            int l = 0, t = 0, r = 0, b = 0;
            if (std::sscanf(it->c_str() + 8, "%d,%d,%d,%d", &l, &t, &r, &b) != 4)
                return false;
            rect = RECT{l, t, r, b};
            return true;
        }
    return false;
}

// The strip is still one of the host's live strips (a view closed since took its strips with it).
bool IsLive(IDragScaleControl* strip) {
    for (const VelmoraTest::DragScaleInfo& info : VelmoraTest::DragScaleControls())
        if (info.control == strip)
            return true;
    return false;
}

bool FindGraph(Session& s, Graph& g, std::string& e) {
    HWND view = OpenResultsView(s, e);
    if (!view)
        return false;
    g.window = FindTitled(view, kGraphTitle);
    const auto it = GraphStrips().find(view);
    RECT xs{}, ys{};
    if (!g.window || it == GraphStrips().end() || !IsLive(it->second.first) || !IsLive(it->second.second) ||
        !StripRect(it->second.first, xs) || !StripRect(it->second.second, ys)) {
        e = "the Results View's graph has no axes to click by (open the view with results-view)";
        return false;
    }
    g.plot = RECT{xs.left, ys.top, xs.right, xs.top};
    LONG unused = 0;
    it->second.first->GetTransform(&unused, &g.x);
    it->second.second->GetTransform(&unused, &g.y);
    return true;
}

bool ClickPoint(Session& s, const Args& a, std::string& e) {
    double x = 0, y = 0;
    if (!ParseNumber(a[0], x) || !ParseNumber(a[1], y)) {
        e = "takes the point's log dose and response as numbers";
        return false;
    }
    Graph g;
    if (!FindGraph(s, g, e))
        return false;
    const double px = g.plot.left + (x + g.x.offset) * g.x.scale;
    const double py = g.plot.top + (y + g.y.offset) * g.y.scale;
    if (!(px >= g.plot.left && px < g.plot.right && py >= g.plot.top && py < g.plot.bottom)) {
        e = "that point lies outside the graph's axes";
        return false;
    }
    Win32Test::Click(g.window, int(std::lround(px)), int(std::lround(py)));
    Win32Test::PumpUntilIdle();
    return true;
}

// A legend row is 1.5 text lines of the legend's font high, the first one row below the plot's top; its text
// starts 15 average characters and half a row from the plot's left edge.
bool ClickLegend(Session& s, const std::string& which, std::string& e) {
    long n = 0;
    if (!ParseCount(which, n) || n > kRunButtons) {
        e = "a legend row is a number from 1 to 8";
        return false;
    }
    Graph g;
    if (!FindGraph(s, g, e))
        return false;
    HDC dc = GetDC(g.window);
    HFONT font = CreateFontW(MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                             0, 0, 0, VARIABLE_PITCH | FF_SWISS, L"MS Shell Dlg 2");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(g.window, dc);
    const int rowHeight = int(1.5 * tm.tmHeight);
    const int x = g.plot.left + int(15 * tm.tmAveCharWidth + rowHeight * 0.5) + tm.tmAveCharWidth;
    const int y = g.plot.top + int(n) * rowHeight;
    Win32Test::Click(g.window, x, y);
    Win32Test::PumpUntilIdle();
    return true;
}

// The host's Copy with the Results View active and the Copy Results View dialog answered.
bool CopyFromView(Session& s, int choice, std::string& e) {
    HWND view = OpenResultsView(s, e);
    if (!view)
        return false;
    Win32Test::QueueDialogScript(
        [choice](HWND dialog) {
            RECT r{};
            HWND button = GetDlgItem(dialog, choice);
            GetClientRect(button, &r);
            Win32Test::Click(button, 6, (r.bottom - r.top) / 2);
            HWND ok = GetDlgItem(dialog, IDOK);
            GetClientRect(ok, &r);
            Win32Test::Click(ok, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
        },
        kCopyDialogCaption);
    return Answered(
        "Copy", [&] { return RouteHostMessage(s, VYN_MSG_COPY, e); }, e);
}

bool SaveView(Session& s, const std::string& path, std::string& e) {
    HWND view = OpenResultsView(s, e);
    return view && SaveWindowPicture(view, path, e);
}

// "Print Graphs" of the graph's context menu (its third item): the Results View's picture alone. The host's own
// Print goes on from the view to its grid, which prints the fitted parameters as a document of its own.
bool PrintView(Session& s, const std::string& path, std::string& e) {
    return PrintToPdf(
        path,
        [&] {
            HWND view = OpenResultsView(s, e);
            HWND graph = view ? FindTitled(view, kGraphTitle) : nullptr;
            if (!graph) {
                if (view)
                    e = "the Results View shows no graph";
                return false;
            }
            RECT r{};
            GetClientRect(graph, &r);
            Win32Test::QueueMenuChoice(kPrintGraphsCommand);
            return Answered(
                "Print Graphs",
                [&] {
                    Win32Test::Click(graph, (r.right - r.left) / 2, (r.bottom - r.top) / 2, Win32Test::Button::Right);
                    Win32Test::PumpUntilIdle();
                    return true;
                },
                e);
        },
        e);
}

std::vector<ScriptCommand> Commands() {
    std::vector<ScriptCommand> c;
    c.push_back({"results-view", "",
                 "Open the Results View (menu \"Results View\") when the recording shows none, and bring it to the "
                 "front.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 0, 0, e) && OpenResultsView(s, e) != nullptr;
                 }});
    c.push_back({"results-run", "N",
                 "Click the Results View's button of run N (from 1): a shown run that is not selected becomes "
                 "selected, the selected run is hidden, a hidden run is shown and selected.",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 1, 1, e) && ClickRun(s, a[0], e); }});
    c.push_back(
        {"results-option", "normalize|fix-hill-slope on|off",
         "Check or clear the Results View's \"Normalize graphs\" or \"Fix Hill slope at 1.0\" box (a click "
         "when it differs).",
         [](Session& s, const Args& a, std::string& e) { return Arity(a, 2, 2, e) && SetOption(s, a[0], a[1], e); }});
    c.push_back({"results-click", "LOGDOSE RESPONSE",
                 "Click the Results Plot at that point (log10 of the dose, response as the axes show it): a point "
                 "of a run shows its run's fitted parameters and its cell in the Table View.",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 2, 2, e) && ClickPoint(s, a, e); }});
    c.push_back(
        {"results-legend", "ROW",
         "Click row ROW (from 1) of the Results Plot's legend: its run's fitted parameters are shown.",
         [](Session& s, const Args& a, std::string& e) { return Arity(a, 1, 1, e) && ClickLegend(s, a[0], e); }});
    c.push_back({"results-copy", "image|parameters",
                 "The host's Copy in the Results View, answering its dialog: the graphs as a picture, or the fitted "
                 "parameters as text (printed, columns aligned).",
                 [](Session& s, const Args& a, std::string& e) {
                     if (!Arity(a, 1, 1, e))
                         return false;
                     const std::string what = Lower(a[0]);
                     if (what == "image")
                         return CopyFromView(s, kImageChoice, e);
                     if (what != "parameters") {
                         e = "takes image or parameters";
                         return false;
                     }
                     std::wstring text;
                     if (!CopyResultsViewParameters(s, text, e))
                         return false;
                     PrintColumns(s.Out(), text);
                     return true;
                 }});
    c.push_back({"results-save", "PATH", "Save the Results View as it shows now as a PNG picture at PATH.",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 1, 1, e) && SaveView(s, a[0], e); }});
    c.push_back({"results-print", "PATH",
                 "Print the Results View's graphs (\"Print Graphs\" of the graph's context menu) to the PDF file PATH.",
                 [](Session& s, const Args& a, std::string& e) { return Arity(a, 1, 1, e) && PrintView(s, a[0], e); }});
    return c;
}

} // namespace

bool CopyResultsViewParameters(Session& s, std::wstring& text, std::string& error) {
    const int cleared = VelmoraTest::ClipboardPreparations();
    if (!CopyFromView(s, kParametersChoice, error))
        return false;
    text = ClipboardUnicodeText();
    if (text.empty() || VelmoraTest::ClipboardPreparations() == cleared) {
        error = "the Results View copied no fitted parameters";
        return false;
    }
    return true;
}

std::vector<ScriptCommand> ResultsViewScriptCommands() { return Commands(); }
