// The script commands of the Analysis View: what a user does in it with the mouse. A cell of the Table View is
// opened in it; its Start and Stop lines and its baseline's handles are found the way a user finds them (the
// pointer changes shape over a cursor that can be dragged) and dragged to a time or a level read off its axes; the
// view is saved as a picture and printed.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "app/script_engine.h"
#include "app/script_helpers.h"
#include "velmora_test.h"
#include "win32_test.h"

namespace {

using Args = std::vector<std::string>;

constexpr const wchar_t* kAnalysisViewTitle = L"Tirova Analysis View";

HWND RequireAnalysisView(Session& s, std::string& error) {
    if (!s.RequireDocument(error))
        return nullptr;
    HWND view = ViewWindow(s, kAnalysisViewTitle);
    if (!view)
        error = "no Analysis View is open (analysis-view ROW COLUMN opens one)";
    else {
        // Brought to the front, it paints what the Table View covered before.
        BringWindowToTop(view);
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Win32Test::PumpUntilIdle();
    }
    return view;
}

// The graph of the view: its window and the two axis strips along its plot area, with the strips' mappings from
// values to their pixels.
struct Graph {
    HWND window = nullptr;
    RECT xStrip{}; // in the graph window's coordinates
    RECT yStrip{};
    DragScaleMap x{};
    DragScaleMap y{};

