// A fake visual style drawn plainly with GDI: each (class, part, state) has its own flat colour, so pixel
// tests can tell states apart. Every call is logged and can be made to fail; the classic mode turns theming off.
// DrawThemeParentBackground asks the parent to paint itself into the child's DC, moved to the child's
// position: WM_ERASEBKGND then WM_PRINTCLIENT, as Windows does.
#include "uxtheme.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <set>

#include "vssym32.h"
#include "win32_test_gdi.h"

namespace {

// An HTHEME handed out by OpenThemeData is a pointer to one of these. CloseThemeData deletes it.
struct Theme {
    std::wstring cls; // upper case
    HWND hwnd;
};

// Shared by every function here, with no locking. ResetThemeState restores all of it except the
// open handles.
struct ThemeState {
    Win32Test::ThemeMode mode = Win32Test::ThemeMode::Themed;
    // Function name to the result to inject and how many failures are left. A count of 0 is spent;
    // a negative one never runs out.
    std::map<std::string, std::pair<HRESULT, int>> failures;
    std::vector<Win32Test::ThemeCall> log;
    // Handles opened and not yet closed. Being in this set is what makes a handle valid.
    std::set<Theme*> open;
};

// Built on first use and never destroyed, so theme calls made while other statics are torn down at
// exit still find it.
ThemeState& State() {
    static auto* s = new ThemeState;
    return *s;
}

std::wstring Upper(std::wstring s) {
    for (auto& c : s)
        c = (wchar_t)std::towupper(c);
    return s;
}

// True (and the injected result in hr) when the call is told to fail this time.
bool Injected(const char* fn, HRESULT& hr) {
    // Matched by exact name, so an entry under a misspelt name never fires.
    auto& f = State().failures;
    auto it = f.find(fn);
    if (it == f.end() || it->second.second == 0)
        return false;
    // hr is written only when a failure is injected; otherwise the caller's preset value stands.
    hr = it->second.first;
    // With times = 2 the count goes 2, 1, 0: two calls fail and the third passes.
    if (it->second.second > 0)
        --it->second.second;
    return true;
}

// The pointer is looked up but never dereferenced, so null, stale or made-up handles can be tested
// and give null.
Theme* Valid(HTHEME h) {
    auto* t = (Theme*)h;
    return State().open.count(t) ? t : nullptr;
}

// Returns hr unchanged, so a caller can log and return in one statement. The class name is copied,
// so the entry outlives the handle; a null theme or rectangle leaves that field at its default.
HRESULT Record(const char* fn, Theme* t, int part, int state, const RECT* r, HRESULT hr,
               const std::wstring& text = {}) {
    Win32Test::ThemeCall c;
    c.function = fn;
    if (t)
        c.themeClass = t->cls;
    c.part = part;
    c.state = state;
    if (r)
        c.rect = *r;
    c.text = text;
    c.result = hr;
    State().log.push_back(c);
    return hr;
}

// Two thirds of each channel, rounded down: 230 becomes 153. Used for borders and the check mark.
COLORREF Darker(COLORREF c) { return RGB(GetRValue(c) * 2 / 3, GetGValue(c) * 2 / 3, GetBValue(c) * 2 / 3); }

// The single source of part shapes, for both painting and GetThemeBackgroundRegion. The caller
// owns the region returned and must delete it.
HRGN PartRegion(const Theme& t, int part, int state, const RECT& r) {
    // CreateRoundRectRgn leaves out the last column and row, so one is added to the right and
    // bottom to cover the whole rectangle.
    if (t.cls == L"TOOLTIP" && part == TTP_BALLOON)
        return CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, 12, 12);
    if (t.cls == L"TOOLTIP" && part == TTP_BALLOONSTEM) {
        // A triangle pointing up (states 1-3) or down (4-6) from the rectangle's far edge; its point lies on the
        // wall the state names (left or right edge), or in the middle for the centred states.
        const bool up = state <= TTBSS_POINTINGUPRIGHTWALL;
        const bool leftWall = state == TTBSS_POINTINGUPLEFTWALL || state == TTBSS_POINTINGDOWNLEFTWALL;
        const bool rightWall = state == TTBSS_POINTINGUPRIGHTWALL || state == TTBSS_POINTINGDOWNRIGHTWALL;
        // For left 10 and right 30 a centred point lies at x = 20.
        const LONG pointX = leftWall ? r.left : rightWall ? r.right : r.left + (r.right - r.left) / 2;
        POINT pts[3];
        // The base is the whole edge opposite the point. A 20 x 20 rectangle at the origin,
        // centred and pointing up, gives (0,20), (20,20), (10,0).
        if (up)
            pts[0] = {r.left, r.bottom}, pts[1] = {r.right, r.bottom}, pts[2] = {pointX, r.top};
        else
            pts[0] = {r.left, r.top}, pts[1] = {r.right, r.top}, pts[2] = {pointX, r.bottom};
        return CreatePolygonRgn(pts, 3, ALTERNATE);
    }
    return CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

// Returns the first name in the semicolon-separated list that is known, in upper case, or an empty
// string if there is none or the list is null. "Foo;Button" gives "BUTTON". Names must match
// whole, and spaces are not trimmed.
std::wstring KnownClass(LPCWSTR list) {
    static const wchar_t* known[] = {L"BUTTON",    L"TOOLBAR", L"TOOLTIP", L"TEXTSTYLE", L"EDIT",   L"COMBOBOX",
                                     L"SCROLLBAR", L"WINDOW",  L"REBAR",   L"STATUS",    L"HEADER", L"LISTVIEW"};
    std::wstring all = Upper(list ? list : L"");
    size_t pos = 0;
    // pos may equal the size, after a trailing semicolon or for an empty list. substr then yields
    // an empty name, which matches nothing, and the loop ends.
    while (pos <= all.size()) {
        size_t end = all.find(L';', pos);
        std::wstring name = all.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
        for (auto* k : known)
            if (name == k)
                return name;
        if (end == std::wstring::npos)
            break;
        pos = end + 1;
    }
    return {};
}

} // namespace

