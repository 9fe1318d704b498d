// TestNextOffline and TestNextOnline.
#include "selftest/next_checks.h"

#include <vector>

#include "selftest/data_adder.h"
#include "selftest/event_enum_getter.h"
#include "selftest/test_data_object.h"
#include "selftest/unit_test_base.h"

namespace {

const char kFile[] = "TestStandardRoutines.cpp";

const wchar_t kBadHResult[] = L"Bad HResult from Next.";

void CheckEnumerator(bool present, int line) {
    CheckThat(present, kFile, line, "pEnum", L"No enumerator could be opened for the expression.");
}

} // namespace

void TestNextOffline(const EnumTestSetup& config, LONG itemSize) {
    const LONG numsamples = config.mTicks;
    CheckThat(numsamples > 200, kFile, 84, "numsamples>200");
    const DWORD numbufelems = 5;
    std::vector<unsigned char> buffer(numbufelems * size_t(itemSize));
    const DWORD bytes = DWORD(buffer.size());
    LONG startTick = numsamples / 3;

    TestDataObjectPtr data;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(data.get()));
    adder->AddRecord(config.mExpressions, numsamples, 1000.0, 0.0);
    PostSetupTexts(config.mSetupTexts, data.get());
    ExtLib::EventEnumDataGetter edg(data.get(), 1);
    edg.CreateEnum(config.mEnumID, config.mArithString);
    if (config.mFilling)
        startTick = ConvertStartTick(numsamples / 3, 0, data.get());
    edg.BeginEnumeration(startTick, 0, edg.RecordEndTime(0));
    ComHolder<IEventEnumEx> pEnum;
    edg.GetEnumeratorEx(pEnum.put());
    CheckEnumerator(bool(pEnum), 118);

    // Phase 1: up to an end tick short of the record's end. Every answer moves the next unexamined tick on
    // unless it reaches the end tick, so more calls than ticks mean the enumerator is stuck.
    const LONG endTick = numsamples - 10;
    LONG nut = 0;
    DWORD nRetd = 0;
    HRESULT hr = S_OK;
    if (endTick > 0) {
        LONG calls = 0;
        do {
            hr = pEnum->Next(bytes, endTick, buffer.data(), &nRetd, &nut);
            CheckThat(hr == S_OK || hr == S_FALSE, kFile, 123, "hr==S_OK || hr==S_FALSE", kBadHResult);
            CheckThat(nut == kRecordEndOffset || hr == S_OK, kFile, 124, "nut==kRecordEndOffset || hr==S_OK",
                      kBadHResult);
            CheckThat(nut <= endTick || nut == kRecordEndOffset, kFile, 125, "nut<=endTick || nut==kRecordEndOffset",
                      L"Bad nextUnexaminedTick from Next.");
            CheckThat(nRetd == numbufelems || nut == endTick || nut == kRecordEndOffset, kFile, 126,
                      "nRetd == numbufelems || nut == endTick || nut == kRecordEndOffset",
                      L"nRetd and nextUnexaminedTick inconsistent in Next.");
            CheckThat(++calls <= endTick + 1, kFile, 127, "calls<=endTick+1",
                      L"Enumerator makes no progress towards endTick.");
        } while (nut < endTick);
        CheckThat(nut == kRecordEndOffset || nut == endTick, kFile, 130, "nut == kRecordEndOffset || nut == endTick",
                  L"Enumerators must be positioned either at endTick or at kRecordEndOffset following a completed "
                  L"call to next.");
    }

    // Phase 2: to the end of the record.
    int preventinfiniteloop = 0;
    LONG calls = 0;
    while (nut != kRecordEndOffset && nut <= numsamples) {
        hr = pEnum->Next(bytes, kRecordEndOffset, buffer.data(), &nRetd, &nut);
        CheckThat(hr == S_OK || hr == S_FALSE, kFile, 136, "hr==S_OK || hr==S_FALSE", kBadHResult);
        CheckThat(nut == kRecordEndOffset || hr == S_OK, kFile, 137, "nut==kRecordEndOffset || hr==S_OK", kBadHResult);
        if (nut == numsamples)
            ++preventinfiniteloop;
        CheckThat(preventinfiniteloop < 4, kFile, 140, "preventinfiniteloop<4",
                  L"Enumerator isn't returning kRecordEndOffset at end of record");
        CheckThat(++calls <= numsamples + 4, kFile, 141, "calls<=numsamples+4",
                  L"Enumerator makes no progress towards the end of the record.");
    }
    if (!config.mFilling) {
        CheckThat(hr == S_FALSE, kFile, 145, "hr == S_FALSE",
                  L"Enumerators should return S_FALSE when out of data and not filling.");
        CheckThat(nut == kRecordEndOffset, kFile, 146, "nut==kRecordEndOffset",
                  L"When no more events are going to be available Enumerators are supposed to return "
                  L"kRecordEndOffset as their position. See IEventEnums.idl.");
    }
}

void TestNextOnline(const EnumTestSetup& config, LONG itemSize) {
    const LONG numsamples = config.mTicks;
    CheckThat(numsamples > 200, kFile, 160, "numsamples>200");
    const DWORD numbufelems = 50;
    std::vector<unsigned char> buffer(numbufelems * size_t(itemSize));
    const DWORD bytes = DWORD(buffer.size());

    TestDataObjectPtr data;
    ComHolder<FormulaDataAdder> adder(NewWithReference<FormulaDataAdder>(data.get()));
    PostSetupTexts(config.mSetupTexts, data.get());
    adder->BeginRecord(config.mExpressions, numsamples, 1000.0, 0.0);
    adder->AddTicks(100);
    LONG itot = 100;
    ExtLib::EventEnumDataGetter edg(data.get(), 0);
    edg.CreateEnum(config.mEnumID, config.mArithString);
    edg.BeginEnumeration(0, 0, edg.RecordEndTime(0));
    ComHolder<IEventEnumEx> pEnum;
    edg.GetEnumeratorEx(pEnum.put());
    CheckEnumerator(bool(pEnum), 185);

    DWORD returned = numbufelems;
    LONG nut = 0;
    LONG calls = 0;
    // Each call either gets new data or hands out events, so twice as many calls as ticks mean a stuck one.
    while (itot < numsamples || returned > 0) {
        if (returned < numbufelems) {
            adder->AddTicks(100);
            itot += 100; // counts on past the record's end, where nothing more is added
        }
        HRESULT hr = pEnum->Next(bytes, config.mFilling ? itot : kRecordEndOffset, buffer.data(), &returned, &nut);
        CheckThat(hr == S_OK || hr == S_FALSE, kFile, 196, "hr==S_OK || hr==S_FALSE", L"Unexpected HResult from Next");
        CheckThat(hr == S_OK || nut == kRecordEndOffset, kFile, 197, "hr==S_OK || nut==kRecordEndOffset",
                  L"S_FALSE and kRecordEndOffset must go together.");
        CheckThat(nut == kRecordEndOffset || nut <= itot, kFile, 198, "nut==kRecordEndOffset || nut <= itot",
                  L"NextUnusedTick returned by Next is bad.");
        CheckThat(++calls <= 2 * numsamples, kFile, 199, "calls<=2*numsamples",
                  L"Enumerator keeps handing out items from a finite record.");
    }
    CheckThat(nut <= numsamples || nut == kRecordEndOffset, kFile, 201, "nut<=numsamples || nut==kRecordEndOffset");
    edg.Stop();
    adder->EndRecord();
}
