// Event translation, the indication queue and the delivery thread, against
// the adapter-library simulator (which calls back on a thread of its own).
// What every known event becomes is in tests/golden/alerts.golden.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alerts/EventTables.h"
#include "alerts/IndicationManager.h"
#include "framework/Log.h"
#include "gateway/CIMProviderTfaj.h"
#include "gateway/ProviderInit.h"
#include "gateway/ProviderUtil.h"
#include "simulator/SimControl.h"
#include "tests/Table_Rows.h"
#include "tests/gateway/BoundSimulator.h"

using namespace CPTA;

namespace {

using Clock = std::chrono::steady_clock;

// Category 2, identifier 1, with a port and a message: an event the tests expect to be accepted
// and turned into indications.
const char kPortEvent[] = R"({"eventCategory": 2, "eventId": 1, "eventSeverity": 4,)"
                          R"( "portIndexString": "100000051e0a0b0c", "eventMsg": "logged in"})";

// A handler as the CMPI binding makes it, recording what reaches the server.
class Receiver {
public:
    // The returned handler is passed to enable(). If enable refuses it, the caller still owns it
    // and must delete it.
    IndicationDelivery::Handler* handler() { return new IndicationDelivery::Handler(proc, this); }

    struct Delivered {
        long long sequence;
        std::string message, messageId;
    };

    std::vector<Delivered> delivered() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _delivered;
    }
    // Returns false if fewer than count indications have arrived within 10 seconds.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _arrived.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return _delivered.size() >= count; });
    }
    int ends() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _ends;
    }
    // The next delivery waits until release().
    void hold() {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = true;
    }
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = false;
        // This is the same condition variable used for arrivals, so it also wakes a delivery held
        // in proc.
        _arrived.notify_all();
    }

private:
    // Runs on the delivery thread. A null instance marks the end of delivery and is counted; any
    // other is recorded, destroyed and announced to waiters. The call then blocks while hold() is
    // in force, keeping the delivery thread inside the handler so tests can fill the queue behind
    // it.
    static bool proc(Instance* instance, void* data) {
        Receiver* self = static_cast<Receiver*>(data);
        std::unique_lock<std::mutex> lock(self->_mutex);
        if (!instance) {
            self->_ends++;
            return false;
        }
        const TAVRIN_AlertIndication* i = static_cast<TAVRIN_AlertIndication*>(instance);
        self->_delivered.push_back(
            {i->SequenceNumber.value, i->Message.value.c_str(), i->MessageID.value.c_str()});
        destroy(instance);
        self->_arrived.notify_all();
        // Recording before waiting lets waitFor(1) succeed while the thread is still held.
        self->_arrived.wait(lock, [self] { return !self->_held; });
        return true;
    }

    std::mutex _mutex;
    std::condition_variable _arrived;
    std::vector<Delivered> _delivered;
    int _ends = 0;
    bool _held = false;
};

// The message is pasted in unescaped, so callers pass plain words.
std::string portEvent(const std::string& message) {
    return R"({"eventCategory": 2, "eventId": 1, "eventSeverity": 4, "eventMsg": ")" + message +
           R"("})";
}

class Alerts : public ::testing::Test {
protected:
    // Binds library calls to the simulator, marks the driver as present, and discards indications
    // left by an earlier test. It then marks the log so counts cover this test only.
    void SetUp() override {
        gwtest::boundSimulator();
        ProviderInit::driverStatus = 0;
        IndicationHelper::getIndicationHelperInstance()->queue().discard();
        gwtest::LogCapture::get().mark();
    }
    // Every test must stop delivery and leave the queue empty.
    void TearDown() override {
        EXPECT_FALSE(delivery.running());
        EXPECT_EQ(IndicationHelper::getIndicationHelperInstance()->queue().size(), 0u);
    }

    static int logged(const char* level, const std::string& text) {
        return gwtest::LogCapture::get().count(level, text);
    }

    IndicationDelivery delivery;
};

