// Curve fits of the Results View: agreement with an independent least-squares tool, exact data, and the paths
// where no fit or no statistics are possible.
#include "core/fit_result.h"
#include "core/fit_statistics.h"
#include "core/fit_vector.h"
#include "core/sigmoid_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Tirova::FitParameter;
using Tirova::FitResult;

namespace {

const std::vector<double> risingX = {1e-9, 3e-9, 1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 1e-5};
const std::vector<double> risingY = {3.1, 5.2, 11.8, 24.9, 47.5, 71.2, 86.0, 95.3, 97.9};
const std::vector<double> fallingX = {1e-8, 1e-8, 1e-7, 1e-7, 3e-7, 3e-7, 1e-6, 1e-6, 3e-6, 3e-6, 1e-5, 1e-5};
const std::vector<double> fallingY = {101.3, 98.2, 92.4, 95.1, 78.6, 74.0, 51.2, 55.9, 27.3, 22.8, 9.4, 11.7};

// Reference results, parameters in the order TOP, BOTTOM, LOGEC50, Hill slope.
struct Reference {
    const char* name;
    const std::vector<double>& x;
    const std::vector<double>& y;
    bool fixSlope;
    std::vector<double> value, error, lower, upper; // at the converged optimum
    double sumOfSquares, rSquared, syx;
    int degreesOfFreedom;
    std::vector<double> minpackValue; // where MINPACK's lmdif stops under the fit's own control record
};

// Computed once with scipy 1.10 (Debian python3-scipy), f the same logistic in log10 of the dose and p0 the model's
// own starting guess:
// - value, error, lower, upper, SS, R squared, Sy.x: scipy.optimize.curve_fit(f, x, y, p0, jac, method="lm",
//   ftol=xtol=gtol=1e-15) with jac the analytic Jacobian; errors sqrt(diag(pcov)) (pcov scaled by SS / (N - n)),
//   intervals value -/+ error x scipy.stats.t.ppf(0.975, N - n), SS, R squared and Sy.x from the residuals;
// - minpackValue: scipy.optimize.leastsq(y - f, p0, ftol=1e-8, xtol=1e-8, gtol=0, epsfcn=1e-8, factor=100,
//   maxfev=100 (n + 1)), Fortran MINPACK's lmdif under the fit's own control values.
// clang-format off
const Reference references[] = {
    {"rising, four parameters", risingX, risingY, false,
     {99.91070713405804, 1.4174928381902188, -6.943539607044704, 0.875982182291013},
     {0.7541698826622318, 0.6970672122943152, 0.014867629442418154, 0.026531820505084427},
     {97.97205173196464, -0.3743754766332186, -6.981758065242903, 0.8077799664083205},
     {101.84936253615145, 3.2093611530136563, -6.905321148846505, 0.9441843981737055},
     2.6261905870150133, 0.9997880136463317, 0.7247331353008517, 5,
     {99.91069447957133, 1.4174943949568717, -6.943539858773075, 0.8759825369789449}},
    {"rising, three parameters", risingX, risingY, true,
     {97.7645711215579, 3.363729791261637, -6.946114763657238},
     {0.9915443393058855, 0.9394786485734354, 0.026817259165253474},
     {95.33834952910802, 1.0649083543805022, -7.011734232860814},
     {100.1907927140078, 5.662551228142771, -6.880495294453661},
     12.80412888150124, 0.9989664495003111, 1.46082903867982, 6,
     {97.76477393636823, 3.363912468971048, -6.946105490069831}},
    // Falling data end with BOTTOM (the response at zero dose) above TOP and a positive slope.
    {"falling, four parameters", fallingX, fallingY, false,
     {0.7241216427348822, 101.09582581638931, -5.987039175303675, 1.0002836265115862},
     {4.901343675992277, 2.2828519746879357, 0.057286465674712884, 0.11607835942179648},
     {-10.578397141322968, 95.83155972308984, -6.11914200203101, 0.7326064496970337},
     {12.026640426792733, 106.36009190968878, -5.85493634857634, 1.2679608033261387},
     68.29213482926801, 0.9949145484435353, 2.921731824390887, 8,
     {0.7240241231860808, 101.09583401893347, -5.987037955482336, 1.000281770881752}},
    {"falling, three parameters", fallingX, fallingY, true,
     {0.714337097530154, 101.09961118853609, -5.98697094709925},
     {2.585733231441709, 1.606515351061824, 0.046431787489184015},
     {-5.134997852913118, 97.46542098007822, -6.092006947746775},
     {6.5636720479734265, 104.73380139699395, -5.881934946451725},
     68.29218974412927, 0.9949145443542378, 2.7546362886379447, 9,
     {0.7143348146338142, 101.09961281101675, -5.986970831799801}},
};
// clang-format on

// The record's blocks by parameter index.
std::vector<FitParameter> Blocks(const FitResult& r) { return {r.top, r.bottom, r.logEC50, r.hillSlope}; }

void ExpectRelative(double actual, double expected, double relative, const char* what) {
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << what;
}

std::vector<double> Doses(int count, double first, double factor) {
    std::vector<double> x;
    for (int i = 0; i < count; ++i)
        x.push_back(first * std::pow(factor, i));
    return x;
}

FitResult Sentinel() {
    FitResult r;
    r.bottom = {1, 2, 3, 4};
    r.top = {5, 6, 7, 8};
    r.logEC50 = {9, 10, 11, 12};
    r.hillSlope = {13, 14, 15, 16};
    r.degreesOfFreedom = 17;
    r.rSquared = 18;
    r.sumOfSquares = 19;
    r.syx = 20;
    r.fitOk = true;
    r.statisticsOk = true;
    return r;
}

void ExpectBlocksOfSentinel(const FitResult& r) {
    const FitResult s = Sentinel();
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(Blocks(r)[j].value, Blocks(s)[j].value);
        EXPECT_EQ(Blocks(r)[j].standardError, Blocks(s)[j].standardError);
        EXPECT_EQ(Blocks(r)[j].lower, Blocks(s)[j].lower);
        EXPECT_EQ(Blocks(r)[j].upper, Blocks(s)[j].upper);
    }
    EXPECT_EQ(r.degreesOfFreedom, s.degreesOfFreedom);
    EXPECT_EQ(r.rSquared, s.rSquared);
    EXPECT_EQ(r.sumOfSquares, s.sumOfSquares);
    EXPECT_EQ(r.syx, s.syx);
}

} // namespace

