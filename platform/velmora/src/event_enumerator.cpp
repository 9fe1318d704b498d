// The composite-calculation service and its combined enumerators. A combined enumerator is made for an
// expression over channel enumerators that the module opens; its extended face is the event enumerator, which
// hands out the expression's events of one record in 16-byte items.
//
// The events of the record are worked out when the first Next needs them, from the channel enumerators handed
// to Start (read once; a restart at another start sample works from what was read): an expression gives the
// samples of its first channel as events, one a tick (offset 0, the sample as the value), from the start sample
// to the end of the record or the end time, whichever comes first.
#include "host_state.h"

#include <algorithm>
#include <cmath>

namespace Velmora {
namespace {

class CombinedEnumerator final : public IVynCombinedEnumerator, public IVynEnumeratorEx, public HostRefCount {
public:
    explicit CombinedEnumerator(ITrazelEnumSource* source) : source_(source) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return QueryFaces<CombinedEnumerator, IVynCombinedEnumerator, IVynEnumeratorEx>(this, iid, out);
    }
    VELMORA_REFCOUNT_IMPL

    // ---- IVynCombinedEnumerator
    HRESULT SetText(IQorString* expression, DWORD* result) override {
        expression_ = TextOf(expression);
        if (result)
            *result = 0;
        return S_OK;
    }
    HRESULT Start(LONG startRecord, DWORD count, IUnknown** enumerators, IUnitName**, double endTime,
                  DWORD flags) override {
        if (count && !enumerators)
            return E_POINTER;
        record_ = startRecord;
        endTime_ = endTime;
        flags_ = flags;
        channels_.clear();
        for (DWORD i = 0; i < count; ++i) {
            Ref<ITrazelReader> reader;
            if (enumerators[i])
                enumerators[i]->QueryInterface(uuidof<ITrazelReader>(), (void**)reader.put());
            channels_.push_back(reader);
        }
        started_ = true;
        samplesRead_ = false;
        samples_.clear();
        Restart(0);
        return S_OK;
    }
    HRESULT StartSample(LONG startSample) override {
        Restart(startSample);
        return S_OK;
    }
    HRESULT Stop() override {
        channels_.clear();
        events_.clear();
        samples_.clear();
        samplesRead_ = false;
        started_ = false;
        return S_OK;
    }

    // ---- IVynEnumeratorEx
    HRESULT Next(DWORD bufferBytes, LONG endTick, void* buffer, DWORD* count, LONG* nextUnexaminedTick) override {
        if (!count || !nextUnexaminedTick)
            return E_POINTER;
        *count = 0;
        *nextUnexaminedTick = position_;
        const DWORD room = bufferBytes / DWORD(sizeof(QorEventBase));
        if (room == 0)
            return E_INVALIDARG; // not one whole item fits: the caller could never get on
        if (!buffer)
            return E_POINTER;
        if (!started_)
            return E_UNEXPECTED;
        if (!loaded_)
            Load();
        if (position_ == kRecordEndOffset)
            return S_FALSE;

        // Examine [position, endTick) of the record, handing out at most room items.
        const LONGLONG limit = std::min<LONGLONG>(endTick, ticks_);
        auto* items = static_cast<QorEventBase*>(buffer);
        DWORD n = 0;
        while (next_ < events_.size() && events_[next_].mPosition.mTickPosition < limit && n < room)
            items[n++] = events_[next_++];
        *count = n;
        if (n == room && next_ < events_.size() && events_[next_].mPosition.mTickPosition < limit) {
            // The buffer is full before endTick: the next search starts behind the last item handed out.
            position_ = items[n - 1].mPosition.mTickPosition + 1;
            *nextUnexaminedTick = position_;
            return S_OK;
        }
        if (LONGLONG(endTick) >= ticks_) {
            // Everything up to the end of the record has been handed out.
            position_ = kRecordEndOffset;
            *nextUnexaminedTick = kRecordEndOffset;
            return S_FALSE;
        }
        position_ = std::max(position_, endTick);
        *nextUnexaminedTick = position_;
        return S_OK;
    }
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT GetPosition(LONG* tick) override { return ReturnValue(tick, position_); }

private:
    void Restart(LONG startSample) {
        start_ = startSample;
        position_ = startSample;
        events_.clear();
        next_ = 0;
        ticks_ = 0;
        loaded_ = false;
    }

