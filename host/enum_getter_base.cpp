// EnumGetterBase, the channel-reference grammar, and the channel titles of a recording.
#include "host/enum_getter_base.h"

#include <cwctype>
#include <sstream>

#include "host/host_accessors.h"
#include "host/msg_id.h"

namespace ExtLib {

void ParseChannelRefs(const Qor::String& textIn, std::vector<ChannelRef>& out) {
    out.clear();
    const std::wstring text = textIn.wstr();
    const size_t L = text.size();
    size_t pos = 0;
    while (true) {
        size_t i = text.find(L'c', pos);
        if (i == std::wstring::npos || L < 2 || i >= L - 2)
            break;
        bool r = i > 0 && text[i - 1] == L'r';
        bool v = i > 0 && text[i - 1] == L'v';
        pos = i + 1;
        if (text[i + 1] != L'h')
            continue;
        size_t start = i + 2;
        if (L >= 7 && i < L - 7 && text.compare(i + 2, 5, L"annel") == 0)
            start = i + 7;
        if (start < L && std::iswdigit(text[start])) {
            std::wistringstream in(text.substr(start));
            long long number = 0;
            in >> number;
            // A number that does not fit a channel index names no channel.
            if (!in.fail() && number <= 0x7FFFFFFFLL)
                out.push_back({int32_t(number - 1), r, v});
        }
    }
    std::vector<ChannelRef> unique;
    for (const ChannelRef& ref : out)
        if (std::find(unique.begin(), unique.end(), ref) == unique.end())
            unique.push_back(ref);
    out.swap(unique);
}

namespace {
bool HandOutEnumerator(HRESULT hr, IUnknown* e, IUnknown** out) {
    if (hr != S_OK || !e) {
        if (e)
            e->Release();
        return false;
    }
    ITrazelReader* reader = nullptr;
    if (SUCCEEDED(e->QueryInterface(__uuidof(ITrazelReader), (void**)&reader)) && reader) {
        TrazelPosition p{};
        reader->GetPosition(&p);
        reader->Release();
    }
    *out = e;
    return true;
}
} // namespace

bool EnumGetterBase::OpenEnumerator(ITrazelDataAccess* data, LONG channel, DWORD kind, const TrazelPosition& start,
                                    IUnknown** enumerator) {
    if (!data || !enumerator)
        return false;
    *enumerator = nullptr;
    ITrazelReader* reader = nullptr;
    HRESULT hr = data->OpenReader(kind, channel, start.sample, start.record, 0x7FFFFFFF, 0, &reader);
    return HandOutEnumerator(hr, reader, enumerator);
}

bool EnumGetterBase::OpenChannelEnumerator(ITrazelDataAccess* data, LONG channel, const TrazelPosition& start,
                                           DWORD kind, IUnknown** enumerator) {
    if (!data || !enumerator)
        return false;
    *enumerator = nullptr;
    IUnknown* object = nullptr;
    if (FAILED(data->GetChannelReader(kind, start.record, channel, &object)) || !object)
        return false;
    ITrazelChannelReader* channelReader = nullptr;
    HRESULT hr = object->QueryInterface(__uuidof(ITrazelChannelReader), (void**)&channelReader);
    object->Release();
    if (FAILED(hr) || !channelReader)
        return false;
    ITrazelReader* reader = nullptr;
    hr = channelReader->Open(kind, start.sample, 0x7FFFFFFF, 0, &reader);
    channelReader->Release();
    return HandOutEnumerator(hr, reader, enumerator);
}

EnumGetterBase::EnumGetterBase(ITrazelDataAccess* src, const boost::function<void()>& cb, int m)
    : source(src), mode(m), items(8, 8, true, true), callback(cb) {
    RegisterSink();
    hasCallback = true;
}

EnumGetterBase::EnumGetterBase(ITrazelDataAccess* src, int m) : source(src), mode(m), items(8, 8, true, true) {
    RegisterSink();
}

void EnumGetterBase::RegisterSink() {
    if (mode != 0 || !source)
        return;
    IOnlineDataSinkRegistry* registry = nullptr;
    if (SUCCEEDED(source->QueryInterface(__uuidof(IOnlineDataSinkRegistry), (void**)&registry)) && registry) {
        registered = SUCCEEDED(registry->Register(this));
        registry->Release();
    }
}

EnumGetterBase::~EnumGetterBase() {
    if (registered && source) {
        IOnlineDataSinkRegistry* registry = nullptr;
        if (SUCCEEDED(source->QueryInterface(__uuidof(IOnlineDataSinkRegistry), (void**)&registry)) && registry) {
            registry->Unregister(this);
            registry->Release();
        }
    }
    Stop();
    if (enumerator)
        enumerator->Release();
    enumerator = nullptr;
    references.clear();
    items.RemoveAll(true);
}

bool EnumGetterBase::ParseChannelSpec(DWORD serviceId, bool withoutSource, std::wstring spec) {
    Qor::String lower(spec);
    lower.MakeLower();
    ParseChannelRefs(lower, references);

    IVynClassRegistry* registry = GetVynClassRegistry();
    IVynEnumeratorFactory* factory = nullptr;
    if (!registry || FAILED(registry->GetService(serviceId, __uuidof(IVynEnumeratorFactory), (void**)&factory)) ||
        !factory)
        return false;
    ITrazelEnumSource* enumSource = nullptr;
    if (!withoutSource && source && FAILED(source->QueryInterface(__uuidof(ITrazelEnumSource), (void**)&enumSource)))
        enumSource = nullptr;
    if (enumerator)
        enumerator->Release();
    enumerator = nullptr;
    HRESULT hr = factory->CreateEnumerator(enumSource, &enumerator);
    factory->Release();
    if (enumSource)
        enumSource->Release();
    if (hr != S_OK || !enumerator) {
        if (enumerator)
            enumerator->Release();
        enumerator = nullptr;
        return false;
    }
    Qor::String text(spec);
    DWORD result = 0;
    return enumerator->SetText(text.GetIQorString(), &result) == S_OK;
}

bool EnumGetterBase::Start(LONG startSample, LONG record, double endTime) {
    if (endTime == -1.0 && source)
        source->GetRecordEnd(0, record, &endTime);
    return BeginEnumeration(startSample, record, endTime);
}

bool EnumGetterBase::BeginEnumeration(LONG startSample, LONG record, double endTime) {
    if (active || !source || !enumerator)
        return false;
    // Enumerators left from a failed attempt would reach the combined enumerator ahead of this attempt's.
    items.RemoveAll(true);
    TrazelPosition start{startSample, record};
    for (const ChannelRef& ref : references) {
        DWORD kind = ref.Kind() | TRAZEL_KIND_ENUM;
        IUnknown* e = nullptr;
        // A channel that cannot be opened ends the attempt; those opened so far stay until the next attempt or
        // the destructor releases them.
        if (!OpenChannelEnumerator(source, ref.channel, start, kind, &e) &&
            !OpenEnumerator(source, ref.channel, kind, start, &e))
            return false;
        items.Append(e);
    }
    if (!references.empty())
        source->AdjustEnd(references[0].Kind(), record, references[0].channel, &endTime);
    DWORD flags = mode == 1 ? 0 : 0xC0000000;
    std::vector<IUnitName*> units;
    for (size_t i = 0; i < references.size(); ++i)
        units.push_back(MakeUnitName(UnitRequest{L"V", 0}));
    enumerator->Start(record, DWORD(references.size()), reinterpret_cast<IUnknown**>(items.GetData()), units.data(),
                      endTime, flags);
    enumerator->StartSample(startSample);
    for (IUnitName* u : units)
        if (u)
            u->Release();
    active = true;
    return true;
}

void EnumGetterBase::Stop() {
    if (!active)
        return;
    if (enumerator)
        enumerator->Stop();
    items.RemoveAll(true);
    active = false;
}

void EnumGetterBase::GetEnumeratorEx(IVynEnumeratorEx** out) {
    if (!out)
        return;
    *out = nullptr;
    if (enumerator && FAILED(enumerator->QueryInterface(__uuidof(IVynEnumeratorEx), (void**)out)))
        *out = nullptr;
}

bool EnumGetterBase::IsSameChannelSpec(DWORD serviceId, std::wstring spec,
                                       const std::vector<std::pair<int32_t, int32_t>>& expected) {
    if (!ParseChannelSpec(serviceId, false, spec))
        return false;
    if (references.size() != expected.size())
        return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (references[i].channel != expected[i].first || references[i].r != (expected[i].second == 1))
            return false;
    return true;
}

HRESULT EnumGetterBase::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IOnlineDataSink))
        return E_NOINTERFACE;
    *out = static_cast<IOnlineDataSink*>(this);
    return S_OK;
}

