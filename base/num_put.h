// The number writer of the global locale that LocaleInfo installs, for wide and narrow streams alike: doubles in
// the run time's forms that the module's texts show (three-digit exponents, ties away from zero), the decimal
// point of the stream's locale; integers and everything else as the standard writer does.
#pragma once

#include <locale>

namespace Qor {

template <class CharT> class num_putEx : public std::num_put<CharT> {
public:
    using iter_type = typename std::num_put<CharT>::iter_type;
    explicit num_putEx(std::size_t refs = 0) : std::num_put<CharT>(refs) {}

protected:
    iter_type do_put(iter_type out, std::ios_base& stream, CharT fill, double value) const override;
    iter_type do_put(iter_type out, std::ios_base& stream, CharT fill, long double value) const override;
    using std::num_put<CharT>::do_put;
};

extern template class num_putEx<char>;
extern template class num_putEx<wchar_t>;

// The classic locale with the module's number writer: "." as the point, the module's number forms.
const std::locale& ClassicNumberLocale();

} // namespace Qor
