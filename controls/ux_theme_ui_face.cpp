#include "controls/ux_theme_ui_face.h"

#include <owl/uihelper.h>

#include "controls/disabled_image.h"

UxThemeUIFace::UxThemeUIFace(const owl::TRect& faceRect, const wchar_t* text, UINT format)
    : Kind(Text), FaceRect(faceRect), Format(format), FaceText(text) {}

UxThemeUIFace::UxThemeUIFace(const owl::TRect& faceRect, Gdiplus::Bitmap* image, int width, int height)
    : Kind(Image), FaceRect(faceRect), FaceImage(image), Width(width), Height(height) {}

void UxThemeUIFace::Paint(owl::TDC& dc, const owl::TPoint& destination, TState state) {
    Paint(dc, owl::TRect(0, 0, Width, Height), destination, state);
}

void UxThemeUIFace::Paint(owl::TDC& dc, const owl::TRect& source, const owl::TPoint& destination, TState state) {
    if (state == Indeterminate)
        return;
    if (Kind == Text) {
        int oldMode = dc.SetBkMode(TRANSPARENT);
        if (state == Disabled)
            owl::TUIFace::DrawTextEtched(dc, FaceRect, FaceText ? FaceText : L"", Format);
        else
            ::DrawTextW(dc, FaceText ? FaceText : L"", -1, const_cast<owl::TRect*>(&FaceRect), Format);
        dc.SetBkMode(oldMode);
        return;
    }
    if (!FaceImage)
        return;
    Gdiplus::Graphics graphics(dc.GetHDC());
    graphics.SetClip(Gdiplus::Rect(FaceRect.left, FaceRect.top, FaceRect.Width(), FaceRect.Height()));
    const Gdiplus::Rect to(FaceRect.left + destination.x, FaceRect.top + destination.y, source.Width(),
                           source.Height());
    Qor::DrawButtonImage(graphics, *FaceImage, to,
                         Gdiplus::Rect(source.left, source.top, source.Width(), source.Height()), state == Disabled);
}
