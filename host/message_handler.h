// Sending messages through the host's router, and receiving them in a tree of handlers: every sender of a
// tree sends to the target of its root.
#pragma once

#include <windows.h>

#include "base/interface_array.h"
#include "velmora.h"

// A message descriptor built on the stack: id, flags, then the data block {size; bytes}.
struct MsgDataHeader {
    DWORD id;
    DWORD flags;
    DWORD size;
};
template <DWORD Size> struct MsgDataN : MsgDataHeader { BYTE data[Size]; };

class VynMessageSender {
public:
    VynMessageSender() = default;
    explicit VynMessageSender(ULONG_PTR initialTarget) : target(initialTarget) {}
    VynMessageSender(const VynMessageSender&) = delete;
    VynMessageSender& operator=(const VynMessageSender&) = delete;
    virtual ~VynMessageSender();

    // Stamps the message with this sender, routes it to target and clears the stamp; E_FAIL when disabled or
    // without a router.
    virtual HRESULT Send(ULONG_PTR target, IMessage* message);
    // Releases the owning target reference and clears the target.
    virtual void Reset();

    // Creates a message through the host's message service and sends it.
    HRESULT SendNewMessage(ULONG_PTR target, const MsgDataHeader& descriptor, DWORD extraFlags);
    // Sends to the sender's own target.
    HRESULT SendHeld(IMessage* message);

    ULONG_PTR Value() const { return reinterpret_cast<ULONG_PTR>(this); }

    ULONG_PTR target = 0;          // address of the target IMessageHandler
    IUnknown* targetRef = nullptr; // one owning reference, or null
    bool enabled = true;
};

// A message handler that implements nothing: the base of the handlers that override what they answer.
class UnimplementedIMessageHandler : public IMessageHandler {
public:
    ULONG Handle(IMessage*) override { return 0; }
    HRESULT AddSubHandler(IMessageHandler*) override { return E_NOTIMPL; }
    HRESULT RemoveSubHandler(IMessageHandler*) override { return E_NOTIMPL; }
    HRESULT SetParent(IMessageHandler*) override { return E_NOTIMPL; }
    HRESULT GetTarget(IMessageHandler**) override { return E_NOTIMPL; }
    BOOL AcceptMessage(IMessage*) override { return FALSE; }
};

// Message handler with sub-handlers; IUnknown comes from the class that embeds it.
class VynMessageHandler : public UnimplementedIMessageHandler {
public:
    VynMessageHandler();
    VynMessageHandler(const VynMessageHandler&) = delete;
    VynMessageHandler& operator=(const VynMessageHandler&) = delete;
    virtual ~VynMessageHandler();

    // Tries the sub-handlers in order; the first that takes the message ends the walk.
    ULONG Handle(IMessage* message) override;
    HRESULT AddSubHandler(IMessageHandler* handler) override;
    HRESULT RemoveSubHandler(IMessageHandler* handler) override;
    HRESULT SetParent(IMessageHandler* parent) override;
    HRESULT GetTarget(IMessageHandler** target) override;
    // A message with flag 8 is refused when this handler's own sender sent it.
    BOOL AcceptMessage(IMessage* message) override;

    ULONG HandleSubHandlers(IMessage* message);
    IMessageHandler* Face() { return this; }

    // The handler's sender: its Reset also takes the handler out of its tree.
    class HandlerSender : public VynMessageSender {
    public:
        explicit HandlerSender(VynMessageHandler* owner);
        void Reset() override;

    private:
        VynMessageHandler* owner_;
    };

    HandlerSender sender;
    InterfaceArray<IMessageHandler> subHandlers;
    IMessageHandler* parent = nullptr;

private:
    void ResetTree();
};

// True when the message says the sender of that value sent it.
bool MessageSentBy(IMessage* message, ULONG_PTR sender);
