// Gadgets: window-less items laid out and painted by a TGadgetWindow (separators, text, buttons).
#pragma once

#include <owl/dc.h>
#include <owl/window.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TGadgetWindow;

class TGadget {
public:
    enum TBorderStyle {
        None,
        Plain,
        Raised,
        Recessed,
        Embossed,
        Grooved,
        ButtonUp,
        ButtonDn,
        WndRaised,
        WndRecessed,
        WellSet
    };
    struct TBorders {
        UINT Left = 0, Right = 0, Top = 0, Bottom = 0;
    };
    struct TMargins {
        enum TUnits { Pixels, LayoutUnits, BorderUnits };
        TUnits Units = Pixels;
        int Left = 0, Right = 0, Top = 0, Bottom = 0;
    };

    // Bits of the gadget's flag word.
    enum : UINT {
        gfPostToWindow = 0x8,       // a button's command goes to its gadget window (else to that window's parent)
        gfIgnoreEnablerText = 0x10, // command enabling does not change the gadget's text
    };

    explicit TGadget(int id = 0, TBorderStyle borderStyle = None);
    virtual ~TGadget();
    TGadget(const TGadget&) = delete;
    TGadget& operator=(const TGadget&) = delete;

    int GetId() const { return Id; }
    TGadgetWindow* GetGadgetWindow() const { return Window; }
    TGadget* NextGadget() const { return Next; }
    const TRect& GetBounds() const { return Bounds; }
    virtual void SetBounds(const TRect& rect);
    // Gives the gadget a fixed size: it no longer shrink-wraps.
    void SetSize(const TSize& size);
    // Borders and margins, plus what the gadget's contents need.
    virtual void GetDesiredSize(TSize& size);
    // The area inside borders and margins, relative to the gadget's own top-left corner.
    virtual void GetInnerRect(TRect& rect);
    void SetBorders(const TBorders& borders);
    const TBorders& GetBorders() const { return Borders; }
    void SetMargins(const TMargins& margins);
    const TMargins& GetMargins() const { return Margins; }
    // A style of another border width gives the gadget new borders and lays its window out again.
    void SetBorderStyle(TBorderStyle style);
    TBorderStyle GetBorderStyle() const { return BorderStyle; }
    UINT GetFlags() const { return Flags; }
    void SetFlags(UINT flags) { Flags = flags; }
    // The layout word: kept for the gadget's owner; the gadget window's layout reads none of its bits.
    UINT GetLayoutFlags() const { return LayoutFlags; }
    void SetLayoutFlags(UINT flags) { LayoutFlags = flags; }
    void SetShrinkWrap(bool width, bool height) {
        ShrinkWrapWidth = width;
        ShrinkWrapHeight = height;
    }
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return Enabled; }
    void SetVisible(bool visible);
    bool IsVisible() const { return Visible; }
    bool GetTrackMouse() const { return TrackMouse; }
    void SetTrackMouse(bool track) { TrackMouse = track; }
    bool IsHaveMouse() const { return MouseInGadget; }

    // Painting, with the device context's origin at the gadget's top-left corner.
    virtual void Paint(TDC& dc);
    virtual void PaintBorder(TDC& dc);
    virtual void Invalidate(bool erase = true);
    void InvalidateRect(const TRect& rect, bool erase = true);
    void Update();

    virtual void CommandEnable();
    virtual void SysColorChange();
    virtual void Created();
    virtual void Inserted();
    virtual void Removed();
    virtual bool PtIn(const TPoint& point);
    // Mouse input, in the gadget's coordinates.
    virtual void MouseEnter(UINT modKeys, const TPoint& point);
    virtual void MouseMove(UINT modKeys, const TPoint& point);
    virtual void MouseLeave(UINT modKeys, const TPoint& point);
    virtual void LButtonDown(UINT modKeys, const TPoint& point);
    virtual void LButtonUp(UINT modKeys, const TPoint& point);

    bool WideAsPossible = false;
    bool Clip = false;

protected:
    int BorderWidth() const;

    TRect Bounds;
    TSize FixedSize;
    TBorderStyle BorderStyle;
    TBorders Borders;
    TMargins Margins;
    bool ShrinkWrapWidth = true;
    bool ShrinkWrapHeight = true;
    bool TrackMouse = false;
    bool Enabled = true;
    bool Visible = true;
    bool MouseInGadget = false;
    int Id;
    UINT Flags = gfPostToWindow;
    UINT LayoutFlags = 0;
    TGadgetWindow* Window = nullptr;
    TGadget* Next = nullptr;

    friend class TGadgetWindow;
};

class TSeparatorGadget : public TGadget {
public:
    explicit TSeparatorGadget(int size = 0, int id = 0, bool showSeparator = true);
    void GetDesiredSize(TSize& size) override;
    void Paint(TDC& dc) override;

private:
    int Size;
    bool ShowSeparator;
};

class TTextGadget : public TGadget {
public:
    enum TAlign { Left, Center, Right };
    TTextGadget(int id = 0, TBorderStyle borderStyle = Recessed, TAlign align = Left, UINT numChars = 10,
                LPCWSTR text = nullptr, TFont* font = nullptr);
    ~TTextGadget() override;

    LPCWSTR GetText() const { return Text.c_str(); }
    // A changed text repaints the gadget (and lays the window out again when the gadget shrink-wraps).
    void SetText(LPCWSTR text);
    void SetAlign(TAlign align) { Align = align; }
    void SetTextColor(const TColor& color) { TextColor = color; }
    void SetBkgndColor(const TColor& color) { BkgndColor = color; }
    void SetFont(TFont* font);
    UINT GetNumChars() const { return NumChars; }
    void SetNumChars(UINT numChars) { NumChars = numChars; }
    void GetDesiredSize(TSize& size) override;
    void Paint(TDC& dc) override;

protected:
    TFont& GetFont() const;

    tstring Text;
    TAlign Align;
    UINT NumChars;
    TFont* Font;
    TColor TextColor = TColor::SysBtnText;
    TColor BkgndColor = TColor::Sys3dFace;
};

} // namespace owl
PLATFORM_VISIBLE_END
