// The logistic models: values, derivatives against finite differences, the starting guess.
#include "core/fit_vector.h"
#include "core/sigmoid_models.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

FitVector Vec(std::vector<double> values) { return FitVector(std::move(values)); }

// Shared by the tests below, so anything a model kept between calls would carry over from one test
// to the next.
const Sigmoid::FB_ThreeParam threeParam;
const Sigmoid::FB_FourParam fourParam;

} // namespace

TEST(FitVector, KeepsItsFirstElementPointerCurrent) {
    // An empty vector has no first element to point to and is refused on construction.
    EXPECT_THROW(FitVector(std::vector<double>{}), std::out_of_range);

    FitVector v = Vec({1.0, 2.0});
    EXPECT_EQ(v.Data(), &v.Values()[0]);
    // Growing from 2 to 1000 elements normally moves the storage, so a pointer taken before the
    // resize would dangle. Old values stay and new ones are 0.
    v.Resize(1000);
    EXPECT_EQ(v.Data(), &v.Values()[0]);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(v[999], 0.0);

    FitVector copy(v);
    // A copy must point into its own storage; with the source's pointer, writes through one vector
    // would reach the other.
    EXPECT_NE(copy.Data(), v.Data());
    EXPECT_EQ(copy.Data(), &copy.Values()[0]);
    copy[0] = 5.0;
    EXPECT_EQ(v[0], 1.0);

    FitVector assigned = Vec({9.0});
    // Assignment replaces a one-element vector with 1000 elements, so both the size and the
    // pointer have to follow.
    assigned = copy;
    EXPECT_EQ(assigned.Data(), &assigned.Values()[0]);
    EXPECT_EQ(assigned.Size(), 1000u);

    FitVector moved(std::move(assigned));
    EXPECT_EQ(moved.Data(), &moved.Values()[0]);
    EXPECT_EQ(moved[0], 5.0);
}

TEST(SigmoidModels, Values) {
    // The order is TOP, BOTTOM, LOGEC50 and then the slope. At a dose of 1e-6 the EC50 is met
    // exactly and the value is halfway, 50, whatever the slope.
    const FitVector p3 = Vec({100.0, 0.0, -6.0});
    const FitVector p4Slope2 = Vec({100.0, 0.0, -6.0, 2.0});
    EXPECT_NEAR(threeParam.Value(1e-6, p3), 50.0, 1e-12);
    EXPECT_NEAR(fourParam.Value(1e-6, p4Slope2), 50.0, 1e-12);
    // Ten times the EC50 gives u = 0.1, and with slope 2 the value is 100 / 1.01, about 99.01.
    EXPECT_NEAR(fourParam.Value(1e-5, p4Slope2), 100.0 / (1.0 + std::pow(10.0, -2.0)), 1e-12);
    // A three-entry vector means slope 1.0, through either model.
    EXPECT_NEAR(fourParam.Value(1e-5, p3), 100.0 / 1.1, 1e-12);
    EXPECT_NEAR(threeParam.Value(1e-5, p3), 100.0 / 1.1, 1e-12);
    // Falling curves: BOTTOM stays the response at zero dose.
    const FitVector falling = Vec({10.0, 90.0, -7.0, 1.0});
    // Five decades below the EC50 the curve is still 80 / 100001, about 0.0008, away from BOTTOM,
    // which is why the tolerance is 1e-3.
    EXPECT_NEAR(fourParam.Value(1e-12, falling), 90.0, 1e-3);
    EXPECT_NEAR(fourParam.Value(1e-2, falling), 10.0, 1e-3);
    EXPECT_EQ(threeParam.NumParams(), 3);
    EXPECT_EQ(fourParam.NumParams(), 4);
}

