#include "core/matrix_inverse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace ExtLib {

MtxErr::MtxErr(std::wstring text) : message(std::move(text)) {
    narrowMessage.reserve(message.size());
    for (wchar_t c : message)
        narrowMessage.push_back(static_cast<unsigned long>(c) < 0x80 ? static_cast<char>(c) : '?');
}

} // namespace ExtLib

namespace {

constexpr double TINY = 1e-20;

// In-place LU decomposition of a row-wise permutation of a; pivot[j] is the row swapped into row j. scale is work
// space of n entries.
void DecomposeLU(NormalMatrix& a, std::size_t* pivot, double* scale) {
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i) {
        double big = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            if (std::fabs(a[i][j]) > big)
                big = std::fabs(a[i][j]);
        if (big == 0.0)
            throw ExtLib::MtxErr(L"Singular");
        scale[i] = 1.0 / big;
    }

    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (std::size_t k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        std::size_t imax = j;
        for (std::size_t i = j; i < n; ++i) {
            double sum = a[i][j];
            for (std::size_t k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double figure = scale[i] * std::fabs(sum); // figure of merit of the pivot; later rows win ties
            if (figure >= big) {
                big = figure;
                imax = i;
            }
        }
        if (imax != j) {
            std::swap(a[imax], a[j]);
            scale[imax] = scale[j];
        }
        pivot[j] = imax;
        if (std::fabs(a[j][j]) < TINY)
            a[j][j] = TINY;
        if (j + 1 < n)
            for (std::size_t i = j + 1; i < n; ++i)
                a[i][j] /= a[j][j];
    }
}

// Solves LU x = b in place for one right-hand side, undoing the row permutation as it goes.
void SolveLU(const NormalMatrix& a, const std::size_t* pivot, double* b) {
    const std::size_t n = a.size();
    bool firstSet = false;
    std::size_t first = 0; // first non-vanishing element of b: the forward pass skips the zeros before it
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t ip = pivot[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (firstSet) {
            for (std::size_t k = first; k < i; ++k)
                sum -= a[i][k] * b[k];
        } else if (std::fabs(sum) > TINY) {
            firstSet = true;
            first = i;
        }
        b[i] = sum;
    }
    for (std::size_t i = n; i-- > 0;) {
        double sum = b[i];
        for (std::size_t k = i + 1; k < n; ++k)
            sum -= a[i][k] * b[k];
        b[i] = sum / a[i][i];
    }
}

} // namespace

void InvertMatrix(NormalMatrix& a) {
    const std::size_t n = a.size();
    // Work space: the pivots; the row scales, one column of the inverse, then the inverse row by row (a holds the
    // decomposition until every column is solved). A fit's normal matrix is at most 4 by 4, and a fit is cheap
    // enough for two allocations to show, so that size keeps its work space on the stack.
    constexpr std::size_t onStack = 4;
    std::array<std::size_t, onStack> pivotOnStack;
    std::array<double, 2 * onStack + onStack * onStack> workOnStack;
    std::vector<std::size_t> pivotOnHeap;
    std::vector<double> workOnHeap;
    if (n > onStack) {
        pivotOnHeap.resize(n);
        workOnHeap.resize(2 * n + n * n);
    }
    std::size_t* const pivot = n > onStack ? pivotOnHeap.data() : pivotOnStack.data();
    double* const scale = n > onStack ? workOnHeap.data() : workOnStack.data();
    double* const column = scale + n;
    double* const inverse = column + n;

    DecomposeLU(a, pivot, scale);
    for (std::size_t c = 0; c < n; ++c) {
        std::fill(column, column + n, 0.0);
        column[c] = 1.0;
        SolveLU(a, pivot, column);
        for (std::size_t i = 0; i < n; ++i)
            inverse[i * n + c] = column[i];
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            a[i][j] = inverse[i * n + j];
}
