// Device-context wrappers: TDC and the window, client, paint, screen, memory, printer and metafile kinds.
#pragma once

#include <owl/gdiobjec.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TWindow;

class TDC {
public:
    // Wraps a device context made elsewhere; it is not deleted.
    explicit TDC(HDC handle);
    virtual ~TDC();
    TDC(const TDC&) = delete;
    TDC& operator=(const TDC&) = delete;

    HDC GetHDC() const { return Handle; }
    HDC GetHandle() const { return Handle; }
    operator HDC() const { return Handle; }
    bool IsDC() const { return Handle != nullptr; }

    // Selection; the objects first displaced are put back by the Restore operations and the destructor.
    void SelectObject(const TPen& pen);
    void SelectObject(const TBrush& brush);
    void SelectObject(const TFont& font);
    void SelectObject(const TBitmap& bitmap);
    void SelectObject(const TRegion& region) { ::SelectClipRgn(Handle, region); }
    void SelectStockObject(int index);
    void RestorePen();
    void RestoreBrush();
    void RestoreFont();
    void RestoreBitmap();
    void RestoreObjects();
    HGDIOBJ GetCurrentObject(UINT type) const { return ::GetCurrentObject(Handle, type); }

    int SaveDC() const { return ::SaveDC(Handle); }
    bool RestoreDC(int savedIndex = -1) { return ::RestoreDC(Handle, savedIndex) != 0; }
    // Virtual: a print-preview context answers with the printer's capabilities.
    virtual int GetDeviceCaps(int index) const { return ::GetDeviceCaps(Handle, index); }

