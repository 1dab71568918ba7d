// The fault matrix of alert indications: a client subscribes, the library
// sends one event of each kind the module translates, the client
// unsubscribes; every JSON entry point this reaches (the registration, the
// look-ups made while translating) is faulted with every kind
// (Fault_Matrix.h). The answer is the subscription's status and the
// indications delivered, without their times and sequence numbers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/fault_matrix/Fault_Matrix.h"

namespace {

using namespace tvrnfault;

const char kClass[] = "TAVRIN_AlertIndication";

// One event of each translated category, and the indications it makes.
const struct {
    const char* kind;
    size_t indications;
    const char* text;
} kEvents[] = {
    {"FC port", 2,
     R"({"eventCategory": 2, "eventId": 1, "eventSeverity": 4, "portIndexString": )"
     R"("100000051e0a0b0c", "eventIdValue": "TFA_PORT_FABRIC_LOGIN", "eventMsg": "logged in"})"},
    {"logical port", 2,
     R"({"eventCategory": 3, "eventId": 1, "eventSeverity": 4, "basePortWWN": )"
     R"("10:00:00:05:1e:8a:4b:01", "eventMsg": "Logical port created"})"},
    {"remote port", 1,
     R"({"eventCategory": 4, "eventId": 1, "eventSeverity": 4, "basePortWWN": )"
     R"("10:00:00:05:1e:0a:0b:0c", "eventMsg": "Remote port online"})"},
    {"IT nexus", 1,
     R"({"eventCategory": 5, "eventId": 3, "eventSeverity": 3, "basePortWWN": )"
     R"("10:00:00:05:1e:0a:0b:0c", "eventMsg": "IT nexus lost"})"},
    {"audit", 2,
     R"({"eventCategory": 8, "eventId": 2, "eventSeverity": 4, "portIndexString": )"
     R"("100000051e0a0b0c", "eventMsg": "Authentication disabled"})"},
    {"adapter (IOC)", 1,
     R"({"eventCategory": 9, "eventId": 2, "eventSeverity": 1, "basePortWWN": )"
     R"("10:00:00:05:1e:8a:4b:01", "eventMsg": "Firmware not responding"})"},
    {"Ethernet port enabled", 2,
     R"({"eventCategory": 10, "eventId": 3, "eventSeverity": 4, "portIndexString": )"
     R"("00051e8a4b01", "eventIdValue": "TFA_ETH_ENABLED", "eventMsg": "eth2 enabled"})"},
    {"Ethernet link up", 2,
     R"({"eventCategory": 10, "eventId": 1, "eventSeverity": 4, "portIndexString": )"
     R"("00051e8a4b01", "cee_state": "linkup", "eventMsg": "Ethernet link up"})"},
    {"unknown category", 2, R"({"eventCategory": 0, "eventId": 9, "eventMsg": "Category 0"})"},
};

Request indication(const char* kind, size_t count, const char* event) {
    return {std::string("event: ") + kind,
            [count, event](Module_Session& s) {
                tvrnhost::Host& host = s.host();
                host.clearIndications();
                const tvrnhost::Status on = host.subscribe(tvrne2e::kNameSpace, kClass);
                Answer a;
                a.rc = on.rc;
                a.message = on.msg;
                if (on.ok()) {
                    const bool sent = tvrn_sim_emit_event(event) == 1;
                    a.instances["event"] = sent ? "sent" : "not sent: nobody registered";
                    // The module's delivery thread may be held up for seconds on a
                    // busy machine, and unsubscribing discards what it has not
                    // delivered: the bounds only end a wait for indications that
                    // never come.
                    if (sent && tvrn_sim_wait_events(60000) == 0)
                        host.waitForIndications(count, std::chrono::seconds(60));
                }
                a.instances["unsubscribe"] =
                    host.unsubscribe(tvrne2e::kNameSpace, kClass).toString();
                int n = 0;
                for (tvrnhost::Indication& i : host.takeIndications()) {
                    for (const char* varying : {"EventTime", "IndicationTime", "SequenceNumber"})
                        i.instance.remove(varying);
                    a.instances["indication " + std::to_string(++n)] = i.instance.toString();
                }
                return a;
            },
            false};
}

size_t indications(const Answer& a) {
    size_t n = 0;
    for (const auto& i : a.instances)
        n += i.first.rfind("indication ", 0) == 0;
    return n;
}

std::string outcome(const Answer& healthy, const Answer& got, const std::string& level) {
    if (got.rc != 0)
        return got.message.empty() ? "FAILED, no message" : "subscription FAILED + message";
    if (got.instances == healthy.instances)
        return "OK, unchanged";
    EXPECT_EQ(got.instances.at("event"), "sent") << "a failed subscription reported as success";
    if (got.instances.at("unsubscribe") != healthy.instances.at("unsubscribe"))
        return "unsubscription FAILED" + logged(level);
    if (indications(got) < indications(healthy))
        return "indication dropped" + logged(level);
    return "indication changed" + logged(level);
}

TEST(FaultMatrix, Indications) {
    Module_Session& s = Module_Session::open();
    ASSERT_TRUE(s.loaded());
    Matrix m;
    for (const auto& e : kEvents)
        m.requests.push_back(indication(e.kind, e.indications, e.text));
    for (size_t i = 0; i < m.requests.size(); i++)
        EXPECT_EQ(indications(m.requests[i].run(s)), kEvents[i].indications) << kEvents[i].kind;
    m.members = inventoryMembers();
    m.defaultMember = "*";
    m.outcome = outcome;
    expectGolden(run(s, m), TVRN_FAULT_MATRIX_DIR "/fault_matrix_indications.md");
}

}  // namespace
