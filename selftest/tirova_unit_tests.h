// Tirova_UnitTests: the module's self-test object, registered with the host's unit-test registry. Six of its
// eight tests run the conformance checks of the host's event enumerators on synthetic recordings; two check the
// composite-calculation enumerator against hand-made data whose events are known.
#pragma once

#include <cstdint>
#include <optional>

#include "selftest/enum_test_setup.h"
#include "selftest/unit_test_base.h"

// The enumerator checks' part of a test object: the configuration the checks are handed.
class ETB : public UnitTestBase {
public:
    ETB();
    ~ETB() override;
    void SetOwners() override;
    void Configure() override = 0;

protected:
    EnumTestSetup mConfig;
    LONG mItemSize = 0; // bytes of one item the enumerators under test deliver
};

class Tirova_UnitTests : public ETB {
public:
    Tirova_UnitTests();

    void AddTests() override;
    void SetOwners() override;
    // Every test starts from the same configuration.
    void Configure() override;

    // The bounce tests' seed from now on; without one, DefaultBounceSeed at each run.
    void SetBounceSeed(std::optional<int32_t> seed) { mBounceSeed = seed; }

    void EventEnumBounceTest();
    void EventEnumBounceTest2();
    void EventEnumTestNextOffline();
    void EventEnumTestNextOnline();
    void EventEnumOnlineOfflineComparison();
    void test_setsourcesOblenda();
    void test_edgecases();
    void test_basic();

private:
    int32_t BounceSeed() const;

    std::optional<int32_t> mBounceSeed;
};