namespace Win32Test {

// Only IsThemeActive, IsAppThemed and OpenThemeData look at the mode. Handles already open go on
// working after a switch to classic.
void SetThemeMode(ThemeMode mode) { State().mode = mode; }
// Replaces any earlier entry for the same function. A negative times fails every call until the
// failures are cleared.
void FailThemeCall(const std::string& function, HRESULT hr, int times) { State().failures[function] = {hr, times}; }
void ClearThemeFailures() { State().failures.clear(); }
std::vector<ThemeCall> GetThemeCallLog() { return State().log; }
void ClearThemeCallLog() { State().log.clear(); }

// Class sets red (120 to 220 in steps of 25), part sets green and state sets blue. Part 3, state 5
// gives green 230 - 66 = 164 and blue 250 - 100 = 150. Green repeats every 8 parts and blue every
// 10 states.
COLORREF GetThemePartColor(const std::wstring& themeClass, int part, int state) {
    // Unsigned, so that overflow in the hash wraps with a defined result.
    unsigned h = 0;
    for (wchar_t c : Upper(themeClass))
        h = h * 31 + (unsigned)c;
    int r = 120 + (int)(h % 5) * 25;
    int g = 230 - (part % 8) * 22;
    int b = 250 - (state % 10) * 20;
    return RGB(r, g, b);
}

// Open handles are left alone, so code under test that still holds one can use and close it after
// a reset.
void ResetThemeState() {
    auto& s = State();
    s.mode = ThemeMode::Themed;
    s.failures.clear();
    s.log.clear();
}

} // namespace Win32Test

extern "C" {

// An injected failure shows up as FALSE, as there is no HRESULT to return. The query is not
// logged.
BOOL IsThemeActive(void) {
    HRESULT hr;
    if (Injected("IsThemeActive", hr))
        return FALSE;
    return State().mode == Win32Test::ThemeMode::Themed;
}

BOOL IsAppThemed(void) {
    HRESULT hr;
    if (Injected("IsAppThemed", hr))
        return FALSE;
    return State().mode == Win32Test::ThemeMode::Themed;
}

HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList) {
    HRESULT hr = S_OK;
    std::wstring cls = KnownClass(pszClassList);
    // Injected comes first, so a pending failure is used up even in classic mode or for an unknown
    // class.
    if (Injected("OpenThemeData", hr) || State().mode != Win32Test::ThemeMode::Themed || cls.empty()) {
        // The log shows E_FAIL for each of these causes, whatever result was injected, with the
        // class list as the caller passed it.
        Record("OpenThemeData", nullptr, 0, 0, nullptr, E_FAIL, pszClassList ? pszClassList : L"");
        return nullptr;
    }
    auto* t = new Theme{cls, hwnd};
    State().open.insert(t);
    // The text holds the list asked for, while the entry's class is the one name that matched. The
    // list cannot be null here, since a null list matches no class.
    Record("OpenThemeData", t, 0, 0, nullptr, S_OK, pszClassList);
    return (HTHEME)t;
}

