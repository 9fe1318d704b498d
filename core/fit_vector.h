// FitVector: the doubles (doses, responses, parameters, derivatives) that travel to and from the fit engine.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

// A vector of doubles that keeps a pointer to its first element current, so the same storage can be handed to the
// minimiser as a plain parameter array.
class FitVector {
public:
    // Takes a copy of values; an empty vector is refused with std::out_of_range.
    explicit FitVector(std::vector<double> values);
    FitVector(const FitVector& other);
    FitVector(FitVector&& other) noexcept;
    FitVector& operator=(const FitVector& other);
    FitVector& operator=(FitVector&& other) noexcept;
    ~FitVector() = default;

    std::size_t Size() const { return values.size(); }

    // Changes the number of entries (new ones 0) and refreshes the first-element pointer.
    void Resize(std::size_t count);

    // The first element, as the minimiser takes the parameters.
    double* Data() { return first; }
    const double* Data() const { return first; }

    double& operator[](std::size_t i) {
        assert(i < values.size());
        return first[i];
    }
    double operator[](std::size_t i) const {
        assert(i < values.size());
        return first[i];
    }

    const std::vector<double>& Values() const { return values; }

private:
    void RefreshFirst() { first = values.data(); }

    std::vector<double> values;
    double* first = nullptr;
};