// The minimiser is MINPACK driven as lmfit drives it: it ends where Fortran MINPACK ends under the same control.
TEST(FitResult, StopsWhereMinpackStopsUnderTheSameControl) {
    for (const Reference& ref : references) {
        SCOPED_TRACE(ref.name);
        FitResult r;
        r.Fit(ref.x, ref.y, ref.fixSlope);
        ASSERT_TRUE(r.fitOk);
        const auto blocks = Blocks(r);
        for (std::size_t j = 0; j < ref.minpackValue.size(); ++j)
            ExpectRelative(blocks[j].value, ref.minpackValue[j], 1e-7, "value");
    }
}

// The statistics at the reference's optimum are the reference's, to 1e-6.
TEST(ComputeFitStatistics, AgreesWithAnIndependentLeastSquaresTool) {
    const Sigmoid::FB_ThreeParam threeParam;
    const Sigmoid::FB_FourParam fourParam;
    for (const Reference& ref : references) {
        SCOPED_TRACE(ref.name);
        const ExtLib::FunctionBase& model =
            ref.fixSlope ? static_cast<const ExtLib::FunctionBase&>(threeParam) : fourParam;
        FitVector errors{std::vector<double>(4, 0.0)}, lower{std::vector<double>(4, 0.0)},
            upper{std::vector<double>(4, 0.0)};
        double ss = 0, r2 = 0, syx = 0;
        int df = 0;
        ASSERT_TRUE(ComputeFitStatistics(FitVector(ref.x), FitVector(ref.y), FitVector(ref.value), errors, lower, upper,
                                         ss, r2, syx, df, model));
        EXPECT_EQ(df, ref.degreesOfFreedom);
        for (std::size_t j = 0; j < ref.value.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "parameter " << j);
            ExpectRelative(errors[j], ref.error[j], 1e-6, "standard error");
            ExpectRelative(lower[j], ref.lower[j], 1e-6, "lower bound");
            ExpectRelative(upper[j], ref.upper[j], 1e-6, "upper bound");
        }
        ExpectRelative(ss, ref.sumOfSquares, 1e-6, "sum of squares");
        ExpectRelative(r2, ref.rSquared, 1e-6, "R squared");
        ExpectRelative(syx, ref.syx, 1e-6, "Sy.x");
    }
}