HRESULT CloseThemeData(HTHEME hTheme) {
    Theme* t = Valid(hTheme);
    HRESULT hr = S_OK;
    if (!t)
        return Record("CloseThemeData", nullptr, 0, 0, nullptr, E_HANDLE);
    // The return value is not needed: an injected failure changes only the result. The handle is
    // freed either way, so closing it again after a failure gives E_HANDLE.
    Injected("CloseThemeData", hr);
    // Must come before the delete, because Record reads the class name from the theme.
    Record("CloseThemeData", t, 0, 0, nullptr, hr);
    State().open.erase(t);
    delete t;
    return hr;
}

HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCRECT pRect, LPCRECT pClipRect) {
    Theme* t = Valid(hTheme);
    HRESULT hr = S_OK;
    // Arguments are checked before Injected, so a bad call does not use up a pending failure. The
    // other drawing and metric functions keep the same order.
    if (!t || !pRect)
        return Record("DrawThemeBackground", t, iPartId, iStateId, pRect, E_INVALIDARG);
    if (Injected("DrawThemeBackground", hr))
        return Record("DrawThemeBackground", t, iPartId, iStateId, pRect, hr);
    // Saved so that the clip set below does not outlast this call.
    int saved = SaveDC(hdc);
    if (pClipRect)
        IntersectClipRect(hdc, pClipRect->left, pClipRect->top, pClipRect->right, pClipRect->bottom);
    COLORREF fill = Win32Test::GetThemePartColor(t->cls, iPartId, iStateId);
    HRGN rgn = PartRegion(*t, iPartId, iStateId, *pRect);
    HBRUSH b = CreateSolidBrush(fill), frame = CreateSolidBrush(Darker(fill));
    FillRgn(hdc, rgn, b);
    FrameRgn(hdc, rgn, frame, 1, 1);
    // Every state from CBS_CHECKEDNORMAL up gets the mark, which takes in the mixed states too.
    if (t->cls == L"BUTTON" && iPartId == BP_CHECKBOX && iStateId >= CBS_CHECKEDNORMAL) {
        // A check mark: a filled square inside, so checked and unchecked differ in shape too.
        int w = pRect->right - pRect->left, h = pRect->bottom - pRect->top;
        // Inset by a quarter on each side, rounded down: a 13 x 13 box is inset by 3, which leaves
        // a 7 x 7 mark.
        RECT mark{pRect->left + w / 4, pRect->top + h / 4, pRect->right - w / 4, pRect->bottom - h / 4};
        FillRect(hdc, &mark, frame);
    }
    DeleteObject(b);
    DeleteObject(frame);
    DeleteObject(rgn);
    RestoreDC(hdc, saved);
    return Record("DrawThemeBackground", t, iPartId, iStateId, pRect, S_OK);
}

HRESULT GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor) {
    Theme* t = Valid(hTheme);
    HRESULT hr = S_OK;
    if (!t || !pColor)
        return Record("GetThemeColor", t, iPartId, iStateId, nullptr, E_INVALIDARG);
    if (Injected("GetThemeColor", hr))
        return Record("GetThemeColor", t, iPartId, iStateId, nullptr, hr);
    COLORREF fill = Win32Test::GetThemePartColor(t->cls, iPartId, iStateId);
    // The colour is written only for a property handled here; for others the caller's variable
    // stays as it was.
    switch (iPropId) {
    case TMT_FILLCOLOR:
        *pColor = fill;
        break;
    case TMT_BORDERCOLOR:
        *pColor = Darker(fill);
        break;
    case TMT_TEXTCOLOR:
        // Hyperlinks are blue; other text is dark.
        *pColor = (t->cls == L"TEXTSTYLE" && iPartId == TEXT_HYPERLINKTEXT) ? RGB(0, 102, 204) : RGB(32, 32, 32);
        break;
    default:
        return Record("GetThemeColor", t, iPartId, iStateId, nullptr, HRESULT_FROM_WIN32(1168) /* ERROR_NOT_FOUND */);
    }
    return Record("GetThemeColor", t, iPartId, iStateId, nullptr, S_OK);
}

