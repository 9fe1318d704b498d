// TGlyphButton: a push button drawn by OWL with a glyph and text, in the classic look.
#pragma once

#include <owl/button.h>
#include <owl/celarray.h>
#include <owl/dc.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

// A button bitmap whose light-grey background (RGB 192, 192, 192) is shown in the face colour: the bitmap's
// pixels of that grey take the face colour when it is made.
class TBtnBitmap : public TBitmap {
public:
    TBtnBitmap(HINSTANCE instance, TResId resId, const TColor& faceColor = TColor::Sys3dFace);
    explicit TBtnBitmap(HBITMAP handle, const TColor& faceColor = TColor::Sys3dFace);
    const TColor& GetFaceColor() const { return FaceColor; }

private:
    TColor FaceColor;
};

class TGlyphButton : public TButton {
public:
    enum TBtnType { btCustom = 16 };
    enum TGlyphType { gtNormal, gtSelected, gtDisabled };
    enum TLayoutStyle { lsNone, lsH_SGST, lsH_GSST, lsV_SGST, lsV_GSST };
    // State flags.
    enum {
        biPushed = 0x01,
        biFocus = 0x02,
        biDefault = 0x04,
        biDisabled = 0x08,
        biShowText = 0x10,
        biShowGlyph = 0x20
    };

    TGlyphButton(TWindow* parent, int id, LPCWSTR text, int x, int y, int w, int h, TBtnType type = btCustom,
                 bool isDefault = false, TModule* module = nullptr);
    TGlyphButton(TWindow* parent, int resourceId, TBtnType type = btCustom, TModule* module = nullptr);
    ~TGlyphButton() override;

    LPCWSTR GetClassName() override;
    void GetWindowClass(WNDCLASSW& wndClass) override;
    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;

    void SetGlyph(TBitmap* bitmap, TGlyphType type = gtNormal, TAutoDelete autoDelete = AutoDelete);
    void SetGlyph(TResId resId, TModule* module = nullptr, TGlyphType type = gtNormal);
    TBitmap* GetGlyph(TGlyphType type = gtNormal) const { return Glyphs[type]; }
    void SetLayoutStyle(TLayoutStyle style) { LayStyle = style; }
    bool IsSet(unsigned flags) const { return (Flags & flags) != 0; }
    void Set(unsigned flags) { Flags |= flags; }
    void Clear(unsigned flags) { Flags &= ~flags; }

protected:
    virtual void PaintButton(TDC& dc);
    virtual void PaintFrame(TDC& dc, TRect& rect);
    virtual void PaintDefaultRect(TDC& dc, TRect& rect);
    virtual void PaintFace(TDC& dc, const TRect& rect);
    virtual void PaintFocusRect(TDC& dc, const TRect& faceRect);
    virtual void LayoutTextGlyph(const TRect& faceRect, TRect& textRect, TRect& glyphRect);
    virtual void BuildCelArray();

    bool EvEraseBkgnd(HDC dc);
    void EvSetFocus(HWND hWndLostFocus);
    void EvKillFocus(HWND hWndGetFocus);
    UINT EvGetDlgCode(const MSG* msg);
    void EvLButtonDown(UINT modKeys, const TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const TPoint& point);
    void EvLButtonUp(UINT modKeys, const TPoint& point);
    void EvMouseMove(UINT modKeys, const TPoint& point);
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
    void EvEnable(bool enabled);
    void EvCancelMode();
    LRESULT BmGetState(WPARAM, LPARAM);
    LRESULT BmSetState(WPARAM, LPARAM);
    LRESULT BmSetStyle(WPARAM, LPARAM);
    LRESULT EvSetFontMessage(WPARAM, LPARAM);
    LRESULT EvGetFontMessage(WPARAM, LPARAM);
    void ClickButton();

    unsigned Flags = biShowText | biShowGlyph;
    TBitmap* Glyphs[3] = {nullptr, nullptr, nullptr};
    // The glyphs the classic face paints, one cel each (normal, then selected and disabled when given); built by
    // BuildCelArray whenever a glyph changes.
    TCelArray* CelArray = nullptr;
    int CelOf[3] = {-1, -1, -1};
    // The glyph's background colour (a button bitmap's face colour), which a disabled glyph's emboss leaves out.
    TColor CelFaceColor = TColor::Sys3dFace;
    bool OwnsGlyph[3] = {false, false, false};
    HFONT Font = nullptr;
    TLayoutStyle LayStyle = lsH_SGST;
    TBtnType BtnType;

    DECLARE_RESPONSE_TABLE(TGlyphButton);
};

} // namespace owl
PLATFORM_VISIBLE_END
