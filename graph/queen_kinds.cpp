#include "graph/queen_kinds.h"

#include <owl/dc.h>

#include <algorithm>
#include <cmath>

#include "base/font_helpers.h"
#include "graph/line_clip.h"

namespace MGraph1 {
namespace {

void FillWith(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

void Label(HDC dc, HFONT font, int x, int y, const std::wstring& text) {
    if (text.empty())
        return;
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    const UINT oldAlign = ::SetTextAlign(dc, TA_LEFT | TA_BOTTOM);
    ::TextOutW(dc, x, y, text.c_str(), int(text.size()));
    ::SetTextAlign(dc, oldAlign);
    if (oldFont)
        ::SelectObject(dc, oldFont);
}

// Clips a segment to a rectangle in double precision (Liang-Barsky); false when nothing is left.
bool ClipToBox(double& x1, double& y1, double& x2, double& y2, double left, double top, double right, double bottom) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

} // namespace

QueenBlob::QueenBlob(int queenId, COLORREF c, COLORREF second) : Queen(queenId), colour(c), secondColour(second) {
    anchorX = currentX = 500.0;
    anchorY = currentY = 500.0;
}

double QueenBlob::HitDistance(int x, int y) {
    const double dx = x - RawPixelX(anchorX);
    const double dy = y - RawPixelY(anchorY);
    return dx * dx + dy * dy;
}

void QueenBlob::OnDraw(HDC dc, HDC, RECT plot, RECT) {
    int x, y;
    if (PixelX(anchorX, plot, x) && PixelY(anchorY, plot, y))
        FillWith(dc, RECT{x - 5, y - 5, x + 6, y + 6}, secondColour);
    if (PixelX(currentX, plot, x) && PixelY(currentY, plot, y))
        FillWith(dc, RECT{x - 5, y - 5, x + 6, y + 6}, colour);
}

double QueenBox::HitDistance(int x, int y) {
    double dx = x - RawPixelX(anchorX);
    double dy = y - RawPixelY(anchorY);
    if (std::fabs(dx) < halfWidth)
        dx = 0.0;
    if (std::fabs(dy) < halfHeight)
        dy = 0.0;
    return dx * dx + dy * dy;
}

void QueenBox::DrawFrame(HDC dc, HDC attributeDc, const RECT& plot, double vx, double vy, COLORREF c) {
    int x, y;
    if (!PixelX(vx, plot, x) || !PixelY(vy, plot, y))
        return;
    HDC metrics = attributeDc ? attributeDc : dc;
    const int hw = int(float(halfWidth) * float(::GetDeviceCaps(metrics, LOGPIXELSX)) / 96.0f);
    const int hh = int(float(halfHeight) * float(::GetDeviceCaps(metrics, LOGPIXELSY)) / 96.0f);
    RECT frame{x - hw, y - hh, x + hw + 1, y + hh + 1};
    HBRUSH brush = ::CreateSolidBrush(c);
    ::FrameRect(dc, &frame, brush);
    ::DeleteObject(brush);
}

void QueenBox::OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT) {
    DrawFrame(dc, attributeDc, plot, currentX, currentY, colour);
}

void QueenBox::DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT) {
    DrawFrame(dc, attributeDc, plot, anchorX, anchorY, secondColour);
}

QueenLabelledLine::QueenLabelledLine(int queenId, COLORREF c, COLORREF second, int escapement)
    : QueenBlob(queenId, c, second), m_escapement(escapement) {
    CreateShellDlgFontHandle(nullptr, &m_font, labelPointSize, m_escapement);
}

QueenLabelledLine::~QueenLabelledLine() {
    if (m_font)
        ::DeleteObject(m_font);
}

void QueenLabelledLine::UpdateLabelFont(HDC dc) {
    if (m_font)
        ::DeleteObject(m_font);
    m_font = nullptr;
    owl::TDC context(dc);
    CreateShellDlgFontHandle(dc ? &context : nullptr, &m_font, labelPointSize, m_escapement);
}

double QueenLineV::HitDistance(int x, int) {
    const double dx = x - RawPixelX(anchorX);
    return dx * dx;
}

void QueenLineV::OnDraw(HDC dc, HDC, RECT plot, RECT) {
    int x;
    if (!PixelX(currentX, plot, x) || x < plot.left || x >= plot.right)
        return;
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x, plot.top, nullptr);
    ::LineTo(dc, x, plot.bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
    Label(dc, m_font, x - 2, plot.bottom - 5, label);
}

