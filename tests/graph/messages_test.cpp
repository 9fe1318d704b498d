// In-process messages: delivery order, duplicates, removal, re-entrant sends and kinds told apart by type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/graph_messages.h"

namespace {

using namespace MGraph1;

struct Recorder : MessSys::MessageReceiver {
    Recorder(std::vector<std::string>& log, std::string name, bool answer = false)
        : log(log), name(std::move(name)), answer(answer) {}
    bool Receive(MessSys::Message&) override {
        log.push_back(name);
        return answer;
    }
    std::vector<std::string>& log;
    std::string name;
    bool answer;
};

TEST(MessageSender, DeliversInRegistrationOrderWhateverTheAnswers) {
    std::vector<std::string> log;
    Recorder a(log, "a", true), b(log, "b", false), c(log, "c", true);
    MessSys::MessageSender sender;
    MsgEndDrag m(100);
    sender.Send(m); // nobody listens: nothing happens
    EXPECT_TRUE(log.empty());
    sender.AddReceiver(&a);
    sender.AddReceiver(nullptr);
    sender.AddReceiver(&b);
    sender.AddReceiver(&c);
    sender.Send(m);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(sender.ReceiverCount(), 3u);
}

TEST(MessageSender, DuplicatesHearTwiceAndRemovalTakesTheFirst) {
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b"), stranger(log, "x");
    MessSys::MessageSender sender;
    sender.AddReceiver(&a);
    sender.AddReceiver(&b);
    sender.AddReceiver(&a);
    MsgAutoScale m(101);
    sender.Send(m);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
    log.clear();
    sender.RemoveReceiver(&stranger); // never added: nothing changes
    sender.RemoveReceiver(&a);
    sender.Send(m);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

// A receiver that sends again through the sender that is calling it.
struct Resender : MessSys::MessageReceiver {
    bool Receive(MessSys::Message& message) override {
        ++calls;
        if (dynamic_cast<MsgBeginDrag*>(&message)) {
            MsgEndDrag inner(7);
            sender->Send(inner);
        }
        return true;
    }
    MessSys::MessageSender* sender = nullptr;
    int calls = 0;
};

TEST(MessageSender, IsReentrant) {
    MessSys::MessageSender sender;
    Resender r;
    r.sender = &sender;
    sender.AddReceiver(&r);
    MsgBeginDrag m(100);
    sender.Send(m);
    EXPECT_EQ(r.calls, 2);
}

// Tests the derived kind before its base, as the library's receivers do.
struct CursorListener : MessSys::MessageReceiver {
    bool Receive(MessSys::Message& message) override {
        if (auto* end = dynamic_cast<MessageQueenTrackEnd*>(&message)) {
            seen = "end " + std::to_string(end->queenId);
            return true;
        }
        if (auto* track = dynamic_cast<MessageTrackMessage*>(&message)) {
            seen = "track " + std::to_string(track->queenId);
            return true;
        }
        return false;
    }
    std::string seen;
};

TEST(Messages, ReceiversTellKindsApartByType) {
    CursorListener listener;
    MessageQueenTrackEnd end(3, 1.0, 2.0, 1.0, 2.0);
    EXPECT_TRUE(listener.Receive(end));
    EXPECT_EQ(listener.seen, "end 3");
    MessageQueenChanged changed(4, 0.0, 0.0, 1.5, 2.5);
    EXPECT_TRUE(listener.Receive(changed));
    EXPECT_EQ(listener.seen, "track 4");
    EXPECT_EQ(changed.currentX2, 1.5);
    EXPECT_EQ(changed.currentY2, 2.5);
    MsgGraph2DDrawerOnDomainChanged unknown(0);
    EXPECT_FALSE(listener.Receive(unknown));
    MessSys::MessageReceiver base;
    EXPECT_FALSE(base.Receive(unknown));
}

} // namespace
