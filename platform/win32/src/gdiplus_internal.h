// What the GDI+ image and graphics files share: the data behind images and image attributes, and pixel helpers.
#pragma once

#include <cairo.h>

#include <vector>

#include "gdiplus.h"

namespace Gdiplus {

struct Image::Data {
    cairo_surface_t* surface = nullptr; // premultiplied ARGB
    PixelFormat format = PixelFormat32bppARGB;
};

struct ImageAttributes::Data {
    bool hasMatrix = false;
    bool skipGrays = false;
    ColorMatrix matrix{};
    std::vector<ColorMap> remap;
    bool hasKey = false;
    Color keyLow, keyHigh;
};

bool IsStarted();
uint32_t PremultiplyPixel(ARGB c);
ARGB UnpremultiplyPixel(uint32_t p);
ARGB ApplyAttributes(const ImageAttributes::Data& d, ARGB c); // unpremultiplied in and out

} // namespace Gdiplus