HRESULT DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int cchText,
                      DWORD dwTextFlags, DWORD, LPCRECT pRect) {
    Theme* t = Valid(hTheme);
    HRESULT hr = S_OK;
    // A negative length means the text ends at its NUL; otherwise exactly that many characters are
    // taken. Built before the checks so that failed calls log their text too.
    std::wstring text = pszText ? (cchText < 0 ? std::wstring(pszText) : std::wstring(pszText, cchText)) : L"";
    if (!t || !pRect || !pszText)
        return Record("DrawThemeText", t, iPartId, iStateId, pRect, E_INVALIDARG, text);
    if (Injected("DrawThemeText", hr))
        return Record("DrawThemeText", t, iPartId, iStateId, pRect, hr, text);
    // Stays in use if the look-up below fails, so the text is still drawn.
    COLORREF color = RGB(32, 32, 32);
    // Goes through the public function, so a failure injected for GetThemeColor is used up here as
    // well.
    GetThemeColor(hTheme, iPartId, iStateId, TMT_TEXTCOLOR, &color);
    // Relies on GetThemeColor logging exactly one entry on every path. With none, this would
    // remove an earlier call's entry.
    State().log.pop_back(); // the colour look-up is part of this call
    COLORREF oldColor = SetTextColor(hdc, color);
    // Keeps the part's background visible between the letters.
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    RECT r = *pRect;
    DrawTextW(hdc, text.c_str(), (int)text.size(), &r, dwTextFlags);
    SetBkMode(hdc, oldMode);
    SetTextColor(hdc, oldColor);
    return Record("DrawThemeText", t, iPartId, iStateId, pRect, S_OK, text);
}

HRESULT GetThemeTextExtent(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int cchCharCount,
                           DWORD dwTextFlags, LPCRECT pBoundingRect, LPRECT pExtentRect) {
    Theme* t = Valid(hTheme);
    HRESULT hr = S_OK;
    std::wstring text =
        pszText ? (cchCharCount < 0 ? std::wstring(pszText) : std::wstring(pszText, cchCharCount)) : L"";
    if (!t || !pExtentRect || !pszText)
        return Record("GetThemeTextExtent", t, iPartId, iStateId, pBoundingRect, E_INVALIDARG, text);
    if (Injected("GetThemeTextExtent", hr))
        return Record("GetThemeTextExtent", t, iPartId, iStateId, pBoundingRect, hr, text);
    // Without a bounding rectangle, measuring starts from an empty one at the origin.
    RECT r = pBoundingRect ? *pBoundingRect : RECT{0, 0, 0, 0};
    // DT_CALCRECT makes DrawTextW adjust r to the text and draw nothing.
    DrawTextW(hdc, text.c_str(), (int)text.size(), &r, dwTextFlags | DT_CALCRECT);
    *pExtentRect = r;
    return Record("GetThemeTextExtent", t, iPartId, iStateId, pBoundingRect, S_OK, text);
}

// The state and the THEMESIZE argument do not affect the size.
HRESULT GetThemePartSize(HTHEME hTheme, HDC, int iPartId, int iStateId, LPCRECT prc, THEMESIZE, SIZE* psz) {
    Theme* t = Valid(hTheme);
    HRESULT hr = S_OK;
    if (!t || !psz)
        return Record("GetThemePartSize", t, iPartId, iStateId, prc, E_INVALIDARG);
    if (Injected("GetThemePartSize", hr))
        return Record("GetThemePartSize", t, iPartId, iStateId, prc, hr);
    // Fixed sizes of the fake style: balloon close box 14 x 14, balloon stem 20 x 20, check and radio boxes
    // 13 x 13; other parts take the rectangle given, or 16 x 16.
    if (t->cls == L"TOOLTIP" && iPartId == TTP_CLOSE)
        *psz = SIZE{14, 14};
    else if (t->cls == L"TOOLTIP" && iPartId == TTP_BALLOONSTEM)
        *psz = SIZE{20, 20};
    else if (t->cls == L"BUTTON" && (iPartId == BP_CHECKBOX || iPartId == BP_RADIOBUTTON))
        *psz = SIZE{13, 13};
    else if (prc)
        *psz = SIZE{prc->right - prc->left, prc->bottom - prc->top};
    else
        *psz = SIZE{16, 16};
    return Record("GetThemePartSize", t, iPartId, iStateId, prc, S_OK);
}

