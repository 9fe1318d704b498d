#include "graph/segment_writer.h"

#include <vector>

namespace MGraph1 {
namespace {

// Shared between draws, as every plotter draws on the user-interface thread.
std::vector<POINT>& BatchPoints() {
    static std::vector<POINT> points = [] {
        std::vector<POINT> v;
        v.reserve(132);
        return v;
    }();
    return points;
}

std::vector<DWORD>& BatchCounts() {
    static std::vector<DWORD> counts = [] {
        std::vector<DWORD> v;
        v.reserve(66);
        return v;
    }();
    return counts;
}

constexpr size_t kBatchPoints = 128;

} // namespace

SegmentWriter::SegmentWriter(HDC dc, int penStyle, int penWidth, bool batched)
    : m_dc(dc), m_penStyle(penStyle), m_penWidth(penWidth), m_batched(batched) {
    m_pen = ::CreatePen(penStyle, penWidth, RGB(0, 0, 0));
    m_oldPen = ::SelectObject(dc, m_pen);
    BatchPoints().clear();
    BatchCounts().clear();
}

SegmentWriter::~SegmentWriter() {
    Flush();
    ::SelectObject(m_dc, m_oldPen);
    ::DeleteObject(m_pen);
}

void SegmentWriter::UseColour(COLORREF colour) {
    if (colour == m_penColour)
        return;
    Flush();
    HPEN pen = ::CreatePen(m_penStyle, m_penWidth, colour);
    ::SelectObject(m_dc, pen);
    ::DeleteObject(m_pen);
    m_pen = pen;
    m_penColour = colour;
}

void SegmentWriter::Line(int x1, int y1, int x2, int y2, COLORREF colour) {
    UseColour(colour);
    if (!m_batched) {
        ::MoveToEx(m_dc, x1, y1, nullptr);
        ::LineTo(m_dc, x2, y2);
        return;
    }
    std::vector<POINT>& points = BatchPoints();
    points.push_back(POINT{x1, y1});
    points.push_back(POINT{x2, y2});
    BatchCounts().push_back(2);
    if (points.size() > kBatchPoints)
        Flush();
}

void SegmentWriter::Dot(int x, int y, COLORREF colour) { Line(x, y, x + 1, y, colour); }

void SegmentWriter::Flush() {
    std::vector<POINT>& points = BatchPoints();
    std::vector<DWORD>& counts = BatchCounts();
    if (!counts.empty())
        ::PolyPolyline(m_dc, points.data(), counts.data(), DWORD(counts.size()));
    points.clear();
    counts.clear();
}

} // namespace MGraph1
