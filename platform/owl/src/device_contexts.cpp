#include <owl/dc.h>

#include <cwchar>

namespace owl {

TDC::TDC(HDC handle) : Handle(handle), ShouldDelete(false) {}

TDC::~TDC() { RestoreObjects(); }

void TDC::Init() {
    if (!Handle)
        throw TXGdi("device context could not be created");
}

void TDC::SelectObject(const TPen& pen) {
    HGDIOBJ old = ::SelectObject(Handle, pen);
    if (!OrigPen)
        OrigPen = old;
}
void TDC::SelectObject(const TBrush& brush) {
    HGDIOBJ old = ::SelectObject(Handle, brush);
    if (!OrigBrush)
        OrigBrush = old;
}
void TDC::SelectObject(const TFont& font) {
    HGDIOBJ old = ::SelectObject(Handle, font);
    if (!OrigFont)
        OrigFont = old;
}
void TDC::SelectObject(const TBitmap& bitmap) {
    HGDIOBJ old = ::SelectObject(Handle, bitmap);
    if (!OrigBitmap)
        OrigBitmap = old;
}

void TDC::SelectStockObject(int index) {
    HGDIOBJ object = ::GetStockObject(index);
    HGDIOBJ old = ::SelectObject(Handle, object);
    switch (::GetObjectType(object)) {
    case OBJ_PEN:
        if (!OrigPen)
            OrigPen = old;
        break;
    case OBJ_BRUSH:
        if (!OrigBrush)
            OrigBrush = old;
        break;
    case OBJ_FONT:
        if (!OrigFont)
            OrigFont = old;
        break;
    default:
        break;
    }
}

void TDC::RestorePen() {
    if (OrigPen && Handle)
        ::SelectObject(Handle, OrigPen);
    OrigPen = nullptr;
}
void TDC::RestoreBrush() {
    if (OrigBrush && Handle)
        ::SelectObject(Handle, OrigBrush);
    OrigBrush = nullptr;
}
void TDC::RestoreFont() {
    if (OrigFont && Handle)
        ::SelectObject(Handle, OrigFont);
    OrigFont = nullptr;
}
void TDC::RestoreBitmap() {
    if (OrigBitmap && Handle)
        ::SelectObject(Handle, OrigBitmap);
    OrigBitmap = nullptr;
}
void TDC::RestoreObjects() {
    RestorePen();
    RestoreBrush();
    RestoreFont();
    RestoreBitmap();
}

TPoint TDC::GetViewportOrg() const {
    TPoint p;
    ::GetViewportOrgEx(Handle, &p);
    return p;
}
TPoint TDC::GetWindowOrg() const {
    TPoint p;
    ::GetWindowOrgEx(Handle, &p);
    return p;
}
TSize TDC::GetViewportExt() const {
    TSize s;
    ::GetViewportExtEx(Handle, &s);
    return s;
}
TSize TDC::GetWindowExt() const {
    TSize s;
    ::GetWindowExtEx(Handle, &s);
    return s;
}
TRect TDC::GetClipBox() const {
    TRect r;
    ::GetClipBox(Handle, &r);
    return r;
}
TPoint TDC::GetCurrentPosition() const {
    TPoint p;
    ::GetCurrentPositionEx(Handle, &p);
    return p;
}

bool TDC::TextOut(int x, int y, LPCWSTR text, int count) {
    if (count < 0)
        count = static_cast<int>(std::wcslen(text));
    return ::TextOutW(Handle, x, y, text, count) != 0;
}

bool TDC::ExtTextOut(int x, int y, UINT options, const TRect* rect, LPCWSTR text, int count, const int* dx) {
    if (text && count < 0)
        count = static_cast<int>(std::wcslen(text));
    if (!text)
        count = 0;
    return ::ExtTextOutW(Handle, x, y, options, rect, text, static_cast<UINT>(count), dx) != 0;
}

int TDC::DrawText(LPCWSTR text, int count, const TRect& rect, UINT format) {
    TRect r(rect);
    return ::DrawTextW(Handle, text, count, &r, format);
}

int TDC::DrawText(LPCWSTR text, int count, TRect& rect, UINT format) {
    return ::DrawTextW(Handle, text, count, &rect, format);
}

TSize TDC::GetTextExtent(LPCWSTR text, int count) const {
    TSize size;
    ::GetTextExtentPoint32W(Handle, text, count, &size);
    return size;
}

tstring TDC::GetTextFace() const {
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(Handle, LF_FACESIZE, face);
    return face;
}

TWindowDC::TWindowDC(HWND wnd) : Wnd(wnd) {
    Handle = ::GetWindowDC(wnd);
    Init();
}

TWindowDC::~TWindowDC() {
    RestoreObjects();
    if (Handle)
        ::ReleaseDC(Wnd, Handle);
    Handle = nullptr;
}

TScreenDC::TScreenDC() {
    Wnd = nullptr;
    Handle = ::GetDC(nullptr);
    Init();
}

TClientDC::TClientDC(HWND wnd) {
    Wnd = wnd;
    Handle = ::GetDC(wnd);
    Init();
}

TPaintDC::TPaintDC(HWND wnd) : Ps{}, Wnd(wnd) {
    Handle = ::BeginPaint(wnd, &Ps);
    Init();
}

TPaintDC::~TPaintDC() {
    RestoreObjects();
    ::EndPaint(Wnd, &Ps);
    Handle = nullptr;
}

TCreatedDC::TCreatedDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* initData) {
    Handle = ::CreateDCW(driver, device, output, initData);
    ShouldDelete = true;
    Init();
}

