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

// The label font of the line kinds: the dialog face at the label point size, for the screen or a context.
class QueenLabelFont {
public:
    explicit QueenLabelFont(int escapement) : m_escapement(escapement) {}
    ~QueenLabelFont();
    QueenLabelFont(const QueenLabelFont&) = delete;
    QueenLabelFont& operator=(const QueenLabelFont&) = delete;
    void Make(HDC dc, int points); // null dc: the screen
    HFONT Get() const { return m_font; }

private:
    int m_escapement;
    HFONT m_font = nullptr;
};

class QueenLineV : public QueenBlob {
public:
    QueenLineV(int id, COLORREF colour, COLORREF secondColour);
    double HitDistance(int x, int y) override;
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void UpdateLabelFont(HDC dc) override { m_font.Make(dc, labelPointSize); }
    HFONT GetLabelFont() const { return m_font.Get(); }

private:
    QueenLabelFont m_font{900};
};

class QueenLineH : public QueenBlob {
public:
    QueenLineH(int id, COLORREF colour, COLORREF secondColour);
    double HitDistance(int x, int y) override;
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void UpdateLabelFont(HDC dc) override { m_font.Make(dc, labelPointSize); }
    HFONT GetLabelFont() const { return m_font.Get(); }

private:
    QueenLabelFont m_font{0};
};

// A line through the cursors A and B (not owned), drawn across the domain and clipped to the plot; dragging
// it shifts both ends vertically.
class QueenLine : public QueenBlob {
public:
    QueenLine(int id, COLORREF colour, COLORREF secondColour);
    double HitDistance(int x, int y) override;
    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void OnMoved() override;
    void OnTrackEnd(double previousAnchorX, double previousAnchorY) override;
    void UpdateLabelFont(HDC dc) override { m_font.Make(dc, labelPointSize); }

    Queen* endA = nullptr;
    Queen* endB = nullptr;

private:
    void DrawThrough(HDC dc, const RECT& plot, double xA, double yA, double xB, double yB, COLORREF colour);
    QueenLabelFont m_font{0};
};

} // namespace MGraph1
