// Fix-up, lookup and dispatch of event tables, and the two carriers of the host's event faces.
#include "host/event_table.h"

#include "host/host_accessors.h"
#include "host/msg_id.h"

#include <algorithm>
#include <vector>

// ---- Triggers and actions ---------------------------------------------------------------------------------------

bool CommandTrigger::accepts(const EventTableEntry& entry) const {
    if (entry.maskOrRange == 0)
        return DWORD(entry.id) == id_;
    if (entry.maskOrRange == 1)
        return DWORD(entry.id) <= id_ && id_ < DWORD(entry.rangeEnd);
    return false;
}

bool MsgEventTrigger::accepts(const EventTableEntry& entry) const {
    DWORD mask = DWORD(entry.maskOrRange) | 0xFFFF0000u;
    return (id_ & mask) == (DWORD(entry.id) & mask);
}

void RegisterAction::apply(const EventTableEntry& entry) {
    if (entry.kind == EVK_NOTIFY && subject_)
        subject_->AttachForId(observer_, DWORD(entry.id), 0);
}

// ---- Tables -------------------------------------------------------------------------------------------------------

namespace {
DWORD CallGetter(ULONG_PTR getter) { return getter ? reinterpret_cast<VynIdGetter>(getter)() : 0; }
} // namespace

namespace {
// Resolved ids of an unfixed table are no getters any more; a table fixed up again needs them back, so a table
// whose fix-up met a failing id registry keeps its getters here until a fix-up succeeds.
struct GetterCopy {
    EventTableEntry* table;
    std::vector<std::pair<ULONG_PTR, ULONG_PTR>> getters;
};
std::vector<GetterCopy>& GetterCopies() {
    static std::vector<GetterCopy> copies;
    return copies;
}

// Subscriptions made while a table of the handler could not be fixed up: attached for ids built without the
// registry's index, they are made again once a table that failed is fixed up.
struct PendingSubscription {
    VynEventHandlerBase* handler;
    ISubject* subject;
    IObserver* observer;
};
std::vector<PendingSubscription>& PendingSubscriptions() {
    static std::vector<PendingSubscription> pending;
    return pending;
}

void SubscribePending() {
    static bool running = false;
    if (running || PendingSubscriptions().empty())
        return;
    running = true;
    std::vector<PendingSubscription> pending;
    pending.swap(PendingSubscriptions());
    for (const PendingSubscription& p : pending)
        VynCommandHandler::Subscribe(p.handler, p.subject, p.observer); // pending again when it fails again
    running = false;
}
} // namespace

void FixUpEventTable(EventTableEntry* table) {
    if (table[0].kind == EVK_END) {
        table[0].flags &= BYTE(~EVF_UNFIXED);
        return;
    }
    if (!(table[0].flags & EVF_UNFIXED))
        return; // resolved already: the entries hold ids, not getters
    auto& copies = GetterCopies();
    auto copy = std::find_if(copies.begin(), copies.end(), [&](const GetterCopy& c) { return c.table == table; });
    const bool failedBefore = copy != copies.end();
    if (failedBefore) {
        size_t i = 0;
        for (EventTableEntry* e = table; e->kind != EVK_END; ++e, ++i) {
            e->id = copy->getters[i].first;
            e->rangeEnd = copy->getters[i].second;
        }
    } else {
        GetterCopy saved{table, {}};
        for (EventTableEntry* e = table; e->kind != EVK_END; ++e)
            saved.getters.emplace_back(e->id, e->rangeEnd);
        copies.push_back(std::move(saved));
    }
    // A getter that could not reach the id registry leaves the table unfixed, so the next use tries again
    // instead of keeping ids built from an index that was never given.
    unsigned failuresBefore = MsgIdDetail::FailedFetches();
    for (EventTableEntry* e = table; e->kind != EVK_END; ++e) {
        switch (e->kind) {
        case EVK_EXECUTE:
        case EVK_STATE:
        case EVK_KIND6:
        case EVK_KIND7:
            e->id = CallGetter(e->id);
            if (e->maskOrRange == 1)
                e->rangeEnd = CallGetter(e->rangeEnd);
            break;
        case EVK_NOTIFY:
        case EVK_MESSAGE:
            e->id = CallGetter(e->id);
            break;
        default:
            break;
        }
    }
    if (MsgIdDetail::FailedFetches() != failuresBefore) {
        table[0].flags |= EVF_UNFIXED;
        return;
    }
    table[0].flags &= BYTE(~EVF_UNFIXED);
    // Found again: a getter may have fixed up other tables meanwhile.
    std::erase_if(GetterCopies(), [&](const GetterCopy& c) { return c.table == table; });
    if (failedBefore)
        SubscribePending();
}

void ForgetPendingSubscriptions(const void* party) {
    std::erase_if(PendingSubscriptions(), [&](const PendingSubscription& p) {
        return p.handler == party || p.subject == party || p.observer == party;
    });
}

