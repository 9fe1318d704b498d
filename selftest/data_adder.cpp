// DataAdderBase, FormulaDataAdder and VectorDataAdder.
#include "selftest/data_adder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "host/enum_getter_base.h"
#include "host/host_accessors.h"
#include "selftest/com_holder.h"
#include "selftest/qor_rational.h"
#include "selftest/test_data_object.h"
#include "selftest/unit_test_base.h"
#include "selftest/vector_float_ex.h"

namespace {

const char kFile[] = "TestDataAdder.cpp";

constexpr DWORD kFloatSamples = 0x80020003;
// Tested against a channel's flags in DeclareChannels: when this bit is set the channel's range is
// -10 to 10, otherwise it is unbounded.
constexpr DWORD kTenVoltRange = 0x80000000;

// Seconds since 1970.
double Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The fastest channel sets the tick rate: rates of 1000 and 100 give 1000. No rates give 0, which
// the check on mTickRate in StartRecord turns down.
double LargestRate(const std::vector<double>& rates) {
    return rates.empty() ? 0.0 : *std::max_element(rates.begin(), rates.end());
}

} // namespace

// ---- DataAdderBase ------------------------------------------------------------------------------------------------

DataAdderBase::DataAdderBase(ITrazelDataAccess* dataObject) : mDataObject(dataObject) {
    // A data object passed in is borrowed and has to outlive the adder. Without one the adder
    // makes its own and keeps the reference in mOwnedDataObject, so the destructor knows what to
    // release.
    if (!mDataObject) {
        mOwnedDataObject = CreateTestDataObject();
        mDataObject = mOwnedDataObject;
    }
}

DataAdderBase::~DataAdderBase() {
    if (mOwnedDataObject)
        mOwnedDataObject->Release();
}

HRESULT DataAdderBase::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(ITrazelDataSource))
        return E_NOINTERFACE;
    *out = static_cast<ITrazelDataSource*>(this);
    // The caller gets a counted reference and has to release it.
    AddRef();
    return S_OK;
}

// Gives the planned length of the whole record, not mTicksAdded, so the answer stays the same
// while ticks are still being added.
HRESULT DataAdderBase::GetTickCount(LONGLONG* ticks) {
    if (!ticks)
        return E_POINTER;
    *ticks = LONGLONG(mTicks);
    return S_OK;
}

void DataAdderBase::SetChannels(Qor::Bitset channels) { mChannels = channels; }

void DataAdderBase::AddChannels(const Qor::Bitset& channels) { mChannels |= channels; }

void DataAdderBase::RemoveChannels(const Qor::Bitset& channels) {
    // Setting the bits first makes the exclusive or clear them, also where they were off: channels
    // 0 and 1 less channels 1 and 2 become 0, 1 and 2, then just 0.
    mChannels |= channels;
    mChannels ^= channels;
}

void DataAdderBase::SetChannelFlags(std::vector<DWORD> flags) { mChannelFlags = std::move(flags); }

void DataAdderBase::SetRecordOption(DWORD option) { mRecordOption = option; }

