// TButtonTextGadget: a button gadget with a glyph, a text, or both.
#pragma once

#include <owl/buttonga.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TButtonTextGadget : public TButtonGadget {
public:
    enum TStyle { sBitmap = 0x1, sText = 0x2, sBitmapText = 0x3 };
    enum TLayoutStyle { lTextLeft, lTextTop, lTextRight, lTextBottom };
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
    void CommandEnable() override;
    void Created() override;

protected:
    void PaintFace(TDC& dc, const TRect& rect) override;
    // The text's extent in the gadget's font.
    virtual void GetTextSize(TSize& size);
    // Where the glyph and the text go within the face.
    virtual void Layout(TRect& srcRect, TRect& textRect, TRect& btnRect);

    tstring Text;
    UINT NumChars;
    TStyle Style;
    TAlign Align = aCenter;
    TLayoutStyle LayoutStyle = lTextBottom;
    TFont* Font = nullptr;
};

} // namespace owl
PLATFORM_VISIBLE_END
