// The kinds of movable cursor: a point (blob), a box, vertical and horizontal lines with a label, and a sloped
// line through two other cursors.
#pragma once

#include <string>

#include "graph/queen.h"

namespace MGraph1 {

// An 11 by 11 square at the anchor (second colour) and at the current position (colour).
class QueenBlob : public Queen {
public:
    QueenBlob(int id, COLORREF colour, COLORREF secondColour);
    double HitDistance(int x, int y) override;
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;

    COLORREF colour;
    COLORREF secondColour;
    std::wstring label;
};

// A frame around the current position; its half sizes are pixels at 96 dots per inch.
class QueenBox : public QueenBlob {
public:
    using QueenBlob::QueenBlob;
    double HitDistance(int x, int y) override;
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;

    int halfWidth = 0;
    int halfHeight = 0;

private:
    void DrawFrame(HDC dc, HDC attributeDc, const RECT& plot, double x, double y, COLORREF colour);
};

// The base of the line kinds: a label font in the dialog face at the label point size, for the screen when
// made and for a device context when asked, rotated by the escapement (tenths of a degree).
class QueenLabelledLine : public QueenBlob {
public:
    QueenLabelledLine(int id, COLORREF colour, COLORREF secondColour, int escapement);
    ~QueenLabelledLine() override;
    void UpdateLabelFont(HDC dc) override;
    HFONT GetLabelFont() const { return m_font; }

protected:
    int m_escapement;
    HFONT m_font = nullptr;
};

class QueenLineV : public QueenLabelledLine {
public:
    QueenLineV(int id, COLORREF colour, COLORREF secondColour) : QueenLabelledLine(id, colour, secondColour, 900) {}
    double HitDistance(int x, int y) override;
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
};

class QueenLineH : public QueenLabelledLine {
public:
    QueenLineH(int id, COLORREF colour, COLORREF secondColour) : QueenLabelledLine(id, colour, secondColour, 0) {}
    double HitDistance(int x, int y) override;
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
};

// A line through the cursors A and B (not owned), drawn across the domain and clipped to the plot; dragging
// it shifts both ends vertically. It keeps a label and a font but draws no label.
class QueenLine : public QueenLabelledLine {
public:
    QueenLine(int id, COLORREF colour, COLORREF secondColour) : QueenLabelledLine(id, colour, secondColour, 0) {}
    double HitDistance(int x, int y) override;
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void OnMoved() override;
    void OnTrackEnd(double previousAnchorX, double previousAnchorY) override;

    Queen* endA = nullptr;
    Queen* endB = nullptr;

private:
    void DrawThrough(HDC dc, const RECT& plot, double xA, double yA, double xB, double yB, COLORREF colour);
};

} // namespace MGraph1