void DataAdderBase::StartRecord(double startTime) {
    // The data sink sits behind the data object's acquisition face.
    mSink = nullptr;
    ComHolder<ITrazelAcquisition> acquisition(QueryFace<ITrazelAcquisition>(mDataObject));
    if (acquisition) {
        ComHolder<ITrazelDataSink> sink(QueryFace<ITrazelDataSink>(acquisition.get()));
        mSink = sink.get(); // the data object keeps it
    }
    // A start time of exactly 0 stands for the present moment.
    if (startTime == 0.0)
        startTime = Now();
    CheckThat(mSink != nullptr, kFile, 391, "mSink.IsValid()");
    CheckThat(mTicks != -1, kFile, 392, "mTicks!=-1");
    CheckThat(mTickRate > 0, kFile, 393, "mTickRate>0");

    // Works on a copy: with no channel chosen, channel 0 is recorded, yet mChannels stays empty
    // and a later SetFormulas or SetVectors can still fill it.
    Qor::Bitset enabled = mChannels;
    if (enabled.IsEmpty())
        enabled.Set(0);
    // The channels are declared before Prepare and StartRecord, so the sink knows their units and
    // rates when the record opens.
    DeclareChannels(enabled);

    ComHolder<IQorString> reason;
    VARIANT_BOOL canSample = VARIANT_FALSE;
    mSink->CanSample(reason.put(), &canSample);
    CheckThat(canSample != VARIANT_FALSE, kFile, 446, "canSample");
    mSink->Prepare(0);
    // The sink gets the length of a tick in seconds, 0.001 for a largest rate of 1000, and this
    // adder as the source of the samples.
    mSink->StartRecord(0, this, 1.0 / LargestRate(mSampleRates), TrazelStartTime{startTime, 0.0}, 0, 0, mRecordOption,
                       VARIANT_TRUE);
    mTicksAdded = 0;
    // The record just opened is the data object's last one.
    mRecord = 0;
    ComHolder<ITrazelDataObject> object(QueryFace<ITrazelDataObject>(mDataObject));
    LONG records = 0;
    // If the count can't be had, mRecord stays 0, the first record. With three records it becomes
    // 2, since records count from 0.
    if (object && SUCCEEDED(object->GetRecordCount(0, &records)) && records > 0)
        mRecord = records - 1;
}

void DataAdderBase::DeclareChannels(const Qor::Bitset& enabled) {
    IVynUnitService* units = GetVynUnitService();
    CheckThat(units != nullptr, kFile, 420, "GetVynUnitService()", L"The host has no units service.");
    Qor::String unitText(L"V");
    const QorRational secondsPerTick(1, LONGLONG(mTickRate));
    for (size_t i = 0; i < mSampleRates.size(); ++i) {
        // The flags may be fewer than the rates; a channel without flags gets the unbounded range.
        const bool tenVolts = i < mChannelFlags.size() && (mChannelFlags[i] & kTenVoltRange) != 0;
        const float top = tenVolts ? 10.0f : std::numeric_limits<float>::infinity();
        VynUnitRecord record{1.0, 0.0, top, -top, 2, 1, 0};
        ComHolder<IUnknown> unit;
        units->MakeUnit(0, &record, unitText.GetIQorString(), 0, 0, unit.put());
        // Periods are passed as fractions, so 1000 samples a second is exactly 1/1000 and no
        // rounding builds up over a long record. The rate is cut to a whole number first.
        const QorRational secondsPerSample(1, LONGLONG(mSampleRates[i]));
        const TrazelRational perTick = secondsPerTick.ToHost();
        const bool on = enabled.Test(unsigned(i));
        mSink->DeclareChannel(LONG(i), on ? 1 : 0, on ? VARIANT_TRUE : VARIANT_FALSE, unit.get(),
                              secondsPerSample.ToHost(), &perTick, kFloatSamples, this);
    }
}

void DataAdderBase::AddTicks(LONG count) {
    CheckThat(mSink != nullptr, kFile, 487, "mSink");
    // Never goes past the planned length: with 10240 planned and 10000 added, a request for 500
    // adds 240. The sum is made in 64 bits so that a huge count can't overflow it.
    if (LONGLONG(mTicksAdded) + count > mTicks)
        count = mTicks - mTicksAdded;
    mSink->AddTicks(count);
    mTicksAdded += count;
    ComHolder<ITrazelDataAccess> recdata(QueryFace<ITrazelDataAccess>(mDataObject));
    CheckThat(bool(recdata), kFile, 494, "recdata");
    // The end of the record being added, not of the first one.
    LONG recordEnd = 0x7FFFFFFF;
    // recordEnd starts at the largest LONG, so a call that fails and leaves it alone also fails
    // the check below.
    recdata->GetSampleCount(TRAZEL_KIND_SAMPLES, mRecord, &recordEnd);
    CheckThat(recordEnd == mTicksAdded, kFile, 497, "endpos.mRecordOffset == mTicksAdded");
}