    // The graph window's pixel of a time, and of a level.
    int XOf(double time) const { return xStrip.left + int(std::lround((time + x.offset) * x.scale)); }
    int YOf(double level) const { return yStrip.top + int(std::lround((level + y.offset) * y.scale)); }
    int MiddleY() const { return (yStrip.top + yStrip.bottom) / 2; }
    // The values at the ends of an axis strip, the smaller first.
    static std::string Shown(const RECT& strip, const DragScaleMap& map, bool horizontal) {
        const double a = -map.offset;
        const double b =
            double(horizontal ? strip.right - strip.left : strip.bottom - strip.top) / map.scale - map.offset;
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << std::min(a, b) << " to " << std::max(a, b);
        return text.str();
    }
    // False, saying what the axis shows, for a time or a level outside the plot.
    bool Within(bool horizontal, double value, std::string& error) const {
        const RECT& strip = horizontal ? xStrip : yStrip;
        const int p = horizontal ? XOf(value) : YOf(value);
        if (horizontal ? p >= strip.left && p < strip.right : p >= strip.top && p < strip.bottom)
            return true;
        error = std::string(horizontal ? "the time" : "the level") + " lies outside what the Analysis View shows (" +
                Shown(strip, horizontal ? x : y, horizontal) + ")";
        return false;
    }
};

RECT PlaceIn(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool FindGraph(HWND view, Graph& graph, std::string& error) {
    bool haveX = false, haveY = false;
    for (const VelmoraTest::DragScaleInfo& strip : VelmoraTest::DragScaleControls()) {
        if (!strip.window || !IsWindowVisible(strip.window))
            continue;
        HWND parent = GetParent(strip.window);
        if (!parent || !IsChild(view, parent))
            continue;
        const RECT r = PlaceIn(strip.window, parent);
        DragScaleMap transform{};
        strip.control->GetTransform(nullptr, &transform);
        if (!(transform.scale != 0.0) || !std::isfinite(transform.scale))
            continue;
        graph.window = parent;
        if (r.right - r.left > r.bottom - r.top) {
            graph.xStrip = r;
            graph.x = transform;
            haveX = true;
        } else {
            graph.yStrip = r;
            graph.y = transform;
            haveY = true;
        }
    }
    if (!haveX || !haveY) {
        error = "the Analysis View shows no graph with its axes";
        return false;
    }
    return true;
}

// The pointer's shape after it moved to a point of the graph.
HCURSOR ShapeAt(const Graph& graph, POINT p) {
    POINT screen = p;
    ClientToScreen(graph.window, &screen);
    Win32Test::MoveMouse(screen);
    Win32Test::PumpUntilIdle();
    return GetCursor();
}

// The middles of the runs of points along a line (from `from`, `steps` steps of `step`) where the pointer takes
// the shape.
std::vector<POINT> FindShape(const Graph& graph, POINT from, POINT step, int steps, LPCWSTR shape) {
    const HCURSOR wanted = LoadCursorW(nullptr, shape);
    std::vector<POINT> found;
    int runStart = -1;
    for (int i = 0; i <= steps; ++i) {
        const POINT p{from.x + i * step.x, from.y + i * step.y};
        const bool hit = i < steps && ShapeAt(graph, p) == wanted;
        if (hit && runStart < 0)
            runStart = i;
        if (!hit && runStart >= 0) {
            const int middle = (runStart + i - 1) / 2;
            found.push_back(POINT{from.x + middle * step.x, from.y + middle * step.y});
            runStart = -1;
        }
    }
    return found;
}

// The Start (first) and Stop (second) lines as the pointer finds them across the middle of the plot; one line
// when both lie at the same place.
bool FindWindowLines(const Graph& graph, std::vector<POINT>& lines, std::string& error) {
    lines = FindShape(graph, POINT{graph.xStrip.left, graph.MiddleY()}, POINT{1, 0},
                      int(graph.xStrip.right - graph.xStrip.left), IDC_SIZEWE);
    if (lines.empty()) {
        error = "the Analysis View shows no Start or Stop line (does the cell have a response?)";
        return false;
    }
    return true;
}

// The view's graph with its Start and Stop lines.
bool FindCursors(Session& s, Graph& graph, std::vector<POINT>& lines, std::string& e) {
    HWND view = RequireAnalysisView(s, e);
    return view && FindGraph(view, graph, e) && FindWindowLines(graph, lines, e);
}

// Presses at one point, moves halfway and lets go at the other, with Shift held at the release when asked.
void DragAcross(const Graph& graph, POINT from, POINT to, bool shift) {
    Win32Test::AdvanceTime(1000); // no double-click with an earlier press
    ShapeAt(graph, from);
    Win32Test::MouseDown();
    ShapeAt(graph, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    ShapeAt(graph, to);
    if (shift)
        Win32Test::KeyDown(VK_SHIFT);
    Win32Test::MouseUp();
    if (shift)
        Win32Test::KeyUp(VK_SHIFT);
    Win32Test::PumpUntilIdle();
}

// Start (stop false) or Stop dragged to a time in seconds from the dose mark.
bool DragWindowLine(Session& s, bool stop, const std::string& timeText, std::string& e) {
    double time = 0;
    if (!ParseNumber(timeText, time)) {
        e = "the time is a number of seconds from the dose mark";
        return false;
    }
    Graph graph;
    std::vector<POINT> lines;
    if (!FindCursors(s, graph, lines, e) || !graph.Within(true, time, e))
        return false;
    // With both at one place the line that moves is the one that may go that way.
    const POINT from = stop ? lines.back() : lines.front();
    DragAcross(graph, from, POINT{graph.XOf(time), from.y}, false);
    return true;
}

// A handle of the baseline (at the Start or the Stop line) or the baseline itself dragged to a level.
bool DragBaseline(Session& s, const Args& a, std::string& e) {
    const std::string which = Lower(a[0]);
    double level = 0;
    if (which != "start" && which != "stop" && which != "line") {
        e = "the part of the baseline is start, stop or line";
        return false;
    }
    if (!ParseNumber(a[1], level)) {
        e = "the level is a number in the channel's units";
        return false;
    }
    const bool shift = a.size() == 3 && Lower(a[2]) == "shift";
    if (a.size() == 3 && !shift) {
        e = "the last word may only be shift";
        return false;
    }
    Graph graph;
    std::vector<POINT> lines;
    if (!FindCursors(s, graph, lines, e) || !graph.Within(false, level, e))
        return false;
    const int height = int(graph.yStrip.bottom - graph.yStrip.top);
    std::vector<POINT> found;
    if (which == "line") {
        const int x = (lines.front().x + lines.back().x) / 2;
        found = FindShape(graph, POINT{x, graph.yStrip.top}, POINT{0, 1}, height, IDC_SIZENS);
    } else {
        const int x = which == "start" ? lines.front().x : lines.back().x;
        found = FindShape(graph, POINT{x, graph.yStrip.top}, POINT{0, 1}, height, IDC_SIZEALL);
    }
    if (found.empty()) {
        e = "the Analysis View shows no baseline that can be dragged there (it needs a per-dose baseline and a "
            "method other than Max-Min)";
        return false;
    }
    const POINT from = found.front();
    DragAcross(graph, from, POINT{from.x, graph.YOf(level)}, shift);
    return true;
}

// Clicks the cell in the Table View (the cell command), then opens the Analysis View when none is open.
bool OpenForCell(Session& s, const Args& a, std::string& e) {
    for (const ScriptCommand& c : ScriptCommands())
        if (c.name == "cell") {
            if (!c.run(s, a, e))
                return false;
            break;
        }
    if (ViewWindow(s, kAnalysisViewTitle))
        return RequireAnalysisView(s, e) != nullptr;
    if (!RunMenuCommand(s, "Analysis View", e))
        return false;
    Win32Test::PumpUntilIdle();
    return RequireAnalysisView(s, e) != nullptr;
}

bool PrintAnalysisView(Session& s, const std::string& path, std::string& e) {
    return PrintToPdf(
        path,
        [&] {
            HWND view = RequireAnalysisView(s, e);
            if (!view)
                return false;
            SetFocus(view);
            return RouteHostMessage(s, VYN_MSG_PRINT, e);
        },
        e);
}

std::vector<ScriptCommand> Commands() {
    std::vector<ScriptCommand> c;
    c.push_back({"analysis-view", "ROW COLUMN",
                 "Click a cell of the Table View (as cell does) and show it in the Analysis View, which the menu "
                 "opens when none is open.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 2, 2, e) && Answered(
                                                     "analysis-view", [&] { return OpenForCell(s, a, e); }, e);
                 }});
    c.push_back({"drag-start", "SECONDS",
                 "Drag the Analysis View's Start line to SECONDS from the dose mark (it stops at the Stop line); "
                 "the cell's response is computed again.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) &&
                            Answered(
                                "drag-start", [&] { return DragWindowLine(s, false, a[0], e); }, e);
                 }});
    c.push_back({"drag-stop", "SECONDS", "Drag the Analysis View's Stop line, as drag-start does.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && Answered(
                                                     "drag-stop", [&] { return DragWindowLine(s, true, a[0], e); }, e);
                 }});
    c.push_back({"drag-baseline", "start|stop|line LEVEL [shift]",
                 "Drag the Analysis View's baseline handle at the Start or the Stop line, or the baseline itself, to "
                 "LEVEL in the channel's units; with shift, Shift is held as it is let go, for a flat baseline.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 2, 3, e) && Answered(
                                                     "drag-baseline", [&] { return DragBaseline(s, a, e); }, e);
                 }});
    c.push_back({"save-analysis-view", "PATH", "Save the Analysis View as it shows now as a PNG picture at PATH.",
                 [](Session& s, const Args& a, std::string& e) {
                     HWND view = Arity(a, 1, 1, e) ? RequireAnalysisView(s, e) : nullptr;
                     return view && SaveWindowPicture(view, a[0], e);
                 }});
    c.push_back({"print-analysis-view", "PATH",
                 "Print the Analysis View (the host's Print with the Analysis View active) to the PDF file PATH.",
                 [](Session& s, const Args& a, std::string& e) {
                     return Arity(a, 1, 1, e) && Answered(
                                                     "Print", [&] { return PrintAnalysisView(s, a[0], e); }, e);
                 }});
    return c;
}

} // namespace

std::vector<ScriptCommand> AnalysisViewScriptCommands() { return Commands(); }
