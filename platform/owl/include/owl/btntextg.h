// TButtonTextGadget: a button gadget with a glyph, a text, or both.
#pragma once

#include <owl/buttonga.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TButtonTextGadget : public TButtonGadget {
public:
    enum TStyle { sBitmap = 0x1, sText = 0x2, sBitmapText = 0x3 };
    // A style value past these is kept as given (gadgets lay such a style out as they choose).
    enum TLayoutStyle : int { lTextLeft, lTextTop, lTextRight, lTextBottom };
    enum TAlign { aLeft, aCenter, aRight };

    TButtonTextGadget(int id, TResId glyph, TStyle style = sBitmapText, TType type = Command, bool enabled = false,
                      TState state = Up, bool sharedGlyph = false, UINT numChars = 4);
    ~TButtonTextGadget() override;

    LPCWSTR GetText() const { return Text.c_str(); }
    void SetText(LPCWSTR text, bool repaint = true);
    TStyle GetStyle() const { return Style; }
    void SetStyle(TStyle style, bool repaint = true);
    TAlign GetAlign() const { return Align; }
    void SetAlign(TAlign align, bool repaint = true);
    TLayoutStyle GetLayoutStyle() const { return LayoutStyle; }
    void SetLayoutStyle(TLayoutStyle style, bool repaint = true);
    UINT GetNumChars() const { return NumChars; }
    // The gadget takes ownership of the font; null uses the gadget window's.
    void SetFont(TFont* font, bool repaint = true);
    TFont& GetFont() const;

    void GetDesiredSize(TSize& size) override;
    // BitmapOrigin becomes the top-left of the glyph rectangle that Layout gives for the inner rectangle.
    void SetBounds(const TRect& rect) override;
    void CommandEnable() override;
    void Created() override;

protected:
    void PaintFace(TDC& dc, const TRect& rect) override;
    // The text's extent in the gadget's font.
    virtual void GetTextSize(TSize& size);
    // Splits the face rectangle into the text's rectangle and the glyph's (btnRect); a part the style leaves out
    // gets an empty rectangle.
    virtual void Layout(TRect& faceRect, TRect& textRect, TRect& btnRect);
    // Writes the text in the gadget's font (else the window's) into its rectangle, in the face's look.
    virtual void PaintText(TDC& dc, TRect& rect, const tstring& text);

    tstring Text;
    UINT NumChars;
    TStyle Style;
    TAlign Align = aCenter;
    TLayoutStyle LayoutStyle = lTextBottom;
    TFont* Font = nullptr;
};

} // namespace owl
PLATFORM_VISIBLE_END
