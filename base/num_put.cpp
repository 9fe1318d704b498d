#include "base/num_put.h"

#include <cmath>
#include <string>

#include "base/decimal_format.h"

namespace Qor {

namespace {
// The formatter works in wide characters; a narrow stream's point is carried through as its own byte.
wchar_t WidePoint(char point) { return wchar_t(static_cast<unsigned char>(point)); }
wchar_t WidePoint(wchar_t point) { return point; }
template <class CharT> CharT OutputChar(wchar_t c, wchar_t widePoint, CharT point) {
    return c == widePoint ? point : CharT(c);
}
} // namespace

template <class CharT>
typename num_putEx<CharT>::iter_type num_putEx<CharT>::do_put(iter_type out, std::ios_base& stream, CharT fill,
                                                              double value) const {
    const std::ios_base::fmtflags flags = stream.flags();
    const std::ios_base::fmtflags field = flags & std::ios_base::floatfield;
    if (!std::isfinite(value) || field == (std::ios_base::fixed | std::ios_base::scientific))
        return std::num_put<CharT>::do_put(out, stream, fill, value); // infinities, NaN, hexfloat

    const CharT point = std::use_facet<std::numpunct<CharT>>(stream.getloc()).decimal_point();
    DecimalStyle style;
    style.point = WidePoint(point);
    style.upperCase = (flags & std::ios_base::uppercase) != 0;
    style.showPoint = (flags & std::ios_base::showpoint) != 0;
    const std::streamsize precision = stream.precision();
    std::wstring text;
    if (field == std::ios_base::fixed)
        text = FormatFixed(value, precision < 0 ? 6 : int(precision), style);
    else if (field == std::ios_base::scientific)
        text = FormatScientific(value, precision < 0 ? 6 : int(precision), style);
    else // as the run time does, a precision of 0 or less means its default of 6
        text = FormatGeneral(value, precision <= 0 ? 6 : int(precision), style);
    if ((flags & std::ios_base::showpos) && text[0] != L'-')
        text.insert(text.begin(), L'+');

    // Padding to the stream's width: fill after the sign for internal adjustment.
    const std::streamsize width = stream.width(0);
    std::size_t pad = width > 0 && std::size_t(width) > text.size() ? std::size_t(width) - text.size() : 0;
    const std::ios_base::fmtflags adjust = flags & std::ios_base::adjustfield;
    std::size_t i = 0;
    if (pad && adjust == std::ios_base::internal && (text[0] == L'-' || text[0] == L'+'))
        *out++ = CharT(text[i++]);
    if (pad && adjust != std::ios_base::left)
        for (; pad; --pad)
            *out++ = fill;
    for (; i < text.size(); ++i)
        *out++ = OutputChar(text[i], style.point, point);
    for (; pad; --pad)
        *out++ = fill;
    return out;
}

template <class CharT>
typename num_putEx<CharT>::iter_type num_putEx<CharT>::do_put(iter_type out, std::ios_base& stream, CharT fill,
                                                              long double value) const {
    return do_put(out, stream, fill, double(value));
}

template class num_putEx<char>;
template class num_putEx<wchar_t>;

const std::locale& ClassicNumberLocale() {
    static const std::locale* locale =
        new std::locale(std::locale(std::locale::classic(), new num_putEx<wchar_t>()), new num_putEx<char>());
    return *locale;
}

} // namespace Qor