const EventTableEntry* FindEventTableEntry(EventTableEntry* table, const EventTrigger& trigger) {
    if (table[0].flags & EVF_UNFIXED)
        FixUpEventTable(table);
    BYTE kind = trigger.kind();
    for (const EventTableEntry* e = table; e->kind != EVK_END; ++e)
        if (e->kind == kind && trigger.accepts(*e))
            return e;
    return nullptr;
}

void ForEachEventTableEntry(EventTableEntry* table, TableEntryAction& action) {
    if (table[0].flags & EVF_UNFIXED)
        FixUpEventTable(table);
    for (const EventTableEntry* e = table; e->kind != EVK_END; ++e)
        action.apply(*e);
}

// ---- Dispatch -----------------------------------------------------------------------------------------------------

namespace VynEventDetail {

void NotifyDispatch(ISubject*, void* data, void* object, const EventTableEntry& entry) {
    reinterpret_cast<VynNotifyInvoker>(entry.invoker)(data, object, entry.handler);
}

DWORD MessageDispatch(IMessage* message, void* object, const EventTableEntry& entry) {
    ULONG_PTR payload = 0;
    message->GetPayload(&payload);
    return reinterpret_cast<VynMessageInvoker>(entry.invoker)(payload, object, entry.handler);
}

} // namespace VynEventDetail

VynEventHandlerBase::~VynEventHandlerBase() { ForgetPendingSubscriptions(this); }

const EventTableEntry* VynEventHandlerBase::FindEntry(const EventTrigger&, void**) { return nullptr; }

void VynEventHandlerBase::ForEachEntry(TableEntryAction&) {}

bool VynEventHandlerBase::HandleMessage(IMessage* message) {
    if (!message)
        return false;
    DWORD id = 0, flags = 0;
    message->GetId(&id);
    message->GetFlags(&flags);
    messageFlags = flags;
    void* object = nullptr;
    const EventTableEntry* entry = FindEntry(MsgEventTrigger(id, flags), &object);
    if (!entry)
        return false;
    return reinterpret_cast<VynMessageDispatcher>(entry->dispatcher)(message, object, *entry) == 0;
}