    // Attributes.
    int SetBkMode(int mode) { return ::SetBkMode(Handle, mode); }
    int GetBkMode() const { return ::GetBkMode(Handle); }
    TColor SetBkColor(const TColor& color) { return ::SetBkColor(Handle, color.GetValue()); }
    TColor GetBkColor() const { return ::GetBkColor(Handle); }
    TColor SetTextColor(const TColor& color) { return ::SetTextColor(Handle, color.GetValue()); }
    TColor GetTextColor() const { return ::GetTextColor(Handle); }
    UINT SetTextAlign(UINT flags) { return ::SetTextAlign(Handle, flags); }
    UINT GetTextAlign() const { return ::GetTextAlign(Handle); }
    int SetROP2(int mode) { return ::SetROP2(Handle, mode); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(Handle, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(Handle, mode); }
    bool SetBrushOrg(const TPoint& origin, TPoint* oldOrg = nullptr) {
        return ::SetBrushOrgEx(Handle, origin.x, origin.y, oldOrg) != 0;
    }

    // Coordinates.
    int SetMapMode(int mode) { return ::SetMapMode(Handle, mode); }
    int GetMapMode() const { return ::GetMapMode(Handle); }
    bool SetViewportOrg(const TPoint& origin, TPoint* oldOrg = nullptr) {
        return ::SetViewportOrgEx(Handle, origin.x, origin.y, oldOrg) != 0;
    }
    TPoint GetViewportOrg() const;
    bool OffsetViewportOrg(const TPoint& delta, TPoint* oldOrg = nullptr) {
        return ::OffsetViewportOrgEx(Handle, delta.x, delta.y, oldOrg) != 0;
    }
    bool SetWindowOrg(const TPoint& origin, TPoint* oldOrg = nullptr) {
        return ::SetWindowOrgEx(Handle, origin.x, origin.y, oldOrg) != 0;
    }
    TPoint GetWindowOrg() const;
    bool SetViewportExt(const TSize& extent, TSize* oldExtent = nullptr) {
        return ::SetViewportExtEx(Handle, extent.cx, extent.cy, oldExtent) != 0;
    }
    TSize GetViewportExt() const;
    bool SetWindowExt(const TSize& extent, TSize* oldExtent = nullptr) {
        return ::SetWindowExtEx(Handle, extent.cx, extent.cy, oldExtent) != 0;
    }
    TSize GetWindowExt() const;
    bool LPtoDP(TPoint* points, int count = 1) const { return ::LPtoDP(Handle, points, count) != 0; }
    bool DPtoLP(TPoint* points, int count = 1) const { return ::DPtoLP(Handle, points, count) != 0; }

    // Clipping.
    int SelectClipRgn(const TRegion& region) { return ::SelectClipRgn(Handle, region); }
    int RemoveClipRgn() { return ::SelectClipRgn(Handle, nullptr); }
    int IntersectClipRect(const TRect& rect) {
        return ::IntersectClipRect(Handle, rect.left, rect.top, rect.right, rect.bottom);
    }
    int ExcludeClipRect(const TRect& rect) {
        return ::ExcludeClipRect(Handle, rect.left, rect.top, rect.right, rect.bottom);
    }
    int GetClipBox(TRect& rect) const { return ::GetClipBox(Handle, &rect); }
    TRect GetClipBox() const;
    bool PtVisible(const TPoint& point) const { return ::PtVisible(Handle, point.x, point.y) != 0; }

    // Drawing.
    bool MoveTo(int x, int y) { return ::MoveToEx(Handle, x, y, nullptr) != 0; }
    bool MoveTo(const TPoint& point) { return MoveTo(point.x, point.y); }
    bool MoveTo(const TPoint& point, TPoint& oldPoint) { return ::MoveToEx(Handle, point.x, point.y, &oldPoint) != 0; }
    TPoint GetCurrentPosition() const;
    bool LineTo(int x, int y) { return ::LineTo(Handle, x, y) != 0; }
    bool LineTo(const TPoint& point) { return LineTo(point.x, point.y); }
    bool Polyline(const TPoint* points, int count) { return ::Polyline(Handle, points, count) != 0; }
    bool PolyPolyline(const TPoint* points, const DWORD* counts, int polylines) {
        return ::PolyPolyline(Handle, points, counts, static_cast<DWORD>(polylines)) != 0;
    }
    bool Polygon(const TPoint* points, int count) { return ::Polygon(Handle, points, count) != 0; }
    bool Rectangle(int l, int t, int r, int b) { return ::Rectangle(Handle, l, t, r, b) != 0; }
    bool Rectangle(const TRect& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    bool Ellipse(const TRect& rect) { return ::Ellipse(Handle, rect.left, rect.top, rect.right, rect.bottom) != 0; }
    bool RoundRect(const TRect& rect, const TPoint& corner) {
        return ::RoundRect(Handle, rect.left, rect.top, rect.right, rect.bottom, corner.x, corner.y) != 0;
    }
    bool FillRect(const TRect& rect, const TBrush& brush) { return ::FillRect(Handle, &rect, brush) != 0; }
    bool FrameRect(const TRect& rect, const TBrush& brush) { return ::FrameRect(Handle, &rect, brush) != 0; }
    bool FillRgn(const TRegion& region, const TBrush& brush) { return ::FillRgn(Handle, region, brush) != 0; }
    bool FrameRgn(const TRegion& region, const TBrush& brush, const TSize& size) {
        return ::FrameRgn(Handle, region, brush, size.cx, size.cy) != 0;
    }
    bool InvertRect(const TRect& rect) { return ::InvertRect(Handle, &rect) != 0; }
    bool DrawFocusRect(const TRect& rect) { return ::DrawFocusRect(Handle, &rect) != 0; }
    bool DrawEdge(const TRect& rect, UINT edge, UINT flags) {
        TRect r(rect);
        return ::DrawEdge(Handle, &r, edge, flags) != 0;
    }
    bool DrawFrameControl(const TRect& rect, UINT type, UINT state) {
        TRect r(rect);
        return ::DrawFrameControl(Handle, &r, type, state) != 0;
    }
    bool DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(Handle, x, y, icon) != 0; }
    TColor SetPixel(int x, int y, const TColor& color) { return ::SetPixel(Handle, x, y, color.GetValue()); }
    TColor SetPixel(const TPoint& point, const TColor& color) { return SetPixel(point.x, point.y, color); }
    TColor GetPixel(int x, int y) const { return ::GetPixel(Handle, x, y); }
    TColor GetPixel(const TPoint& point) const { return GetPixel(point.x, point.y); }
    bool PatBlt(const TRect& rect, DWORD rop = PATCOPY) {
        return ::PatBlt(Handle, rect.left, rect.top, rect.Width(), rect.Height(), rop) != 0;
    }
    bool BitBlt(int dstX, int dstY, int w, int h, const TDC& srcDC, int srcX, int srcY, DWORD rop = SRCCOPY) {
        return ::BitBlt(Handle, dstX, dstY, w, h, srcDC, srcX, srcY, rop) != 0;
    }
    bool BitBlt(const TRect& dst, const TDC& srcDC, const TPoint& src, DWORD rop = SRCCOPY) {
        return BitBlt(dst.left, dst.top, dst.Width(), dst.Height(), srcDC, src.x, src.y, rop);
    }
    bool StretchBlt(const TRect& dst, const TDC& srcDC, const TRect& src, DWORD rop = SRCCOPY) {
        return ::StretchBlt(Handle, dst.left, dst.top, dst.Width(), dst.Height(), srcDC, src.left, src.top, src.Width(),
                            src.Height(), rop) != 0;
    }

    // Text.
    bool TextOut(int x, int y, LPCWSTR text, int count = -1);
    bool TextOut(const TPoint& point, LPCWSTR text, int count = -1) { return TextOut(point.x, point.y, text, count); }
    bool TextOut(const TPoint& point, const tstring& text) { return TextOut(point, text.c_str(), (int)text.size()); }
    bool ExtTextOut(int x, int y, UINT options, const TRect* rect, LPCWSTR text, int count = -1,
                    const int* dx = nullptr);
    bool ExtTextOut(const TPoint& point, UINT options, const TRect* rect, LPCWSTR text, int count = -1,
                    const int* dx = nullptr) {
        return ExtTextOut(point.x, point.y, options, rect, text, count, dx);
    }
    int DrawText(LPCWSTR text, int count, const TRect& rect, UINT format);
    int DrawText(LPCWSTR text, int count, TRect& rect, UINT format);
    int DrawText(const tstring& text, TRect& rect, UINT format) {
        return DrawText(text.c_str(), static_cast<int>(text.size()), rect, format);
    }
    TSize GetTextExtent(LPCWSTR text, int count) const;
    TSize GetTextExtent(const tstring& text) const {
        return GetTextExtent(text.c_str(), static_cast<int>(text.size()));
    }
    bool GetTextMetrics(TEXTMETRICW& metrics) const { return ::GetTextMetricsW(Handle, &metrics) != 0; }
    tstring GetTextFace() const;
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(Handle, extra); }

