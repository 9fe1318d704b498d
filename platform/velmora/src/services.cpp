// Services of the class registry: command lists and the command factory (the menu), progress windows, units,
// display settings, the clipboard service and the combined-enumerator factory.
#include "host_state.h"

#include <algorithm>
#include <cmath>

namespace Velmora {
namespace {

// ---- Menu ---------------------------------------------------------------------------------------------------------

class HostCommand final : public IVynCommand, public HostRefCount {
public:
    explicit HostCommand(VelmoraTest::CommandInfo info) : info_(std::move(info)) {}
    VELMORA_COM_IMPL(HostCommand, IVynCommand)
    HRESULT GetText(IQorString** text) override { return ReturnString(info_.text, text); }
    HRESULT GetCommandId(DWORD* id) override { return ReturnValue(id, info_.commandId); }
    const VelmoraTest::CommandInfo& Info() const { return info_; }

private:
    VelmoraTest::CommandInfo info_;
};

class HostCommandList final : public IVynCommandList, public HostRefCount {
public:
    explicit HostCommandList(const GUID& type) : type_(type) {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().commandLists[type_].clear(); // the newest list of a type is the menu
    }
    VELMORA_COM_IMPL(HostCommandList, IVynCommandList)
    HRESULT Add(IVynCommand* command) override {
        if (!command)
            return S_FALSE;
        commands_.emplace_back(command);
        // Our own factory's commands carry their description; a foreign command is listed by its text.
        VelmoraTest::CommandInfo info{};
        if (auto* own = dynamic_cast<HostCommand*>(command)) {
            info = own->Info();
        } else {
            IQorString* text = nullptr;
            command->GetText(&text);
            info.text = TextOf(text);
            SafeRelease(text);
        }
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().commandLists[type_].push_back(info);
        return S_OK;
    }
    HRESULT GetCount(DWORD* count) override { return ReturnValue(count, DWORD(commands_.size())); }
    HRESULT GetItem(DWORD index, IVynCommand** command) override {
        if (!command)
            return E_POINTER;
        *command = nullptr;
        if (index >= commands_.size())
            return E_INVALIDARG;
        *command = commands_[index].get();
        (*command)->AddRef();
        return S_OK;
    }

private:
    GUID type_;
    std::vector<Ref<IVynCommand>> commands_;
};

class CommandListServiceImpl final : public IVynCommandListService, public HostRefCount {
public:
    VELMORA_COM_IMPL(CommandListServiceImpl, IVynCommandListService)
    HRESULT CreateList(const GUID* type, IVynCommandHandler*, IUnknown*, IVynCommandList** list) override {
        if (!list)
            return E_POINTER;
        *list = nullptr;
        if (!type)
            return E_INVALIDARG;
        *list = new HostCommandList(*type);
        return S_OK;
    }
};

class CommandFactoryImpl final : public IVynCommandFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(CommandFactoryImpl, IVynCommandFactory)
    HRESULT CreateMenuItem(DWORD, IQorString* text, IQorString* name, DWORD, DWORD, DWORD, IQorString* groupText, DWORD,
                           DWORD, DWORD kind, DWORD, DWORD, DWORD order, IVynCommand** command) override {
        if (!command)
            return E_POINTER;
        VelmoraTest::CommandInfo info{};
        info.menuItem = true;
        info.text = TextOf(text);
        info.name = TextOf(name);
        info.groupText = TextOf(groupText);
        info.kind = kind;
        info.order = order;
        *command = new HostCommand(info);
        return S_OK;
    }
    HRESULT CreateCommand(DWORD commandId, HINSTANCE, UINT textId, IQorString* path, UINT, IQorString* key, IQorString*,
                          DWORD flags, DWORD, DWORD, IVynCommand** command) override {
        if (!command)
            return E_POINTER;
        VelmoraTest::CommandInfo info{};
        info.commandId = commandId;
        info.textId = textId;
        info.path = TextOf(path);
        info.key = TextOf(key);
        info.flags = flags;
        *command = new HostCommand(info);
        return S_OK;
    }
};

// ---- Progress -------------------------------------------------------------------------------------------------------

class HostProgress final : public IVynProgress, public HostRefCount {
public:
    explicit HostProgress(size_t slot) : slot_(slot) {}
    VELMORA_COM_IMPL(HostProgress, IVynProgress)
    HRESULT SetText(IQorString* text) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        Info().text = TextOf(text);
        return S_OK;
    }
    HRESULT SetButtonText(DWORD, IQorString* text) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        Info().buttonTexts.push_back(TextOf(text));
        return S_OK;
    }
    LONG SetPosition(LONG percent) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        Info().positions.push_back(percent);
        int stopAfter = State().progressStopAfter;
        return stopAfter >= 0 && int(Info().positions.size()) >= stopAfter ? 1 : 0;
    }

