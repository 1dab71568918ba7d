// The fault matrix of diagnostic test runs: RunDiagnostic of every test the
// module offers, on each kind of element it runs it on, with every JSON entry
// point a run reaches faulted with every kind (Fault_Matrix.h). A run goes on
// on a worker thread, so one request starts it, waits for its job to end and
// reads back what a client would: the job and the run's records, without
// their ids and times.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "tests/fault_matrix/Fault_Matrix.h"

namespace {

using namespace tvrnfault;
using tvrnhost::ObjectPath;
using tvrnhost::Property;
using tvrnhost::Value;

// The element classes each test runs on.
const struct {
    const char* test;
    const char* elements[2];
} kTargets[] = {
    {"TAVRIN_MemoryDiagnosticTest", {"TAVRIN_PortController"}},
    {"TAVRIN_LoopbackDiagnosticTest", {"TAVRIN_FCPort"}},
    {"TAVRIN_PCILoopbackDiagnosticTest", {"TAVRIN_FCPort", "TAVRIN_EthernetPort"}},
    {"TAVRIN_EthLoopbackDiagnosticTest", {"TAVRIN_EthernetPort"}},
};
// A port whose external loopback test fails: no fault may make it pass.
const char kFailingPort[] = "100000051e0a0b0d";
// The library's test calls, whose verdict a run reports.
const char* const kTestCalls[] = {"diagMemoryTest", "diagLoopbackTest", "diagPCILoopbackTest",
                                  "diagEthLoopbackTest"};

// A sanitizer build, five times slower, runs the first test of each class on
// the first element it accepts, and the failing port, and checks the rules
// without the table.
constexpr bool kEveryRun = !tvrne2e::kSanitizedBuild;

std::string text(const Instance& i, const char* property) {
    const Value* v = i.get(property);
    if (v == nullptr || v->isNull())
        return std::string();
    return v->type() == tvrnhost::Type::String ? v->asString() : v->toString();
}

// Waits (at most 60 s, for a busy machine) until the run's worker has ended, which it logs
// after its last library call, and returns the listed job: its state, or
// "not listed" when a client cannot see it.
std::string endedJob(Module_Session& s, const std::string& id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (s.logCount("Returning: diagnostic run " + id) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the run of " << id << " did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const tvrne2e::Result<Instance> jobs = s.enumerate("TAVRIN_ConcreteJob");
    if (!jobs.ok())
        return "listing FAILED";
    for (const Instance& job : jobs.items)
        if (text(job, "InstanceID") == id)
            return "JobState " + text(job, "JobState") + ", PercentComplete " +
                   text(job, "PercentComplete");
    return "not listed";
}

// The records of a job, oldest first: "<text> (<element>)", and a
// completion record's state after its text.
std::string records(Module_Session& s, const std::string& job, const char* cls) {
    std::string out;
    for (const Instance& r : s.enumerate(cls).items) {
        if (text(r, "InstanceID").rfind(job + ':', 0) != 0)
            continue;
        out += text(r, "RecordData") + " (" + text(r, "ManagedElementName") + ")";
        if (r.get("CompletionState") != nullptr)
            out += " " + text(r, "CompletionState");
        out += "\n";
    }
    return out;
}

Request run(const Instance& test, const ObjectPath& element) {
    const std::string label = "RunDiagnostic " + text(test, "Name") + " on " + element.className();
    const ObjectPath testPath = test.path();
    return {
        label,
        [testPath, element](Module_Session& s) {
            tvrnhost::MethodResult r = s.invoke(
                testPath, "RunDiagnostic", {Property{"ManagedElement", Value::reference(element)}});
            Answer a;
            a.rc = r.rc;
            a.message = r.msg;
            const Value* job = r.outArg("Job");
            const bool started = job != nullptr && !job->isNull();
            a.instances["RunDiagnostic"] = r.returnValue.toString() + (started ? ", Job" : "");
            if (!r.ok() || !started)
                return a;
            const std::string id = job->asReference().key("InstanceID")->asString();
            a.instances["job"] = endedJob(s, id);
            a.instances["service records"] = records(s, id, "TAVRIN_DiagnosticServiceRecord");
            a.instances["completion records"] = records(s, id, "TAVRIN_DiagnosticCompletionRecord");
            return a;
        },
        true};
}

// What a client sees of a faulted run against the healthy one. A test
// passes when none of its completion records has state 5 (failed).
std::string outcome(const Answer& healthy, const Answer& got, const std::string& level) {
    auto item = [](const Answer& a, const char* name) {
        auto i = a.instances.find(name);
        return i == a.instances.end() ? std::string() : i->second;
    };
    if (got.rc != 0)
        return got.message.empty() ? "FAILED, no message" : "RunDiagnostic FAILED + message";
    if (got.instances == healthy.instances)
        return "OK, unchanged";
    if (item(got, "RunDiagnostic") != item(healthy, "RunDiagnostic"))
        return "RunDiagnostic returns " + item(got, "RunDiagnostic") + logged(level);
    const std::string job = item(got, "job");
    EXPECT_EQ(job.find("JobState 4"), std::string::npos) << "the job of an ended run runs";
    if (job != item(healthy, "job"))
        return "job " + job + logged(level);
    const std::string completion = item(got, "completion records");
    EXPECT_NE(completion, "") << "a job ended without a verdict";
    EXPECT_EQ(completion.find("\n ("), std::string::npos) << "a record without a text";
    const bool failed = completion.find(") 5\n") != std::string::npos;
    const bool wasFailed = item(healthy, "completion records").find(") 5\n") != std::string::npos;
    EXPECT_FALSE(wasFailed && !failed) << "a failed test reported as passed";
    if (failed && !wasFailed)
        return "test failed + record" + logged(level);
    return std::string(failed ? "test failed" : "test passed") + ", records changed" +
           logged(level);
}

// Jobs and records live as long as the module: the group runs on a module of
// its own, which it unloads at its end.
TEST(FaultMatrix, Diagnostics) {
    Module_Session::close();
    Module_Session& s = Module_Session::open();
    ASSERT_TRUE(s.loaded());

    Matrix m;
    for (const auto& t : kTargets) {
        const std::vector<Instance> tests = s.enumerate(t.test).items;
        for (size_t i = 0; i < tests.size() && (kEveryRun || i == 0); i++)
            for (size_t e = 0; e < 2 && t.elements[e] != nullptr && (kEveryRun || e == 0); e++)
                m.requests.push_back(run(tests[i], s.enumerate(t.elements[e]).items.at(0).path()));
    }
    const std::string port = "TAVRIN_FCPort.CreationClassName=\"TAVRIN_FCPort\",DeviceID=\"" +
                             std::string(kFailingPort) +
                             "\",SystemCreationClassName=\"TAVRIN_ComputerSystem\","
                             "SystemName=\"<host>\"";
    for (const Instance& test : s.enumerate("TAVRIN_LoopbackDiagnosticTest").items)
        if (text(test, "Name") == "Tavrin:ExternalLoopbackTest")
            m.requests.push_back(run(test, s.path(port)));
    m.requests.back().label += " (fails)";
    ASSERT_GE(m.requests.size(), kEveryRun ? 9u : 5u);

    m.members = inventoryMembers();
    for (const char* call : kTestCalls)
        m.members[call] = "failed";
    m.defaultMember = "*";
    m.outcome = outcome;
    // The element brought back online once it was taken offline.
    m.laterCalls = {{"setPortByWwn", 1}, {"setAdapterState", 1}};
    // A test call that fails or answers without its verdict ends as a failed
    // test; every one of them is reached.
    std::set<std::string> testCalls(std::begin(kTestCalls), std::end(kTestCalls)), faulted;
    m.expect = [&](const std::string& entry, const Kind& k, const std::string& outcome) {
        if (testCalls.count(entry) == 0 || k.kind == TVRN_SIM_FAULT_DELAY)
            return;
        faulted.insert(entry);
        EXPECT_EQ(outcome.find("OK"), std::string::npos) << entry << " / " << k.name;
    };
    const std::string table = run(s, m);
    EXPECT_EQ(faulted, testCalls);
    if (kEveryRun)
        expectGolden(table, TVRN_FAULT_MATRIX_DIR "/fault_matrix_diagnostics.md");
    Module_Session::close();
}

}  // namespace
