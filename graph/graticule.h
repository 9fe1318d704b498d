// GraphGraticule: the grid of a 2D graph, dotted lines or single dots at the ticks of the axis strips, or at
// their regular tick spacing when a strip does not list its ticks.
#pragma once

#include <unknwn.h>

#include <vector>

#include "graph/graph_drawer.h"

namespace MGraph1 {

class GraphGraticule {
public:
    GraphGraticule() = default;
    // Copies the display settings and holds both tick sources (axis strips or tick snapshots).
    GraphGraticule(const GraphDisplayInfo& info, IUnknown* xSource, IUnknown* ySource);
    virtual ~GraphGraticule();
    GraphGraticule(const GraphGraticule&) = delete;
    GraphGraticule& operator=(const GraphGraticule&) = delete;

    // Draws inside the grid rectangle; nothing when a clip rectangle is given that does not overlap it.
    virtual void Draw(HDC dc, HDC attributeDc, const RECT* clip);

    void SetRect(const RECT& rect) { m_rect = rect; }
    const RECT& GetRect() const { return m_rect; }
    // Holds the new sources and releases the old ones.
    void SetSources(IUnknown* xSource, IUnknown* ySource);
    IUnknown* GetXSource() const { return m_xSource; }
    IUnknown* GetYSource() const { return m_ySource; }
    void SetDisplayInfo(const GraphDisplayInfo& info);
    const GraphDisplayInfo& GetDisplayInfo() const { return m_info; }
    // A value the grid carries along and does not read.
    int GetReservedValue() const { return m_reserved; }

private:
    void DrawListed(HDC dc, const RECT* clip, const std::vector<LONG>& xs, const std::vector<LONG>& ys);
    void DrawRegular(HDC dc, const RECT* clip);
    void DrawLines(HDC dc, const std::vector<int>& xs, const std::vector<int>& ys);
    void DrawDots(HDC dc, const std::vector<int>& xs, const std::vector<int>& ys);

    RECT m_rect{0, 0, 0, 0};
    IUnknown* m_xSource = nullptr;
    IUnknown* m_ySource = nullptr;
    GraphDisplayInfo m_info;
    int m_reserved = 2;
};

} // namespace MGraph1
