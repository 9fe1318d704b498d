// The Vyn framework's core objects: class registry, id registry, subject registry and the global subject,
// message factory, message service and router, and the framework class object that hands them out.
#include "host_state.h"

#include <cstring>
#include <algorithm>
#include <cwchar>

namespace Velmora {

HostState& State() {
    static HostState* state = new HostState; // lives to the end of the process, like the services
    return *state;
}

namespace {

// ---- Id registry ------------------------------------------------------------------------------------------------

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

class IdRegistryImpl final : public IVynIdRegistry, public HostRefCount {
public:
    IdRegistryImpl() {
        // The host's own GUIDs have fixed indexes; every other GUID gets the next free one at its first request.
        const GUID fixed[] = {GUID_4EC14960,       GUID_3A7D80F0, GUID_C203FC30,
                              GUID_A01E0F88,       GUID_FA80FC3E, GUID_BE34F202,
                              GUID_87D10240,       GUID_VynUnits, GUID_CompositeCalcEnumType,
                              GUID_ChildDataClass, GUID_DataPad};
        WORD index = 0x0101;
        for (const GUID& g : fixed)
            Assign(g, index++);
        next_ = 0x0201;
    }

    VELMORA_COM_IMPL(IdRegistryImpl, IVynIdRegistry)

    HRESULT GetGuidIndex(const GUID* guid, WORD* index) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        ++State().idCalls;
        if (!guid || !index)
            return E_POINTER;
        if (State().idFailing)
            return E_FAIL;
        *index = IndexOf(*guid);
        return S_OK;
    }
    HRESULT GetValueText(DWORD, DWORD value, IQorString** text) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        WORD index = WORD(value >> 16);
        auto it = guids_.find(index);
        if (it == guids_.end())
            return ReturnString(std::to_wstring(value), text);
        wchar_t buf[64];
        StringFromGUID2(it->second, buf, 64);
        return ReturnString(std::wstring(buf) + L"|" + std::to_wstring(value & 0xFFFF), text);
    }
    HRESULT GetValueFromText(DWORD, IQorString* text, IUnknown** value) override;
    HRESULT GetGuidOfIndex(WORD index, GUID* guid) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        if (!guid)
            return E_POINTER;
        auto it = guids_.find(index);
        if (it == guids_.end())
            return E_INVALIDARG;
        *guid = it->second;
        return S_OK;
    }

    WORD IndexOf(const GUID& guid) {
        auto it = indexes_.find(guid);
        if (it != indexes_.end())
            return it->second;
        WORD index = next_++;
        Assign(guid, index);
        return index;
    }

private:
    void Assign(const GUID& guid, WORD index) {
        indexes_[guid] = index;
        guids_[index] = guid;
    }
    std::map<GUID, WORD, GuidLess> indexes_;
    std::map<WORD, GUID> guids_;
    WORD next_;
};

class ValueObject final : public IVynValue, public HostRefCount {
public:
    explicit ValueObject(DWORD value) : value_(value) {}
    VELMORA_COM_IMPL(ValueObject, IVynValue)
    HRESULT GetValue(DWORD* value) override { return ReturnValue(value, value_); }

private:
    DWORD value_;
};

HRESULT IdRegistryImpl::GetValueFromText(DWORD, IQorString* text, IUnknown** value) {
    if (!value)
        return E_POINTER;
    *value = nullptr;
    std::wstring t = TextOf(text);
    DWORD v = 0;
    size_t bar = t.find(L'|');
    if (!t.empty() && t[0] == L'{' && bar != std::wstring::npos) {
        GUID g{};
        if (FAILED(CLSIDFromString(t.substr(0, bar).c_str(), &g)))
            return E_INVALIDARG;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        v = (DWORD(IndexOf(g)) << 16) | (DWORD(std::wcstoul(t.c_str() + bar + 1, nullptr, 10)) & 0xFFFF);
    } else {
        wchar_t* end = nullptr;
        v = DWORD(std::wcstoul(t.c_str(), &end, 0));
        if (t.empty() || (end && *end))
            return E_INVALIDARG;
    }
    *value = new ValueObject(v);
    return S_OK;
}

