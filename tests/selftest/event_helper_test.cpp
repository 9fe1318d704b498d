// The round trips' helpers: comparing events, their text, the random generator and where a bounce restarts.
#include <gtest/gtest.h>

#include <limits>

#include "selftest/event_helper.h"
#include "selftest/round_trip_tests.h"

namespace {

QorEventBase Event(LONG tick, float offset, double value) { return QorEventBase{{tick, offset}, value}; }

TEST(EventHelper, SameWithinTheRoundTripsTolerances) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QorEventBase a, b;
        bool same;
    } cases[] = {
        {Event(5, 0, 1.0), Event(5, 0, 1.000001), true},        // 1e-6 relative
        {Event(5, 0, 1.0), Event(5, 0, 1.0001), false},         // 1e-4 relative
        {Event(5, 0, nan), Event(5, 0, nan), true},             // neither has a value
        {Event(5, 0, nan), Event(5, 0, 1.0), false},            // one has
        {Event(5, 0, 1.0), Event(5, 0, nan), false},            // either way round
        {Event(5, 0, inf), Event(5, 0, nan), true},             // not finite is not finite
        {Event(5, 0, 0.0), Event(5, 0, 1e-13), true},           // both below 1e-12
        {Event(5, 0, 0.0), Event(5, 0, 1e-3), false},           // relative to a zero value
        {Event(10, 0.4f, 2.0), Event(11, -0.5996f, 2.0), true}, // positions 10.4 and 10.4004
        {Event(10, 0.4f, 2.0), Event(11, -0.598f, 2.0), false},
        {Event(10, 0.4f, nan), Event(11, -0.5f, nan), false}, // positions decide for values that are not finite
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventHelper::same(c.a, c.b), c.same)
            << EventHelper::ToText(c.a).wstr().size() << " " << c.a.mPosition.mTickPosition << " " << c.b.mValue;
}

// The module's number forms: three exponent digits.
TEST(EventHelper, TextOfAnEvent) {
    EXPECT_EQ(EventHelper::ToText(Event(157, 0.0796f, 1.5)).wstr(), L"[157.08, 1.5]");
    EXPECT_EQ(EventHelper::ToText(Event(8, -0.5f, 1234567.0)).wstr(), L"[7.5, 1.23457e+006]");
}

// The sequences of the minimal-standard generator with its shuffle table for three seeds, computed apart from
// this code (exact modular products, no Schrage step).
TEST(Ran1, MatchesAnIndependentComputation) {
    struct Case {
        int32_t seed;
        float values[8];
    } cases[] = {
        {-12345,
         {0.9231205582618713f, 0.3331466019153595f, 0.19788841903209686f, 0.9494217038154602f, 0.7838003635406494f,
          0.9838846325874329f, 0.9141300320625305f, 0.5832833051681519f}},
        {-1,
         {0.4159993529319763f, 0.09196489304304123f, 0.7564104795455933f, 0.5297002196311951f, 0.9304364919662476f,
          0.3835020661354065f, 0.653918981552124f, 0.06684223562479019f}},
        {-2147483646,
         {0.933157742023468f, 0.6164979338645935f, 0.5825140476226807f, 0.3132272958755493f, 0.2988094091415405f,
          0.08967916667461395f, 0.24358952045440674f, 0.737546980381012f}},
    };
    for (const Case& c : cases) {
        Ran1State state;
        state.idum = c.seed;
        for (float expected : c.values)
            EXPECT_EQ(Ran1(state), expected) << c.seed;
    }
}

TEST(Ran1, StaysInsideTheOpenIntervalAndPicksInsideTheRange) {
    Ran1State state;
    state.idum = -987654321;
    float low = 1.0f;
    float high = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        float r = Ran1(state);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_GT(low, 0.0f);
    EXPECT_LT(high, 1.0f);
    EXPECT_LT(low, 1e-4f);
    EXPECT_GT(high, 0.9999f);
    for (LONG m : {1, 2, 3, 42}) {
        std::vector<int> seen(size_t(m), 0);
        for (int i = 0; i < 20000; ++i) {
            LONG pick = RandomPick(state, m);
            ASSERT_GE(pick, 0);
            ASSERT_LT(pick, m);
            ++seen[size_t(pick)];
        }
        for (LONG k = 0; k < m; ++k)
            EXPECT_GT(seen[size_t(k)], 0) << "every choice of " << m << " comes up";
    }
}

TEST(Bounce, RestartsBetweenTheNeighbouringEvents) {
    Ran1State state;
    state.idum = -5;
    for (int i = 0; i < 1000; ++i) {
        LONG start = BounceStart(state, false, 100, 200, 0.25f);
        ASSERT_GE(start, 101);
        ASSERT_LE(start, 200);
        start = BounceStart(state, false, 100, 200, -0.25f);
        ASSERT_LE(start, 199) << "before an event whose position is ahead of its tick";
    }
    EXPECT_EQ(BounceStart(state, true, 0, 0, -0.3f), -1) << "an event at tick 0 with a negative offset";
    EXPECT_EQ(BounceStart(state, true, 0, 0, 0.0f), 0);
    EXPECT_EQ(BounceStart(state, false, 7, 8, 0.1f), 8) << "nothing between neighbours one tick apart";
}

} // namespace
