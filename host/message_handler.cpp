// Message sender and message handler.
#include "host/message_handler.h"

#include "host/host_accessors.h"

VynMessageSender::~VynMessageSender() {
    if (targetRef)
        targetRef->Release();
    targetRef = nullptr;
    target = 0;
}

HRESULT VynMessageSender::Send(ULONG_PTR to, IMessage* message) {
    if (!enabled)
        return E_FAIL;
    if (!message)
        return E_POINTER;
    message->AddRef();
    HRESULT result = E_FAIL;
    IVynMessageRouter* router = COMClassObjectAccessor<IVynMessageRouter, &CLSID_VynFrameWork>::Get();
    if (router) {
        message->SetSender(Value());
        try {
            result = router->Route(message, to);
        } catch (...) {
            message->SetSender(0);
            message->Release();
            throw;
        }
        message->SetSender(0);
    }
    message->Release();
    return result;
}

void VynMessageSender::Reset() {
    if (targetRef)
        targetRef->Release();
    targetRef = nullptr;
    target = 0;
}

HRESULT VynMessageSender::SendNewMessage(ULONG_PTR to, const MsgDataHeader& descriptor, DWORD extraFlags) {
    IVynMessageService* service = GetVynMessageService();
    if (!service)
        return E_FAIL;
    IMessage* message = nullptr;
    HRESULT hr = service->CreateMessage(descriptor.id, descriptor.flags | extraFlags, nullptr, FALSE, 0,
                                        &descriptor.size, &message);
    if (FAILED(hr) || !message)
        return FAILED(hr) ? hr : E_FAIL;
    struct Releaser {
        IMessage* m;
        ~Releaser() { m->Release(); }
    } release{message};
    return Send(to, message);
}

HRESULT VynMessageSender::SendHeld(IMessage* message) {
    if (!message)
        return E_POINTER;
    message->AddRef();
    struct Releaser {
        IMessage* m;
        ~Releaser() { m->Release(); }
    } release{message};
    return Send(target, message);
}

bool MessageSentBy(IMessage* message, ULONG_PTR sender) {
    VARIANT_BOOL sent = VARIANT_FALSE;
    return message && SUCCEEDED(message->IsSender(sender, &sent)) && sent == VARIANT_TRUE;
}

// ---- VynMessageHandler ------------------------------------------------------------------------------------------

VynMessageHandler::HandlerSender::HandlerSender(VynMessageHandler* owner)
    : VynMessageSender(reinterpret_cast<ULONG_PTR>(static_cast<IMessageHandler*>(owner))), owner_(owner) {}

void VynMessageHandler::HandlerSender::Reset() {
    owner_->ResetTree();
    VynMessageSender::Reset();
}

VynMessageHandler::VynMessageHandler() : sender(this), subHandlers(8, 8, true, true) {}

VynMessageHandler::~VynMessageHandler() { ResetTree(); }

void VynMessageHandler::ResetTree() {
    if (parent) {
        IMessageHandler* p = parent;
        parent = nullptr;
        p->RemoveSubHandler(this);
    }
    for (unsigned i = 0; i < subHandlers.GetCount(); ++i)
        if (IMessageHandler* h = subHandlers.GetAt(i))
            h->SetParent(nullptr);
    subHandlers.RemoveAll(true);
}

ULONG VynMessageHandler::HandleSubHandlers(IMessage* message) {
    for (unsigned i = 0; i < subHandlers.GetCount(); ++i)
        if (IMessageHandler* h = subHandlers.GetAt(i))
            if (h->Handle(message))
                return 1;
    return 0;
}

ULONG VynMessageHandler::Handle(IMessage* message) { return HandleSubHandlers(message); }

HRESULT VynMessageHandler::AddSubHandler(IMessageHandler* handler) {
    if (!handler)
        return E_POINTER;
    handler->AddRef();
    subHandlers.Append(handler);
    handler->SetParent(this);
    return S_OK;
}

HRESULT VynMessageHandler::RemoveSubHandler(IMessageHandler* handler) {
    if (!handler)
        return S_FALSE;
    handler->SetParent(nullptr);
    int index = subHandlers.Find(handler);
    if (index < 0)
        return E_FAIL;
    subHandlers.RemoveAt(unsigned(index));
    return S_OK;
}

HRESULT VynMessageHandler::SetParent(IMessageHandler* p) {
    parent = p;
    if (!p) {
        if (sender.targetRef)
            sender.targetRef->Release();
        sender.targetRef = nullptr;
        sender.target = reinterpret_cast<ULONG_PTR>(static_cast<IMessageHandler*>(this));
        return S_OK;
    }
    IMessageHandler* t = nullptr;
    if (FAILED(p->GetTarget(&t)))
        t = nullptr;
    if (sender.targetRef)
        sender.targetRef->Release();
    sender.targetRef = nullptr;
    sender.target = reinterpret_cast<ULONG_PTR>(t);
    if (t && t != p) {
        t->AddRef();
        sender.targetRef = t;
    }
    if (t)
        t->Release();
    return S_OK;
}

HRESULT VynMessageHandler::GetTarget(IMessageHandler** out) {
    if (!out)
        return E_POINTER;
    *out = reinterpret_cast<IMessageHandler*>(sender.target);
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

BOOL VynMessageHandler::AcceptMessage(IMessage* message) {
    DWORD flags = 0;
    if (message)
        message->GetFlags(&flags);
    if ((flags & VYN_MSGFLAG_NOT_TO_SENDER) && MessageSentBy(message, sender.Value()))
        return FALSE;
    return TRUE;
}