void DataAdderBase::EndRecord() {
    // A second call does nothing, as the sink is dropped at the end. AddTicks then fails its check
    // until StartRecord finds the sink again.
    if (!mSink)
        return;
    DWORD word = 0;
    mSink->Stop(0, &word);
    mSink->Finish(VARIANT_TRUE);
    mSink = nullptr;
}

// ---- FormulaDataAdder ---------------------------------------------------------------------------------------------

FormulaDataAdder::FormulaDataAdder(ITrazelDataAccess* dataObject) : DataAdderBase(dataObject) { mTicks = 10240; }

void FormulaDataAdder::SetFormulas(const std::vector<std::wstring>& formulas, LONG ticks, std::vector<double> rates) {
    mExpressions = formulas;
    mSampleRates = std::move(rates);
    // Comes before the defaults are filled in, so two empty lists pass and become the one formula
    // "1" at 1000 samples a second.
    CheckThat(mExpressions.size() == mSampleRates.size(), kFile, 60, "mExpressions.size() == mSampleRates.size()");
    if (mExpressions.empty()) {
        mExpressions.push_back(L"1");
        mSampleRates.push_back(1000.0);
    }
    mTicks = ticks;
    // Channels already chosen are kept, also those from an earlier call. After a record with two
    // formulas, one with three still records two channels unless SetChannels or AddChannels adds
    // the third.
    if (mChannels.IsEmpty())
        mChannels.SetFirstBits(0, unsigned(formulas.size()));
    mTickRate = LargestRate(mSampleRates);
}

void FormulaDataAdder::AddRecord(const std::vector<std::wstring>& formulas, LONG ticks,
                                 const std::vector<double>& rates, double startTime) {
    SetFormulas(formulas, ticks, rates);
    StartRecord(startTime);
    AddTicks(mTicks);
    EndRecord();
}

void FormulaDataAdder::AddRecord(const std::vector<std::wstring>& formulas, LONG ticks, double tickRate,
                                 double startTime) {
    AddRecord(formulas, ticks, std::vector<double>(formulas.size(), tickRate), startTime);
}

// Leaves the record open so that a test can add ticks in portions; the caller goes on with
// AddTicks and closes with EndRecord.
void FormulaDataAdder::BeginRecord(const std::vector<std::wstring>& formulas, LONG ticks,
                                   const std::vector<double>& rates, double startTime) {
    SetFormulas(formulas, ticks, rates);
    StartRecord(startTime);
}

void FormulaDataAdder::BeginRecord(const std::vector<std::wstring>& formulas, LONG ticks, double tickRate,
                                   double startTime) {
    BeginRecord(formulas, ticks, std::vector<double>(formulas.size(), tickRate), startTime);
}

HRESULT FormulaDataAdder::GetChannelEnumerator(DWORD, LONG chan, IEnumFloatEx** enumerator) {
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    CheckThat(chan >= 0, kFile, 88, "chan>=0", L"The host asked for a negative channel.");
    ComHolder<ITrazelCalcSource> calcSource(QueryFace<ITrazelCalcSource>(mDataObject));
    IVynClassRegistry* registry = GetVynClassRegistry();
    CheckThat(registry != nullptr, kFile, 92, "ObjectFactoryAccessor::Get()", L"Vyn.DLL couldnt be loaded?");
    ComHolder<ICompositeCalcFactory> factory;
    // A failed call empties the holder, so the one check that follows catches both an error code
    // and a null result.
    if (FAILED(registry->GetService(CompositeCalcEnumTypeId::GetId(), __uuidof(ICompositeCalcFactory),
                                    (void**)factory.put())))
        factory.Reset();
    CheckThat(bool(factory), kFile, 95, "calcFactory", L"The host has no composite-calculation service.");
    ComHolder<IVynCombinedEnumerator> calc;
    if (FAILED(factory->CreateEnumerator(calcSource.get(), calc.put())))
        calc.Reset();
    CheckThat(bool(calc), kFile, 97, "calc", L"The composite-calculation service made no calculation.");
    Qor::String formula(size_t(chan) < mExpressions.size() ? mExpressions[size_t(chan)].c_str() : L"0");
    DWORD error = 0;
    calc->SetText(formula.GetIQorString(), &error);
    CheckThat(chan < LONG(mSampleRates.size()), kFile, 109, "chan < (TChanIndex)(mSampleRates.size())");
    // The period is the channel's own, not the tick's: a channel at 100 samples a second steps by
    // 0.01 s even when the tick rate is 1000.
    calc->Start(0, 0, nullptr, nullptr, 1.0 / mSampleRates[size_t(chan)], 0);
    calc->StartSample(0);
    *enumerator = QueryFace<IEnumFloatEx>(calc.get());
    return S_OK;
}

