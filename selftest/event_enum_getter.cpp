// EventEnumDataGetter and the common set-up of the enumerator checks.
#include "selftest/event_enum_getter.h"

#include "host/host_accessors.h"
#include "host/msg_id.h"
#include "selftest/unit_test_base.h"

namespace ExtLib {

namespace {
// Keeps the source alive while the getter's base is built: the base keeps what it needs of it.
struct HeldSource {
    explicit HeldSource(ITrazelDataAccess* s) : source(s) {
        if (source)
            source->AddRef();
    }
    ~HeldSource() {
        if (source)
            source->Release();
    }
    HeldSource(const HeldSource&) = delete;
    HeldSource& operator=(const HeldSource&) = delete;
    ITrazelDataAccess* source;
};
} // namespace

EventEnumDataGetter::EventEnumDataGetter(ITrazelDataAccess* source, int mode)
    : EnumGetterBase(HeldSource(source).source, mode) {}

EventEnumDataGetter::EventEnumDataGetter(ITrazelDataAccess* source, const boost::function<void()>& callback, int mode)
    : EnumGetterBase(HeldSource(source).source, callback, mode) {}

double EventEnumDataGetter::RecordEndTime(LONG record) const {
    double end = -1.0;
    if (!source || FAILED(source->GetRecordEnd(0, record, &end)))
        return -1.0;
    return end;
}

} // namespace ExtLib

namespace {
const char kFile[] = "TestStandardRoutines.cpp";
} // namespace

WORD GetEnumCheckTypeGuidIndex() { return GuidIndexGetter<&GUID_EnumCheckType>::Get(); }
DWORD GetTestServiceId() { return MsgIdClass<&GUID_EnumCheckType, 0>::GetId(); }
DWORD GetTestMessageId() { return MsgIdClass<&GUID_EnumCheckType, 1>::GetId(); }

void PostSetupTexts(const std::vector<std::wstring>& texts, ITrazelDataAccess* dataObject) {
    ComHolder<ITrazelCalcSource> calcSource(QueryFace<ITrazelCalcSource>(dataObject));
    ComHolder<ITrazelSetupText> setup(QueryFace<ITrazelSetupText>(dataObject));
    TrazelTextPosition position{0x80000000, 0xC0000000};
    for (const std::wstring& text : texts) {
        CheckThat(bool(setup), kFile, 64, "pSetup", L"The data object takes no set-up texts.");
        ComHolder<IQorString> prepared;
        HRESULT hr = setup->PrepareText(0, 0, 0, prepared.put(), &position);
        CheckThat(hr == S_OK, kFile, 66, "hr==S_OK");
        const LONGLONG packed = LONGLONG(ULONGLONG(position.first) | (ULONGLONG(position.second) << 32));
        PostHostStringMessage(calcSource.get(), GetTestServiceId(), Qor::String(text.c_str()), Qor::String(), packed);
    }
}

bool PostHostStringMessage(IUnknown* target, DWORD serviceId, const Qor::String& first, const Qor::String& second,
                           LONGLONG position) {
    IVynClassRegistry* registry = GetVynClassRegistry();
    if (!registry || !target)
        return false;
    ComHolder<IUnknown> created;
    if (FAILED(registry->CreateObject(0, GetTestMessageId(), __uuidof(IVynHostObject), (void**)created.put())) ||
        !created)
        return false;
    ComHolder<IHostStringMessage> message(QueryFace<IHostStringMessage>(created.get()));
    if (!message)
        return false;
    message->SetTexts(first.GetIQorString(), second.GetIQorString(), 0);
    ComHolder<ITrazelMessageTarget> targetFace(QueryFace<ITrazelMessageTarget>(target));
    if (!targetFace)
        return false;
    ComHolder<IUnknown> slotObject;
    targetFace->GetSlot(position, slotObject.put());
    if (ComHolder<ITrazelSlotOpener> opener(QueryFace<ITrazelSlotOpener>(slotObject.get())); opener)
        opener->Open();
    ComHolder<ITrazelMessageService> service;
    if (FAILED(registry->GetService(serviceId, __uuidof(ITrazelMessageService), (void**)service.put())) || !service)
        return false;
    ComHolder<ITrazelMessageSlot> slot;
    if (FAILED(service->OpenSlot(position, targetFace.get(), slot.put())) || !slot)
        return false;
    return slot->Deliver(created.get(), 0xFFFF) == S_OK;
}

LONG ConvertStartTick(LONG tick, LONG record, ITrazelDataAccess* dataObject) {
    ComHolder<ITrazelDataObject> object(QueryFace<ITrazelDataObject>(dataObject));
    if (!object)
        return tick;
    const TrazelPosition position{tick, record};
    TrazelCommentPos hostPosition = 0;
    TrazelPosition back{tick, record};
    if (FAILED(object->ToHostPosition(&position, &hostPosition)) ||
        FAILED(object->FromHostPosition(hostPosition, &back)))
        return tick;
    return back.sample;
}
