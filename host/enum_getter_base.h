// Enumerating recorded data: the channel references of a text (ch3, channel12, rch2, vch1), one host enumerator
// per reference handed to a combined enumerator of the host, and a callback when the host reports the stop.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "base/interface_array.h"
#include "base/qor_string.h"
#include "velmora.h"

// A place in the recording as the self-tests name it: a record and a tick (sample) within it.
struct TickPosition {
    TickPosition(LONG r, LONG t) : record(r), tick(t) {}
    LONG record;
    LONG tick;
};

namespace ExtLib {

struct ChannelRef {
    int32_t channel; // 0-based: the number in the text less 1
    bool r;
    bool v;
    // The data kind of the reference: 4 with v, else 1 with r, else 0x40000000.
    DWORD Kind() const { return v ? TRAZEL_KIND_VALUE : r ? TRAZEL_KIND_RAW : TRAZEL_KIND_CHANNEL; }
    bool operator==(const ChannelRef& o) const { return channel == o.channel && r == o.r && v == o.v; }
};

void ParseChannelRefs(const Qor::String& text, std::vector<ChannelRef>& out);

class EnumGetterBase : public IOnlineDataSink {
public:
    EnumGetterBase(ITrazelDataAccess* source, const boost::function<void()>& callback, int mode);
    EnumGetterBase(ITrazelDataAccess* source, int mode);
    EnumGetterBase(const EnumGetterBase&) = delete;
    EnumGetterBase& operator=(const EnumGetterBase&) = delete;
    virtual ~EnumGetterBase();

    // A host enumerator positioned at start, or false.
    static bool OpenEnumerator(ITrazelDataAccess* data, LONG channel, DWORD kind, const TrazelPosition& start,
                               IUnknown** enumerator);
    static bool OpenChannelEnumerator(ITrazelDataAccess* data, LONG channel, const TrazelPosition& start, DWORD kind,
                                      IUnknown** enumerator);

    bool ParseChannelSpec(DWORD serviceId, bool withoutSource, std::wstring spec);
    bool Start(LONG startSample, LONG record, double endTime);
    bool BeginEnumeration(LONG startSample, LONG record, double endTime);
    void Stop();
    // The combined enumerator's extended face with a reference, or null.
    void GetEnumeratorEx(IVynEnumeratorEx** out);
    bool IsSameChannelSpec(DWORD serviceId, std::wstring spec,
                           const std::vector<std::pair<int32_t, int32_t>>& expected);
    // The same operations under the names the self-tests use.
    bool CreateEnum(DWORD typeId, std::wstring expression, bool withoutSource = false) {
        return ParseChannelSpec(typeId, withoutSource, std::move(expression));
    }
    bool CreateEnum(DWORD typeId, std::wstring expression, const std::vector<std::pair<int32_t, int32_t>>& expected) {
        return IsSameChannelSpec(typeId, std::move(expression), expected);
    }
    bool SetSources(const TickPosition& position, double endTime = -1.0) {
        return Start(position.tick, position.record, endTime);
    }

    // IUnknown: the object's life is its owner's; the host's references change nothing.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // IOnlineDataSink
    HRESULT GetSinkInfo(DWORD* flags, VARIANT_BOOL* wantsData) override;
    HRESULT PrepareSampling(DWORD) override { return S_OK; }
    HRESULT StartSampling(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                          VARIANT_BOOL) override {
        return S_OK;
    }
    HRESULT DataAvailable(LONG, LONG) override { return S_OK; }
    HRESULT StopSampling(DWORD*) override;
    HRESULT FinishSampling(DWORD) override { return S_OK; }
    HRESULT RecordStarted(LONG) override { return S_OK; }
    HRESULT GetSinkData(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT SetSinkData(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT RecordEnded(LONG) override { return S_OK; }
    HRESULT GetPendingCount(DWORD* count) override;
    HRESULT GetProgress(DWORD, DWORD, DWORD, DWORD* percent) override;

    IVynCombinedEnumerator* enumerator = nullptr;
    ITrazelDataAccess* source;
    std::vector<ChannelRef> references;
    bool registered = false;
    int mode;
    bool active = false;
    InterfaceArray<IUnknown> items;
    bool hasCallback = false;
    boost::function<void()> callback;

private:
    void RegisterSink();
};

} // namespace ExtLib

// The titles of a recording's channels, at least minIndex + 1 of them (missing ones empty).
std::map<int, Qor::String>* GetChannelTitles(ITrazelDocument* doc, int minIndex);
int GetChannelTitleCount(ITrazelDocument* doc);

struct CompositeCalcEnumTypeId {
    static WORD GetGuidIndex();
    static DWORD GetId();
};
