// The disabled look of button images, drawn with GDI+: every colour becomes a light grey through one colour matrix,
// and the light grey (192, 192, 192) of an image without alpha is left out.
#pragma once

#include <windows.h>

#include <gdiplus.h>

namespace Qor {

// Each output colour channel = w_r R + w_g G + w_b B + 0.4 (channels from 0 to 1), alpha unchanged.
Gdiplus::ColorMatrix DisabledColorMatrix();

// Makes light grey fully transparent in an image that is not 32-bit premultiplied ARGB.
void KeyOutLightGrey(Gdiplus::ImageAttributes& attributes, Gdiplus::Image& image);

// Draws the source part of the image to the destination rectangle, in the disabled look or as it is.
Gdiplus::Status DrawButtonImage(Gdiplus::Graphics& graphics, Gdiplus::Image& image, const Gdiplus::Rect& destination,
                                const Gdiplus::Rect& source, bool disabled);

} // namespace Qor
