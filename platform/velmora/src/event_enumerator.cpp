// The composite-calculation service and its combined enumerators. A combined enumerator is made for an
// expression of the calculation language (calc_expression.h):
// - an event expression (PeakCyc, EventMax): the extended face hands out the events of one record in 16-byte
//   items. The channels are read from the record's start through the data object, whatever the start sample,
//   so that a restart anywhere gives the same events; a restart hands out the events from the start sample on.
//   An online enumeration (started with the flag word 0xC0000000) follows a growing record: it hands out only
//   the events that the data so far settle, reports as its next unexamined tick the first tick that can still
//   gain an event, and hands out the rest once the record has ended. An offline one takes the record as it is.
// - a value formula of the time t alone: the float face gives its samples at the sample period handed to Start
//   (the recording path's calculated channels).
// - any other text: the extended face hands out the samples of the first channel enumerator handed to Start as
//   events, one a tick (offset 0, the sample as the value), from the start sample to the end of the record or
//   the end time, whichever comes first.
#include "host_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "calc_expression.h"
#include "event_detection.h"

namespace Velmora {
namespace {

constexpr DWORD kOnlineFlags = 0xC0000000;

class CombinedEnumerator final : public IVynCombinedEnumerator,
                                 public IVynEnumeratorEx,
                                 public IEnumFloatEx,
                                 public HostRefCount {
public:
    explicit CombinedEnumerator(ITrazelEnumSource* source) : source_(source), fault_(CurrentEnumFault()) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IVynCombinedEnumerator))
            *out = static_cast<IVynCombinedEnumerator*>(this);
        else if (iid == __uuidof(IVynEnumeratorEx))
            *out = static_cast<IVynEnumeratorEx*>(this);
        else if (iid == __uuidof(IEnumFloatEx) && IsFormula())
            *out = static_cast<IEnumFloatEx*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    VELMORA_REFCOUNT_IMPL

    // ---- IVynCombinedEnumerator
    HRESULT SetText(IQorString* expression, DWORD* result) override {
        text_ = TextOf(expression);
        parsed_ = ParseCalcExpression(text_);
        detector_.reset();
        refused_ =
            parsed_.malformedEvents || (parsed_.kind == CalcExpression::Events && fault_ == EnumFault::RejectsEvents);
        if (result)
            *result = refused_ ? 1 : 0;
        return refused_ ? E_INVALIDARG : S_OK;
    }
    HRESULT Start(LONG startRecord, DWORD count, IUnknown** enumerators, IUnitName**, double endTime,
                  DWORD flags) override {
        if (count && !enumerators)
            return E_POINTER;
        record_ = startRecord;
        endTime_ = endTime;
        online_ = (flags & kOnlineFlags) == kOnlineFlags;
        // A formula reads no data. Letting go of the data object keeps the calculated channels of an open record,
        // which its data sink holds, from keeping their own data object alive.
        if (IsFormula())
            source_ = Ref<ITrazelEnumSource>();
        channels_.clear();
        for (DWORD i = 0; i < count; ++i) {
            Ref<ITrazelReader> reader;
            if (enumerators[i])
                enumerators[i]->QueryInterface(__uuidof(ITrazelReader), (void**)reader.put());
            channels_.push_back(reader);
        }
        started_ = true;
        samplesRead_ = false;
        samples_.clear();
        data_ = RecordSamples();
        detector_.reset();
        finished_ = false;
        events_.clear();
        formulaIndex_ = 0;
        Restart(0);
        return S_OK;
    }
    HRESULT StartSample(LONG startSample) override {
        Restart(startSample);
        formulaIndex_ = std::max<LONG>(startSample, 0);
        return S_OK;
    }
    HRESULT Stop() override {
        channels_.clear();
        events_.clear();
        samples_.clear();
        data_ = RecordSamples();
        detector_.reset();
        samplesRead_ = false;
        started_ = false;
        return S_OK;
    }

