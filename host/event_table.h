// Static event tables: each class that handles host events (commands, command states, subject notifications,
// messages) owns one table of entries naming the kind, the id and the member that handles it. The ids come from
// id getters, resolved at the table's first use; the first matching entry in table order wins, and a class's
// table is searched before its bases'.
#pragma once

#include <windows.h>

#include <cstring>

#include "base/ciarray.h"
#include "base/com_object_root.h"
#include "host/message_handler.h"
#include "velmora.h"

// ---- Entries --------------------------------------------------------------------------------------------------

enum EventKind : BYTE {
    EVK_END = 0,
    EVK_HEADER = 1,
    EVK_EXECUTE = 2,
    EVK_STATE = 3,
    EVK_NOTIFY = 4,
    EVK_MESSAGE = 5,
    EVK_KIND6 = 6,
    EVK_KIND7 = 7,
};
enum : BYTE { EVF_UNFIXED = 2 };

// Any member function of the owning class, kept as its bytes and read back in its own type by the entry's
// dispatcher or invoker (member-function pointers are two words here, whatever the class).
struct VynHandlerPtr {
    alignas(void*) unsigned char bytes[2 * sizeof(void*)];
};
template <class M> VynHandlerPtr StoreHandler(M member) {
    static_assert(sizeof(M) <= sizeof(VynHandlerPtr), "member pointers are two words");
    VynHandlerPtr p{};
    std::memcpy(p.bytes, &member, sizeof member);
    return p;
}
template <class M> M LoadHandler(const VynHandlerPtr& p) {
    M member;
    std::memcpy(&member, p.bytes, sizeof member);
    return member;
}
typedef void (*VynGenericFn)();
typedef DWORD (*VynIdGetter)();

struct EventTableEntry {
    BYTE kind;
    BYTE flags;
    WORD maskOrRange; // commands: 0 one id, 1 a range [id, rangeEnd); messages: low half of the match mask
    ULONG_PTR id;     // an id getter until the fix-up, then the id
    ULONG_PTR rangeEnd;
    DWORD reserved;
    VynGenericFn dispatcher;
    VynGenericFn invoker;
    VynHandlerPtr handler;
};

// Dispatcher shapes, by kind.
typedef void (*VynExecuteDispatcher)(DWORD id, void* object, VynHandlerPtr handler);
typedef void (*VynStateDispatcher)(DWORD id, IVynCommandState* state, void* object, VynHandlerPtr handler);
typedef void (*VynNotifyDispatcher)(ISubject* subject, void* data, void* object, const EventTableEntry& entry);
typedef DWORD (*VynMessageDispatcher)(IMessage* message, void* object, const EventTableEntry& entry);
typedef HRESULT (*VynKindDispatcher)(DWORD id, ULONG_PTR p1, ULONG_PTR p2, void* object, VynHandlerPtr handler);
typedef void (*VynNotifyInvoker)(void* data, void* object, VynHandlerPtr handler);
typedef DWORD (*VynMessageInvoker)(ULONG_PTR payload, void* object, VynHandlerPtr handler);

// ---- Triggers and actions -----------------------------------------------------------------------------------

class EventTrigger {
public:
    virtual ~EventTrigger() = default;
    virtual BYTE kind() const = 0;
    virtual bool accepts(const EventTableEntry& entry) const = 0;
};

class CommandTrigger : public EventTrigger {
public:
    CommandTrigger(DWORD id, DWORD kind) : id_(id), kind_(kind) {}
    BYTE kind() const override { return BYTE(kind_); }
    bool accepts(const EventTableEntry& entry) const override;

private:
    DWORD id_;
    DWORD kind_;
};

class MsgEventTrigger : public EventTrigger {
public:
    MsgEventTrigger(DWORD id, DWORD flags) : id_(id), flags_(flags) {}
    BYTE kind() const override { return EVK_MESSAGE; }
    bool accepts(const EventTableEntry& entry) const override;
    DWORD flags() const { return flags_; }

private:
    DWORD id_;
    DWORD flags_;
};