namespace VynCommandHandler {

HRESULT ExecuteCommand(VynEventHandlerBase* handler, DWORD id) {
    void* object = nullptr;
    const EventTableEntry* entry = handler->FindEntry(CommandTrigger(id, EVK_EXECUTE), &object);
    if (!entry)
        return S_FALSE;
    reinterpret_cast<VynExecuteDispatcher>(entry->dispatcher)(id, object, entry->handler);
    return S_OK;
}

HRESULT QueryCommandState(VynEventHandlerBase* handler, DWORD id, IVynCommandState* state) {
    void* object = nullptr;
    if (const EventTableEntry* entry = handler->FindEntry(CommandTrigger(id, EVK_STATE), &object)) {
        reinterpret_cast<VynStateDispatcher>(entry->dispatcher)(id, state, object, entry->handler);
        return S_OK;
    }
    // A command that can be executed but has no state entry is enabled.
    if (handler->FindEntry(CommandTrigger(id, EVK_EXECUTE), &object)) {
        if (state)
            state->SetEnabled(VARIANT_TRUE);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT HandleCommandKind(VynEventHandlerBase* handler, DWORD id, DWORD kind, ULONG_PTR p1, ULONG_PTR p2) {
    // Kinds 2 and 3 have dispatchers of other shapes: execute is answered as such; a state query needs a state
    // object, which this call does not carry.
    if (kind == EVK_EXECUTE)
        return ExecuteCommand(handler, id);
    if (kind != EVK_KIND6 && kind != EVK_KIND7)
        return E_INVALIDARG;
    void* object = nullptr;
    const EventTableEntry* entry = handler->FindEntry(CommandTrigger(id, kind), &object);
    if (!entry)
        return S_FALSE;
    return reinterpret_cast<VynKindDispatcher>(entry->dispatcher)(id, p1, p2, object, entry->handler);
}

void DispatchNotification(VynEventHandlerBase* handler, ISubject* subject, DWORD id, void* data) {
    void* object = nullptr;
    if (const EventTableEntry* entry = handler->FindEntry(ObserverEventTrigger(id), &object))
        reinterpret_cast<VynNotifyDispatcher>(entry->dispatcher)(subject, data, object, *entry);
}

void Subscribe(VynEventHandlerBase* handler, ISubject* subject, IObserver* observer) {
    RegisterAction action(subject, observer);
    unsigned failuresBefore = MsgIdDetail::FailedFetches();
    handler->ForEachEntry(action);
    if (MsgIdDetail::FailedFetches() != failuresBefore && handler && subject && observer)
        PendingSubscriptions().push_back({handler, subject, observer});
}

} // namespace VynCommandHandler

// ---- Proxy --------------------------------------------------------------------------------------------------------

HRESULT VynProxyEventHandlerBase::Execute(DWORD id) {
    return handler ? VynCommandHandler::ExecuteCommand(handler, id) : S_OK;
}

HRESULT VynProxyEventHandlerBase::QueryState(DWORD id, IVynCommandState* state) {
    return handler ? VynCommandHandler::QueryCommandState(handler, id, state) : S_OK;
}

HRESULT VynProxyEventHandlerBase::HandleByKind(DWORD id, DWORD kind, ULONG_PTR p1, ULONG_PTR p2) {
    return handler ? VynCommandHandler::HandleCommandKind(handler, id, kind, p1, p2) : S_OK;
}

HRESULT VynProxyEventHandlerBase::Subscribed(ISubject* subject) {
    if (!handler)
        return S_FALSE;
    VynCommandHandler::Subscribe(handler, subject, static_cast<IObserver*>(this));
    return S_OK;
}

HRESULT VynProxyEventHandlerBase::Notify(ISubject* subject, DWORD id, DWORD, void* data) {
    if (handler)
        VynCommandHandler::DispatchNotification(handler, subject, id, data);
    return S_OK;
}

ULONG VynProxyEventHandlerBase::Handle(IMessage* message) {
    if (!AcceptMessage(message))
        return 0;
    DWORD flags = 0;
    message->GetFlags(&flags);
    if ((flags & VYN_MSGFLAG_NOT_TO_SENDER) && MessageSentBy(message, handler ? handler->SenderValue() : 0))
        return 0;
    if (handler && handler->HandleMessage(message))
        return 1;
    return HandleSubHandlers(message);
}

VynProxyEventHandler::~VynProxyEventHandler() {
    if (linked && linked->proxyObject == this) {
        // The carrier no longer holds a reference it could give back.
        linked->proxy = nullptr;
        linked->proxyObject = nullptr;
    }
    handler = nullptr;
    linked = nullptr;
    ForgetPendingSubscriptions(static_cast<IObserver*>(this));
    if (IVynSubjectRegistry* registry = GetVynSubjectRegistry())
        registry->ForgetObserver(static_cast<IObserver*>(this));
}

HRESULT VynProxyEventHandler::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IMessageHandler) || iid == __uuidof(ISimpleMessageHandler))
        *out = static_cast<IMessageHandler*>(this);
    else if (iid == __uuidof(IVynCommandHandler))
        *out = static_cast<IVynCommandHandler*>(this);
    else if (iid == __uuidof(IObserver))
        *out = static_cast<IObserver*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// ---- VynCppEventHandler -------------------------------------------------------------------------------------------

VynCppEventHandler::VynCppEventHandler() : subjects(8, 8, true, true) {
    auto* own = new VynProxyEventHandler;
    own->AddRef();
    SetProxy(own);
    own->Release(); // SetProxy holds its own reference
}

VynCppEventHandler::~VynCppEventHandler() {
    if (proxyObject) {
        VynProxyEventHandlerBase* p = proxyObject;
        IObserver* face = proxy;
        p->handler = nullptr;
        p->linked = nullptr;
        proxy = nullptr;
        proxyObject = nullptr;
        face->Release();
    }
    subjects.RemoveAll(false);
    sender.Reset();
}

void VynCppEventHandler::SetProxy(VynProxyEventHandlerBase* p) {
    if (proxyObject) {
        VynProxyEventHandlerBase* old = proxyObject;
        IObserver* face = proxy;
        old->handler = nullptr;
        old->linked = nullptr;
        proxy = nullptr;
        proxyObject = nullptr;
        face->Release();
    }
    if (!p)
        return;
    proxy = static_cast<IObserver*>(p);
    proxy->AddRef();
    proxyObject = p;
    p->handler = this;
    p->linked = this;
    IMessageHandler* target = nullptr;
    if (SUCCEEDED(static_cast<IMessageHandler*>(p)->GetTarget(&target))) {
        sender.Reset();
        sender.target = reinterpret_cast<ULONG_PTR>(target);
        sender.targetRef = target; // the reference from GetTarget is the one kept
    }
    unsigned count = subjects.GetCount();
    for (unsigned i = 0; i < count; ++i)
        if (ISubject* subject = subjects.GetAt(i))
            subject->Attach(proxy);
    subjects.RemoveAll(false);
}

void VynCppEventHandler::AddSubject(ISubject* subject) {
    if (!subject)
        return;
    if (proxy)
        subject->Attach(proxy);
    subjects.Append(subject);
}

void VynCppEventHandler::RemoveSubject(ISubject* subject) {
    if (!subject)
        return;
    if (proxy)
        subject->Detach(proxy);
    int index = subjects.IndexOf(subject);
    if (index >= 0)
        subjects.RemoveAt(unsigned(index));
}
