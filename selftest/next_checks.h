// Conformance checks of the Next operation of the host's event enumerators: on a finished record, and while the
// record is still growing. Each fails the running test at the first broken rule.
#pragma once

#include "selftest/enum_test_setup.h"

void TestNextOffline(const EnumTestSetup& config, LONG itemSize);
void TestNextOnline(const EnumTestSetup& config, LONG itemSize);
