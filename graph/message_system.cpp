#include "graph/message_system.h"

#include <algorithm>

#include "base/critical_section_lock.h"

namespace MessSys {

bool MessageReceiver::Receive(Message&) { return false; }

MessageSender::MessageSender() { ::InitializeCriticalSection(&m_section); }

MessageSender::~MessageSender() { ::DeleteCriticalSection(&m_section); }

void MessageSender::Send(Message& message) {
    Qor::CriticalSectionLock lock(&m_section);
    // By index: a receiver that breaks the rule and registers another one during the send changes the vector.
    for (size_t i = 0; i < m_receivers.size(); ++i)
        m_receivers[i]->Receive(message);
}

void MessageSender::AddReceiver(MessageReceiver* receiver) {
    if (!receiver)
        return;
    Qor::CriticalSectionLock lock(&m_section);
    m_receivers.push_back(receiver);
}

void MessageSender::RemoveReceiver(MessageReceiver* receiver) {
    Qor::CriticalSectionLock lock(&m_section);
    auto it = std::find(m_receivers.begin(), m_receivers.end(), receiver);
    if (it != m_receivers.end())
        m_receivers.erase(it);
}

size_t MessageSender::ReceiverCount() const {
    Qor::CriticalSectionLock lock(&m_section);
    return m_receivers.size();
}

} // namespace MessSys
