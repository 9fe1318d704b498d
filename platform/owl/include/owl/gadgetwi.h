// TGadgetWindow: a window that lays out and paints a row (or column) of gadgets and routes mouse input to them.
#pragma once

#include <owl/gadget.h>
#include <owl/tooltip.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

// The gadget-window font: the GUI face at a point size (8 by default).
class TGadgetWindowFont : public TFont {
public:
    explicit TGadgetWindowFont(int pointSize = 8, bool bold = false, bool italic = false);
};

// The same face as the system's message font at a point size (9 by default).
class TGadgetWindowFont2 : public TFont {
public:
    explicit TGadgetWindowFont2(int pointSize = 9, bool bold = false, bool italic = false);
};

class TGadgetWindow : public TWindow {
public:
    enum TTileDirection { Horizontal, Vertical, Rectangular };
    enum TPlacement { Before, After };

    // The window owns the font (a TGadgetWindowFont when none is given) and its gadgets.
    TGadgetWindow(TWindow* parent = nullptr, TTileDirection direction = Horizontal, TFont* font = nullptr,
                  TModule* module = nullptr);
    ~TGadgetWindow() override;

    LPCWSTR GetClassName() override;
    void GetWindowClass(WNDCLASSW& wndClass) override;
    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;

    virtual void Insert(TGadget& gadget, TPlacement placement = After, TGadget* sibling = nullptr);
    virtual TGadget* Remove(TGadget& gadget);
    TGadget* FirstGadget() const { return Gadgets; }
    TGadget* NextGadget(TGadget& gadget) const { return gadget.Next; }
    TGadget* GadgetFromPoint(const TPoint& point) const;
    TGadget* GadgetWithId(int id) const;
    unsigned GetNumGadgets() const;
    TGadget* GadgetWithMouse() const { return AtMouse; }

    TTileDirection GetDirection() const { return Direction; }
    virtual void SetDirection(TTileDirection direction);
    // Places the gadgets from their desired sizes; shrink-wrapped windows resize to fit them.
    virtual void LayoutSession();
    virtual void GetDesiredSize(TSize& size);
    void GetInnerRect(TRect& rect);
    void SetShrinkWrap(bool width, bool height) {
        ShrinkWrapWidth = width;
        ShrinkWrapHeight = height;
    }
    TFont& GetFont() const { return *Font; }
    int GetFontHeight() const { return FontHeight; }
    void SetFont(TFont* font, bool shouldDelete = true);
    void SetMargins(const TGadget::TMargins& margins) { Margins = margins; }
    const TGadget::TMargins& GetMargins() const { return Margins; }
    void EnableTooltip(bool enable = true);
    TTooltip* GetTooltip() const { return Tooltip; }
    static bool GetFlatStyle() { return FlatStyle; }
    static void SetFlatStyle(bool flat) { FlatStyle = flat; }
    bool IsIgnoreCommandEnableSetCheck() const { return false; }

    // Mouse capture for a gadget (a pressed button keeps the mouse while it is held).
    bool GadgetSetCapture(TGadget& gadget);
    void GadgetReleaseCapture(TGadget& gadget);
    TGadget* GetCapture() const { return Capture; }

    // Lets every gadget ask for its command state; the application calls it when idle.
    virtual bool IdleAction(long idleCount);
    virtual void PaintGadgets(TDC& dc, bool erase, TRect& rect);

protected:
    void EvSize(UINT sizeType, const TSize& size);
    void EvMouseMove(UINT modKeys, const TPoint& point);
    void EvMouseLeave();
    void EvLButtonDown(UINT modKeys, const TPoint& point);
    void EvLButtonUp(UINT modKeys, const TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const TPoint& point);
    void EvSysColorChange();
    bool EvEraseBkgnd(HDC dc);

    TGadget* Gadgets = nullptr;
    TFont* Font = nullptr;
    bool DeleteFont = true;
    int FontHeight = 0;
    TTileDirection Direction;
    TGadget::TMargins Margins;
    bool ShrinkWrapWidth = false;
    bool ShrinkWrapHeight = true;
    bool TrackingMouse = false;
    TGadget* Capture = nullptr;
    TGadget* AtMouse = nullptr;
    TTooltip* Tooltip = nullptr;
    static bool FlatStyle;

    DECLARE_RESPONSE_TABLE(TGadgetWindow);
};

} // namespace owl
PLATFORM_VISIBLE_END
