// The balloon's outline: size from the content, the quadrant of the anchor on its screen, the tail triangle and
// the push back onto the screen.
#include <algorithm>

#include "controls/balloon_help.h"

namespace WTL {

namespace {
constexpr int Margin = 8;    // on each side of the content
constexpr int TailBand = 20; // the tail's height, above or below the body
} // namespace

BalloonGeometry LayoutBalloon(SIZE content, POINT anchor, const RECT& screen, UINT options) {
    BalloonGeometry g;
    const int W = content.cx + 2 * Margin;
    const int H = content.cy + 2 * Margin + TailBand;
    g.Width = W;
    g.Height = H;

    // Upper half: the balloon hangs below the anchor, tail on top; lower half (at or below the centre): above it.
    const int centreX = screen.left + (screen.right - screen.left) / 2;
    const int centreY = screen.top + (screen.bottom - screen.top) / 2;
    const bool left = anchor.x < centreX;
    if (anchor.y < centreY)
        g.Quadrant = left ? 1 : 0;
    else
        g.Quadrant = left ? 2 : 3;

    const int q = (W - TailBand) / 4;
    auto tail = [&g](POINT a, POINT tip, POINT c) {
        g.Tail[0] = a;
        g.Tail[1] = tip;
        g.Tail[2] = c;
    };
    switch (g.Quadrant) {
    case 1:
        tail({q + 20, 21}, {q, 1}, {q, 21});
        break;
    case 0:
        tail({3 * q, 21}, {3 * q + 20, 1}, {3 * q + 20, 21});
        break;
    case 2:
        tail({q + 20, H - 22}, {q, H - 2}, {q, H - 22});
        break;
    default:
        tail({3 * q, H - 22}, {3 * q + 20, H - 2}, {3 * q + 20, H - 22});
        break;
    }
    const bool tailOnTop = g.Quadrant <= 1;
    g.BodyTop = tailOnTop ? TailBand : 0;
    g.BodyBottom = tailOnTop ? H : H - TailBand;
    // The tail stays over the body: every x is clamped first, then the window is pushed back onto the screen.
    for (POINT& p : g.Tail)
        p.x = std::clamp<LONG>(p.x, Margin, W - Margin);

    POINT origin{anchor.x - g.Tail[1].x, anchor.y - g.Tail[1].y};
    int dx = 0, dy = 0;
    if (origin.x < screen.left)
        dx = screen.left - origin.x;
    else if (origin.x + W >= screen.right)
        dx = screen.right - origin.x - W;
    // The 20-pixel tail band may leave the screen.
    if (origin.y + TailBand < screen.top)
        dy = screen.top - (origin.y + TailBand);
    else if (origin.y + H - TailBand >= screen.bottom)
        dy = screen.bottom - origin.y - H + TailBand;
    // The tip keeps pointing at the anchor horizontally; the rest of the tail moves along only when asked to.
    g.Tail[1].x -= dx;
    if (options & BalloonMoveTailWithTip) {
        g.Tail[0].x -= dx;
        g.Tail[2].x -= dx;
    }
    g.Origin = {origin.x + dx, origin.y + dy};
    return g;
}

} // namespace WTL