HRESULT GetThemeBackgroundRegion(HTHEME hTheme, HDC, int iPartId, int iStateId, LPCRECT pRect, HRGN* pRegion) {
    Theme* t = Valid(hTheme);
    HRESULT hr = S_OK;
    // Cleared before any check, so a caller never finds a stale region handle after a failure. On
    // success the caller owns the region.
    if (pRegion)
        *pRegion = nullptr;
    if (!t || !pRect || !pRegion)
        return Record("GetThemeBackgroundRegion", t, iPartId, iStateId, pRect, E_INVALIDARG);
    if (Injected("GetThemeBackgroundRegion", hr))
        return Record("GetThemeBackgroundRegion", t, iPartId, iStateId, pRect, hr);
    *pRegion = PartRegion(*t, iPartId, iStateId, *pRect);
    return Record("GetThemeBackgroundRegion", t, iPartId, iStateId, pRect, S_OK);
}

// A rectangle of 0,0 to 100,20 gives 2,2 to 98,18, whatever the part. On failure the output is
// left untouched.
HRESULT GetThemeBackgroundContentRect(HTHEME hTheme, HDC, int iPartId, int iStateId, LPCRECT pBoundingRect,
                                      LPRECT pContentRect) {
    Theme* t = Valid(hTheme);
    HRESULT hr = S_OK;
    if (!t || !pBoundingRect || !pContentRect)
        return Record("GetThemeBackgroundContentRect", t, iPartId, iStateId, pBoundingRect, E_INVALIDARG);
    if (Injected("GetThemeBackgroundContentRect", hr))
        return Record("GetThemeBackgroundContentRect", t, iPartId, iStateId, pBoundingRect, hr);
    // The fake style's border is one pixel, plus a pixel of padding.
    *pContentRect =
        RECT{pBoundingRect->left + 2, pBoundingRect->top + 2, pBoundingRect->right - 2, pBoundingRect->bottom - 2};
    return Record("GetThemeBackgroundContentRect", t, iPartId, iStateId, pBoundingRect, S_OK);
}

// True for the parts whose PartRegion shape leaves some of the rectangle uncovered, so the two
// must be kept in step. It is neither logged nor open to injected failures.
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME hTheme, int iPartId, int) {
    Theme* t = Valid(hTheme);
    if (!t)
        return FALSE;
    return t->cls == L"TOOLTIP" && (iPartId == TTP_BALLOON || iPartId == TTP_BALLOONSTEM);
}

HRESULT DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc) {
    HRESULT hr = S_OK;
    if (Injected("DrawThemeParentBackground", hr))
        return Record("DrawThemeParentBackground", nullptr, 0, 0, prc, hr);
    HWND parent = GetParent(hwnd);
    // With no parent there is nothing to paint, which counts as success.
    if (!parent)
        return Record("DrawThemeParentBackground", nullptr, 0, 0, prc, S_OK);
    POINT origin{0, 0};
    // Gives the child's client origin in the parent's coordinates, such as (30,40).
    MapWindowPoints(hwnd, parent, &origin, 1);
    int saved = SaveDC(hdc);
    // Must come before the origin is moved, because prc is in the child's coordinates.
    if (prc)
        IntersectClipRect(hdc, prc->left, prc->top, prc->right, prc->bottom);
    // With the child at (30,40) the origin moves by (-30,-40), so what the parent paints at its
    // own (30,40) lands on the child's (0,0).
    OffsetViewportOrgEx(hdc, -origin.x, -origin.y, nullptr);
    // Both messages are sent, not posted, so the parent has finished painting before the DC is
    // restored.
    SendMessageW(parent, WM_ERASEBKGND, (WPARAM)hdc, 0);
    SendMessageW(parent, WM_PRINTCLIENT, (WPARAM)hdc, PRF_CLIENT);
    RestoreDC(hdc, saved);
    // Logged last, so theme calls the parent makes while painting come before this entry.
    return Record("DrawThemeParentBackground", nullptr, 0, 0, prc, S_OK);
}

} // extern "C"
