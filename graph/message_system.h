// MessSys: synchronous in-process messages. A sender calls every registered receiver at once, in registration
// order; a receiver tells the kinds of message apart by their dynamic type.
#pragma once

#include <windows.h>

#include <vector>

namespace MessSys {

class Message {
public:
    virtual ~Message() = default;
};

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // True when the receiver recognised and handled the message; senders ignore the answer.
    virtual bool Receive(Message& message);
};

class MessageSender {
public:
    MessageSender();
    virtual ~MessageSender();
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    // Every receiver in registration order; re-entrant (a receiver may send again).
    void Send(Message& message);
    // A null receiver is ignored; the same receiver may be added twice and then hears each message twice.
    void AddReceiver(MessageReceiver* receiver);
    // Takes out the first registration of the receiver; one that is not registered is ignored.
    void RemoveReceiver(MessageReceiver* receiver);
    size_t ReceiverCount() const;

private:
    std::vector<MessageReceiver*> m_receivers;
    mutable CRITICAL_SECTION m_section;
};

} // namespace MessSys
