// The data sink of a recording: the recording path through which a data source adds records, as acquisition
// hardware would. Channels are declared first; a record then pulls its ticks from the source's channel
// enumerators, each channel at its own number of samples per tick (a slower channel keeps its last sample for
// the ticks between its samples, so that every channel of a record holds one value a tick).
#pragma once

#include <vector>

#include "host_state.h"

namespace Velmora {

class DataSinkImpl final : public ITrazelAcquisition, public ITrazelDataSink {
public:
    explicit DataSinkImpl(RecordingWriter* writer) : writer_(writer) {}
    DataSinkImpl(const DataSinkImpl&) = delete;
    DataSinkImpl& operator=(const DataSinkImpl&) = delete;

    // The recording's faces and references.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return writer_->Owner()->AddRef(); }
    ULONG Release() override { return writer_->Owner()->Release(); }

    HRESULT CanSample(IQorString** reason, VARIANT_BOOL* canSample) override;
    HRESULT Prepare(DWORD) override { return S_OK; }
    HRESULT StartRecord(DWORD, ITrazelDataSource* source, double secondsPerTick, TrazelStartTime start, DWORD, DWORD,
                        DWORD option, VARIANT_BOOL) override;
    HRESULT AddTicks(LONG count) override;
    HRESULT Stop(DWORD, DWORD* result) override;
    HRESULT Finish(VARIANT_BOOL) override;
    HRESULT DeclareChannel(LONG channel, DWORD enabled, VARIANT_BOOL enabledFlag, IUnknown* unit,
                           TrazelRational secondsPerSample, const TrazelRational* secondsPerTick, DWORD format,
                           ITrazelDataSource* source) override;

private:
    struct Declared {
        bool declared = false;
        bool enabled = false;
        // Samples per tick, in lowest terms.
        LONGLONG samplesNum = 1;
        LONGLONG samplesDen = 1;
        std::wstring units;
    };
    struct Feed {
        LONG channel;
        Ref<IEnumFloatEx> samples;
        LONGLONG samplesNum;
        LONGLONG samplesDen;
        std::vector<float> pulled; // the channel's samples of this record so far
    };
    void DropRecord();

    RecordingWriter* writer_;
    std::vector<Declared> channels_;
    std::vector<Feed> feeds_;
    LONG channelCount_ = 0; // of the open record
    bool open_ = false;
    bool stopped_ = false;
    LONGLONG ticks_ = 0;
};

} // namespace Velmora
