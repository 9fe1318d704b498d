// Fitted values, standard errors, intervals and goodness of fit pinned to the last bit on a few fixed curves, so that
// work on the fit's speed cannot move a single result (stored documents and copied tables show them in full).
#include "core/fit_result.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using Tirova::FitResult;

namespace {

struct Curve {
    std::vector<double> x, y;
};

// Doses evenly spaced in log from 10^-9.5 to 10^-4.5 and a rising curve (TOP 100, BOTTOM 4, LOGEC50 -7, slope 0.9)
// with a fixed pattern of noise: the curves the fit benchmark times.
Curve RisingCurve(int points) {
    const double noise[] = {1.3, -0.8, 2.1, -1.7, 0.4, -0.2, 1.1, -2.3, 0.9, 0.6, -1.2, 1.8};
    Curve c;
    for (int i = 0; i < points; ++i) {
        const double logDose = -9.5 + 5.0 * i / (points - 1);
        c.x.push_back(std::pow(10.0, logDose));
        c.y.push_back(4.0 + 96.0 / (1.0 + std::pow(10.0, (-7.0 - logDose) * 0.9)) + noise[i % 12]);
    }
    return c;
}

// A falling curve measured twice at each dose.
Curve FallingDuplicates() {
    return {{1e-8, 1e-8, 1e-7, 1e-7, 3e-7, 3e-7, 1e-6, 1e-6, 3e-6, 3e-6, 1e-5, 1e-5},
            {101.3, 98.2, 92.4, 95.1, 78.6, 74.0, 51.2, 55.9, 27.3, 22.8, 9.4, 11.7}};
}

// A shallow curve that the four-parameter fit ends with a slope well below 1.
Curve Shallow() { return {{1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4}, {12.0, 19.5, 31.0, 44.2, 58.9, 70.3, 81.6}}; }

// Every number of the record, in field order.
std::vector<double> Numbers(const FitResult& r) {
    std::vector<double> all;
    for (const Tirova::FitParameter& b : {r.bottom, r.top, r.logEC50, r.hillSlope})
        all.insert(all.end(), {b.value, b.standardError, b.lower, b.upper});
    all.insert(all.end(), {r.rSquared, r.sumOfSquares, r.syx});
    return all;
}

std::string Hex(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

struct Pinned {
    const char* name;
    Curve curve;
    bool fixSlope;
    std::vector<double> numbers; // bottom, top, LOGEC50, Hill slope blocks; R squared, sum of squares, Sy.x
    std::int32_t degreesOfFreedom;
};

// Recorded from the fit as it stood before its speed work (hexadecimal, to the bit), with this platform's libm: the
// Windows runtime's pow and log10 may round differently, so this suite stays out of the Windows test program.
// clang-format off
const Pinned pinned[] = {
{"rising, 8 points, three parameters", RisingCurve(8), true,
 {0x1.761175c19f3d6p+2, 0x1.1a79e5659b713p+0, 0x1.811286aedaf91p+1, 0x1.15ccd415e87f2p+3, 0x1.89fe523280a7fp+6, 0x1.1c4ced6b61bcap+0, 0x1.7e930ce0938f2p+6, 0x1.956997846dc0cp+6, -0x1.bf457799bff29p+2, 0x1.1b9fe6783d11bp-5, -0x1.c4f7a0b320523p+2, -0x1.b9934e805f92fp+2, 0x1p+0, 0x0p+0, 0x1p+0, 0x1p+0, 0x1.ff5c1476b081cp-1, 0x1.df64ca705a732p+3, 0x1.bb1ff893b623fp+0},
 5},
{"rising, 8 points, four parameters", RisingCurve(8), false,
 {0x1.4fca51c695055p+2, 0x1.6c836fa01db61p+0, 0x1.4b1c1795440e6p+0, 0x1.2666ced3ec838p+3, 0x1.8c444b59257cp+6, 0x1.6f486f2eb291ap+0, 0x1.7c5554a06b0b6p+6, 0x1.9c334211dfecap+6, -0x1.bf5682d98a712p+2, 0x1.34792f97e3c68p-5, -0x1.c6076e11b318cp+2, -0x1.b8a597a161c98p+2, 0x1.e429c5bad6ef9p-1, 0x1.2026691479673p-4, 0x1.8028b945e8c25p-1, 0x1.24156917e28e6p+0, 0x1.ff700e653661bp-1, 0x1.a4f8cd2c7855bp+3, 0x1.d042a16178768p+0},
 4},
{"rising, 12 points, three parameters", RisingCurve(12), true,
 {0x1.6aebad1332d1ap+2, 0x1.020566e05f63fp+0, 0x1.b1ffc39a6628ap+1, 0x1.fcd77859328efp+2, 0x1.8c5e0f1714646p+6, 0x1.03f82fc86737p+0, 0x1.832db11135468p+6, 0x1.958e6d1cf3824p+6, -0x1.bf31ff2bcd48fp+2, 0x1.f6ca161d00ceap-6, -0x1.c3a362a9defd9p+2, -0x1.bac09badbb945p+2, 0x1p+0, 0x0p+0, 0x1p+0, 0x1p+0, 0x1.ff0fb36622b62p-1, 0x1.069f2d19bfd4cp+5, 0x1.e8ebe3fdeb87p+0},
 9},
{"rising, 12 points, four parameters", RisingCurve(12), false,
 {0x1.16de42c88a28ep+2, 0x1.203dab857af33p+0, 0x1.c2c9c262ec422p+0, 0x1.bd0a14f859414p+2, 0x1.91fa2df41466ap+6, 0x1.2403171d4110ep+0, 0x1.8774a7c39b64ap+6, 0x1.9c7fb4248d68ap+6, -0x1.bf0d5d51509f1p+2, 0x1.cff94b9c0619cp-6, -0x1.c33b4a407b412p+2, -0x1.badf706225fdp+2, 0x1.c82268c3efedbp-1, 0x1.8eb25fb1accebp-5, 0x1.8eac11159d46ep-1, 0x1.00cc6039214a4p+0, 0x1.ff66237ea888ep-1, 0x1.504efd1ac9be2p+4, 0x1.9ef53281d017dp+0},
 8},
{"rising, 24 points, three parameters", RisingCurve(24), true,
 {0x1.55cabd5906b3fp+2, 0x1.49a9334aebea9p-1, 0x1.001894c69b04dp+2, 0x1.ab7ce5eb72631p+2, 0x1.8aeed80d73492p+6, 0x1.4820670efdeep-1, 0x1.859a1740927fbp+6, 0x1.904398da54129p+6, -0x1.c077599c1b612p+2, 0x1.399546a58a362p-6, -0x1.c3037b582443fp+2, -0x1.bdeb37e0127e5p+2, 0x1p+0, 0x0p+0, 0x1p+0, 0x1p+0, 0x1.ff202a0da893bp-1, 0x1.dee21279777cep+5, 0x1.b0371a0c2bfeap+0},
 21},
{"rising, 24 points, four parameters", RisingCurve(24), false,
 {0x1.09e8def00518cp+2, 0x1.7e19692a3031cp-1, 0x1.4c8edb1866b76p+1, 0x1.6d8a5053d6d5dp+2, 0x1.8fcc855497dd9p+6, 0x1.7bdd147125e95p-1, 0x1.899bc1f769323p+6, 0x1.95fd48b1c688fp+6, -0x1.c066f26749e88p+2, 0x1.26004e914e8f4p-6, -0x1.c2cc38ff1e758p+2, -0x1.be01abcf755b8p+2, 0x1.d025ac1d2d40ep-1, 0x1.072980ab2626fp-5, 0x1.add686fed544dp-1, 0x1.f274d13b853cfp-1, 0x1.ff5debc68170ep-1, 0x1.5ac21f255f5b6p+5, 0x1.78df2076687fbp+0},
 20},
{"FallingDuplicates(points, three parameters", FallingDuplicates(), true,
 {0x1.946600e69991cp+6, 0x1.9b4495a7a21e3p+0, 0x1.85dc97cac9991p+6, 0x1.a2ef6a02698a7p+6, 0x1.6dbd4aff415c2p-1, 0x1.4af9512432ae2p+1, -0x1.48a3daa051702p+2, 0x1.a4132d6021c72p+2, -0x1.7f2a87b52fdcdp+2, 0x1.7c5e8422704fp-5, -0x1.85e370a04a02p+2, -0x1.78719eca15b7ap+2, 0x1p+0, 0x0p+0, 0x1p+0, 0x1p+0, 0x1.fd65706ca1dbbp-1, 0x1.112b33c9d0737p+6, 0x1.6097ec020bc5p+1},
 9},
{"FallingDuplicates(points, four parameters", FallingDuplicates(), false,
 {0x1.9462225025056p+6, 0x1.243495cb2ce0ep+1, 0x1.7f5384da163dep+6, 0x1.a970bfc633ccep+6, 0x1.72b34a343e9c7p-1, 0x1.39afff94a3ba2p+2, -0x1.52837874c321bp+3, 0x1.80d9e1bb4af53p+3, -0x1.7f2ba13eacf5bp+2, 0x1.d54adabdb7bbap-5, -0x1.87a002a29b3f7p+2, -0x1.76b73fdabeabfp+2, 0x1.00127754b625ep+0, 0x1.db74e1226bef6p-4, 0x1.7717fa96a338fp-1, 0x1.4498f15e1aaf4p+0, 0x1.fd65708fc19f2p-1, 0x1.112b2564d371fp+6, 0x1.75fb4ef4ecdedp+1},
 8},
{"Shallow(points, three parameters", Shallow(), true,
 {0x1.315dfe56735f6p+4, 0x1.45adad59da0d6p+2, 0x1.3d3d89440f092p+2, 0x1.09b64d2df17e4p+5, 0x1.24f539090ba5bp+6, 0x1.520541247eb78p+2, 0x1.d49a977c405d8p+5, 0x1.5f9d2653f71cap+6, -0x1.b95fdc0b200fep+2, 0x1.2d087c69a5f52p-2, -0x1.ed9cb114f82d8p+2, -0x1.8523070147f24p+2, 0x1p+0, 0x0p+0, 0x1p+0, 0x1p+0, 0x1.df9ec19ff4136p-1, 0x1.03c9ea5fe1f4cp+8, 0x1.01e32d361fde3p+3},
 4},
{"Shallow(points, four parameters", Shallow(), false,
 {-0x1.2f59db0202b14p+1, 0x1.c1b7390510a63p+1, -0x1.b1a303d917f9fp+3, 0x1.19f6165816a15p+3, 0x1.9394862728ff5p+6, 0x1.3079b2b8ea2fap+2, 0x1.5704e62b181a8p+6, 0x1.d024262339e42p+6, -0x1.a943d5d4afc25p+2, 0x1.d2e93f20dee67p-4, -0x1.c07b8377b53e9p+2, -0x1.920c2831aa461p+2, 0x1.e7d71ec79e6dbp-3, 0x1.8d277b0d18c77p-6, 0x1.49d99de230942p-3, 0x1.42ea4fd68623ap-2, 0x1.ffd6943aa69bcp-1, 0x1.4c53bc01b3d65p+0, 0x1.50ccd3db67a99p-1},
 3},

};
// clang-format on

// The same bits, or the first field that moved.
TEST(FitPinnedResults, EveryNumberKeepsItsLastBit) {
    const char* const fields[] = {"bottom",        "bottom error",  "bottom lower",   "bottom upper", "top",
                                  "top error",     "top lower",     "top upper",      "LOGEC50",      "LOGEC50 error",
                                  "LOGEC50 lower", "LOGEC50 upper", "slope",          "slope error",  "slope lower",
                                  "slope upper",   "R squared",     "sum of squares", "Sy.x"};
    for (const Pinned& p : pinned) {
        SCOPED_TRACE(p.name);
        FitResult r;
        r.Fit(p.curve.x, p.curve.y, p.fixSlope);
        ASSERT_TRUE(r.fitOk);
        ASSERT_TRUE(r.statisticsOk);
        EXPECT_EQ(r.degreesOfFreedom, p.degreesOfFreedom);
        EXPECT_EQ(r.points, static_cast<std::int32_t>(p.curve.x.size()));
        const std::vector<double> got = Numbers(r);
        ASSERT_EQ(got.size(), p.numbers.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(p.numbers[i]))
                << fields[i] << ": " << Hex(got[i]) << ", pinned " << Hex(p.numbers[i]);
    }
}

} // namespace
