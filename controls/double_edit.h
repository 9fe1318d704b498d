// ValidatingEdit and DoubleEdit: a dialog's edit field for one number, with a character filter and a range, read
// rounded to a number of significant digits and written back in the user's notation; it can report range errors
// through an error marker instead of a message box.
#pragma once

#include <owl/edit.h>

#include "base/qor_string.h"

namespace QorControls {
class ErrorProvider;
}

class ValidatingEdit : public owl::TEdit {
public:
    // Over the dialog's edit control, with a text limit of 255 characters.
    ValidatingEdit(owl::TWindow* parent, int resourceId);

    // True when the field's text as a whole is acceptable.
    virtual bool IsTextValid() = 0;
    virtual void SetErrorProvider(QorControls::ErrorProvider* marker);
    QorControls::ErrorProvider* GetErrorProvider() const { return Marker; }

protected:
    // After each typed character the marker is cleared, or the validator reports.
    void EvChar(UINT key, UINT repeatCount, UINT flags);
    // With a marker attached the marker is the only report.
    void EvChildInvalid(HWND handle);

    QorControls::ErrorProvider* Marker = nullptr;

    DECLARE_RESPONSE_TABLE(ValidatingEdit);
};

class DoubleEdit : public ValidatingEdit {
public:
    DoubleEdit(owl::TWindow* parent, int resourceId);

    // The whole text is one number.
    bool IsTextValid() override;
    // Replaces the validator by one of the marker's kind (a plain FltRangeValidator without a marker), keeping the
    // current bounds (the widest finite range when there were none).
    void SetErrorProvider(QorControls::ErrorProvider* marker) override;

    // The number the text starts with (0 without one), rounded to the significant digits.
    double GetValue();
    Qor::String FormatValue(double value) const;

    // Significant digits (0 or less: 9), and fixed notation (digits after the point).
    int SignificantDigits = 0;
    bool FixedNotation = false;

    // The rounding of GetValue: `digits` significant digits, where a leading part below the square root of 10
    // keeps one digit more; halves go up. A value whose rounding would overflow comes back as it is.
    static double RoundToSignificant(double value, int digits);

private:
    std::wstring Text() const;
    int Digits() const { return SignificantDigits > 0 ? SignificantDigits : 9; }
};
