// Event delivery: on the simulator's own thread, only while a client is
// registered, and stopped cleanly.
#include "tests/simulator/SimTestSupport.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace simtest;

namespace {

// These globals are shared by the callback thread and the test thread, and gMu guards all of them.
std::mutex gMu;
std::vector<std::string> gTexts;
std::vector<std::thread::id> gThreads;

void collect(const char* text) {
    std::lock_guard<std::mutex> lock(gMu);
    gTexts.push_back(text);
    gThreads.push_back(std::this_thread::get_id());
}

// Returns a copy taken under the lock, so the caller reads it without holding gMu.
std::vector<std::string> texts() {
    std::lock_guard<std::mutex> lock(gMu);
    return gTexts;
}

class Events : public SimTest {
protected:
    // Cleared after the reset, so deliveries from earlier tests cannot show up in this one.
    void SetUp() override {
        SimTest::SetUp();
        std::lock_guard<std::mutex> lock(gMu);
        gTexts.clear();
        gThreads.clear();
    }
    void TearDown() override {
        // The callback is cleared before unregistering, so nothing can be delivered once the test
        // has ended.
        registerEventProcessingCb(nullptr);
        unregister_for_events(J("{}"));
    }
    static void subscribe() {
        // A static helper: a failing ASSERT here returns only from subscribe, not from the test.
        ASSERT_FALSE(isError(register_for_events(J(R"({"dropOldEvents": true})"))));
        registerEventProcessingCb(collect);
    }
};

TEST_F(Events, DeliveredOnTheLibrarysThreadWhileRegistered) {
    EXPECT_EQ(0,
              tvrn_sim_emit_event(R"({"eventCategory": 2, "eventId": 1})"));  // nobody registered
    subscribe();
    EXPECT_EQ(1, tvrn_sim_emit_event(R"({"eventId": 1, "portIndexString": "100000051e0a0b0c"})"));
    // The text is passed through without parsing, so invalid JSON is delivered as it stands.
    EXPECT_EQ(1, tvrn_sim_emit_event("not json at all"));
    EXPECT_EQ(-1, tvrn_sim_emit_event(nullptr));
    // Waits up to 5000 ms for the queued events before the texts are read.
    ASSERT_EQ(0, tvrn_sim_wait_events(5000));
    EXPECT_EQ((std::vector<std::string>{R"({"eventId": 1, "portIndexString": "100000051e0a0b0c"})",
                                        "not json at all"}),
              texts());
    {
        std::lock_guard<std::mutex> lock(gMu);
        // Delivered on a thread that is not the test's, and both events on the same thread.
        EXPECT_NE(std::this_thread::get_id(), gThreads[0]);
        EXPECT_EQ(gThreads[0], gThreads[1]);
    }
    // After unregistering nothing more arrives.
    registerEventProcessingCb(nullptr);
    unregister_for_events(J("{}"));
    EXPECT_EQ(0, tvrn_sim_emit_event("late"));
}

// Once registerEventProcessingCb(nullptr) returns no callback is running, so
// the client may tear down what its callback uses.
std::atomic<bool> gInCallback{false};
std::atomic<bool> gTornDown{false};
std::atomic<int> gLate{0};

// Sleeps 50 ms so the test can clear the callback while a delivery is running. gLate counts
// deliveries still inside the callback after teardown.
void slowCallback(const char*) {
    gInCallback = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (gTornDown)
        ++gLate;
    gInCallback = false;
}

TEST_F(Events, ClearingTheCallbackWaitsForADeliveryInProgress) {
    gTornDown = false;
    gLate = 0;
    register_for_events(J("{}"));
    registerEventProcessingCb(slowCallback);
    tvrn_sim_emit_event("one");
    // Spins until the delivery is in progress, so the clear below races a running callback.
    while (!gInCallback)
        std::this_thread::yield();
    // This must block until the running callback returns. If it did not, gInCallback could still
    // be true and gLate would count one.
    registerEventProcessingCb(nullptr);
    gTornDown = true;
    EXPECT_FALSE(gInCallback);
    unregister_for_events(J("{}"));
    EXPECT_EQ(0, gLate.load());
}

}  // namespace