    // ---- IVynEnumeratorEx
    HRESULT Next(DWORD bufferBytes, LONG endTick, void* buffer, DWORD* count, LONG* nextUnexaminedTick) override {
        if (!count || !nextUnexaminedTick)
            return E_POINTER;
        if (fault_ == EnumFault::FailingNext && nextCalls_ > 0)
            return E_FAIL; // the count of the previous call is left as it was
        *count = 0;
        *nextUnexaminedTick = position_;
        const DWORD room = bufferBytes / DWORD(sizeof(QorEventBase));
        if (room == 0)
            return E_INVALIDARG; // not one whole item fits: the caller could never get on
        if (!buffer)
            return E_POINTER;
        if (!started_ || refused_)
            return E_UNEXPECTED;
        if (parsed_.kind == CalcExpression::Events && !source_)
            return E_UNEXPECTED; // the record's channels can only be read through the data object
        ++nextCalls_;
        restarted_ = false;
        Refresh();
        if (position_ == kRecordEndOffset)
            return AnswerEnd(nextUnexaminedTick);

        // Examine [position, endTick) as far as the data settle it, handing out at most room items.
        const LONGLONG limit = std::min<LONGLONG>(endTick, settled_);
        DWORD take = room;
        if (fault_ == EnumFault::ShortBuffer && room > 1)
            take = room - 1;
        auto* items = static_cast<QorEventBase*>(buffer);
        DWORD n = 0;
        SkipBeforeStart();
        while (next_ < events_.size() && events_[next_].mPosition.mTickPosition < limit && n < take)
            items[n++] = Handed(events_[next_++]);
        *count = n;
        if (n == take && next_ < events_.size() && events_[next_].mPosition.mTickPosition < limit) {
            // The buffer is full before endTick: the next search starts behind the last item handed out.
            position_ = std::max<LONG>(position_, events_[next_ - 1].mPosition.mTickPosition + 1);
            *nextUnexaminedTick = position_;
            return S_OK;
        }
        if (finished_ && LONGLONG(endTick) >= ticks_) {
            // Everything up to the end of the record has been handed out.
            position_ = kRecordEndOffset;
            return AnswerEnd(nextUnexaminedTick);
        }
        position_ = LONG(std::max<LONGLONG>(position_, limit));
        *nextUnexaminedTick = position_;
        if (fault_ == EnumFault::PastEndTick && position_ == endTick)
            *nextUnexaminedTick = endTick + 1;
        if (fault_ == EnumFault::OnlineBeyondData && online_ && !finished_)
            *nextUnexaminedTick = LONG(ticks_ + 1);
        return fault_ == EnumFault::FalseBeforeEnd ? S_FALSE : S_OK;
    }
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT GetPosition(LONG* tick) override {
        const LONG shown =
            fault_ == EnumFault::PositionOff && restarted_ && position_ != kRecordEndOffset ? position_ + 1 : position_;
        return ReturnValue(tick, shown);
    }

    // ---- IEnumFloatEx: the samples of a formula of t, one every sample period from the start sample on.
    HRESULT Clone(IEnumExBase** copy) override {
        if (!copy)
            return E_POINTER;
        auto* clone = new CombinedEnumerator(source_.get());
        Ref<IQorString> text(MakeHostString(text_), false);
        clone->SetText(text.get(), nullptr);
        clone->Start(record_, 0, nullptr, nullptr, endTime_, 0);
        *copy = static_cast<IEnumFloatEx*>(clone);
        return S_OK;
    }
    HRESULT Skip(LONG count, LONG* moved) override {
        const LONG from = formulaIndex_;
        formulaIndex_ = LONG(std::clamp<LONGLONG>(LONGLONG(formulaIndex_) + count, 0, kRecordEndOffset));
        if (moved)
            *moved = formulaIndex_ - from;
        return S_OK;
    }
    HRESULT GetIndex(LONG* index) override { return ReturnValue(index, formulaIndex_); }
    LONG HasMore(DWORD) override { return IsFormula() && formulaIndex_ < kRecordEndOffset ? 1 : 0; }
    HRESULT GetRatio(TrazelEnumRatio* ratio) override { return ReturnValue(ratio, TrazelEnumRatio{1, 1, 0.0}); }
    HRESULT Next(LONG count, float* buffer, LONG* got) override {
        if (got)
            *got = 0;
        if (count > 0 && !buffer)
            return E_POINTER;
        if (!IsFormula())
            return E_UNEXPECTED;
        const double period = endTime_; // the formula path hands the sample period over as the end time
        LONG n = 0;
        for (; n < count && formulaIndex_ < kRecordEndOffset; ++n, ++formulaIndex_)
            buffer[n] = float(EvaluateValue(*parsed_.root, double(formulaIndex_) * period,
                                            [](LONG) { return std::numeric_limits<double>::quiet_NaN(); }));
        if (got)
            *got = n;
        return n ? S_OK : S_FALSE;
    }

private:
    bool IsFormula() const { return parsed_.kind == CalcExpression::Value && parsed_.channels.empty(); }

