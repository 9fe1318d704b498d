// Geometry records: TPoint, TSize, TRect (over the Win32 POINT, SIZE and RECT), and resource ids.
#pragma once

#include <owl/defs.h>

#include <algorithm>

namespace owl {

class TSize;

class TPoint : public POINT {
public:
    TPoint() : POINT{0, 0} {}
    TPoint(int px, int py) : POINT{px, py} {}
    TPoint(const POINT& p) : POINT(p) {}
    TPoint operator+(const TPoint& o) const { return TPoint(x + o.x, y + o.y); }
    TPoint operator-(const TPoint& o) const { return TPoint(x - o.x, y - o.y); }
    TPoint operator-() const { return TPoint(-x, -y); }
    TPoint& operator+=(const TPoint& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    TPoint& operator-=(const TPoint& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    TPoint OffsetBy(int dx, int dy) const { return TPoint(x + dx, y + dy); }
    TPoint& Offset(int dx, int dy) {
        x += dx;
        y += dy;
        return *this;
    }
    int X() const { return x; }
    int Y() const { return y; }
    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TPoint& o) const { return !(*this == o); }
};

class TSize : public SIZE {
public:
    TSize() : SIZE{0, 0} {}
    TSize(int dx, int dy) : SIZE{dx, dy} {}
    TSize(const SIZE& s) : SIZE(s) {}
    explicit TSize(const TPoint& p) : SIZE{p.x, p.y} {}
    int X() const { return cx; }
    int Y() const { return cy; }
    TSize operator+(const TSize& o) const { return TSize(cx + o.cx, cy + o.cy); }
    TSize operator-(const TSize& o) const { return TSize(cx - o.cx, cy - o.cy); }
    TSize& operator+=(const TSize& o) {
        cx += o.cx;
        cy += o.cy;
        return *this;
    }
    bool operator==(const TSize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const TSize& o) const { return !(*this == o); }
};

inline TPoint operator+(const TPoint& p, const TSize& s) { return TPoint(p.x + s.cx, p.y + s.cy); }
inline TPoint operator-(const TPoint& p, const TSize& s) { return TPoint(p.x - s.cx, p.y - s.cy); }

class TRect : public RECT {
public:
    TRect() : RECT{0, 0, 0, 0} {}
    TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    TRect(const RECT& r) : RECT(r) {}
    TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}
    TRect(const TPoint& origin, const TSize& extent)
        : RECT{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy} {}

    void Set(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetEmpty() { Set(0, 0, 0, 0); }
    int Left() const { return left; }
    int Top() const { return top; }
    int Right() const { return right; }
    int Bottom() const { return bottom; }
    int X() const { return left; }
    int Y() const { return top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    TSize Size() const { return TSize(Width(), Height()); }
    TPoint TopLeft() const { return TPoint(left, top); }
    TPoint TopRight() const { return TPoint(right, top); }
    TPoint BottomLeft() const { return TPoint(left, bottom); }
    TPoint BottomRight() const { return TPoint(right, bottom); }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool IsNull() const { return !left && !top && !right && !bottom; }
    // Half-open, as Windows hit-tests rectangles.
    bool Contains(const TPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool Contains(const TRect& r) const {
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
    }
    bool Touches(const TRect& r) const {
        return std::max(left, r.left) < std::min(right, r.right) && std::max(top, r.top) < std::min(bottom, r.bottom);
    }
    TRect& Offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    TRect OffsetBy(int dx, int dy) const { return TRect(*this).Offset(dx, dy); }
    TRect& Inflate(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
        return *this;
    }
    TRect& Inflate(const TSize& s) { return Inflate(s.cx, s.cy); }
    TRect InflatedBy(int dx, int dy) const { return TRect(*this).Inflate(dx, dy); }
    TRect& Normalize() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }
    TRect Normalized() const { return TRect(*this).Normalize(); }
    TRect& MoveTo(int x, int y) {
        right = x + Width();
        bottom = y + Height();
        left = x;
        top = y;
        return *this;
    }
    TRect MovedTo(int x, int y) const { return TRect(*this).MoveTo(x, y); }
    TRect operator&(const TRect& r) const {
        TRect out(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom));
        if (out.IsEmpty())
            out.SetEmpty();
        return out;
    }
    TRect operator|(const TRect& r) const {
        if (IsEmpty())
            return r;
        if (r.IsEmpty())
            return *this;
        return TRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                     std::max(bottom, r.bottom));
    }
    TRect& operator&=(const TRect& r) { return *this = *this & r; }
    TRect& operator|=(const TRect& r) { return *this = *this | r; }
    TRect& operator+=(const TSize& s) { return Offset(s.cx, s.cy); }
    TRect operator+(const TSize& s) const { return OffsetBy(s.cx, s.cy); }
    bool operator==(const TRect& r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const TRect& r) const { return !(*this == r); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// A resource id: an integer (MAKEINTRESOURCE) or a name.
class TResId {
public:
    TResId() : Id(nullptr) {}
    TResId(LPCWSTR id) : Id(id) {}
    TResId(int id) : Id(MAKEINTRESOURCEW(id)) {}
    TResId(unsigned id) : Id(MAKEINTRESOURCEW(id)) {}
    bool IsString() const { return !IS_INTRESOURCE(Id); }
    bool IsNull() const { return Id == nullptr; }
    int GetInt() const { return static_cast<int>(reinterpret_cast<ULONG_PTR>(Id)); }
    LPCWSTR GetPointerRepresentation() const { return Id; }
    operator LPCWSTR() const { return Id; }

private:
    LPCWSTR Id;
};

} // namespace owl