// Every known event's texts, as events.txt lists them; nothing more is known.
TEST(EventTables, CauseActionAndMessageIdOfEveryEvent) {
    const auto rows = tvrntest::tableRows(TVRN_TESTS_DIR "/alerts/events.txt");
    for (const std::vector<std::string>& row : rows) {
        // The first cell is the event code in hex. A row without a fourth cell expects the message
        // id "TVRN" followed by the code in decimal.
        const int code = std::stoi(row[0], nullptr, 16);
        SCOPED_TRACE(row[0]);
        EXPECT_STREQ(IndicationHelper::getEventCauseById(code).c_str(), row[1].c_str());
        EXPECT_STREQ(IndicationHelper::getEventActionById(code).c_str(), row[2].c_str());
        EXPECT_STREQ(IndicationHelper::getMessageIDById(code).c_str(),
                     (row.size() > 3 ? row[3] : "TVRN" + std::to_string(code)).c_str());
    }
    size_t known = 0;
    // allEventDetails counts the events the tables know; that count must equal the file's rows, so
    // the file lists all of them and no more.
    allEventDetails(known);
    EXPECT_EQ(rows.size(), 52u);
    EXPECT_EQ(known, rows.size());
    EXPECT_EQ(IndicationHelper::getMessageIDById(0x20010), "Unknown");
}

// eventSeverity: PerceivedSeverity of the standard and of the vendor form.
TEST(EventTables, SeverityMaps) {
    // Each row holds the event severity, then the standard and the vendor PerceivedSeverity;
    // values outside 1 to 4 give 0.
    const int maps[][3] = {{1, 6, 6}, {2, 6, 5}, {3, 3, 3}, {4, 2, 2}, {0, 0, 0}, {5, 0, 0}};
    for (const auto& m : maps) {
        EXPECT_EQ(IndicationHelper::getPerceivedSeverity(m[0]), m[1]) << m[0];
        EXPECT_EQ(IndicationHelper::getExactPerceivedSeverity(m[0]), m[2]) << m[0];
    }
}

// Each category's name and the identifiers it translates, in which forms.
TEST_F(Alerts, CategoriesTranslateTheirIdentifiersInTheirForms) {
    struct {
        int category;
        const char* name;
        uint32 accepted;  // bit n: identifier n
        size_t forms;     // indications per translated event
    } const rules[] = {
        {2, "Port", 0xFFF6, 2},   {3, "Lport", 0x6, 2}, {4, "Rport", 0x3E, 1},
        {5, "ITNIM", 0xE, 1},     {8, "Audit", 0x6, 2}, {9, "IOC", 0x3FE, 1},
        {10, "EthPort", 0x1E, 2}, {1, nullptr, 0, 0},   {6, nullptr, 0, 0},
        {7, nullptr, 0, 0},       {11, nullptr, 0, 0},  {12, nullptr, 0, 0},
    };
    IndicationHelper* helper = IndicationHelper::getIndicationHelperInstance();
    for (const auto& rule : rules) {
        if (rule.name != nullptr) {
            EXPECT_STREQ(eventCategory(rule.category).name, rule.name);
        }
        for (int id = 0; id < 18; id++) {
            const bool accepted = (rule.accepted >> id) & 1;
            const std::string text = "{\"eventCategory\": " + std::to_string(rule.category) +
                                     ", \"eventId\": " + std::to_string(id) + "}";
            EXPECT_EQ(helper->processEvent(text.c_str()), accepted ? 1 : 0) << text;
            // discard() returns how many indications it removed, which for an accepted event is
            // its number of forms.
            EXPECT_EQ(helper->queue().discard(), accepted ? rule.forms : 0u) << text;
        }
    }
    // Categories outside the table are accepted and give both forms.
    for (int category : {0, 13, -1}) {  // unknown: both forms, code 0
        const std::string text =
            "{\"eventCategory\": " + std::to_string(category) + ", \"eventId\": 1}";
        EXPECT_EQ(helper->processEvent(text.c_str()), 1);
        EXPECT_EQ(helper->queue().discard(), 2u);
    }
}

TEST_F(Alerts, MalformedTextsAreDroppedWithALogLine) {
    const char* const texts[] = {
        nullptr,
        "",
        "{\"eventCategory\": 2,",
        "[{\"eventCategory\": 2, \"eventId\": 1}]",
        "null",
        "\"text\"",
        "{\"eventId\": 1}",
        "{\"eventCategory\": 2}",
        "{\"eventCategory\": \"2\", \"eventId\": 1}",
        "{\"eventCategory\": 2, \"eventId\": 1.5}",
        "{\"eventCategory\": 2, \"eventId\": 4294967296}",
        "{\"eventCategory\": 2, \"eventId\": 1, \"eventSeverity\": \"4\"}",
        "{\"eventCategory\": 2, \"eventId\": 1, \"portIndexString\": 5}",
        "{\"eventCategory\": 2, \"eventId\": 1, \"eventMsg\": {}}",
    };
    IndicationHelper* helper = IndicationHelper::getIndicationHelperInstance();
    for (const char* text : texts) {
        SCOPED_TRACE(text ? text : "(null)");
        gwtest::LogCapture::get().mark();
        EXPECT_EQ(helper->processEvent(text), 0);
        // An empty search text counts every WARN line since the mark, so each text must log
        // exactly one.
        EXPECT_EQ(logged("WARN", ""), 1) << gwtest::LogCapture::get().text();
    }
    EXPECT_EQ(helper->queue().size(), 0u);
    // A category with a huge identifier is refused, not shifted into a code.
    EXPECT_EQ(helper->processEvent("{\"eventCategory\": 2, \"eventId\": 2147483647}"), 0);
    // An unknown category is accepted whatever its identifier, like the unknown categories above.
    EXPECT_EQ(helper->processEvent("{\"eventCategory\": 70000, \"eventId\": -1}"), 1);
    helper->queue().discard();
}