    // Printing (meaningful on printer device contexts).
    int StartDoc(const DOCINFOW& docInfo) { return ::StartDocW(Handle, &docInfo); }
    int EndDoc() { return ::EndDoc(Handle); }
    int StartPage() { return ::StartPage(Handle); }
    int EndPage() { return ::EndPage(Handle); }
    int AbortDoc() { return ::AbortDoc(Handle); }

protected:
    TDC() = default;
    void Init();

    HDC Handle = nullptr;
    bool ShouldDelete = false;
    HGDIOBJ OrigPen = nullptr;
    HGDIOBJ OrigBrush = nullptr;
    HGDIOBJ OrigFont = nullptr;
    HGDIOBJ OrigBitmap = nullptr;
};

// GetWindowDC / ReleaseDC.
class TWindowDC : public TDC {
public:
    explicit TWindowDC(HWND wnd);
    ~TWindowDC() override;

protected:
    TWindowDC() = default;
    HWND Wnd = nullptr;
};

// The whole screen (GetDC(NULL)).
class TScreenDC : public TWindowDC {
public:
    TScreenDC();
};

// GetDC / ReleaseDC of a window's client area.
class TClientDC : public TWindowDC {
public:
    explicit TClientDC(HWND wnd);
};

// BeginPaint / EndPaint.
class TPaintDC : public TDC {
public:
    explicit TPaintDC(HWND wnd);
    ~TPaintDC() override;

    PAINTSTRUCT Ps;

protected:
    HWND Wnd;
};

// A device context made by CreateDCW (deleted with DeleteDC).
class TCreatedDC : public TDC {
public:
    TCreatedDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* initData = nullptr);
    // Wraps a context made elsewhere; AutoDelete makes this object delete it.
    TCreatedDC(HDC handle, TAutoDelete autoDelete);
    ~TCreatedDC() override;

protected:
    TCreatedDC() = default;
};

// A memory device context compatible with another (or with the screen), drawing into a selected bitmap.
class TMemoryDC : public TCreatedDC {
public:
    TMemoryDC();
    explicit TMemoryDC(const TDC& dc);
    // Selects the bitmap at once.
    explicit TMemoryDC(const TBitmap& bitmap);
};

// A printer device context: CreateDCW of the driver and device; pages go to the printer's output.
class TPrintDC : public TCreatedDC {
public:
    TPrintDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output = nullptr, const DEVMODEW* initData = nullptr);
    // A printer context made elsewhere (the host's); not deleted unless AutoDelete.
    explicit TPrintDC(HDC handle, TAutoDelete autoDelete = NoAutoDelete);
    int StartDoc(LPCWSTR docName, LPCWSTR output = nullptr);
    using TDC::StartDoc;
};

// Draws a printer page onto a screen context: the screen context's handle with a mapping that fits the
// printer's page (HORZRES x VERTRES) into the client rectangle, answering capability queries with the printer's.
// The screen TDC may go away after construction; the printer object must outlive this one.
class TPrintPreviewDC : public TDC {
public:
    TPrintPreviewDC(TDC& screen, TPrintDC& printer, const TRect& client = TRect(), const TRect& clip = TRect());
    ~TPrintPreviewDC() override;
    int GetDeviceCaps(int index) const override;
    TPrintDC& GetPrinterDC() const { return Printer; }

private:
    TPrintDC& Printer;
    int SavedState;
};

// An enhanced-metafile device context (CreateEnhMetaFileW against a reference context); CloseEnh ends the
// recording and hands the metafile to the caller.
class TMetaFileDC : public TDC {
public:
    TMetaFileDC(const TDC& referenceDC, LPCWSTR filename = nullptr, const TRect* frame = nullptr,
                LPCWSTR description = nullptr);
    ~TMetaFileDC() override;
    bool IsEnhanced() const { return true; }
    HENHMETAFILE CloseEnh();
};

} // namespace owl
PLATFORM_VISIBLE_END