// The whole fit against the converged reference. The control record's ftol of 1e-8 bounds the relative error of the
// sum of squares, which leaves the parameters within about 1e-4 of a standard error of the optimum.
TEST(FitResult, AgreesWithTheConvergedReference) {
    for (const Reference& ref : references) {
        SCOPED_TRACE(ref.name);
        FitResult r;
        r.Fit(ref.x, ref.y, ref.fixSlope);
        ASSERT_TRUE(r.fitOk);
        ASSERT_TRUE(r.statisticsOk);
        EXPECT_EQ(r.points, static_cast<int>(ref.x.size()));
        EXPECT_EQ(r.degreesOfFreedom, ref.degreesOfFreedom);
        const auto blocks = Blocks(r);
        for (std::size_t j = 0; j < ref.value.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "parameter " << j);
            const double closeness = 1e-3 * ref.error[j];
            EXPECT_NEAR(blocks[j].value, ref.value[j], closeness);
            ExpectRelative(blocks[j].standardError, ref.error[j], 1e-4, "standard error");
            EXPECT_NEAR(blocks[j].lower, ref.lower[j], closeness);
            EXPECT_NEAR(blocks[j].upper, ref.upper[j], closeness);
        }
        ExpectRelative(r.sumOfSquares, ref.sumOfSquares, 1e-7, "sum of squares");
        ExpectRelative(r.rSquared, ref.rSquared, 1e-9, "R squared");
        ExpectRelative(r.syx, ref.syx, 1e-7, "Sy.x");
        if (ref.fixSlope) {
            EXPECT_EQ(r.hillSlope.value, 1.0);
            EXPECT_EQ(r.hillSlope.standardError, 0.0);
            EXPECT_EQ(r.hillSlope.lower, 1.0);
            EXPECT_EQ(r.hillSlope.upper, 1.0);
        }
    }
}

TEST(FitResult, ExactDataRecoversTheParameters) {
    struct Case {
        const char* name;
        std::vector<double> params; // TOP, BOTTOM, LOGEC50 [, Hill slope]
        std::vector<double> x;
    } const cases[] = {
        {"four parameters, rising", {100.0, 5.0, -7.2, 1.3}, Doses(10, 1e-10, 3.0)},
        {"four parameters, steep falling", {8.0, 92.0, -5.5, 2.5}, Doses(12, 1e-8, 2.5)},
        {"three parameters", {80.0, 10.0, -6.5}, Doses(8, 1e-9, 5.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool fixSlope = c.params.size() == 3;
        const FitVector params{std::vector<double>(c.params)};
        const Sigmoid::FB_FourParam model;
        std::vector<double> y;
        for (double x : c.x)
            y.push_back(model.Value(x, params));

        FitResult r;
        r.Fit(c.x, y, fixSlope);
        ASSERT_TRUE(r.fitOk);
        ASSERT_TRUE(r.statisticsOk);
        EXPECT_LT(r.sumOfSquares, 1e-12);
        EXPECT_NEAR(r.rSquared, 1.0, 1e-12);
        const auto blocks = Blocks(r);
        for (std::size_t j = 0; j < c.params.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "parameter " << j);
            EXPECT_NEAR(blocks[j].value, c.params[j], 1e-6 * std::max(1.0, std::fabs(c.params[j])));
            EXPECT_LT(blocks[j].standardError, 1e-5);
            EXPECT_NEAR(blocks[j].lower, c.params[j], 1e-4);
            EXPECT_NEAR(blocks[j].upper, c.params[j], 1e-4);
            EXPECT_LE(blocks[j].lower, blocks[j].value);
            EXPECT_GE(blocks[j].upper, blocks[j].value);
        }
    }
}

TEST(FitResult, TooFewOrUnequalPointsAttemptNoFit) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        bool fixSlope;
    } const cases[] = {
        {"three points, free slope", {1e-8, 1e-7, 1e-6}, {5, 50, 95}, false},
        {"two points, fixed slope", {1e-8, 1e-6}, {5, 95}, true},
        {"no points", {}, {}, true},
        {"more doses than responses", {1e-9, 1e-8, 1e-7, 1e-6, 1e-5}, {5, 20, 50, 80}, false},
        {"more responses than doses", {1e-9, 1e-8, 1e-7, 1e-6}, {5, 20, 50, 80, 95}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitResult r = Sentinel();
        r.Fit(c.x, c.y, c.fixSlope);
        EXPECT_EQ(r.points, static_cast<int>(c.x.size()));
        EXPECT_FALSE(r.fitOk);
        EXPECT_FALSE(r.statisticsOk);
        ExpectBlocksOfSentinel(r);
    }
}

