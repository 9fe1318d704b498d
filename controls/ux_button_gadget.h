// UxSizableButtonGadget: an OWL text-and-bitmap button gadget painted with the "BUTTON" visual style, a
// translucent blue overlay while pushed, and a face from a GDI+ image (a PNG resource); UxCustomButtonGadget, its
// variant without the parent's background; UxSizableButtonGadgetEnabler, their command enabler.
#pragma once

#include <owl/btntextg.h>

#include <uxtheme.h>

#include <gdiplus.h>

#include "base/low_priority_timer.h"

class UxSizableButtonGadget : public owl::TButtonTextGadget, public Qor::LowPriorityTimer {
public:
    // State bits.
    enum : UINT { StatePressed = 0x1, StateHot = 0x2, StateDisabled = 0x8 };

    // A bitmap-style toggle (non-exclusive) button, enabled and up. The first one of the process starts GDI+.
    UxSizableButtonGadget(int id, owl::TResId glyph);
    // With the display style, type, enabled flag and state given.
    UxSizableButtonGadget(int id, owl::TResId glyph, TStyle style, TType type, bool enabled, TState state,
                          bool sharedGlyph = false, UINT numChars = 4);
    ~UxSizableButtonGadget() override;

    void GetDesiredSize(owl::TSize& size) override;
    void SetBounds(const owl::TRect& rect) override;
    void CommandEnable() override;
    void SysColorChange() override;
    void Created() override;
    void Paint(owl::TDC& dc) override;
    void PaintBorder(owl::TDC& dc) override;
    void MouseEnter(UINT modKeys, const owl::TPoint& point) override;
    void MouseLeave(UINT modKeys, const owl::TPoint& point) override;
    void LButtonDown(UINT modKeys, const owl::TPoint& point) override;
    void LButtonUp(UINT modKeys, const owl::TPoint& point) override;

    // Replaces the face (0) or the face shown while down (1) and hands back the previous one, which the caller then
    // owns. Another slot changes nothing: the image given is deleted and null comes back.
    virtual Gdiplus::Bitmap* SetFace(int which, Gdiplus::Bitmap* image);
    virtual const wchar_t* GetGadgetClassName() const { return L"UxSizableButtonGadget"; }
    virtual void GetFaceDesiredSize(owl::TSize& size);
    virtual void UpdateFaceSize();
    virtual void PaintBackground(owl::TDC& dc, const owl::TRect& rect);

    // The face's size; loads the face from the glyph resource (a PNG, else a bitmap) when there is none yet.
    // False without a face.
    bool GetFaceSize(owl::TSize& size);

    UINT GetStateBits() const { return StateBits; }
    HTHEME GetTheme() const { return Theme; }
    Gdiplus::Bitmap* GetFace() const { return Face; }
    const owl::TPoint& GetBitmapOrigin() const { return BitmapOrigin; }
    using owl::TButtonTextGadget::SetText;
    // The text left of, above, right of or below the face, or the whole rectangle for one of them alone.
    void Layout(owl::TRect& rect, owl::TRect& textRect, owl::TRect& faceRect) override;

    // The translucent overlay of a pushed button, inset 2 pixels.
    static constexpr Gdiplus::ARGB PushedOverlay = 0x14007ED2;

protected:
    void OnTimer() override;
    void PaintFace(owl::TDC& dc, const owl::TRect& faceRect) override;
    void PaintText(owl::TDC& dc, owl::TRect& rect, const owl::tstring& text) override;
    // The theme's state of the push-button part for the gadget now.
    int ThemeState() const;
    bool IsDown() const { return State == Down || (StateBits & StatePressed); }

    HTHEME Theme = nullptr;
    UINT StateBits = 0;
    const wchar_t* ThemeClass = L"BUTTON";
    Gdiplus::Bitmap* Face = nullptr;
    Gdiplus::Bitmap* DownFace = nullptr;
    owl::TSize FaceSize{0, 0};

private:
    void Init();
    void OpenTheme(HWND window);
    void CloseTheme();
};

class UxCustomButtonGadget : public UxSizableButtonGadget {
public:
    using UxSizableButtonGadget::UxSizableButtonGadget;
    const wchar_t* GetGadgetClassName() const override { return L"UxCustomButtonGadget"; }
    // As its base, without the parent's background and keeping the hot state of a disabled button.
    void PaintBackground(owl::TDC& dc, const owl::TRect& rect) override;
};

class UxSizableButtonGadgetEnabler : public owl::TCommandEnabler {
public:
    UxSizableButtonGadgetEnabler(HWND receiver, UxSizableButtonGadget* gadget);
    void Enable(bool enable) override;
    void SetText(LPCWSTR text) override;
    void SetCheck(int state) override;

private:
    UxSizableButtonGadget* Gadget;
};