    // Reads the first channel once through its enumerator; a restart works from what was read.
    void ReadSamples() {
        samplesRead_ = true;
        samples_.clear();
        firstTick_ = std::max<LONG>(start_, 0);
        if (channels_.empty() || !channels_[0]) {
            recordEnd_ = RecordLength();
            return;
        }
        ITrazelReader* reader = channels_[0].get();
        TrazelPosition first{};
        if (SUCCEEDED(reader->GetPosition(&first)))
            firstTick_ = first.sample;
        for (;;) {
            float chunk[256];
            DWORD got = 0;
            HRESULT hr = reader->Read(256, chunk, &got);
            if (FAILED(hr))
                break;
            samples_.insert(samples_.end(), chunk, chunk + std::min<DWORD>(got, 256));
            if (hr != S_OK || got == 0)
                break;
        }
        recordEnd_ = firstTick_ + LONGLONG(samples_.size());
    }

    // The events of the enumeration: one a sample, from the start sample to the end of what it covers.
    void Load() {
        loaded_ = true;
        if (!samplesRead_)
            ReadSamples();
        const LONGLONG timeLimit = TicksBeforeEndTime();
        ticks_ = timeLimit >= 0 ? std::min(recordEnd_, timeLimit) : recordEnd_;
        for (size_t i = 0; i < samples_.size(); ++i) {
            const LONGLONG tick = firstTick_ + LONGLONG(i);
            if (tick >= start_ && tick < ticks_)
                events_.push_back(QorEventBase{{int32_t(tick), 0.0f}, double(samples_[i])});
        }
    }

    // The number of ticks of the record, from the source; 0 when it cannot tell.
    LONGLONG RecordLength() const {
        Ref<ITrazelDataAccess> access;
        LONG count = 0;
        if (!source_ || FAILED(source_->QueryInterface(uuidof<ITrazelDataAccess>(), (void**)access.put())) ||
            access->GetSampleCount(TRAZEL_KIND_SAMPLES, record_, &count) != S_OK)
            return 0;
        return count;
    }

    // Ticks i of the record with i * interval < endTime; -1 when there is no limit (no source to tell the
    // record's sample interval, or a negative end time).
    LONGLONG TicksBeforeEndTime() const {
        Ref<ITrazelDataObject> data;
        double interval = 0;
        if (!source_ || FAILED(source_->QueryInterface(uuidof<ITrazelDataObject>(), (void**)data.put())) ||
            FAILED(data->GetSampleInterval(record_, &interval)) || !(interval > 0) || !(endTime_ >= 0))
            return -1;
        double x = endTime_ / interval;
        double nearest = std::round(x);
        double end = std::fabs(x - nearest) < 1e-9 * std::max(1.0, x) ? nearest : std::ceil(x);
        return LONGLONG(std::min(end, double(kRecordEndOffset)));
    }

    Ref<ITrazelEnumSource> source_;
    std::wstring expression_;
    LONG record_ = 0;
    double endTime_ = 0;
    DWORD flags_ = 0;
    std::vector<Ref<ITrazelReader>> channels_;
    bool started_ = false;

    LONG start_ = 0;    // the start sample of the enumeration
    LONG position_ = 0; // where the next search starts; kRecordEndOffset once everything has been handed out
    bool loaded_ = false;
    bool samplesRead_ = false;
    std::vector<float> samples_; // the first channel's samples as read, from firstTick_ on
    LONGLONG firstTick_ = 0;
    LONGLONG recordEnd_ = 0;           // the tick behind the record's last one
    std::vector<QorEventBase> events_; // the events from the start sample on, in tick order
    size_t next_ = 0;                  // the first event not handed out yet
    LONGLONG ticks_ = 0;               // the ticks of the record that the enumeration covers
};

class EnumeratorFactoryImpl final : public IVynEnumeratorFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(EnumeratorFactoryImpl, IVynEnumeratorFactory)
    HRESULT CreateEnumerator(ITrazelEnumSource* source, IVynCombinedEnumerator** enumerator) override {
        if (!enumerator)
            return E_POINTER;
        *enumerator = new CombinedEnumerator(source);
        return S_OK;
    }
};

} // namespace

IVynEnumeratorFactory* EnumeratorFactory() {
    static auto* factory = new EnumeratorFactoryImpl;
    return factory;
}

} // namespace Velmora
