// EnumTestSetup: the configuration that the enumerator checks share.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

struct EnumTestSetup {
    // The enumerator type of the composite-calculation service, no formulas, expression "NOT SET", 26123 ticks,
    // not filling, three records.
    EnumTestSetup();
    // One formula at 1000 samples per second.
    EnumTestSetup(LONG ticks, const std::wstring& formula, const std::wstring& expression);

    DWORD mEnumID;                          // the enumerator type under test
    std::vector<std::wstring> mExpressions; // one formula per synthetic channel
    std::wstring mArithString;              // the event expression given to the enumerator
    LONG mTicks;                            // ticks of each synthetic record
    bool mFilling;                          // the enumerator under test fills (end ticks follow the data)
    LONG mRecords;                          // records of the bounce tests
    std::vector<std::wstring> mSetupTexts;  // texts handed to the host before a check
    std::vector<double> mSampleRates;       // samples per second of each synthetic channel
};