private:
    VelmoraTest::ProgressInfo& Info() { return State().progress[slot_]; }
    size_t slot_;
};

class ProgressServiceImpl final : public IVynProgressService, public HostRefCount {
public:
    VELMORA_COM_IMPL(ProgressServiceImpl, IVynProgressService)
    HRESULT CreateProgress(DWORD, IQorString* title, IQorString* text, IQorString*, DWORD,
                           IVynProgress** progress) override {
        if (!progress)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().progress.push_back({TextOf(title), TextOf(text), {}, {}});
        *progress = new HostProgress(State().progress.size() - 1);
        return S_OK;
    }
};

// ---- Units ----------------------------------------------------------------------------------------------------------

class HostUnitName final : public IUnitName, public HostRefCount {
public:
    HostUnitName(DWORD code, std::wstring text) : code_(code), text_(std::move(text)) {}
    VELMORA_COM_IMPL(HostUnitName, IUnitName)
    HRESULT GetText(IQorString** text) override { return ReturnString(text_, text); }
    HRESULT GetPrefixCode(DWORD* code) override { return ReturnValue(code, code_); }

private:
    DWORD code_;
    std::wstring text_;
};

class UnitServiceImpl final : public IVynUnitService, public HostRefCount {
public:
    VELMORA_COM_IMPL(UnitServiceImpl, IVynUnitService)
    HRESULT MakeUnit(DWORD, const VynUnitRecord*, IQorString* text, DWORD, DWORD, IUnknown** unit) override {
        if (!unit)
            return E_POINTER;
        *unit = static_cast<IUnitName*>(new HostUnitName(1, TextOf(text)));
        return S_OK;
    }
    HRESULT CreateUnitName(DWORD prefixCode, IQorString* text, DWORD, IUnitName** name) override {
        if (!name)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().unitNames.push_back({prefixCode, TextOf(text)});
        *name = new HostUnitName(prefixCode, TextOf(text));
        return S_OK;
    }
};

// ---- Display settings -----------------------------------------------------------------------------------------------

class DisplayProperty final : public IVynDisplayProperty, public HostRefCount {
public:
    DisplayProperty(DWORD id, LONG value) : id_(id), value_(value) {}
    VELMORA_COM_IMPL(DisplayProperty, IVynDisplayProperty)
    HRESULT GetId(DWORD* id) override { return ReturnValue(id, id_); }
    HRESULT GetValue(LONG* value) override { return ReturnValue(value, value_); }

private:
    DWORD id_;
    LONG value_;
};

// The host's palette: a grey ramp, so that its colours are told apart from the module's tables.
class HostPalette final : public ITrazelColourPalette, public HostRefCount {
public:
    VELMORA_COM_IMPL(HostPalette, ITrazelColourPalette)
    COLORREF ColourOfIndex(WORD index) override {
        BYTE level = BYTE((index * 16) & 0xFF);
        return RGB(level, level, level);
    }
};