// ---- VectorDataAdder ----------------------------------------------------------------------------------------------

VectorDataAdder::VectorDataAdder(ITrazelDataAccess* dataObject) : DataAdderBase(dataObject) { mTicks = 10240; }

void VectorDataAdder::SetVectors(const std::vector<std::vector<float>>& vecs, std::vector<double> rates) {
    // The length is worked out below from the first vector and the first rate, so neither list may
    // be empty.
    CheckThat(!vecs.empty(), kFile, 245, "vecs.size()>0");
    mVectors = vecs;
    if (mChannels.IsEmpty())
        mChannels.SetFirstBits(0, unsigned(vecs.size()));
    mSampleRates = std::move(rates);
    CheckThat(!mSampleRates.empty(), kFile, 248, "mSampleRates.size()>0");
    mTickRate = LargestRate(mSampleRates);
    // The record's length at the tick rate: every channel must cover the same time.
    const double n = mTickRate / mSampleRates[0] * double(mVectors[0].size());
    for (size_t i = 1; i < mSampleRates.size() && i < mVectors.size(); ++i)
        CheckThat(std::fabs(n - mTickRate / mSampleRates[i] * double(mVectors[i].size())) < 1.0, kFile, 256,
                  "fabs(n-(mTickRate/mSampleRates[i])*mVectors[i].size())<1.0");
    // Rates of 1000 and 100 with 500 and 50 samples both come to 500 ticks. The check allows less
    // than one tick of difference, and rounding keeps 499.9999 from being cut to 499.
    mTicks = LONG(std::lround(n));
}

void VectorDataAdder::AddRecord(const std::vector<std::vector<float>>& vecs, const std::vector<double>& samplerates) {
    CheckThat(vecs.size() == samplerates.size(), kFile, 285, "vecs.size()==samplerates.size()");
    SetVectors(vecs, samplerates);
    StartRecord(0.0);
    AddTicks(mTicks);
    EndRecord();
}

void VectorDataAdder::AddRecord(const std::vector<std::vector<float>>& vecs, double samplerate) {
    CheckThat(!vecs.empty(), kFile, 295, "vecs.size()>0");
    // Gives every vector the same rate, so the vectors must be of equal length to pass the check
    // in SetVectors.
    AddRecord(vecs, std::vector<double>(vecs.size(), samplerate));
}

HRESULT VectorDataAdder::GetChannelEnumerator(DWORD, LONG chan, IEnumFloatEx** enumerator) {
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    CheckThat(chan >= 0, kFile, 262, "chan>=0", L"The host asked for a negative channel.");
    CheckThat(chan < LONG(mSampleRates.size()), kFile, 263, "chan<(long)mSampleRates.size()");
    if (size_t(chan) >= mVectors.size())
        return E_INVALIDARG; // a rate without samples
    // The channel's rate as a share of the tick rate: 100 against 1000 is one sample in ten ticks,
    // and the fastest channel gets 1.
    const QorRational ratio{LONGLONG(mSampleRates[size_t(chan)]), LONGLONG(mTickRate)};
    *enumerator = NewWithReference<VectorFloatEx>(ratio, mVectors[size_t(chan)]);
    return S_OK;
}