TEST_F(Alerts, DeliveredInOrderWithConsecutiveSequenceNumbers) {
    Receiver receiver;
    ASSERT_EQ(delivery.enable(receiver.handler()), ENABLE_INDICATIONS_OK);
    EXPECT_EQ(tvrn_sim_emit_event(portEvent("first").c_str()), 1);
    EXPECT_EQ(tvrn_sim_emit_event(portEvent("second").c_str()), 1);
    // Two events with two forms each make four indications.
    ASSERT_TRUE(receiver.waitFor(4));
    const auto got = receiver.delivered();
    ASSERT_EQ(got.size(), 4u);
    for (size_t n = 0; n < got.size(); n++) {
        EXPECT_EQ(got[n].message, n < 2 ? "first" : "second");
        // Each event's standard form comes before its vendor form. 131073 is 0x20001: category 2
        // in the upper half and identifier 1 in the lower.
        EXPECT_EQ(got[n].messageId, n % 2 == 0 ? "TVRN131073" : "PROPTVRN131073");
        // Sequence numbers run on across events with no gap.
        EXPECT_EQ(got[n].sequence, got[0].sequence + static_cast<long long>(n));
    }
    EXPECT_EQ(delivery.disable(), DISABLE_INDICATIONS_OK);
    // disable() calls the handler once with no instance.
    EXPECT_EQ(receiver.ends(), 1);
    // Withdrawn: the library has no one to call.
    EXPECT_EQ(tvrn_sim_emit_event(kPortEvent), 0);
}

TEST_F(Alerts, ASecondEnableKeepsTheRunningDelivery) {
    Receiver first, second;
    tvrn_sim_reset_counters();
    ASSERT_EQ(delivery.enable(first.handler()), ENABLE_INDICATIONS_OK);
    // A second enable succeeds without registering again, and the first handler keeps receiving.
    // The second handler sees neither an indication nor the end.
    ASSERT_EQ(delivery.enable(second.handler()), ENABLE_INDICATIONS_OK);
    EXPECT_EQ(tvrn_sim_call_count("register_for_events"), 1u);
    tvrn_sim_emit_event(kPortEvent);
    ASSERT_TRUE(first.waitFor(2));
    EXPECT_EQ(delivery.disable(), DISABLE_INDICATIONS_OK);
    EXPECT_TRUE(second.delivered().empty());
    EXPECT_EQ(first.ends(), 1);
    EXPECT_EQ(second.ends(), 0);
}

TEST_F(Alerts, AMissingDriverRefusesWithoutAskingTheLibrary) {
    for (int status : {2, 3}) {
        ProviderInit::driverStatus = status;
        tvrn_sim_reset_counters();
        Receiver receiver;
        IndicationDelivery::Handler* handler = receiver.handler();
        // Driver statuses 2 and 3 both refuse before any library call.
        EXPECT_EQ(delivery.enable(handler), ENABLE_INDICATIONS_FAILED);
        delete handler;  // still the caller's
        EXPECT_FALSE(delivery.running());
        EXPECT_EQ(tvrn_sim_total_calls(), 0u);
    }
    EXPECT_EQ(logged("ERR",
                     "Driver is not installed or there is a tfal mismatch. Will not invoke "
                     "subscription. "),
              2);
}

