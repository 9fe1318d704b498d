// VectorFloatEx: the samples of one vector handed to the host through its float-enumerator interface.
#pragma once

#include <vector>

#include "base/simple_unknown.h"
#include "selftest/qor_rational.h"
#include "velmora.h"

class VectorFloatEx : public SimpleUnknownImp1<IEnumFloatEx, 0> {
public:
    // ratio: samples per tick. The object starts with no reference.
    VectorFloatEx(const QorRational& ratio, std::vector<float> samples);

    // A new enumerator over a copy of the samples, at the first sample.
    HRESULT Clone(IEnumExBase** copy) override;
    // Moves by count, clamped to the samples; *moved is how far it really moved (negative backwards).
    HRESULT Skip(LONG count, LONG* moved) override;
    HRESULT GetIndex(LONG* index) override;
    // 1 while samples are left, else 0.
    LONG HasMore(DWORD) override;
    HRESULT GetRatio(TrazelEnumRatio* ratio) override;
    // Up to count samples; S_FALSE with *got 0 when none are left.
    HRESULT Next(LONG count, float* buffer, LONG* got) override;

    ~VectorFloatEx() override;

private:
    LONG mIndex = 0;
    QorRational mRatio;
    std::vector<float> mSamples;
};