class ObserverEventTrigger : public EventTrigger {
public:
    explicit ObserverEventTrigger(DWORD id) : id_(id) {}
    BYTE kind() const override { return EVK_NOTIFY; }
    bool accepts(const EventTableEntry& entry) const override { return DWORD(entry.id) == id_; }

private:
    DWORD id_;
};

class TableEntryAction {
public:
    virtual ~TableEntryAction() = default;
    virtual void apply(const EventTableEntry& entry) = 0;
};

// Attaches the observer to the subject for every notification id of the tables it walks.
class RegisterAction : public TableEntryAction {
public:
    RegisterAction(ISubject* subject, IObserver* observer) : subject_(subject), observer_(observer) {}
    void apply(const EventTableEntry& entry) override;

private:
    ISubject* subject_;
    IObserver* observer_;
};

// Resolves the id getters of an unfixed table; a fixed table is left alone. When the id registry fails the
// table stays unfixed and keeps its getters for the next fix-up.
void FixUpEventTable(EventTableEntry* table);
const EventTableEntry* FindEventTableEntry(EventTableEntry* table, const EventTrigger& trigger);
// Applies the action to every entry from the header up to the terminator (fixing the table up first).
void ForEachEventTableEntry(EventTableEntry* table, TableEntryAction& action);

// ---- Owners of tables -----------------------------------------------------------------------------------------

class VynEventHandlerBase {
public:
    virtual ~VynEventHandlerBase();
    // The first matching entry of the class's tables; *object is the object its handler is called on.
    virtual const EventTableEntry* FindEntry(const EventTrigger& trigger, void** object);
    virtual void ForEachEntry(TableEntryAction& action);
    // Table dispatch of a message: true when an entry handled it (its handler returned 0).
    virtual bool HandleMessage(IMessage* message);
    // The value of the sender through which this handler sends (0 when it has none).
    virtual ULONG_PTR SenderValue() const { return 0; }

    DWORD messageFlags = 0;
};

namespace VynCommandHandler {
HRESULT ExecuteCommand(VynEventHandlerBase* handler, DWORD id);
HRESULT QueryCommandState(VynEventHandlerBase* handler, DWORD id, IVynCommandState* state);
HRESULT HandleCommandKind(VynEventHandlerBase* handler, DWORD id, DWORD kind, ULONG_PTR p1, ULONG_PTR p2);
// Observer notification through the tables; ids that no entry takes are ignored.
void DispatchNotification(VynEventHandlerBase* handler, ISubject* subject, DWORD id, void* data);
// Attaches the observer to the subject for every notification id of the handler's tables. When the id registry
// fails meanwhile, the subscription is made again once a table that failed is fixed up.
void Subscribe(VynEventHandlerBase* handler, ISubject* subject, IObserver* observer);
} // namespace VynCommandHandler

// Drops the subscriptions still to be made again for a handler, subject or observer that goes away.
void ForgetPendingSubscriptions(const void* party);

// Declares a class's table and the overrides that search it before the base's tables.
#define VYN_DECLARE_EVENT_TABLE(Class, Base)                                                                           \
public:                                                                                                                \
    static EventTableEntry s_eventTable[];                                                                             \
    const EventTableEntry* FindEntry(const EventTrigger& trigger, void** object) override {                            \
        if (const EventTableEntry* entry = FindEventTableEntry(s_eventTable, trigger)) {                               \
            *object = static_cast<Class*>(this);                                                                       \
            return entry;                                                                                              \
        }                                                                                                              \
        return Base::FindEntry(trigger, object);                                                                       \
    }                                                                                                                  \
    void ForEachEntry(TableEntryAction& action) override {                                                             \
        ForEachEventTableEntry(s_eventTable, action);                                                                  \
        Base::ForEachEntry(action);                                                                                    \
    }

// ---- Building entries -------------------------------------------------------------------------------------------