TCreatedDC::TCreatedDC(HDC handle, TAutoDelete autoDelete) {
    Handle = handle;
    ShouldDelete = autoDelete == AutoDelete;
    Init();
}

TCreatedDC::~TCreatedDC() {
    RestoreObjects();
    if (Handle && ShouldDelete)
        ::DeleteDC(Handle);
    Handle = nullptr;
}

TMemoryDC::TMemoryDC() {
    Handle = ::CreateCompatibleDC(nullptr);
    ShouldDelete = true;
    Init();
}

TMemoryDC::TMemoryDC(const TDC& dc) {
    Handle = ::CreateCompatibleDC(dc);
    ShouldDelete = true;
    Init();
}

TMemoryDC::TMemoryDC(const TBitmap& bitmap) : TMemoryDC() { SelectObject(bitmap); }

TPrintDC::TPrintDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* initData)
    : TCreatedDC(driver, device, output, initData) {}

TPrintDC::TPrintDC(HDC handle, TAutoDelete autoDelete) : TCreatedDC(handle, autoDelete) {}

int TPrintDC::StartDoc(LPCWSTR docName, LPCWSTR output) {
    DOCINFOW docInfo{};
    docInfo.cbSize = sizeof(docInfo);
    docInfo.lpszDocName = docName;
    docInfo.lpszOutput = output;
    return ::StartDocW(Handle, &docInfo);
}

TPrintPreviewDC::TPrintPreviewDC(TDC& screen, TPrintDC& printer, const TRect& client, const TRect& clip)
    : Printer(printer) {
    Handle = screen.GetHDC();
    Init();
    SavedState = ::SaveDC(Handle);
    TRect area = client.IsEmpty() ? GetClipBox() : client;
    int pageW = printer.GetDeviceCaps(HORZRES), pageH = printer.GetDeviceCaps(VERTRES);
    ::SetMapMode(Handle, MM_ANISOTROPIC);
    ::SetWindowExtEx(Handle, pageW > 0 ? pageW : 1, pageH > 0 ? pageH : 1, nullptr);
    ::SetViewportExtEx(Handle, area.Width() > 0 ? area.Width() : 1, area.Height() > 0 ? area.Height() : 1, nullptr);
    ::SetViewportOrgEx(Handle, area.left, area.top, nullptr);
    if (!clip.IsEmpty())
        ::IntersectClipRect(Handle, clip.left, clip.top, clip.right, clip.bottom);
}

TPrintPreviewDC::~TPrintPreviewDC() {
    RestoreObjects();
    if (Handle)
        ::RestoreDC(Handle, SavedState);
    Handle = nullptr;
}

int TPrintPreviewDC::GetDeviceCaps(int index) const {
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
    case HORZRES:
    case VERTRES:
    case HORZSIZE:
    case VERTSIZE:
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
    case TECHNOLOGY:
        return Printer.GetDeviceCaps(index);
    default:
        return TDC::GetDeviceCaps(index);
    }
}

TMetaFileDC::TMetaFileDC(const TDC& referenceDC, LPCWSTR filename, const TRect* frame, LPCWSTR description) {
    Handle = ::CreateEnhMetaFileW(referenceDC, filename, frame, description);
    Init();
}

TMetaFileDC::~TMetaFileDC() {
    if (Handle) {
        RestoreObjects();
        ::DeleteEnhMetaFile(::CloseEnhMetaFile(Handle));
        Handle = nullptr;
    }
}

HENHMETAFILE TMetaFileDC::CloseEnh() {
    RestoreObjects();
    HENHMETAFILE metafile = ::CloseEnhMetaFile(Handle);
    Handle = nullptr;
    return metafile;
}

} // namespace owl
