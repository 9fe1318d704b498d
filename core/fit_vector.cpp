#include "core/fit_vector.h"

#include <stdexcept>
#include <utility>

FitVector::FitVector(std::vector<double> source) : values(std::move(source)) {
    if (values.empty())
        throw std::out_of_range("FitVector: no values");
    RefreshFirst();
}

FitVector::FitVector(const FitVector& other) : values(other.values) { RefreshFirst(); }

FitVector::FitVector(FitVector&& other) noexcept : values(std::move(other.values)) {
    RefreshFirst();
    other.RefreshFirst();
}

FitVector& FitVector::operator=(const FitVector& other) {
    values = other.values;
    RefreshFirst();
    return *this;
}

FitVector& FitVector::operator=(FitVector&& other) noexcept {
    values = std::move(other.values);
    RefreshFirst();
    other.RefreshFirst();
    return *this;
}

void FitVector::Resize(std::size_t count) {
    values.resize(count, 0.0);
    RefreshFirst();
}
