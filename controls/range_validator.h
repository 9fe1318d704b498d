// FltRangeValidator: an OWL character filter for a number ("-+eE0-9" and the user's decimal separator) that also
// accepts only values in a closed range; QorControls::FltRangeValidatorErrProv reports to an error marker instead
// of a message box.
#pragma once

#include <owl/validate.h>

namespace QorControls {
class ErrorProvider;
}

class FltRangeValidator : public owl::TFilterValidator {
public:
    // The bounds in this order: upper, then lower.
    FltRangeValidator(double upperBound, double lowerBound);

    // A message box with the range (string 20001 of the host executable: %1 lower, %2 upper bound).
    void Error(owl::TWindow* owner) override;
    // Every character in the set, and lower <= the text's value <= upper (the longest number the text starts
    // with; an empty text counts as 0).
    bool IsValid(LPCWSTR text) override;
    // Only with voTransfer: the value to the buffer (a double), or the buffer's value to the text.
    UINT Transfer(LPWSTR text, void* buffer, owl::TTransferDirection direction) override;

    // The dialogs may set both bounds of a validator they hold.
    double UpperBound;
    double LowerBound;
};

namespace QorControls {

class FltRangeValidatorErrProv : public FltRangeValidator {
public:
    FltRangeValidatorErrProv(double upperBound, double lowerBound, ErrorProvider* marker);
    // Shows the marker with the module's strings 22034 (title) and 22035 (%1 lower, %2 upper bound); without a
    // marker, as FltRangeValidator.
    void Error(owl::TWindow* owner) override;

    ErrorProvider* Marker;
};

} // namespace QorControls
