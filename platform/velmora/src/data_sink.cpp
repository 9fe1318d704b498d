// The data sink of a recording and the data-object factory.
#include "data_sink.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace Velmora {
namespace {

// The sample of a channel at a tick: the latest one not after the tick's time.
LONGLONG SampleOfTick(LONGLONG tick, LONGLONG num, LONGLONG den) { return tick * num / den; }
// The ticks that n samples cover.
LONGLONG TicksCovered(LONGLONG n, LONGLONG num, LONGLONG den) { return (n * den + num - 1) / num; }

} // namespace

HRESULT DataSinkImpl::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(ITrazelAcquisition))
        *out = static_cast<ITrazelAcquisition*>(this);
    else if (iid == __uuidof(ITrazelDataSink))
        *out = static_cast<ITrazelDataSink*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT DataSinkImpl::CanSample(IQorString** reason, VARIANT_BOOL* canSample) {
    if (!canSample)
        return E_POINTER;
    if (reason)
        *reason = nullptr;
    *canSample = open_ || writer_->RecordOpen() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT DataSinkImpl::DeclareChannel(LONG channel, DWORD enabled, VARIANT_BOOL, IUnknown* unit,
                                     TrazelRational secondsPerSample, const TrazelRational* secondsPerTick, DWORD,
                                     ITrazelDataSource*) {
    if (!secondsPerTick)
        return E_POINTER;
    if (channel < 0 || secondsPerSample.numerator <= 0 || secondsPerSample.denominator <= 0 ||
        secondsPerTick->numerator <= 0 || secondsPerTick->denominator <= 0)
        return E_INVALIDARG;
    if (open_)
        return E_UNEXPECTED; // declarations are for the records still to come
    if (size_t(channel) >= channels_.size())
        channels_.resize(size_t(channel) + 1);
    Declared& d = channels_[size_t(channel)];
    d.declared = true;
    d.enabled = enabled != 0;
    // Samples per tick = seconds per tick / seconds per sample.
    LONGLONG num = secondsPerTick->numerator * secondsPerSample.denominator;
    LONGLONG den = secondsPerTick->denominator * secondsPerSample.numerator;
    LONGLONG g = std::gcd(num, den);
    d.samplesNum = num / g;
    d.samplesDen = den / g;
    d.units.clear();
    Ref<IUnitName> name;
    if (unit && SUCCEEDED(unit->QueryInterface(__uuidof(IUnitName), (void**)name.put()))) {
        IQorString* text = nullptr;
        if (SUCCEEDED(name->GetText(&text)) && text) {
            d.units = TextOf(text);
            text->Release();
        }
    }
    return S_OK;
}

HRESULT DataSinkImpl::StartRecord(DWORD, ITrazelDataSource* source, double secondsPerTick, TrazelStartTime, DWORD,
                                  DWORD, DWORD, VARIANT_BOOL) {
    if (open_ || writer_->RecordOpen())
        return E_UNEXPECTED;
    if (!source)
        return E_POINTER;
    if (!(secondsPerTick > 0))
        return E_INVALIDARG;
    // Every enabled channel needs its samples; a source that cannot give them opens no record.
    std::vector<Feed> feeds;
    for (size_t i = 0; i < channels_.size(); ++i) {
        const Declared& d = channels_[i];
        if (!d.declared || !d.enabled)
            continue;
        Ref<IEnumFloatEx> samples;
        HRESULT hr = source->GetChannelEnumerator(0, LONG(i), samples.put());
        if (FAILED(hr) || !samples)
            return E_FAIL;
        feeds.push_back({LONG(i), samples, d.samplesNum, d.samplesDen, {}});
    }
    if (feeds.empty())
        return E_INVALIDARG;
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].declared)
            writer_->DeclareChannel(LONG(i), channels_[i].units);
    feeds_ = std::move(feeds);
    channelCount_ = writer_->Channels();
    open_ = true;
    stopped_ = false;
    ticks_ = 0;
    writer_->BeginRecord(secondsPerTick);
    return S_OK;
}

HRESULT DataSinkImpl::AddTicks(LONG count) {
    if (!open_ || stopped_)
        return E_UNEXPECTED;
    if (count < 0)
        return E_INVALIDARG;
    if (count == 0)
        return S_OK;
    const LONGLONG wanted = ticks_ + count;
    LONGLONG reached = wanted;
    for (Feed& feed : feeds_) {
        const LONGLONG needed = SampleOfTick(wanted - 1, feed.samplesNum, feed.samplesDen) + 1;
        while (LONGLONG(feed.pulled.size()) < needed) {
            float block[1024];
            LONG got = 0;
            const LONG ask = LONG(std::min<LONGLONG>(1024, needed - LONGLONG(feed.pulled.size())));
            HRESULT hr = feed.samples->Next(ask, block, &got);
            if (FAILED(hr) || got <= 0)
                break;
            feed.pulled.insert(feed.pulled.end(), block, block + std::min(got, ask));
        }
        reached = std::min(reached, TicksCovered(LONGLONG(feed.pulled.size()), feed.samplesNum, feed.samplesDen));
    }
    if (reached <= ticks_)
        return S_FALSE; // the source has run dry
    std::vector<std::vector<float>> samples(
        size_t(channelCount_), std::vector<float>(size_t(reached - ticks_), std::numeric_limits<float>::quiet_NaN()));
    for (const Feed& feed : feeds_) {
        std::vector<float>& out = samples[size_t(feed.channel)];
        for (LONGLONG tick = ticks_; tick < reached; ++tick)
            out[size_t(tick - ticks_)] = feed.pulled[size_t(SampleOfTick(tick, feed.samplesNum, feed.samplesDen))];
    }
    ticks_ = reached;
    writer_->AppendTicks(samples);
    return reached == wanted ? S_OK : S_FALSE;
}

HRESULT DataSinkImpl::Stop(DWORD, DWORD* result) {
    if (result)
        *result = 0;
    if (!open_)
        return S_FALSE;
    stopped_ = true;
    return S_OK;
}

HRESULT DataSinkImpl::Finish(VARIANT_BOOL) {
    if (!open_)
        return S_FALSE;
    DropRecord();
    writer_->EndRecord();
    return S_OK;
}

void DataSinkImpl::DropRecord() {
    feeds_.clear();
    open_ = false;
    stopped_ = false;
    ticks_ = 0;
}

namespace {

class DataObjectFactoryImpl final : public IDataObjectFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(DataObjectFactoryImpl, IDataObjectFactory)
    HRESULT CreateDataObject(DWORD, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        VelmoraTest::RecordingDesc desc;
        desc.title = L"Data";
        VelmoraTest::Recording* recording = VelmoraTest::OpenRecording(desc);
        HRESULT hr = recording->DataObject()->QueryInterface(iid, object);
        // The data object's reference keeps the recording from now on.
        recording->Document()->Release();
        return hr;
    }
};

} // namespace

IDataObjectFactory* DataObjectFactory() {
    static auto* factory = new DataObjectFactoryImpl;
    return factory;
}

} // namespace Velmora
