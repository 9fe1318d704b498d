// UxThemeUIFace: the painter of one face of a themed button gadget, a text or an image, in one of OWL's face
// states (0 normal, 1 down, 2 indeterminate, 3 disabled, 4 default).
#pragma once

#include <owl/dc.h>

#include <gdiplus.h>

class UxThemeUIFace {
public:
    enum TKind { Text = 0, Image = 1 };
    enum TState { Normal = 0, Down = 1, Indeterminate = 2, Disabled = 3, Default = 4 };

    // A text in the face rectangle, drawn with the format (DrawText flags).
    UxThemeUIFace(const owl::TRect& faceRect, const wchar_t* text, UINT format);
    // An image: the top-left part of it, source size, is drawn at the face's top-left plus a point.
    UxThemeUIFace(const owl::TRect& faceRect, Gdiplus::Bitmap* image, int width, int height);

    void Paint(owl::TDC& dc, const owl::TRect& source, const owl::TPoint& destination, TState state);
    // The whole image at the face's top-left plus the point.
    void Paint(owl::TDC& dc, const owl::TPoint& destination, TState state);

private:
    TKind Kind;
    owl::TRect FaceRect;
    UINT Format = 0;
    const wchar_t* FaceText = nullptr;
    Gdiplus::Bitmap* FaceImage = nullptr;
    int Width = 0;
    int Height = 0;
};