    void Restart(LONG startSample) {
        start_ = startSample;
        position_ = startSample;
        next_ = 0;
        restarted_ = true;
        if (parsed_.kind != CalcExpression::Events) {
            // The samples-as-events enumeration is worked out from its start sample.
            events_.clear();
            ticks_ = 0;
            loaded_ = false;
        }
    }

    // Brings the events up to what the record holds now.
    void Refresh() {
        if (parsed_.kind == CalcExpression::Events) {
            Detect();
        } else if (!loaded_) {
            Load();
        }
    }

    // ---- Event expressions

    void Detect() {
        if (finished_)
            return;
        if (!detector_)
            detector_ = MakeEventDetector(*parsed_.root, DetectionFaults{fault_ == EnumFault::LastMaxFinite,
                                                                         fault_ == EnumFault::OffsetMirrored,
                                                                         fault_ == EnumFault::UnconfirmedPeak});
        // Whether the record has ended is asked before it is read, so that nothing added in between is missed.
        const bool ended = !online_ || !RecordStillOpen(source_.get(), record_);
        ReadRecord();
        if (ended) {
            const size_t before = detector_->Events().size();
            detector_->Finish(data_);
            finished_ = true;
            TakeEvents(fault_ == EnumFault::OnlineLosesTail && online_ ? before : detector_->Events().size());
            settled_ = ticks_;
        } else {
            detector_->Advance(data_);
            TakeEvents(detector_->Events().size());
            settled_ = std::min<LONGLONG>(detector_->Settled(), ticks_);
        }
    }

    // Reads what the record's channels hold beyond what has been read.
    void ReadRecord() {
        Ref<ITrazelDataAccess> access;
        Ref<ITrazelDataObject> object;
        source_->QueryInterface(__uuidof(ITrazelDataAccess), (void**)access.put());
        source_->QueryInterface(__uuidof(ITrazelDataObject), (void**)object.put());
        double interval = 0;
        if (object && SUCCEEDED(object->GetSampleInterval(record_, &interval)) && interval > 0)
            data_.interval = interval;
        LONGLONG ticks = -1;
        for (LONG channel : parsed_.channels) {
            if (channel < 0)
                continue;
            if (data_.channels.size() <= size_t(channel))
                data_.channels.resize(size_t(channel) + 1);
            std::vector<float>& samples = data_.channels[size_t(channel)];
            Ref<ITrazelReader> reader;
            if (access &&
                access->OpenReader(TRAZEL_KIND_SAMPLES, channel, LONG(samples.size()), record_, 0x7FFFFFFF, 0,
                                   reader.put()) == S_OK &&
                reader) {
                for (;;) {
                    float block[1024];
                    DWORD got = 0;
                    HRESULT hr = reader->Read(1024, block, &got);
                    if (FAILED(hr) || got == 0)
                        break;
                    samples.insert(samples.end(), block, block + std::min<DWORD>(got, 1024));
                }
            }
            ticks = ticks < 0 ? LONGLONG(samples.size()) : std::min<LONGLONG>(ticks, LONGLONG(samples.size()));
        }
        data_.ticks = std::max<LONGLONG>(ticks, 0);
        ticks_ = data_.ticks;
    }

    void TakeEvents(size_t upTo) {
        const auto& found = detector_->Events();
        for (size_t i = events_.size(); i < upTo && i < found.size(); ++i) {
            QorEventBase e{{int32_t(found[i].tick), found[i].offset}, found[i].value};
            if (fault_ == EnumFault::OnlineValueOff && online_)
                e.mValue *= 1.001;
            events_.push_back(e);
        }
    }

