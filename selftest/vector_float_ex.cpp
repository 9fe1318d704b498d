// VectorFloatEx.
#include "selftest/vector_float_ex.h"

#include <algorithm>

VectorFloatEx::VectorFloatEx(const QorRational& ratio, std::vector<float> samples)
    : mRatio(ratio), mSamples(std::move(samples)) {}

VectorFloatEx::~VectorFloatEx() = default;

HRESULT VectorFloatEx::Clone(IEnumExBase** copy) {
    if (!copy)
        return E_POINTER;
    auto* clone = new VectorFloatEx(mRatio, mSamples);
    clone->AddRef();
    *copy = clone;
    return S_OK;
}

HRESULT VectorFloatEx::Skip(LONG count, LONG* moved) {
    const LONGLONG target = std::clamp<LONGLONG>(LONGLONG(mIndex) + count, 0, LONGLONG(mSamples.size()));
    const LONG from = mIndex;
    mIndex = LONG(target);
    if (moved)
        *moved = mIndex - from;
    return S_OK;
}

HRESULT VectorFloatEx::GetIndex(LONG* index) {
    if (!index)
        return E_POINTER;
    *index = mIndex;
    return S_OK;
}

LONG VectorFloatEx::HasMore(DWORD) { return size_t(mIndex) < mSamples.size() ? 1 : 0; }

HRESULT VectorFloatEx::GetRatio(TrazelEnumRatio* ratio) {
    if (!ratio)
        return E_POINTER;
    *ratio = TrazelEnumRatio{mRatio.numerator(), mRatio.denominator(), 0.0};
    return S_OK;
}

HRESULT VectorFloatEx::Next(LONG count, float* buffer, LONG* got) {
    const LONGLONG left = LONGLONG(mSamples.size()) - mIndex;
    const LONGLONG n = std::min<LONGLONG>(count, left);
    if (n < 1) {
        if (got)
            *got = 0;
        return S_FALSE;
    }
    if (!buffer)
        return E_POINTER;
    std::copy_n(mSamples.begin() + mIndex, size_t(n), buffer);
    mIndex += LONG(n);
    if (got)
        *got = LONG(n);
    return S_OK;
}