namespace VynEventDetail {

template <class C> void Execute(DWORD, void* object, VynHandlerPtr handler) {
    auto h = LoadHandler<void (C::*)()>(handler);
    (static_cast<C*>(object)->*h)();
}
template <class C> void State(DWORD, IVynCommandState* state, void* object, VynHandlerPtr handler) {
    auto h = LoadHandler<void (C::*)(IVynCommandState*)>(handler);
    (static_cast<C*>(object)->*h)(state);
}
template <class C> HRESULT Kind(DWORD id, ULONG_PTR p1, ULONG_PTR p2, void* object, VynHandlerPtr handler) {
    auto h = LoadHandler<HRESULT (C::*)(DWORD, ULONG_PTR, ULONG_PTR)>(handler);
    return (static_cast<C*>(object)->*h)(id, p1, p2);
}
void NotifyDispatch(ISubject* subject, void* data, void* object, const EventTableEntry& entry);
DWORD MessageDispatch(IMessage* message, void* object, const EventTableEntry& entry);

// The notification's data block read as the handler's parameters, in order.
template <class... A> struct Rec;
template <class A1> struct Rec<A1> { A1 a1; };
template <class A1, class A2> struct Rec<A1, A2> {
    A1 a1;
    A2 a2;
};
template <class A1, class A2, class A3> struct Rec<A1, A2, A3> {
    A1 a1;
    A2 a2;
    A3 a3;
};
template <class A1, class A2, class A3, class A4> struct Rec<A1, A2, A3, A4> {
    A1 a1;
    A2 a2;
    A3 a3;
    A4 a4;
};
template <class A1, class A2, class A3, class A4, class A5, class A6, class A7, class A8>
struct Rec<A1, A2, A3, A4, A5, A6, A7, A8> {
    A1 a1;
    A2 a2;
    A3 a3;
    A4 a4;
    A5 a5;
    A6 a6;
    A7 a7;
    A8 a8;
};

template <class C> void Invoke0(void*, void* object, VynHandlerPtr handler) {
    auto h = LoadHandler<void (C::*)()>(handler);
    (static_cast<C*>(object)->*h)();
}
// A handler with parameters is not called without a data block to read them from.
template <class C, class A1> void Invoke1(void* data, void* object, VynHandlerPtr handler) {
    if (!data)
        return;
    auto h = LoadHandler<void (C::*)(A1)>(handler);
    const auto& r = *static_cast<const Rec<A1>*>(data);
    (static_cast<C*>(object)->*h)(r.a1);
}
template <class C, class A1, class A2> void Invoke2(void* data, void* object, VynHandlerPtr handler) {
    if (!data)
        return;
    auto h = LoadHandler<void (C::*)(A1, A2)>(handler);
    const auto& r = *static_cast<const Rec<A1, A2>*>(data);
    (static_cast<C*>(object)->*h)(r.a1, r.a2);
}
template <class C, class A1, class A2, class A3> void Invoke3(void* data, void* object, VynHandlerPtr handler) {
    if (!data)
        return;
    auto h = LoadHandler<void (C::*)(A1, A2, A3)>(handler);
    const auto& r = *static_cast<const Rec<A1, A2, A3>*>(data);
    (static_cast<C*>(object)->*h)(r.a1, r.a2, r.a3);
}
template <class C, class A1, class A2, class A3, class A4>
void Invoke4(void* data, void* object, VynHandlerPtr handler) {
    if (!data)
        return;
    auto h = LoadHandler<void (C::*)(A1, A2, A3, A4)>(handler);
    const auto& r = *static_cast<const Rec<A1, A2, A3, A4>*>(data);
    (static_cast<C*>(object)->*h)(r.a1, r.a2, r.a3, r.a4);
}
template <class C, class A1, class A2, class A3, class A4, class A5, class A6, class A7, class A8>
void Invoke8(void* data, void* object, VynHandlerPtr handler) {
    if (!data)
        return;
    auto h = LoadHandler<void (C::*)(A1, A2, A3, A4, A5, A6, A7, A8)>(handler);
    const auto& r = *static_cast<const Rec<A1, A2, A3, A4, A5, A6, A7, A8>*>(data);
    (static_cast<C*>(object)->*h)(r.a1, r.a2, r.a3, r.a4, r.a5, r.a6, r.a7, r.a8);
}

template <class C, class... A> VynGenericFn NotifyInvoker() {
    constexpr size_t n = sizeof...(A);
    if constexpr (n == 0)
        return reinterpret_cast<VynGenericFn>(&Invoke0<C>);
    else if constexpr (n == 1)
        return reinterpret_cast<VynGenericFn>(&Invoke1<C, A...>);
    else if constexpr (n == 2)
        return reinterpret_cast<VynGenericFn>(&Invoke2<C, A...>);
    else if constexpr (n == 3)
        return reinterpret_cast<VynGenericFn>(&Invoke3<C, A...>);
    else if constexpr (n == 4)
        return reinterpret_cast<VynGenericFn>(&Invoke4<C, A...>);
    else {
        static_assert(n == 8, "notification handlers take 0 to 4 or 8 parameters");
        return reinterpret_cast<VynGenericFn>(&Invoke8<C, A...>);
    }
}

// The message invoker ignores the payload and hands back the handler's result (0: handled).
template <class C> DWORD InvokeMessage(ULONG_PTR, void* object, VynHandlerPtr handler) {
    auto h = LoadHandler<DWORD (C::*)()>(handler);
    return (static_cast<C*>(object)->*h)();
}

inline EventTableEntry Make(BYTE kind, WORD mask, VynIdGetter id, VynIdGetter rangeEnd, VynGenericFn dispatcher,
                            VynGenericFn invoker, VynHandlerPtr handler) {
    return EventTableEntry{
        kind,       0,       mask,   reinterpret_cast<ULONG_PTR>(id), reinterpret_cast<ULONG_PTR>(rangeEnd), 0,
        dispatcher, invoker, handler};
}

} // namespace VynEventDetail