// As many points as parameters: the curve runs through the points but there are no degrees of freedom left.
TEST(FitResult, AsManyPointsAsParametersGivesNoStatistics) {
    FitResult r = Sentinel();
    r.Fit({1e-8, 1e-7, 1e-6}, {10.0, 40.0, 85.0}, true);
    EXPECT_EQ(r.points, 3);
    EXPECT_TRUE(r.fitOk);
    EXPECT_FALSE(r.statisticsOk);
    EXPECT_EQ(r.degreesOfFreedom, 0);
    EXPECT_LT(r.sumOfSquares, 1e-12);
    EXPECT_NEAR(r.rSquared, 1.0, 1e-12);
    EXPECT_EQ(r.hillSlope.value, 1.0);
    EXPECT_EQ(r.hillSlope.standardError, 0.0);
    EXPECT_EQ(r.hillSlope.lower, 1.0);
    EXPECT_EQ(r.hillSlope.upper, 1.0);
    // The fitted curve passes through the points; errors and bounds stay 0.
    const Sigmoid::FB_ThreeParam model;
    const FitVector params{std::vector<double>{r.top.value, r.bottom.value, r.logEC50.value}};
    EXPECT_NEAR(model.Value(1e-7, params), 40.0, 1e-5);
    EXPECT_EQ(r.top.standardError, 0.0);
    EXPECT_EQ(r.top.lower, 0.0);
}

// Equal responses: the start already fits, TOP equals BOTTOM, the LOGEC50 and slope rows of the normal matrix
// vanish and the inversion fails. R squared is 0 / 0.
TEST(FitResult, FlatResponsesGiveASingularNormalMatrix) {
    FitResult r;
    r.Fit({1e-9, 1e-8, 1e-7, 1e-6, 1e-5}, {42.0, 42.0, 42.0, 42.0, 42.0}, false);
    EXPECT_TRUE(r.fitOk);
    EXPECT_FALSE(r.statisticsOk);
    EXPECT_EQ(r.top.value, 42.0);
    EXPECT_EQ(r.bottom.value, 42.0);
    EXPECT_EQ(r.sumOfSquares, 0.0);
    EXPECT_TRUE(std::isnan(r.rSquared));
    EXPECT_EQ(r.degreesOfFreedom, 1);
    EXPECT_EQ(r.top.standardError, 0.0);
}

// A response that is not a number keeps the minimiser from ever accepting a step: it spends its budget and stops
// where it started.
TEST(FitResult, NoConvergenceLeavesTheParametersWhereTheMinimiserStopped) {
    const std::vector<double> x = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5};
    const std::vector<double> y = {2.0, 10.0, std::nan(""), 80.0, 98.0};
    FitResult r = Sentinel();
    r.Fit(x, y, false);
    EXPECT_FALSE(r.fitOk);
    EXPECT_FALSE(r.statisticsOk);
    EXPECT_EQ(r.top.value, 98.0);
    EXPECT_EQ(r.bottom.value, 2.0);
    EXPECT_DOUBLE_EQ(r.logEC50.value, -8.0);
    EXPECT_EQ(r.hillSlope.value, 1.0);
    for (const FitParameter& block : Blocks(r)) {
        EXPECT_EQ(block.standardError, 0.0);
        EXPECT_EQ(block.lower, 0.0);
        EXPECT_EQ(block.upper, 0.0);
    }
    // The statistics were not computed.
    EXPECT_EQ(r.degreesOfFreedom, 17);
    EXPECT_EQ(r.sumOfSquares, 19.0);
}