TEST(SigmoidModels, DerivativesMatchCentralDifferences) {
    // Rising and falling curves, with slopes below, at and above 1, and in the last set an EC50 of
    // about 31.6, so that the large doses are near it too.
    const std::vector<std::vector<double>> parameterSets = {
        {100.0, 0.0, -6.0, 1.0}, {97.5, 3.2, -7.3, 0.7}, {12.0, 88.0, -5.1, 2.4}, {-4.0, 3.0, 1.5, 1.3}};
    const double doses[] = {1e-9, 3e-8, 1e-6, 5e-5, 2.0, 300.0};
    for (const auto& set : parameterSets) {
        for (const ExtLib::FunctionBase* model : {static_cast<const ExtLib::FunctionBase*>(&threeParam),
                                                  static_cast<const ExtLib::FunctionBase*>(&fourParam)}) {
            const std::size_t n = static_cast<std::size_t>(model->NumParams());
            // Cut to the model's own number of parameters: the three-parameter model gets no slope
            // entry, whatever the set holds.
            const FitVector params = Vec(std::vector<double>(set.begin(), set.begin() + n));
            for (double x : doses) {
                SCOPED_TRACE(testing::Message() << "n " << n << " x " << x << " logEC50 " << set[2]);
                // Sized beforehand, since the length of d decides how many derivatives are
                // written.
                FitVector d = Vec(std::vector<double>(n, 0.0));
                model->Derivatives(x, params, d);
                for (std::size_t j = 0; j < n; ++j) {
                    FitVector up(params), down(params);
                    // The step grows with the parameter, 1e-4 for 100, but never falls below 1e-6,
                    // so a parameter of 0 is still moved.
                    const double h = 1e-6 * std::max(1.0, std::fabs(params[j]));
                    up[j] += h;
                    down[j] -= h;
                    const double numeric = (model->Value(x, up) - model->Value(x, down)) / (2.0 * h);
                    EXPECT_NEAR(d[j], numeric, 1e-6 * std::max(1.0, std::fabs(numeric))) << "parameter " << j;
                }
            }
        }
    }
}

TEST(SigmoidModels, HillSlopeDerivativeBelongsToTheFourParameterModel) {
    const FitVector params = Vec({100.0, 0.0, -6.0, 1.7});

    // Zero at the EC50 itself, where u = 1.
    FitVector d = Vec({7.0, 7.0, 7.0, 7.0});
    fourParam.Derivatives(1e-6, params, d);
    EXPECT_NEAR(d[3], 0.0, 1e-12);

    // The three-parameter model leaves a fourth entry alone.
    FitVector d3 = Vec({7.0, 7.0, 7.0, 7.0});
    threeParam.Derivatives(2e-6, params, d3);
    EXPECT_EQ(d3[3], 7.0);

    // A three-entry d gets the first three derivatives only.
    FitVector short4 = Vec({0.0, 0.0, 0.0});
    fourParam.Derivatives(2e-6, params, short4);
    // Same dose and parameters as the short call, so the first three entries must agree exactly.
    fourParam.Derivatives(2e-6, params, d);
    ASSERT_EQ(short4.Size(), 3u);
    for (std::size_t j = 0; j < 3; ++j)
        EXPECT_EQ(short4[j], d[j]);
}

TEST(SigmoidModels, InitialGuess) {
    // logEC50 is the logarithm of the dose the guess picks. In the first case the midpoint is (98
    // + 2) / 2 = 50, the highest response below it is 45, and its dose 1e-7 gives -7. In the
    // falling case the midpoint is 52 and the scan stays at 40, the first response below it.
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double top, bottom, logEC50;
    } const cases[] = {
        {"highest response below the midpoint", {1e-9, 1e-8, 1e-7, 1e-6, 1e-5}, {2, 10, 45, 80, 98}, 98, 2, -7},
        {"nothing between the lowest response and the midpoint", {1e-9, 1e-8, 1e-7, 1e-6}, {2, 60, 80, 98}, 98, 2, -9},
        {"falling: the forward scan stops climbing at the first response below the midpoint",
         {1e-9, 1e-8, 1e-7, 1e-6, 1e-5},
         {99, 90, 40, 20, 5},
         99,
         5,
         -7},
        {"equal extremes: the first wins", {1e-9, 1e-8, 1e-7, 1e-6}, {3, 50, 3, 50}, 50, 3, -9},
        {"one point", {1e-4}, {7}, 7, 7, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FitVector x = Vec(c.x), y = Vec(c.y);
        // Starts with the wrong size on purpose: the guess has to resize the vector to the model's
        // parameters.
        FitVector p3 = Vec({0.0});
        threeParam.InitialGuess(x, y, p3);
        ASSERT_EQ(p3.Size(), 3u);
        EXPECT_EQ(p3[0], c.top);
        EXPECT_EQ(p3[1], c.bottom);
        // The logarithm may be off in the last bits, so this one is not compared exactly as the
        // extremes are.
        EXPECT_DOUBLE_EQ(p3[2], c.logEC50);

        FitVector p4 = Vec({0.0, 0.0});
        fourParam.InitialGuess(x, y, p4);
        ASSERT_EQ(p4.Size(), 4u);
        EXPECT_EQ(p4[0], c.top);
        EXPECT_EQ(p4[1], c.bottom);
        EXPECT_DOUBLE_EQ(p4[2], c.logEC50);
        // With slope 1.0 the four-parameter fit starts from the same curve as the three-parameter
        // one.
        EXPECT_EQ(p4[3], 1.0);
    }
}