inline EventTableEntry VynTableHeader() {
    return EventTableEntry{EVK_HEADER, EVF_UNFIXED, 0, 0, 0, 0, nullptr, nullptr, VynHandlerPtr{}};
}
inline EventTableEntry VynTableEnd() {
    return EventTableEntry{EVK_END, 0, 0, 0, 0, 0, nullptr, nullptr, VynHandlerPtr{}};
}

template <class C> EventTableEntry VynExecuteEntry(VynIdGetter id, void (C::*handler)()) {
    return VynEventDetail::Make(EVK_EXECUTE, 0, id, nullptr,
                                reinterpret_cast<VynGenericFn>(&VynEventDetail::Execute<C>), nullptr,
                                StoreHandler(handler));
}
// Commands [first, end): the end is exclusive.
template <class C> EventTableEntry VynExecuteRangeEntry(VynIdGetter first, VynIdGetter end, void (C::*handler)()) {
    return VynEventDetail::Make(EVK_EXECUTE, 1, first, end, reinterpret_cast<VynGenericFn>(&VynEventDetail::Execute<C>),
                                nullptr, StoreHandler(handler));
}
template <class C> EventTableEntry VynStateEntry(VynIdGetter id, void (C::*handler)(IVynCommandState*)) {
    return VynEventDetail::Make(EVK_STATE, 0, id, nullptr, reinterpret_cast<VynGenericFn>(&VynEventDetail::State<C>),
                                nullptr, StoreHandler(handler));
}
template <class C, class... A> EventTableEntry VynNotifyEntry(VynIdGetter id, void (C::*handler)(A...)) {
    return VynEventDetail::Make(EVK_NOTIFY, 0, id, nullptr,
                                reinterpret_cast<VynGenericFn>(&VynEventDetail::NotifyDispatch),
                                VynEventDetail::NotifyInvoker<C, A...>(), StoreHandler(handler));
}
// mask 0xFFFF: the exact id; 0: every message whose id has the same high 16 bits.
template <class C> EventTableEntry VynMessageEntry(VynIdGetter id, DWORD (C::*handler)(), WORD mask = 0xFFFF) {
    return VynEventDetail::Make(
        EVK_MESSAGE, mask, id, nullptr, reinterpret_cast<VynGenericFn>(&VynEventDetail::MessageDispatch),
        reinterpret_cast<VynGenericFn>(&VynEventDetail::InvokeMessage<C>), StoreHandler(handler));
}
template <class C>
EventTableEntry VynKindEntry(BYTE kind, VynIdGetter id, HRESULT (C::*handler)(DWORD, ULONG_PTR, ULONG_PTR)) {
    return VynEventDetail::Make(kind, 0, id, nullptr, reinterpret_cast<VynGenericFn>(&VynEventDetail::Kind<C>), nullptr,
                                StoreHandler(handler));
}