class DisplaySettingsImpl final : public IVynDisplaySettingsService, public IVynPropertyReader, public HostRefCount {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out && iid == uuidof<ITrazelColourPalette>()) {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            if (!State().hostPalette) {
                *out = nullptr;
                return E_NOINTERFACE;
            }
            static HostPalette* palette = new HostPalette;
            palette->AddRef();
            *out = static_cast<ITrazelColourPalette*>(palette);
            return S_OK;
        }
        return QueryFaces<DisplaySettingsImpl, IVynDisplaySettingsService, IVynPropertyReader>(this, iid, out);
    }
    VELMORA_REFCOUNT_IMPL

    HRESULT GetProperty(DWORD propertyId, DWORD, IUnknown** property) override {
        if (!property)
            return E_POINTER;
        *property = nullptr;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        auto it = State().displayProperties.find(propertyId);
        if (it == State().displayProperties.end())
            return E_INVALIDARG;
        *property = new DisplayProperty(propertyId, it->second);
        return S_OK;
    }
    HRESULT ReadNumber(IUnknown* property, DWORD* value) override { return Read(property, value); }
    HRESULT ReadFlag(IUnknown* property, DWORD* value) override { return Read(property, value); }
    HRESULT ReadStyle(IUnknown* property, DWORD* value) override { return Read(property, value); }

private:
    static HRESULT Read(IUnknown* property, DWORD* value) {
        if (!property || !value)
            return E_POINTER;
        IVynDisplayProperty* p = nullptr;
        if (FAILED(property->QueryInterface(uuidof<IVynDisplayProperty>(), (void**)&p)))
            return E_INVALIDARG;
        LONG v = 0;
        p->GetValue(&v);
        p->Release();
        *value = DWORD(v);
        return S_OK;
    }
};

class ClipboardServiceImpl final : public IVynClipboardService, public HostRefCount {
public:
    VELMORA_COM_IMPL(ClipboardServiceImpl, IVynClipboardService)
    HRESULT PrepareCopy(DWORD) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        ++State().clipboardPreparations;
        return S_OK;
    }
};

// ---- Combined enumerators -------------------------------------------------------------------------------------------

// Combines the channel enumerators that a module hands over: each item block holds whole frames, one sample of
// every channel in the order given, from the start sample up to the end time (when the source tells the record's
// sample interval) and up to the end of the shortest channel.
class CombinedEnumerator final : public IVynCombinedEnumerator, public IVynEnumeratorEx, public HostRefCount {
public:
    explicit CombinedEnumerator(ITrazelEnumSource* source) : source_(source) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return QueryFaces<CombinedEnumerator, IVynCombinedEnumerator, IVynEnumeratorEx>(this, iid, out);
    }
    VELMORA_REFCOUNT_IMPL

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
        pending_.assign(count, {});
        for (DWORD i = 0; i < count; ++i) {
            Ref<ITrazelReader> reader;
            if (enumerators[i])
                enumerators[i]->QueryInterface(uuidof<ITrazelReader>(), (void**)reader.put());
            channels_.push_back(reader);
        }
        sample_ = 0;
        delivered_ = 0;
        limit_ = -1;
        return S_OK;
    }
    HRESULT StartSample(LONG startSample) override {
        sample_ = startSample;
        delivered_ = 0;
        limit_ = FramesBeforeEndTime(startSample);
        return S_OK;
    }
    HRESULT Stop() override {
        channels_.clear();
        pending_.clear();
        return S_OK;
    }
    // count is the room in items; only whole frames are handed out.
    HRESULT Next(DWORD count, float* items, DWORD* fetched) override {
        if (fetched)
            *fetched = 0;
        const size_t n = channels_.size();
        if (n == 0)
            return S_FALSE;
        if (!items && count)
            return E_POINTER;
        size_t frames = count / n;
        if (count && frames == 0)
            return E_INVALIDARG;
        if (limit_ >= 0)
            frames = std::min<size_t>(frames, size_t(limit_ - delivered_));
        for (size_t c = 0; c < n && frames; ++c) {
            if (!channels_[c])
                return S_FALSE;
            std::vector<float>& pending = pending_[c];
            while (pending.size() < frames) {
                float chunk[256];
                DWORD got = 0;
                DWORD want = DWORD(std::min<size_t>(frames - pending.size(), 256));
                if (FAILED(channels_[c]->Read(want, chunk, &got)) || got == 0)
                    break;
                pending.insert(pending.end(), chunk, chunk + std::min(got, want));
            }
            frames = std::min(frames, pending.size());
        }
        for (size_t f = 0; f < frames; ++f)
            for (size_t c = 0; c < n; ++c)
                items[f * n + c] = pending_[c][f];
        for (auto& pending : pending_)
            pending.erase(pending.begin(), pending.begin() + ptrdiff_t(frames));
        delivered_ += LONGLONG(frames);
        if (fetched)
            *fetched = DWORD(frames * n);
        return frames ? S_OK : S_FALSE;
    }
    HRESULT GetPosition(LONG* sample, LONG* record) override {
        if (sample)
            *sample = LONG(sample_ + delivered_);
        if (record)
            *record = record_;
        return S_OK;
    }

