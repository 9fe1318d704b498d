// Tirova_UnitTests: the module's self-test object, registered with the host's unit-test registry. Its enumerator
// part holds the set-up of the recorded-event enumerator checks.
#pragma once

#include <vector>

#include "selftest/unit_test_base.h"

// The set-up of one enumerator check: the enumerator type id, the expected channels, the channel expression and
// three values that the checks of the self-test set read.
struct EnumTestSetup {
    DWORD enumTypeId = 0;
    std::vector<int> channels;
    Qor::String expression{L"NOT SET"};
    LONG values[3] = {26123, 0, 3};
};

class ETB {
public:
    ETB();
    virtual ~ETB() = default;

    EnumTestSetup enumTestSetup;
};

class Tirova_UnitTests : public UnitTestBase, public ETB {
public:
    Tirova_UnitTests();
};