IdRegistryImpl& TheIdRegistry() {
    static IdRegistryImpl* registry = new IdRegistryImpl;
    return *registry;
}

// ---- Subject registry and the global subject ------------------------------------------------------------------

class SubjectRegistryImpl final : public IVynSubjectRegistry, public HostRefCount {
public:
    VELMORA_COM_IMPL(SubjectRegistryImpl, IVynSubjectRegistry)

    HRESULT Attach(ISubject* subject, IObserver* observer) override {
        if (!subject || !observer)
            return E_POINTER;
        {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            auto& list = State().subjects[subject];
            for (const auto& a : list)
                if (a.observer == observer && a.all)
                    return S_FALSE;
            list.push_back({observer, true, 0});
        }
        // The observer learns of its subject once it is attached; notifications reach it only for the ids it then
        // attaches for.
        observer->Subscribed(subject);
        return S_OK;
    }
    HRESULT Detach(ISubject* subject, IObserver* observer) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        auto it = State().subjects.find(subject);
        if (it == State().subjects.end())
            return S_FALSE;
        auto& list = it->second;
        size_t before = list.size();
        std::erase_if(list, [&](const HostState::Attachment& a) { return a.observer == observer; });
        return list.size() != before ? S_OK : S_FALSE;
    }
    HRESULT Notify(ISubject* subject, DWORD id, void* data) override {
        std::vector<IObserver*> targets;
        {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            State().notifications.push_back({subject, id, data});
            auto it = State().subjects.find(subject);
            if (it != State().subjects.end())
                for (const auto& a : it->second)
                    if (!a.all && a.id == id && std::find(targets.begin(), targets.end(), a.observer) == targets.end())
                        targets.push_back(a.observer);
        }
        // An observer that detaches another during the notification is not called afterwards.
        for (IObserver* observer : targets)
            if (StillAttached(subject, observer))
                observer->Notify(subject, id, 0, data);
        return S_OK;
    }
    HRESULT AttachForId(ISubject* subject, IObserver* observer, DWORD id, DWORD) override {
        if (!subject || !observer)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        auto& list = State().subjects[subject];
        for (const auto& a : list)
            if (a.observer == observer && !a.all && a.id == id)
                return S_FALSE;
        list.push_back({observer, false, id});
        return S_OK;
    }
    HRESULT ForgetSubject(ISubject* subject) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        return State().subjects.erase(subject) ? S_OK : S_FALSE;
    }
    HRESULT ForgetObserver(IObserver* observer) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        for (auto& [subject, list] : State().subjects)
            std::erase_if(list, [&](const HostState::Attachment& a) { return a.observer == observer; });
        return S_OK;
    }

private:
    static bool StillAttached(ISubject* subject, IObserver* observer) {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        auto it = State().subjects.find(subject);
        if (it == State().subjects.end())
            return false;
        for (const auto& a : it->second)
            if (a.observer == observer)
                return true;
        return false;
    }
};

class GlobalSubjectImpl final : public ISubject, public HostRefCount {
public:
    VELMORA_COM_IMPL(GlobalSubjectImpl, ISubject)
    HRESULT Notify(DWORD id, void* data) override { return SubjectRegistry()->Notify(this, id, data); }
    HRESULT Attach(IObserver* observer) override { return SubjectRegistry()->Attach(this, observer); }
    HRESULT Detach(IObserver* observer) override { return SubjectRegistry()->Detach(this, observer); }
    HRESULT AttachForId(IObserver* observer, DWORD id, DWORD x) override {
        return SubjectRegistry()->AttachForId(this, observer, id, x);
    }
};

// ---- Messages -----------------------------------------------------------------------------------------------------