// ---- Carriers of the host's faces ---------------------------------------------------------------------------------

template <int N> class VynEventHandlerT;

// All faces in the owning object (the documents); IUnknown comes from the owner.
template <>
class VynEventHandlerT<1>
    : public IVynCommandHandler, public IObserver, public VynEventHandlerBase, public VynMessageHandler {
public:
    HRESULT Execute(DWORD id) override { return VynCommandHandler::ExecuteCommand(this, id); }
    HRESULT QueryState(DWORD id, IVynCommandState* state) override {
        return VynCommandHandler::QueryCommandState(this, id, state);
    }
    HRESULT HandleByKind(DWORD id, DWORD kind, ULONG_PTR p1, ULONG_PTR p2) override {
        return VynCommandHandler::HandleCommandKind(this, id, kind, p1, p2);
    }
    HRESULT Subscribed(ISubject* subject) override {
        VynCommandHandler::Subscribe(this, subject, static_cast<IObserver*>(this));
        return S_OK;
    }
    HRESULT Notify(ISubject* subject, DWORD id, DWORD, void* data) override {
        VynCommandHandler::DispatchNotification(this, subject, id, data);
        return S_OK;
    }
    // Accept test, then the table, then the sub-handlers.
    ULONG Handle(IMessage* message) override {
        if (!AcceptMessage(message))
            return 0;
        if (VynEventHandlerBase::HandleMessage(message))
            return 1;
        return HandleSubHandlers(message);
    }
    ULONG_PTR SenderValue() const override { return sender.Value(); }
};

class VynCppEventHandler;

// The host's faces of a window's event handler: forwards to the handler while linked.
class VynProxyEventHandlerBase : public IVynCommandHandler, public IObserver, public VynMessageHandler {
public:
    HRESULT Execute(DWORD id) override;
    HRESULT QueryState(DWORD id, IVynCommandState* state) override;
    HRESULT HandleByKind(DWORD id, DWORD kind, ULONG_PTR p1, ULONG_PTR p2) override;
    HRESULT Subscribed(ISubject* subject) override;
    HRESULT Notify(ISubject* subject, DWORD id, DWORD, void* data) override;
    ULONG Handle(IMessage* message) override;

    VynEventHandlerBase* handler = nullptr; // not owned; null when detached
    VynCppEventHandler* linked = nullptr;   // the carrier that holds this proxy
};

// The reference-counted proxy of a VynCppEventHandler.
class VynProxyEventHandler : public VynProxyEventHandlerBase, public Qor::CComObjectRoot {
public:
    VynProxyEventHandler() = default;
    ~VynProxyEventHandler() override;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }
};

// The event handler that a window class owns: its faces live in a separate proxy object.
class VynCppEventHandler : public VynEventHandlerBase {
public:
    VynCppEventHandler();
    VynCppEventHandler(const VynCppEventHandler&) = delete;
    VynCppEventHandler& operator=(const VynCppEventHandler&) = delete;
    ~VynCppEventHandler() override;

    // Links this handler to a proxy (its own, or a document view's) and moves the subjects to it.
    void SetProxy(VynProxyEventHandlerBase* proxy);
    void AddSubject(ISubject* subject);
    // Detaches the proxy from the subject and drops the subject from the list.
    void RemoveSubject(ISubject* subject);
    ULONG_PTR SenderValue() const override { return sender.Value(); }

    VynMessageSender sender;
    IObserver* proxy = nullptr; // one owning reference
    VynProxyEventHandlerBase* proxyObject = nullptr;
    WeakInterfaceArray<ISubject> subjects;

    friend class VynProxyEventHandler;
};
