// EnumTestSetup.
#include "selftest/enum_test_setup.h"

#include "host/enum_getter_base.h"

EnumTestSetup::EnumTestSetup()
    : mEnumID(CompositeCalcEnumTypeId::GetId()), mArithString(L"NOT SET"), mTicks(26123), mFilling(false), mRecords(3) {
}

EnumTestSetup::EnumTestSetup(LONG ticks, const std::wstring& formula, const std::wstring& expression)
    : mEnumID(CompositeCalcEnumTypeId::GetId()), mExpressions{formula}, mArithString(expression), mTicks(ticks),
      mFilling(false), mRecords(3), mSampleRates{1000.0} {}
