// Toolbar button gadgets: SizableButtonGadget, a button gadget that can repeat its command while it is held and
// sizes itself around its glyph; TextButtonGadget, a toggling button that shows a text (optionally beside a
// glyph) and draws its own classic face. The Results View puts eight text buttons on its run bar.
#pragma once

#include <owl/buttonga.h>

#include <string>

class SizableButtonGadget : public owl::TButtonGadget {
public:
    SizableButtonGadget(owl::TResId glyph, int id, TType type, bool enabled, TState state);
    // Stops a repeat that still runs.
    ~SizableButtonGadget() override;

    void GetDesiredSize(owl::TSize& size) override;
    void MouseEnter(UINT modKeys, const owl::TPoint& point) override;
    void MouseLeave(UINT modKeys, const owl::TPoint& point) override;
    void LButtonDown(UINT modKeys, const owl::TPoint& point) override;
    void LButtonUp(UINT modKeys, const owl::TPoint& point) override;
    // The state follows the button type; then the command is posted, to the gadget window's parent or, with the
    // post-to-gadget-window flag or the gadget's own flag for it, to the gadget window.
    void Activate(const owl::TPoint& point) override;

    // Milliseconds between repeated commands while the button is held (0: no repeat).
    UINT RepeatPeriod = 0;
    bool PostToGadgetWindow = false;
    UINT_PTR GetRepeatTimer() const { return RepeatTimer; }

private:
    HWND TimerWindow() const;
    void StartRepeat();
    void StopRepeat();
    static void RepeatTick(HWND window, UINT, UINT_PTR id, DWORD);

    UINT_PTR RepeatTimer = 0;
    HWND RepeatWindow = nullptr;
};

class TextButtonGadget : public SizableButtonGadget {
public:
    enum TAlignment { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };

    // A toggling (non-exclusive) text button without a glyph, enabled and up.
    explicit TextButtonGadget(int id);

    // Copies the text and repaints, unless it is the text the button has; null clears it.
    void SetText(const wchar_t* text);
    const wchar_t* GetText() const { return Text.c_str(); }

    void GetDesiredSize(owl::TSize& size) override;
    void Paint(owl::TDC& dc) override;
    owl::TDib* GetGlyphDib() override;
    void ReleaseGlyphDib(owl::TDib* glyph) override;

    // 0 left, 1 centred, any other value right.
    int Alignment = AlignCentre;
    // The width when the button does not shrink-wrap, in average characters of the window's font.
    int WidthInChars = 20;
    COLORREF FaceColor;
    // A down button shows the next glyph resource (id + 1).
    void SetPerStateGlyph(bool perState) {
        GlyphFlags = perState ? GlyphFlags | PerStateGlyph : GlyphFlags & ~PerStateGlyph;
    }

private:
    static constexpr UINT PerStateGlyph = 0x80000000u;

    std::wstring Text;
    TState GlyphState = Up;
    UINT GlyphFlags = 0;
};