void QueenLineV::DrawAnchor(HDC dc, HDC, RECT plot, RECT) {
    int x;
    if (!PixelX(anchorX, plot, x) || x < plot.left || x >= plot.right)
        return;
    FillWith(dc, RECT{x, plot.top, x + 1, plot.bottom}, secondColour);
}

double QueenLineH::HitDistance(int, int y) {
    const double dy = y - RawPixelY(anchorY);
    return dy * dy;
}

void QueenLineH::OnDraw(HDC dc, HDC, RECT plot, RECT) {
    int y;
    if (!PixelY(currentY, plot, y) || y < plot.top || y >= plot.bottom)
        return;
    FillWith(dc, RECT{plot.left, y, plot.right, y + 1}, colour);
    Label(dc, m_font, plot.left + 2, y, label);
}

void QueenLineH::DrawAnchor(HDC dc, HDC, RECT plot, RECT) {
    int y;
    if (!PixelY(anchorY, plot, y) || y < plot.top || y >= plot.bottom)
        return;
    FillWith(dc, RECT{plot.left, y, plot.right, y + 1}, secondColour);
}

namespace {
// The line through (xA, yA) and (xB, yB) at x; flat through A when both x are equal.
double LineAt(double xA, double yA, double xB, double yB, double x) {
    const double slope = xA == xB ? 0.0 : (yB - yA) / (xB - xA);
    return yA - slope * xA + slope * x;
}
} // namespace

double QueenLine::HitDistance(int x, int y) {
    if (!endA || !endB)
        return NAN;
    const GraphMap* m = GetTransform(kX);
    if (!m)
        return NAN;
    const double v = x / m->scale - m->offset;
    const double dy = y - RawPixelY(LineAt(endA->anchorX, endA->anchorY, endB->anchorX, endB->anchorY, v));
    return dy * dy;
}

void QueenLine::DrawThrough(HDC dc, const RECT& plot, double xA, double yA, double xB, double yB, COLORREF c) {
    const Interval& domain = GetDomain();
    const double left = RawPixelX(domain.low) + plot.left;
    const double right = RawPixelX(domain.high) + plot.left;
    const double yLeft = RawPixelY(LineAt(xA, yA, xB, yB, domain.low)) + plot.top;
    const double yRight = RawPixelY(LineAt(xA, yA, xB, yB, domain.high)) + plot.top;
    double x1 = left, y1 = yLeft, x2 = right, y2 = yRight;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    // A steep line's ends lie far outside: bring them near the plot in double precision before they become
    // pixels, so no coordinate overflows.
    const double margin = 1 << 20;
    if (!ClipToBox(x1, y1, x2, y2, plot.left - margin, plot.top - margin, plot.right + margin, plot.bottom + margin))
        return;
    ClipSegment s{float(int(x1)), float(int(y1)), float(int(x2)), float(int(y2)),
                  plot.left,      plot.top,       plot.right,     plot.bottom};
    if (!ClipLine(s))
        return;
    HPEN pen = ::CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, int(s.x1), int(s.y1), nullptr);
    ::LineTo(dc, int(s.x2), int(s.y2));
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void QueenLine::OnDraw(HDC dc, HDC, RECT plot, RECT) {
    if (endA && endB)
        DrawThrough(dc, plot, endA->currentX, endA->currentY, endB->currentX, endB->currentY, colour);
}

void QueenLine::DrawAnchor(HDC dc, HDC, RECT plot, RECT) {
    if (endA && endB)
        DrawThrough(dc, plot, endA->anchorX, endA->anchorY, endB->anchorX, endB->anchorY, secondColour);
}

void QueenLine::OnMoved() {
    if (!endA || !endB)
        return;
    // Always from the anchors, also when the line is back on its press row: the ends follow the pointer.
    const double dy = currentY - anchorY;
    endA->currentY = endA->anchorY + dy;
    endB->currentY = endB->anchorY + dy;
}

void QueenLine::OnTrackEnd(double, double) {
    for (Queen* end : {endA, endB})
        if (end && end->currentY != end->anchorY) {
            end->anchorY = end->currentY;
            end->currentX = end->anchorX;
        }
}

} // namespace MGraph1
