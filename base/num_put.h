// The number writer of the global locale that LocaleInfo installs: doubles in the run time's forms that the
// module's texts show (three-digit exponents, ties away from zero), the decimal point of the stream's locale;
// integers and everything else as the standard writer does.
#pragma once

#include <locale>

namespace Qor {

class num_putEx : public std::num_put<wchar_t> {
public:
    explicit num_putEx(std::size_t refs = 0) : std::num_put<wchar_t>(refs) {}

protected:
    iter_type do_put(iter_type out, std::ios_base& stream, wchar_t fill, double value) const override;
    iter_type do_put(iter_type out, std::ios_base& stream, wchar_t fill, long double value) const override;
    using std::num_put<wchar_t>::do_put;
};

} // namespace Qor