TEST_F(Alerts, AFailedThreadStartUnsubscribes) {
    // The library's event thread runs already (another client registered).
    Json::Value drop(Json::objectValue);
    drop["dropOldEvents"] = true;
    ASSERT_TRUE(ProviderUtil::isValidJsonResponse(libRegisterForEvents(drop)));
    // Threads that ask for more stack than the address space holds cannot start.
    pthread_attr_t defaults, huge;
    ASSERT_EQ(pthread_getattr_default_np(&defaults), 0);
    pthread_attr_init(&huge);
    // A stack of 2^46 bytes exceeds the address space, so the delivery thread cannot start. The
    // defaults are restored right after enable() so that later threads start normally.
    pthread_attr_setstacksize(&huge, size_t(1) << 46);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    tvrn_sim_reset_counters();
    Receiver receiver;
    IndicationDelivery::Handler* handler = receiver.handler();
    const Enable_Indications_Status status = delivery.enable(handler);
    pthread_setattr_default_np(&defaults);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&defaults);

    EXPECT_EQ(status, ENABLE_INDICATIONS_FAILED);
    delete handler;
    // The failed enable registers once and then unregisters, leaving the library no callback to
    // call.
    EXPECT_EQ(tvrn_sim_call_count("register_for_events"), 1u);
    EXPECT_EQ(tvrn_sim_call_count("unregister_for_events"), 1u);
    EXPECT_EQ(tvrn_sim_emit_event(kPortEvent), 0);
    EXPECT_EQ(logged("ERR", "Unable to start the indication thread"), 1);
}

// While the server does not take indications, the oldest make room; the
// delivery thread logs how many.
TEST_F(Alerts, DropsBeyondTheBoundAreLogged) {
    Receiver receiver;
    ASSERT_EQ(delivery.enable(receiver.handler()), ENABLE_INDICATIONS_OK);
    receiver.hold();
    IndicationQueue& queue = IndicationHelper::getIndicationHelperInstance()->queue();
    // The burst is six more than the bound: one indication holds the thread in the handler, then
    // bound plus five overflow the queue by five.
    std::vector<TAVRIN_AlertIndication*> burst(queue.bound() + 6);
    for (TAVRIN_AlertIndication*& indication : burst)
        indication = create<TAVRIN_AlertIndication>(true);
    queue.push(burst.data(), 1);
    ASSERT_TRUE(receiver.waitFor(1));  // the thread waits in the handler
    queue.push(burst.data() + 1, burst.size() - 1);
    receiver.release();
    // Within the wait only when each pass hands over everything queued (at
    // one indication per 20 ms pass the burst would take over 3 minutes).
    const bool delivered = receiver.waitFor(queue.bound() + 1);
    EXPECT_EQ(delivery.disable(), DISABLE_INDICATIONS_OK);  // before the receiver goes
    ASSERT_TRUE(delivered);
    // The 10000 in the log line is the bound, so five of the waiting indications were dropped.
    EXPECT_EQ(logged("WARN", "5 indications dropped: more than 10000 were waiting"), 1);
    const auto got = receiver.delivered();
    // The five dropped indications had already taken sequence numbers, so the second delivered one
    // is six past the first.
    EXPECT_EQ(got[1].sequence, got[0].sequence + 6);
}

// What was queued and not delivered when delivery stopped is not handed to
// the next subscriber.
TEST_F(Alerts, QueuedIndicationsDoNotOutliveADisable) {
    Receiver first;
    ASSERT_EQ(delivery.enable(first.handler()), ENABLE_INDICATIONS_OK);
    first.hold();
    tvrn_sim_emit_event(portEvent("old").c_str());
    ASSERT_TRUE(first.waitFor(1));  // the thread waits in the handler
    tvrn_sim_emit_event(portEvent("stale").c_str());
    // Waits until the library has handed over the emitted events, so "stale" is queued before the
    // disable.
    tvrn_sim_wait_events(10000);
    // disable() runs on another thread because it waits for the delivery thread, which is blocked
    // in the held handler.
    std::thread disabling([&] { delivery.disable(); });
    while (delivery.running())  // until told to stop
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    first.release();
    disabling.join();
    // Exactly two indications reach the first receiver before delivery ends.
    EXPECT_EQ(first.delivered().size(), 2u);

    Receiver second;
    ASSERT_EQ(delivery.enable(second.handler()), ENABLE_INDICATIONS_OK);
    tvrn_sim_emit_event(portEvent("new").c_str());
    ASSERT_TRUE(second.waitFor(2));
    // Only the new event's indications arrive; the "stale" ones were discarded with the disable.
    for (const auto& d : second.delivered())
        EXPECT_EQ(d.message, "new");
    EXPECT_EQ(delivery.disable(), DISABLE_INDICATIONS_OK);
}

}  // namespace
