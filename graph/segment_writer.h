// Draws line segments for the plotters: with one colour they are collected as two-point polylines and drawn
// with PolyPolyline in batches of a little over 128 points; with several colours each segment is drawn at once
// so the pen can change. The pen is made black, changed whenever a segment's colour differs, and the old pen is
// restored and the last one deleted at the end.
#pragma once

#include <windows.h>

namespace MGraph1 {

class SegmentWriter {
public:
    SegmentWriter(HDC dc, int penStyle, int penWidth, bool batched);
    ~SegmentWriter();
    SegmentWriter(const SegmentWriter&) = delete;
    SegmentWriter& operator=(const SegmentWriter&) = delete;

    void Line(int x1, int y1, int x2, int y2, COLORREF colour);
    // The one pixel at (x, y) in the colour, as a line one pixel long; only for a batched writer whose solid pen
    // is one pixel wide and draws with R2_COPYPEN, where that line sets exactly what SetPixel would.
    void Dot(int x, int y, COLORREF colour);
    // Makes sure the pen of that colour is selected (for drawing other than through Line).
    void UseColour(COLORREF colour);
    void Flush();

private:
    HDC m_dc;
    int m_penStyle;
    int m_penWidth;
    bool m_batched;
    HPEN m_pen;
    HGDIOBJ m_oldPen;
    COLORREF m_penColour = 0;
};

} // namespace MGraph1
