// Round trips through the host's event enumerators: the same events however they are driven.
#pragma once

#include <cstdint>

#include "selftest/enum_test_setup.h"
#include "selftest/event_helper.h"
#include "velmora.h"

namespace stdtests {

// Runs Next once more when the host reports the end of a record, into the buffer, count, next tick and result
// of the test that made it; the test sets the enumerator once it has one. It lives on the test's frame and is
// handed to the getter by reference.
template <class TBufType, class THelper> struct tEndOfRecordCallback {
    TBufType* mBuffer;
    DWORD* mCount;
    LONG* mNextTick;
    HRESULT* mResult;
    DWORD mBufferBytes;
    IEventEnumEx* mEnum; // not owned

    void operator()() const {
        if (mEnum)
            *mResult = mEnum->Next(mBufferBytes, kRecordEndOffset, mBuffer, mCount, mNextTick);
    }
};

} // namespace stdtests

// The seed of a bounce test: the low 32 bits of the current time in seconds, unless the environment variable
// TIROVA_BOUNCE_SEED holds a number (to replay a run).
int32_t DefaultBounceSeed();

// Restarts an enumerator 50 times just before known events of config.mRecords records and expects exactly
// those events back. once: one enumerator for all the restarts (else one per restart).
void EventEnumBounceTest(const EnumTestSetup& config, bool once, int32_t seed);
// Records the same data finished and growing (10 ticks at a time) and expects the same events.
void EventEnumOnlineOfflineComparison(const EnumTestSetup& config);
// An enumerator started at the last tick of a record stands there.
void TestSetSources(const EnumTestSetup& config);

// The start tick of one restart before event k, given the ticks of events k - 1 (when k > 0) and k: anywhere
// after event k - 1 up to event k (one tick before it when its offset is negative).
LONG BounceStart(Ran1State& random, bool first, LONG previousTick, LONG tick, float offset);
