#include "controls/disabled_image.h"

#include <cmath>

namespace Qor {

Gdiplus::ColorMatrix DisabledColorMatrix() {
    const double a = 0.6632251157578453;                           // about 38 degrees
    const double quarter = std::atan(1.0);                         // pi / 4
    const float wr = float(0.4 * std::cos(a) * std::cos(quarter)); // about 0.2229
    const float wg = wr;
    const float wb = float(0.4 * std::sin(a)); // about 0.2463
    // Rows are the input channels R, G, B, A and the constant; columns the output channels.
    Gdiplus::ColorMatrix m{};
    for (int out = 0; out < 3; ++out) {
        m.m[0][out] = wr;
        m.m[1][out] = wg;
        m.m[2][out] = wb;
        m.m[4][out] = 0.4f;
    }
    m.m[3][3] = 1.0f;
    m.m[4][4] = 1.0f;
    return m;
}

void KeyOutLightGrey(Gdiplus::ImageAttributes& attributes, Gdiplus::Image& image) {
    if (image.GetPixelFormat() == PixelFormat32bppPARGB)
        return;
    Gdiplus::ColorMap grey{Gdiplus::Color(255, 192, 192, 192), Gdiplus::Color(0, 192, 192, 192)};
    attributes.SetRemapTable(1, &grey);
}

Gdiplus::Status DrawButtonImage(Gdiplus::Graphics& graphics, Gdiplus::Image& image, const Gdiplus::Rect& destination,
                                const Gdiplus::Rect& source, bool disabled) {
    Gdiplus::ImageAttributes attributes;
    KeyOutLightGrey(attributes, image);
    if (disabled) {
        const Gdiplus::ColorMatrix matrix = DisabledColorMatrix();
        attributes.SetColorMatrix(&matrix);
    }
    return graphics.DrawImage(&image, destination, source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel,
                              &attributes);
}

} // namespace Qor