private:
    // Samples i of the record with i * interval < endTime, counted from the start; -1 when there is no limit.
    LONGLONG FramesBeforeEndTime(LONG startSample) const {
        Ref<ITrazelDataObject> data;
        double interval = 0;
        if (!source_ || FAILED(source_->QueryInterface(uuidof<ITrazelDataObject>(), (void**)data.put())) ||
            FAILED(data->GetSampleInterval(record_, &interval)) || !(interval > 0) || !(endTime_ >= 0))
            return -1;
        double x = endTime_ / interval;
        double nearest = std::round(x);
        double end = std::fabs(x - nearest) < 1e-9 * std::max(1.0, x) ? nearest : std::ceil(x);
        return std::max<LONGLONG>(0, LONGLONG(end) - startSample);
    }

    Ref<ITrazelEnumSource> source_;
    std::wstring expression_;
    LONG record_ = 0;
    LONG sample_ = 0;
    double endTime_ = 0;
    DWORD flags_ = 0;
    std::vector<Ref<ITrazelReader>> channels_;
    std::vector<std::vector<float>> pending_;
    LONGLONG delivered_ = 0;
    LONGLONG limit_ = -1;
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

IUnknown* InnerObjectFactory(DWORD serviceId); // inner_objects.cpp
IUnknown* DragScaleFactoryService();           // drag_scale_control.cpp

IUnknown* ServiceFor(DWORD serviceId) {
    static auto* commandLists = new CommandListServiceImpl;
    static auto* commandFactory = new CommandFactoryImpl;
    static auto* progress = new ProgressServiceImpl;
    static auto* units = new UnitServiceImpl;
    static auto* display = new DisplaySettingsImpl;
    static auto* clipboard = new ClipboardServiceImpl;
    static auto* enumerators = new EnumeratorFactoryImpl;
    switch (serviceId) {
    case VYN_SERVICE_MESSAGE:
        return MessageService();
    case VYN_SERVICE_DISPLAY_SETTINGS:
        return static_cast<IVynDisplaySettingsService*>(display);
    case VYN_SERVICE_COMMAND_FACTORY:
        return commandFactory;
    case VYN_SERVICE_COMMAND_LIST:
        return commandLists;
    case VYN_SERVICE_CLIPBOARD:
        return clipboard;
    case VYN_SERVICE_VIEW_CLASS_FACTORY:
    case VYN_SERVICE_DOCUMENT_FACTORY:
    case VYN_SERVICE_DOC_CLASS_FACTORY:
        return InnerObjectFactory(serviceId);
    default:
        break;
    }
    if (serviceId == DWORD(IndexOfGuid(GUID_VynUnits)) << 16)
        return units;
    if (serviceId == ((DWORD(IndexOfGuid(GUID_C203FC30)) << 16) | 16))
        return progress;
    if (serviceId == DWORD(IndexOfGuid(GUID_CompositeCalcEnumType)) << 16)
        return enumerators;
    if (serviceId == ((DWORD(IndexOfGuid(GUID_C203FC30)) << 16) | 9))
        return DragScaleFactoryService();
    return nullptr;
}

} // namespace Velmora
