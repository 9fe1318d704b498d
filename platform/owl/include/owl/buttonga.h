// TButtonGadget: a toolbar button (command, exclusive, non-exclusive or semi-exclusive) with a glyph.
#pragma once

#include <owl/celarray.h>
#include <owl/gadget.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TButtonGadget : public TGadget {
public:
    enum TType { Command, Exclusive, NonExclusive, SemiExclusive, RepeatCmd };
    enum TState { Up, Down, Indeterminate };
    enum TShadowStyle { SingleShadow = 1, DoubleShadow = 2 };

    TButtonGadget(TResId glyphResIdOrIndex, int id, TType type = Command, bool enabled = false, TState state = Up,
                  bool repeat = false);
    ~TButtonGadget() override;

    void SetButtonState(TState state);
    TState GetButtonState() const { return State; }
    TType GetButtonType() const { return Type; }
    void SetShadowStyle(TShadowStyle style) { ShadowStyle = style; }
    void SetNotchCorners(bool notchCorners = true) { NotchCorners = notchCorners; }
    void SetAntialiasEdges(bool antialias = true) { AntialiasEdges = antialias; }
    bool IsPressed() const { return Pressed; }

    void GetDesiredSize(TSize& size) override;
    // Also places the glyph: BitmapOrigin centres it in the inner rectangle.
    void SetBounds(const TRect& rect) override;
    void Paint(TDC& dc) override;
    // The face colour and the raised or sunken button border of the state.
    void PaintBorder(TDC& dc) override;
    void CommandEnable() override;
    void SysColorChange() override;
    void Created() override;
    void MouseEnter(UINT modKeys, const TPoint& point) override;
    void MouseMove(UINT modKeys, const TPoint& point) override;
    void MouseLeave(UINT modKeys, const TPoint& point) override;
    void LButtonDown(UINT modKeys, const TPoint& point) override;
    void LButtonUp(UINT modKeys, const TPoint& point) override;

    // A click: the state follows the type, then the gadget window gets WM_COMMAND with the id.
    virtual void Activate(const TPoint& point);
    // Releases the other exclusive buttons of the same group (the neighbours up to a non-exclusive gadget).
    void CheckExclusively();
    // The glyph bitmap: the bitmap resource of the glyph id from the gadget window's module, with its colours
    // mapped; released with ReleaseGlyphDib.
    virtual TDib* GetGlyphDib();
    virtual void ReleaseGlyphDib(TDib* glyph);
    // Builds the glyph's cel array from GetGlyphDib.
    virtual void BuildCelArray();
    TCelArray* GetCelArray() const { return CelArray; }

protected:
    virtual void PaintFace(TDC& dc, const TRect& rect);
    void BeginPressed(const TPoint& point);
    void CancelPressed(const TPoint& point);

    TResId ResId;
    TType Type;
    TState State;
    bool Repeat;
    bool Pressed = false;
    TShadowStyle ShadowStyle = DoubleShadow;
    bool NotchCorners = true;
    bool AntialiasEdges = true;
    TCelArray* CelArray = nullptr;
    // The glyph's top-left corner inside the gadget (relative to the gadget's top-left), set by SetBounds.
    TPoint BitmapOrigin;
};

// The command enabler a button gadget sends to its window's command chain.
class TButtonGadgetEnabler : public TCommandEnabler {
public:
    TButtonGadgetEnabler(HWND receiver, TButtonGadget* gadget);
    void Enable(bool enable) override;
    void SetText(LPCWSTR text) override;
    void SetCheck(int state) override;

protected:
    TButtonGadget* Gadget;
};

} // namespace owl
PLATFORM_VISIBLE_END
