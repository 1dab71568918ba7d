// Start operations and workers directly on the helper, on the simulator:
// what the embedded host cannot bring about.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "diagnostics/DiagnosticHelper.h"
#include "framework/Time.h"
#include "gateway/ProviderInit.h"
#include "inventory/InventoryCommon.h"
#include "schema/generated/TAVRIN_ConcreteJob.h"
#include "schema/generated/TAVRIN_DiagnosticCompletionRecord.h"
#include "tests/Table_Rows.h"
#include "tests/gateway/BoundSimulator.h"

using namespace CPTA;

namespace {

Json::Value fixtureJson(const char* name) {
    return gwtest::parseJson(
        gwtest::readFile(std::string(TVRN_SIM_FIXTURES) + "/" + name + ".json"));
}

class Runs : public ::testing::Test {
protected:
    void SetUp() override {
        sim = &gwtest::boundSimulator();  // back to the built-in host
        static ProviderInit init;         // the provider start-up, once per program
        ProviderInit::driverStatus = 0;
    }
    void loadJson(const Json::Value& fixture) {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        sim->loadFixtureText(Json::writeString(writer, fixture));
    }

    gwtest::SimLibrary* sim = nullptr;
    DiagnosticHelper& helper = *DiagnosticHelper::getDiagnosticHelperObject();

    // Starts a test with `start` and waits for its worker; the job id.
    template <class Start>
    std::string run(Start&& start) {
        RunDiagResult r = start();
        EXPECT_EQ(r.returnCode, 4096u);
        std::string job = r.job != nullptr ? r.job->InstanceID.value.c_str() : "";
        destroy(r.job);
        EXPECT_TRUE(helper.waitForWorkers(10 * Time::SEC));
        return job;
    }

    // The latest completion record.
    std::string lastOutcome(long long* state = nullptr) {
        Array<Instance*> records = helper.getDiagnosticCompletionRecordInstances();
        std::string outcome;
        if (records.size() > 0) {
            auto* last =
                static_cast<TAVRIN_DiagnosticCompletionRecord*>(records[records.size() - 1]);
            if (state != nullptr)
                *state = last->CompletionState.value;
            outcome = last->RecordData.value.c_str();
        }
        destroyInstances(records);
        return outcome;
    }
};

int refuse(Thread&, Thread_Proc, void*) {
    return EAGAIN;
}

// The record texts by number (the test names are in the diagnostic tests'
// instances, tests/e2e/published_values.txt).
TEST(Texts, RecordsAndTestNames) {
    const auto rows = tvrntest::tableRows(TVRN_TESTS_DIR "/diagnostics/record_texts.txt");
    for (const std::vector<std::string>& row : rows)
        EXPECT_STREQ(getRecordData(diag_record_msg_t(std::stoi(row[0]))).c_str(), row[1].c_str());
    EXPECT_EQ(rows.size(), 36u);
    EXPECT_EQ(getRecordData(diag_record_msg_t(36)), "INVALID RECORD ID");
    EXPECT_EQ(getDiagTestName(diag_test_id_t(8)), "INVALID DIAGNOSTIC ID");
}

TEST_F(Runs, AWorkerThatCannotStartEndsItsJobAsFailed) {
    DiagnosticHelper::setThreadStarter(refuse);
    RunDiagResult r = helper.runPCILoopbackTest("100000051e0a0b0c");
    DiagnosticHelper::setThreadStarter(nullptr);
    EXPECT_EQ(r.returnCode, 4u);
    EXPECT_EQ(r.job, nullptr);
    EXPECT_FALSE(helper.isAnyJobRunning());
    long long state = 0;
    EXPECT_EQ(lastOutcome(&state), "Unknown failure");
    EXPECT_EQ(state, 5);
    // The next start is not refused.
    run([&] { return helper.runPCILoopbackTest("100000051e0a0b0c"); });
    EXPECT_EQ(lastOutcome(), "PCI Loopback test run is successful");
}

TEST_F(Runs, OnlyAPortMarkedFCoERefusesTheInternalLoopbackTest) {
    Json::Value fixture = fixtureJson("default");
    fixture["adapters"][0]["fcPorts"][0]["port"]["isFCoE"] = false;
    loadJson(fixture);
    run([&] { return helper.runLoopbackTest("100000051e0a0b0c", "Tavrin:InternalLoopbackTest"); });
    EXPECT_EQ(lastOutcome(), "Loopback test run is successful");
}

TEST_F(Runs, LongAnswersAreCutOnACharacterBoundary) {
    Json::Value fixture = fixtureJson("default");
    std::string output = "x";
    for (int i = 0; i < 150; i++)
        output += "\xc3\xa9";  // two bytes each
    fixture["adapters"][0]["fcPorts"][1]["diagnostics"]["LoopbackTest"]["output"] = output;
    loadJson(fixture);
    run([&] { return helper.runLoopbackTest("100000051e0a0b0d", "tavrin:externalloopbacktest"); });
    const std::string line = lastOutcome();
    // 199 bytes would fit, but the 199th is the first half of a character.
    EXPECT_EQ(line.size(), 198u);
    EXPECT_EQ(line, "Loopback test run status : " + output.substr(0, 171));
}

}  // namespace
