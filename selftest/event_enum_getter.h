// ExtLib::EventEnumDataGetter: opens the host's event enumerators over a data object and reads whole records
// through them; and the common set-up of the enumerator checks.
#pragma once

#include <string>
#include <vector>

#include "host/enum_getter_base.h"
#include "selftest/com_holder.h"

namespace ExtLib {

class EventEnumDataGetter : public EnumGetterBase {
public:
    // Mode 0 is online (the getter hears of new data and of the end of a record; on the end it calls the
    // callback first, then ends its enumeration), mode 1 offline.
    EventEnumDataGetter(ITrazelDataAccess* source, int mode);
    EventEnumDataGetter(ITrazelDataAccess* source, const boost::function<void()>& callback, int mode);

    // The source's end time of a record; -1.0 without a source.
    double RecordEndTime(LONG record) const;

    // Every item of a record, from its start; false when no enumeration could be opened, Next failed or the
    // enumerator would not come to an end. The enumeration is ended either way.
    template <class T> bool GetRecordData(LONG record, std::vector<T>& out);

private:
    // Enough for any record these checks make; an enumerator that hands out more is not coming to an end.
    static constexpr size_t kMaxItems = size_t(1) << 22;
};

template <class T> bool EventEnumDataGetter::GetRecordData(LONG record, std::vector<T>& out) {
    constexpr DWORD kItems = 100;
    T buffer[kItems] = {};
    out.clear();
    if (!BeginEnumeration(0, record, RecordEndTime(record)))
        return false;
    ComHolder<IEventEnumEx> enumerator;
    GetEnumeratorEx(enumerator.put());
    if (!enumerator) {
        Stop();
        return false;
    }
    out.reserve(kItems);
    size_t count = 0;
    DWORD returned = 0;
    LONG nut = 0;
    HRESULT hr = enumerator->Next(DWORD(sizeof buffer), kRecordEndOffset, buffer, &returned, &nut);
    // A failing Next ends the reading: its count describes nothing.
    while (SUCCEEDED(hr) && returned > 0 && returned <= kItems && count <= kMaxItems) {
        out.insert(out.end(), buffer, buffer + returned);
        count += returned;
        hr = enumerator->Next(DWORD(sizeof buffer), kRecordEndOffset, buffer, &returned, &nut);
    }
    const bool complete = SUCCEEDED(hr) && returned <= kItems && count <= kMaxItems && out.size() == count;
    enumerator.Reset();
    Stop();
    return complete;
}

} // namespace ExtLib

// Hands each set-up text to the data object's calculation source, in order, before a check runs.
void PostSetupTexts(const std::vector<std::wstring>& texts, ITrazelDataAccess* dataObject);
// Posts two texts to the host's message slot of a target at a position; true when the slot took them.
bool PostHostStringMessage(IUnknown* target, DWORD serviceId, const Qor::String& first, const Qor::String& second,
                           LONGLONG position);
WORD GetEnumCheckTypeGuidIndex();
DWORD GetTestServiceId();
DWORD GetTestMessageId();
// A start tick in the form a filling enumerator takes, through the data object's two position conversions.
LONG ConvertStartTick(LONG tick, LONG record, ITrazelDataAccess* dataObject);
