#include "controls/double_edit.h"

#include <cfloat>
#include <cmath>
#include <iomanip>
#include <limits>

#include "base/string_stream.h"
#include "controls/error_provider.h"
#include "controls/range_validator.h"
#include "controls/user_number.h"

DEFINE_RESPONSE_TABLE1(ValidatingEdit, owl::TEdit)
EV_WM_CHAR
EV_WM_CHILDINVALID
END_RESPONSE_TABLE;

ValidatingEdit::ValidatingEdit(owl::TWindow* parent, int resourceId) : owl::TEdit(parent, resourceId, 255) {}

void ValidatingEdit::SetErrorProvider(QorControls::ErrorProvider* marker) { Marker = marker; }

void ValidatingEdit::EvChar(UINT key, UINT repeatCount, UINT flags) {
    owl::TEdit::EvChar(key, repeatCount, flags);
    if (!Marker)
        return;
    if (IsTextValid() && IsValid(false))
        Marker->SetError(false, Qor::String(), Qor::String());
    else if (owl::TValidator* validator = GetValidator())
        validator->Error(nullptr);
}

void ValidatingEdit::EvChildInvalid(HWND handle) {
    if (Marker)
        return;
    owl::TEdit::EvChildInvalid(handle);
}

DoubleEdit::DoubleEdit(owl::TWindow* parent, int resourceId) : ValidatingEdit(parent, resourceId) {}

std::wstring DoubleEdit::Text() const {
    // The whole text, as the range check sees it, so that what is checked is what is read.
    return HWindow ? GetText() : Title;
}

bool DoubleEdit::IsTextValid() {
    const std::wstring text = Text();
    std::size_t consumed = 0;
    UserWcstod(text.c_str(), &consumed);
    return consumed > 0 && consumed == text.size();
}

void DoubleEdit::SetErrorProvider(QorControls::ErrorProvider* marker) {
    ValidatingEdit::SetErrorProvider(marker);
    // Without a range yet, every finite value passes.
    double upper = DBL_MAX, lower = -DBL_MAX;
    if (auto* current = dynamic_cast<FltRangeValidator*>(GetValidator())) {
        upper = current->UpperBound;
        lower = current->LowerBound;
    }
    if (marker)
        SetValidator(new QorControls::FltRangeValidatorErrProv(upper, lower, marker));
    else
        SetValidator(new FltRangeValidator(upper, lower));
}

double DoubleEdit::RoundToSignificant(double v, int digits) {
    if (v == 0)
        return v;
    if (std::isinf(v))
        return std::numeric_limits<double>::quiet_NaN();
    const int N = digits > 0 ? digits : 9;
    // e: the decimal exponent, rounded rather than truncated; f: the scale that puts N digits before the point.
    const double e = std::floor(std::log(std::fabs(v)) / std::log(10.0) + 0.5);
    const double f = std::pow(10.0, N - e);
    const double scaled = std::floor(v * f + 0.5);
    // A typed finite number stays a number: near the bottom of the range the scale overflows.
    if (!std::isfinite(f) || !std::isfinite(scaled))
        return v;
    return scaled / f;
}

double DoubleEdit::GetValue() { return RoundToSignificant(UserWcstod(Text().c_str()), Digits()); }

Qor::String DoubleEdit::FormatValue(double value) const {
    Qor::OStringStream stream;
    stream << std::setprecision(Digits());
    if (FixedNotation)
        stream << std::fixed << std::showpoint;
    stream << value;
    return stream.str();
}