class HostMessage final : public IMessage, public IVynMessageData, public HostRefCount {
public:
    HostMessage(DWORD id, DWORD flags, IUnknown* parameter, std::vector<BYTE> data)
        : id_(id), flags_(flags), parameter_(parameter), data_(std::move(data)) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        return QueryFaces<HostMessage, IMessage, IPersistObject, IVynMessageData>(this, iid, out);
    }
    VELMORA_REFCOUNT_IMPL

    HRESULT LoadObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SaveObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetTypeId(DWORD* typeId) override { return ReturnValue(typeId, id_); }
    HRESULT GetId(DWORD* id) override { return ReturnValue(id, id_); }
    HRESULT GetFlags(DWORD* flags) override { return ReturnValue(flags, flags_); }
    HRESULT Clone(IMessage** copy) override {
        if (!copy)
            return E_POINTER;
        auto* m = new HostMessage(id_, flags_, parameter_.get(), data_);
        m->sender_ = sender_;
        *copy = m;
        return S_OK;
    }
    HRESULT GetPayload(ULONG_PTR* payload) override {
        return ReturnValue(payload, data_.size() >= 4
                                        ? ULONG_PTR(data_[0] | data_[1] << 8 | data_[2] << 16 | DWORD(data_[3]) << 24)
                                        : 0);
    }
    HRESULT SetSender(ULONG_PTR sender) override {
        sender_ = sender;
        return S_OK;
    }
    HRESULT IsSender(ULONG_PTR sender, VARIANT_BOOL* result) override {
        return ReturnValue(result, sender == sender_ ? VARIANT_TRUE : VARIANT_FALSE);
    }
    HRESULT GetData(const BYTE** data, DWORD* size) override {
        if (data)
            *data = data_.data();
        if (size)
            *size = DWORD(data_.size());
        return S_OK;
    }
    HRESULT GetParameter(IUnknown** parameter) override {
        if (!parameter)
            return E_POINTER;
        *parameter = parameter_.get();
        if (*parameter)
            (*parameter)->AddRef();
        return S_OK;
    }

private:
    DWORD id_;
    DWORD flags_;
    Ref<IUnknown> parameter_;
    std::vector<BYTE> data_;
    ULONG_PTR sender_ = 0;
};

class MessageServiceImpl final : public IVynMessageService, public HostRefCount {
public:
    VELMORA_COM_IMPL(MessageServiceImpl, IVynMessageService)
    HRESULT CreateMessage(DWORD id, DWORD flags, IUnknown* parameter, BOOL hasParameter, DWORD, const void* dataBlock,
                          IMessage** message) override {
        if (!message)
            return E_POINTER;
        std::vector<BYTE> data;
        if (dataBlock) {
            DWORD size;
            std::memcpy(&size, dataBlock, 4);
            const BYTE* bytes = static_cast<const BYTE*>(dataBlock) + 4;
            data.assign(bytes, bytes + size);
        }
        {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            State().created.push_back({id, flags, data, hasParameter != FALSE});
        }
        *message = new HostMessage(id, flags, hasParameter ? parameter : nullptr, std::move(data));
        return S_OK;
    }
};

class MessageRouterImpl final : public IVynMessageRouter, public HostRefCount {
public:
    VELMORA_COM_IMPL(MessageRouterImpl, IVynMessageRouter)
    HRESULT Route(IMessage* message, ULONG_PTR target) override {
        if (!message || !target)
            return E_INVALIDARG;
        DWORD id = 0, flags = 0;
        message->GetId(&id);
        message->GetFlags(&flags);
        size_t slot;
        {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            slot = State().routed.size();
            State().routed.push_back({id, flags, target, E_PENDING});
        }
        // Delivery is synchronous: the target's handlers have run when Route returns.
        ULONG handled = reinterpret_cast<IMessageHandler*>(target)->Handle(message);
        HRESULT result = handled ? S_OK : S_FALSE;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        if (slot < State().routed.size())
            State().routed[slot].result = result;
        return result;
    }
};