namespace {

// y = a + 2 a x in two parameters whose derivatives are always (1, 2): a rank-one normal matrix with no zero row.
class RankOneModel : public ExtLib::FunctionBase {
public:
    int NumParams() const override { return 2; }
    void InitialGuess(const FitVector&, const FitVector&, FitVector&) const override {}
    double Value(double, const FitVector& p) const override { return p[0] + 2.0 * p[1]; }
    void Derivatives(double, const FitVector&, FitVector& d) const override {
        d[0] = 1.0;
        d[1] = 2.0;
    }
};

} // namespace

TEST(ComputeFitStatistics, FailsOnSingularOrIndefiniteInverse) {
    const FitVector x{std::vector<double>{1e-8, 1e-7, 1e-6, 1e-5, 1e-4}};
    const FitVector y{std::vector<double>{10.0, 11.0, 10.5, 9.5, 10.0}};
    FitVector errors{std::vector<double>(4, 0.0)}, lower{std::vector<double>(4, 0.0)},
        upper{std::vector<double>(4, 0.0)};
    double ss = -1, r2 = -1, syx = -1;
    int df = -1;

    // TOP equal to BOTTOM.
    const Sigmoid::FB_FourParam fourParam;
    EXPECT_FALSE(ComputeFitStatistics(x, y, FitVector{std::vector<double>{10.0, 10.0, -6.0, 1.0}}, errors, lower, upper,
                                      ss, r2, syx, df, fourParam));
    EXPECT_EQ(df, 1);
    EXPECT_NEAR(ss, 1.5, 1e-12);
    EXPECT_NEAR(syx, std::sqrt(1.5), 1e-12);
    EXPECT_NEAR(r2, 1.0 - 1.5 / 1.3, 1e-12); // the flat curve at 10 misses the mean 10.2
    EXPECT_EQ(errors[0], 0.0);

    // The pivot tie leaves a negative first diagonal element: nothing is filled in.
    const RankOneModel rankOne;
    FitVector params{std::vector<double>{5.0, 2.5}};
    EXPECT_FALSE(ComputeFitStatistics(x, y, params, errors, lower, upper, ss, r2, syx, df, rankOne));
    EXPECT_EQ(df, 3);
    EXPECT_EQ(errors.Size(), 2u);
    EXPECT_EQ(errors[0], 0.0);
    EXPECT_EQ(lower[0], 0.0);
}

// The intervals are t(N - n, 0.975) standard errors wide, for few and for many points (t from
// scipy.stats.t.ppf(0.975, df)).
TEST(ComputeFitStatistics, IntervalHalfWidthIsStudentTStandardErrors) {
    const struct {
        int points;
        double t;
    } cases[] = {{4, 12.706204736432095},  {5, 4.302652729911275},   {8, 2.5705818366147395},
                 {131, 1.978670849816362}, {132, 1.978524491458605}, {139, 1.9775607765430832}};
    const Sigmoid::FB_ThreeParam model;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<double> x, y;
        for (int i = 0; i < c.points; ++i) {
            x.push_back(std::pow(10.0, -9.0 + 4.0 * i / (c.points - 1)));
            y.push_back(5.0 + 90.0 / (1.0 + std::pow(10.0, -7.0 - std::log10(x.back()))) + (i % 3 - 1) * 2.0);
        }
        const FitVector params{std::vector<double>{95.0, 5.0, -7.0}};
        FitVector errors{std::vector<double>(4, 0.0)}, lower{std::vector<double>(4, 0.0)},
            upper{std::vector<double>(4, 0.0)};
        double ss, r2, syx;
        int df;
        ASSERT_TRUE(
            ComputeFitStatistics(FitVector(x), FitVector(y), params, errors, lower, upper, ss, r2, syx, df, model));
        EXPECT_EQ(df, c.points - 3);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR((upper[j] - params[j]) / errors[j], c.t, 1e-8 * c.t);
            EXPECT_NEAR((params[j] - lower[j]) / errors[j], c.t, 1e-8 * c.t);
        }
    }
}
