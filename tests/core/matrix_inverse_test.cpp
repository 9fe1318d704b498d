// Crout inversion of normal matrices, including its pivoting and tiny-pivot rules.
#include "core/matrix_inverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

NormalMatrix Multiply(const NormalMatrix& a, const NormalMatrix& b) {
    const std::size_t n = a.size();
    NormalMatrix c(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t k = 0; k < n; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

void ExpectMatrixNear(const NormalMatrix& actual, const NormalMatrix& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t j = 0; j < expected.size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance * std::max(1.0, std::fabs(expected[i][j])))
                << "element " << i << ", " << j;
}

NormalMatrix Identity(std::size_t n) {
    NormalMatrix m(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        m[i][i] = 1.0;
    return m;
}

} // namespace

TEST(InvertMatrix, InvertsWellConditionedMatrices) {
    NormalMatrix spd = {{4.0, 1.0, 2.0}, {1.0, 3.0, 0.0}, {2.0, 0.0, 5.0}};
    InvertMatrix(spd);
    // Adjugate over the determinant 43.
    ExpectMatrixNear(
        spd, {{15.0 / 43, -5.0 / 43, -6.0 / 43}, {-5.0 / 43, 16.0 / 43, 2.0 / 43}, {-6.0 / 43, 2.0 / 43, 11.0 / 43}},
        1e-14);

    // Zeros on the diagonal need row exchanges, and a leading zero in the right-hand side skips work.
    NormalMatrix permuted = {{0.0, 2.0, 0.0, 1.0}, {3.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 4.0}, {1.0, 0.0, 5.0, 0.0}};
    const NormalMatrix before = permuted;
    InvertMatrix(permuted);
    ExpectMatrixNear(Multiply(before, permuted), Identity(4), 1e-14);

    // A fit's normal matrix spans many magnitudes.
    NormalMatrix normal = {
        {3.1, 2.9, -150.0, 12.0}, {2.9, 5.2, -170.0, -9.0}, {-150.0, -170.0, 90000.0, 40.0}, {12.0, -9.0, 40.0, 800.0}};
    const NormalMatrix normalBefore = normal;
    InvertMatrix(normal);
    ExpectMatrixNear(Multiply(normalBefore, normal), Identity(4), 1e-12);

    // Larger than any fit's, with row exchanges: the inversion sizes its work space to the matrix.
    for (std::size_t n : {5, 6, 9}) {
        NormalMatrix big(n, std::vector<double>(n, 0.0));
        for (std::size_t i = 0; i < n; ++i) {
            big[i][(i + 1) % n] = 4.0 + static_cast<double>(i); // the dominant entry off the diagonal
            big[i][i] = 1.0;
            big[i][(i + 2) % n] += 0.5;
        }
        const NormalMatrix bigBefore = big;
        InvertMatrix(big);
        ExpectMatrixNear(Multiply(bigBefore, big), Identity(n), 1e-13);
    }
}

TEST(InvertMatrix, RowOfZerosIsSingular) {
    NormalMatrix a = {{1.0, 2.0, 0.5}, {0.0, 0.0, 0.0}, {3.0, 1.0, 4.0}};
    try {
        InvertMatrix(a);
        FAIL() << "no exception";
    } catch (const ExtLib::MtxErr& e) {
        EXPECT_STREQ(e.Message(), L"Singular");
        EXPECT_STREQ(e.what(), "Singular");
    }
}

// A vanishing pivot becomes +1e-20 instead of failing, whatever its sign.
TEST(InvertMatrix, TinyPivotIsReplacedByPositiveTiny) {
    NormalMatrix a = {{-1e-25}};
    InvertMatrix(a);
    EXPECT_EQ(a[0][0], 1e20);
}

// Rank one without a zero row: of two rows with equal pivot merit the later one is taken, which decides the signs
// of the (meaningless, huge) inverse.
TEST(InvertMatrix, LaterRowWinsAPivotTie) {
    NormalMatrix a = {{1.0, 2.0}, {2.0, 4.0}};
    InvertMatrix(a);
    ExpectMatrixNear(a, {{-2e20, 1e20}, {1e20, -0.5e20}}, 1e-12);
}
