// The value of the cell being edited: a text, or a list index with its text.
#pragma once

#include "base/qor_string.h"

namespace TVF_Grid {

class CellData {
public:
    virtual ~CellData() = default;
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void GetText(Qor::String& out) const = 0;
};

class CellStringData : public CellData {
public:
    void GetText(Qor::String& out) const override { out = text_; }
    virtual void SetText(const Qor::String& text) { text_ = text; }

private:
    Qor::String text_;
};

class TVF_CellStringData : public CellStringData {};

class CellUint32Data : public CellData {
public:
    void GetText(Qor::String& out) const override { out = text_; }
    // Stores n and its text in signed decimal.
    virtual void SetValue(ULONG n);
    virtual ULONG GetValue() const { return value_; }

private:
    ULONG value_ = 0;
    Qor::String text_;
};

class TVF_CellUint32Data : public CellUint32Data {};

} // namespace TVF_Grid