namespace {

// Only Value of its own: the many-dose evaluation falls back to it.
class ValueOnlyModel : public ExtLib::FunctionBase {
public:
    int NumParams() const override { return 2; }
    void InitialGuess(const FitVector&, const FitVector&, FitVector&) const override {}
    double Value(double x, const FitVector& p) const override { return p[0] + p[1] * x; }
    void Derivatives(double, const FitVector&, FitVector&) const override {}
};

// Stricter than ==, which takes 0.0 and -0.0 as equal.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

} // namespace

// The fit evaluates all doses at once over their logarithms; each value must be Value's to the bit, and a model
// without a log-dose form of its own still answers through Value.
TEST(SigmoidModels, ManyDoseValuesAreValueToTheBit) {
    const std::vector<double> doses = {1e-11, 3e-9, 1e-8, 7.7e-7, 1e-6, 5e-5, 2.0, 300.0};
    std::vector<double> logDoses;
    for (double x : doses)
        logDoses.push_back(std::log10(x));
    // Each model gets vectors of three and of four entries, so the implied slope and an ignored
    // fourth entry are covered in both ways of evaluating.
    const std::vector<std::vector<double>> parameterSets = {
        {100.0, 0.0, -6.0}, {97.5, 3.2, -7.3, 0.7}, {12.0, 88.0, -5.1, 2.4}, {-4.0, 3.0, 1.5, 1.0}};
    for (const auto& set : parameterSets) {
        const FitVector params = Vec(set);
        for (const ExtLib::FunctionBase* model : {static_cast<const ExtLib::FunctionBase*>(&threeParam),
                                                  static_cast<const ExtLib::FunctionBase*>(&fourParam)}) {
            // Filled with -1.0 so that entries the call leaves out do not look like results.
            std::vector<double> values(doses.size(), -1.0);
            model->Values(doses.data(), logDoses.data(), doses.size(), params, values.data());
            for (std::size_t i = 0; i < doses.size(); ++i)
                EXPECT_EQ(Bits(values[i]), Bits(model->Value(doses[i], params)))
                    << "x " << doses[i] << ", " << set.size() << " parameters";
        }
    }

    const ValueOnlyModel line;
    const FitVector p = Vec({1.5, 2.0});
    std::vector<double> values(3, 0.0);
    // The log doses are deliberately wrong: using them would give 1.5 + 2 * 99 = 199.5 instead of
    // 3.5, 5.5 and 9.5.
    const double x[] = {1.0, 2.0, 4.0}, unused[] = {99.0, 99.0, 99.0};
    line.Values(x, unused, 3, p, values.data());
    EXPECT_EQ(values, (std::vector<double>{3.5, 5.5, 9.5}));
}

// Derivatives at one parameter vector do not depend on which vector was asked for before.
TEST(SigmoidModels, DerivativesDoNotDependOnThePreviousParameters) {
    const FitVector a = Vec({100.0, 0.0, -6.0, 1.3});
    // Differs from a in LOGEC50 alone, so a power of ten kept from the other vector would go
    // unnoticed if only the slope were compared.
    const FitVector b = Vec({100.0, 0.0, -7.5, 1.3});
    const FitVector zero = Vec({100.0, 0.0, 0.0, 1.3});
    const FitVector negativeZero = Vec({100.0, 0.0, -0.0, 1.3});
    const double x = 2e-7;
    auto at = [&](const FitVector& p) {
        FitVector d = Vec({0.0, 0.0, 0.0, 0.0});
        fourParam.Derivatives(x, p, d);
        return std::vector<double>{d[0], d[1], d[2], d[3]};
    };
    const std::vector<double> alone = at(a);
    at(b);
    const std::vector<double> afterB = at(a);
    const std::vector<double> bAfterA = at(b);
    EXPECT_EQ(alone, afterB);
    // Makes sure that the two vectors really give different derivatives; otherwise the equality
    // above would prove nothing.
    EXPECT_NE(alone, bAfterA);
    // 0.0 and -0.0 differ in their bits but both give a power of exactly 1, so the derivatives
    // must be equal.
    EXPECT_EQ(at(zero), at(negativeZero));
    // 10^LOGEC50 / x = u exactly where the power is exact: d[TOP] = 1 / (1 + u^h).
    EXPECT_EQ(at(zero)[0], 1.0 / (1.0 + std::pow(1.0 / x, 1.3)));
}
