// Tirova_UnitTests. The test list is filled by the self-test set.
#include "selftest/tirova_unit_tests.h"

#include "host/enum_getter_base.h"

ETB::ETB() { enumTestSetup.enumTypeId = CompositeCalcEnumTypeId::GetId(); }

Tirova_UnitTests::Tirova_UnitTests() = default;