HRESULT EnumGetterBase::GetSinkInfo(DWORD* flags, VARIANT_BOOL* wantsData) {
    if (flags)
        *flags = 0;
    if (wantsData)
        *wantsData = VARIANT_BOOL(0xFFFF);
    return S_OK;
}

HRESULT EnumGetterBase::StopSampling(DWORD*) {
    if (hasCallback && callback)
        callback();
    Stop();
    return S_OK;
}

HRESULT EnumGetterBase::GetPendingCount(DWORD* count) {
    if (count)
        *count = 0;
    return S_OK;
}

HRESULT EnumGetterBase::GetProgress(DWORD, DWORD, DWORD, DWORD* percent) {
    if (percent)
        *percent = 100;
    return S_OK;
}

} // namespace ExtLib

std::map<int, Qor::String>* GetChannelTitles(ITrazelDocument* doc, int minIndex) {
    auto* titles = new std::map<int, Qor::String>;
    LONG count = 0;
    if (doc)
        doc->GetChannelCount(0, &count);
    int n = std::max<int>(count, minIndex + 1);
    IUnknown* object = nullptr;
    ITrazelDataObject* data = nullptr;
    if (doc && SUCCEEDED(doc->GetDataObject(0, &object)) && object) {
        if (FAILED(object->QueryInterface(__uuidof(ITrazelDataObject), (void**)&data)))
            data = nullptr;
        object->Release();
    }
    for (int i = 0; i < n; ++i) {
        Qor::String title;
        IQorString* text = nullptr;
        if (data && SUCCEEDED(data->GetChannelTitle(0xC0000000, i, 0xC0000000, &text)) && text) {
            if (text->GetTypeCode() == IQorString::kOwnTypeCode)
                title.AdoptRep(static_cast<QorString::StringRep*>(text));
            else
                title.Attach(text);
        }
        (*titles)[i] = title;
    }
    if (data)
        data->Release();
    return titles;
}

int GetChannelTitleCount(ITrazelDocument* doc) {
    std::map<int, Qor::String>* titles = GetChannelTitles(doc, 0);
    int n = int(titles->size());
    delete titles;
    return n;
}

WORD CompositeCalcEnumTypeId::GetGuidIndex() { return GuidIndexGetter<&GUID_CompositeCalcEnumType>::Get(); }
DWORD CompositeCalcEnumTypeId::GetId() { return MsgIdClass<&GUID_CompositeCalcEnumType, 0>::GetId(); }