    // A restart hands out the events whose position (tick and offset) is not before the start sample.
    void SkipBeforeStart() {
        while (next_ < events_.size() &&
               double(events_[next_].mPosition.mTickPosition) + double(events_[next_].mPosition.mTickOffset) <
                   double(start_))
            ++next_;
    }

    QorEventBase Handed(QorEventBase e) const {
        if (start_ > 0 && fault_ == EnumFault::RestartTickOff)
            e.mPosition.mTickPosition += 1;
        if (start_ > 0 && fault_ == EnumFault::RestartOffsetOff)
            e.mPosition.mTickOffset += 0.02f;
        return e;
    }

    // The answer once everything has been handed out.
    HRESULT AnswerEnd(LONG* nextUnexaminedTick) const {
        switch (fault_) {
        case EnumFault::StuckAtLastTick:
            *nextUnexaminedTick = LONG(ticks_);
            return S_OK;
        case EnumFault::FalseAtLastTick:
            *nextUnexaminedTick = LONG(ticks_);
            return S_FALSE;
        case EnumFault::OkAtEnd:
            *nextUnexaminedTick = kRecordEndOffset;
            return S_OK;
        case EnumFault::Stalls:
            *nextUnexaminedTick = LONG(std::max<LONGLONG>(ticks_ - 1, 0));
            return S_OK;
        default:
            *nextUnexaminedTick = kRecordEndOffset;
            return S_FALSE;
        }
    }

    // ---- Samples as events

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
        settled_ = ticks_;
        finished_ = true;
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
        if (!source_ || FAILED(source_->QueryInterface(__uuidof(ITrazelDataAccess), (void**)access.put())) ||
            access->GetSampleCount(TRAZEL_KIND_SAMPLES, record_, &count) != S_OK)
            return 0;
        return count;
    }

    // Ticks i of the record with i * interval < endTime; -1 when there is no limit (no source to tell the
    // record's sample interval, or a negative end time).
    LONGLONG TicksBeforeEndTime() const {
        Ref<ITrazelDataObject> data;
        double interval = 0;
        if (!source_ || FAILED(source_->QueryInterface(__uuidof(ITrazelDataObject), (void**)data.put())) ||
            FAILED(data->GetSampleInterval(record_, &interval)) || !(interval > 0) || !(endTime_ >= 0))
            return -1;
        double x = endTime_ / interval;
        double nearest = std::round(x);
        double end = std::fabs(x - nearest) < 1e-9 * std::max(1.0, x) ? nearest : std::ceil(x);
        return LONGLONG(std::min(end, double(kRecordEndOffset)));
    }

    Ref<ITrazelEnumSource> source_;
    const EnumFault fault_; // the host's variant when the enumerator was made
    std::wstring text_;
    CalcExpression parsed_;
    bool refused_ = false;
    LONG record_ = 0;
    double endTime_ = 0;
    bool online_ = false;
    std::vector<Ref<ITrazelReader>> channels_;
    bool started_ = false;

    LONG start_ = 0;         // the start sample of the enumeration
    LONG position_ = 0;      // where the next search starts; kRecordEndOffset once everything has been handed out
    bool restarted_ = false; // no Next since the last start
    int nextCalls_ = 0;
    std::vector<QorEventBase> events_; // the final events in tick order (samples as events: from the start)
    size_t next_ = 0;                  // the first event not handed out yet
    LONGLONG ticks_ = 0;               // the ticks of the record that the enumeration covers (so far)
    LONGLONG settled_ = 0;             // no event still to come lies before this tick
    bool finished_ = false;            // the record has ended (or is taken as it is)

    // Event expressions.
    RecordSamples data_;
    std::unique_ptr<EventDetector> detector_;

    // Samples as events.
    bool loaded_ = false;
    bool samplesRead_ = false;
    std::vector<float> samples_; // the first channel's samples as read, from firstTick_ on
    LONGLONG firstTick_ = 0;
    LONGLONG recordEnd_ = 0; // the tick behind the record's last one

    // Formulas.
    LONG formulaIndex_ = 0;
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