class MessageFactoryImpl final : public IMessageFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(MessageFactoryImpl, IMessageFactory)
    HRESULT Register(DWORD, IMsgIdMessageClassObject* classObject) override {
        if (!classObject)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().messageClasses.emplace_back(classObject);
        return S_OK;
    }
};

// ---- Class registry -------------------------------------------------------------------------------------------------

class ClassRegistryImpl final : public IVynClassRegistry, public HostRefCount {
public:
    VELMORA_COM_IMPL(ClassRegistryImpl, IVynClassRegistry)
    HRESULT Register(IUnknown* classObject) override {
        if (!classObject)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().classObjects.emplace_back(classObject);
        return S_OK;
    }
    HRESULT GetService(DWORD serviceId, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        IUnknown* service;
        {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            ++State().serviceLookups[serviceId];
            if (State().serviceOff[serviceId])
                return E_NOINTERFACE;
            service = ServiceFor(serviceId);
        }
        if (!service)
            return E_NOINTERFACE;
        return service->QueryInterface(iid, out);
    }
    HRESULT CreateObject(DWORD, DWORD classId, REFIID iid, void** out) override;
    HRESULT Unregister(IUnknown* classObject) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        auto& list = State().classObjects;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == classObject) {
                list.erase(it);
                return S_OK;
            }
        return S_FALSE;
    }
};

// ---- The framework class object -----------------------------------------------------------------------------------

class FrameworkObject final : public IUnknown, public HostRefCount {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        IUnknown* face = nullptr;
        if (iid == __uuidof(IUnknown))
            face = this;
        else if (iid == __uuidof(IVynClassRegistry))
            face = ClassRegistry();
        else if (iid == __uuidof(IVynIdRegistry))
            face = IdRegistry();
        else if (iid == __uuidof(IVynSubjectRegistry))
            face = SubjectRegistry();
        else if (iid == __uuidof(ISubject))
            face = GlobalSubject();
        else if (iid == __uuidof(IMessageFactory))
            face = MessageFactory();
        else if (iid == __uuidof(IVynMessageRouter))
            face = MessageRouter();
        if (!face)
            return E_NOINTERFACE;
        face->AddRef();
        *out = face;
        return S_OK;
    }
    VELMORA_REFCOUNT_IMPL
};

} // namespace

IUnknown* NewSelectionMessage(); // recording.cpp

HRESULT ClassRegistryImpl::CreateObject(DWORD, DWORD classId, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (classId != ((DWORD(IndexOfGuid(GUID_C203FC30)) << 16) | 20))
        return REGDB_E_CLASSNOTREG;
    IUnknown* object = NewSelectionMessage();
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

WORD IndexOfGuid(const GUID& guid) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return TheIdRegistry().IndexOf(guid);
}

IVynIdRegistry* IdRegistry() { return &TheIdRegistry(); }
IVynClassRegistry* ClassRegistry() {
    static auto* object = new ClassRegistryImpl;
    return object;
}
IVynSubjectRegistry* SubjectRegistry() {
    static auto* object = new SubjectRegistryImpl;
    return object;
}
ISubject* GlobalSubject() {
    static auto* object = new GlobalSubjectImpl;
    return object;
}
IMessageFactory* MessageFactory() {
    static auto* object = new MessageFactoryImpl;
    return object;
}
IVynMessageRouter* MessageRouter() {
    static auto* object = new MessageRouterImpl;
    return object;
}
IVynMessageService* MessageService() {
    static auto* object = new MessageServiceImpl;
    return object;
}
IUnknown* FrameworkClassObject() {
    static auto* object = new FrameworkObject;
    return object;
}

} // namespace Velmora

// The framework library's class object, as "Vyn.dll" exports it for hosts that start it themselves.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid == CLSID_VynFrameWork)
        return Velmora::FrameworkClassObject()->QueryInterface(iid, out);
    if (clsid == CLSID_TrazelApplication)
        return Velmora::ApplicationObject()->QueryInterface(iid, out);
    if (clsid == CLSID_VynUnitTestRegistry)
        return Velmora::UnitTestRegistryObject()->QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}
