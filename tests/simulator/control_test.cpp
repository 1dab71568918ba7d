// The control interface: fixtures, version and init result, fault injection
// and the count of calls after free.
#include "tests/simulator/SimTestSupport.h"

#include "gateway/HbaAgentError.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

using namespace simtest;

namespace {

// SimTest's SetUp resets to the built-in host, so faults, counters and fixtures never leak between
// these tests.
class Control : public SimTest {};

// Requests by adapter WWN, built once and reused by several tests.
const Json::Value kFcHbaReq = K("wwn", kFcHba);
const Json::Value kHpReq = K("wwn", kHpHba);

// Texts handed out stay valid when the version changes. (The gateway's
// start-up tests use the version and init result controls.)
TEST_F(Control, VersionTextsStayValid) {
    tvrn_sim_set_version("2.9.9");
    // held points at the library's text for "2.9.9". It must still read the same after the version
    // is changed.
    const char* held = get_agt_version();
    tvrn_sim_set_version("3.10.0");
    EXPECT_STREQ("2.9.9", held);
    EXPECT_STREQ("3.10.0", get_agt_version());
    // appId must be a number; a string is refused with an error object.
    EXPECT_TRUE(isError(init_hba_lib(J(R"({"appId": "two"})"))));
}

TEST_F(Control, FaultsByKeyAndCount) {
    // A keyed null-answer fault with count 0. It fires on both later HP requests below, so 0 does
    // not limit it.
    tvrn_sim_set_fault("getHbaByWwn", kHpHba, TVRN_SIM_FAULT_NULL_ANSWER, 0, nullptr, 0);
    // An unkeyed error fault with count 1. It fires only on the first request the keyed fault does
    // not catch.
    tvrn_sim_set_fault("getHbaByWwn", nullptr, TVRN_SIM_FAULT_ERROR_OBJECT, 1, "any", 1);
    EXPECT_TRUE(getHbaByWwn(kHpReq).isNull());     // the keyed fault wins
    EXPECT_TRUE(isError(getHbaByWwn(kFcHbaReq)));  // the other fires once
    EXPECT_FALSE(isError(getHbaByWwn(kFcHbaReq)));
    // Keys match regardless of case, so the upper-case form of the HP WWN still hits the keyed
    // fault.
    EXPECT_TRUE(getHbaByWwn(K("wwn", "20:00:00:05:1E:5C:6D:70")).isNull());  // any case
    tvrn_sim_clear_faults();
    EXPECT_FALSE(getHbaByWwn(kHpReq).isNull());

    // Refused cases: an unknown entry point, one that answers no JSON (a count query), an unknown
    // kind (99) and a drop-member fault with an empty member name.
    EXPECT_EQ(
        -1, tvrn_sim_set_fault("noSuchEntry", nullptr, TVRN_SIM_FAULT_NULL_ANSWER, 0, nullptr, 0));
    EXPECT_EQ(-1, tvrn_sim_set_fault("getNumberOfAdapters", nullptr, TVRN_SIM_FAULT_NULL_ANSWER, 0,
                                     nullptr, 0));
    EXPECT_EQ(-1, tvrn_sim_set_fault("getHost", nullptr, 99, 0, nullptr, 0));
    EXPECT_EQ(-1, tvrn_sim_set_fault("getHost", nullptr, TVRN_SIM_FAULT_DROP_MEMBER, 0, "", 0));
}

// A copy of the library in a directory without fixtures still serves the
// built-in host; only fixtures named by file are missing.
TEST(BuiltInHost, NeedsNoFiles) {
    namespace fs = std::filesystem;
    char dir[] = "/tmp/tvrn-sim-copy-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    // The library is copied under another name into an empty directory, away from any fixture
    // files.
    const fs::path copy = fs::path(dir) / "libdtfaj.so";
    fs::copy_file(TVRN_SIM_LIBRARY, copy);
    void* lib = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The directory is removed right after dlopen; the loaded copy keeps working without it.
    fs::remove_all(dir);
    ASSERT_NE(nullptr, lib) << dlerror();
    auto adapters = reinterpret_cast<unsigned (*)()>(dlsym(lib, "getNumberOfAdapters"));
    auto load = reinterpret_cast<int (*)(const char*)>(dlsym(lib, "tvrn_sim_load_fixture"));
    auto lastError = reinterpret_cast<const char* (*)()>(dlsym(lib, "tvrn_sim_last_error"));
    ASSERT_TRUE(adapters && load && lastError);
    // The built-in host has three adapters and needs no file.
    EXPECT_EQ(3u, adapters());
    // stderr is captured so the expected error message does not clutter the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, load("variants"));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, std::string(lastError()).find("cannot open")) << lastError();
    // A failed load leaves a host with no adapters, not the previous one.
    EXPECT_EQ(0u, adapters());
    // "default" still loads, because it is the built-in host.
    EXPECT_EQ(0, load("default"));
    EXPECT_EQ(3u, adapters());
    dlclose(lib);
}

// After free_hba_lib only a new start is in order: anything else is counted
// and refused until init_hba_lib; taking the log callback back still works.
TEST_F(Control, CallsAfterFreeAreCountedUntilTheNextStart) {
    // Starts a window in which every counted call is refused until init_hba_lib.
    EXPECT_EQ(0, free_hba_lib());
    EXPECT_TRUE(isError(getHbaByWwn(kFcHbaReq)));
    registerLogMsgCb(nullptr);
    // Both calls are counted: the refused getHbaByWwn and the registerLogMsgCb that still works.
    EXPECT_EQ(2u, tvrn_sim_calls_after_free());
    EXPECT_NE(nullptr, get_agt_version());
    EXPECT_EQ(0, init_hba_lib(J(R"({"appId": 2})"))["result"].asInt());
    EXPECT_EQ("Tavrin-825", getHbaByWwn(kFcHbaReq)["hbaData"]["model"].asString());
    // Still 2: neither the version query, init_hba_lib nor the calls after the restart are
    // counted.
    EXPECT_EQ(2u, tvrn_sim_calls_after_free());
    tvrn_sim_reset();
    // The reset zeroes the counter.
    EXPECT_EQ(0u, tvrn_sim_calls_after_free());
}

// A fixture that cannot be used leaves a host without adapters and says why.
TEST_F(Control, BadFixturesGiveClearErrors) {
    // Each case pairs a fixture text with a substring that must appear in both the last error and
    // stderr.
    struct Case {
        const char* text;
        const char* says;
    };
    // The numeric cases are out of range or overflow: -1, 2^64-1, 2^63 milliseconds, and a code or
    // count too large for its field. The generate case fails on its total of ports, remote ports
    // and LUNs rather than on any single field.
    const Case cases[] = {
        {"{ not json", "not valid JSON"},
        {"[]", "must be a JSON object"},
        {R"({"adapters": [{"hbaData": {"model": "X"}}]})", "adapters[0].hbaData"},
        {R"({"adapters": [{"hbaData": {"model": "X", "wwn": "1000000051e0a0b0c"}}]})",
         "adapters[0].hbaData.wwn"},
        {R"({"adapters": [{"hbaData": {"model": "X", "wwn": "10:00:00:05:1e:0a:0b:0c"}, "fcPorts": [{"port": {"wwn": "10:00:00:05:1e:0a:0b:0c"}}]}, {"hbaData": {"model": "Y", "wwn": "10:00:00:05:1e:0a:0b:0c"}}]})",
         "duplicate"},
        {R"({"adapters": [{"hbaData": {"model": "X", "wwn": "10:00:00:05:1e:0a:0b:0c"}, "ethPorts": [{"ethData": {"mac": "00:05:1e:00:00:01"}}]}]})",
         "CNA"},
        {R"({"generate": {"fcHbas": -1}})", "generate.fcHbas"},
        {R"({"generate": {"cnas": 18446744073709551615}})", "generate.cnas"},
        {R"({"generate": {"fcHbas": 4096, "targetsPerPort": 65535, "lunsPerTarget": 16384}})",
         "ports, remote ports and LUNs in all"},
        {R"({"diagnosticDurationMs": 9223372036854775808})", "diagnosticDurationMs"},
        {R"({"faults": [{"entryPoint": "getHost", "kind": "explode"}]})", "faults[0]"},
        {R"({"faults": [{"entryPoint": "getHost", "kind": "null", "code": 10000000000}]})",
         "faults[0]"},
        {R"({"faults": [{"entryPoint": "getHost", "kind": "null", "times": 1e12}]})", "faults[0]"},
        {R"({"version": 3})", "version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, tvrn_sim_load_fixture_text(c.text));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, std::string(tvrn_sim_last_error()).find(c.says))
            << tvrn_sim_last_error();
        EXPECT_NE(std::string::npos, err.find(c.says)) << err;
        // After each failure the host has no adapters, yet init_hba_lib still succeeds, so the
        // library can still be started.
        EXPECT_EQ(0u, getNumberOfAdapters());
        EXPECT_EQ(0, init_hba_lib(J(R"({"appId": 2})"))["result"].asInt());
    }
    testing::internal::CaptureStderr();
    // A missing file is reported with its path on stderr and "cannot open" in the last error.
    EXPECT_EQ(-1, tvrn_sim_load_fixture("/nonexistent/fixture.json"));
    EXPECT_NE(std::string::npos,
              testing::internal::GetCapturedStderr().find("/nonexistent/fixture.json"));
    EXPECT_NE(std::string::npos, std::string(tvrn_sim_last_error()).find("cannot open"));
}

TEST_F(Control, FixtureVersionFaultsAndDefaults) {
    // A null version, a nonzero init result and a keyed fault that throws, all on a minimal
    // adapter.
    ASSERT_EQ(0, tvrn_sim_load_fixture_text(R"({
        "version": null, "initResult": 5,
        "faults": [{"entryPoint": "getPortByWwn", "kind": "hbaAgentError", "code": 3, "text": "gone", "key": "10:00:00:05:1e:00:00:01"}],
        "adapters": [{"hbaData": {"model": "Tavrin-825", "wwn": "20:00:00:05:1e:00:00:01"},
                      "fcPorts": [{"port": {"wwn": "10:00:00:05:1e:00:00:01"}}, {"port": {"wwn": "10:00:00:05:1e:00:00:02"}}]}]})"))
        << tvrn_sim_last_error();
    // A null version in the fixture makes get_agt_version return nullptr.
    EXPECT_EQ(nullptr, get_agt_version());
    // initResult is passed back as init's result.
    EXPECT_EQ(5, init_hba_lib(J(R"({"appId": 2})"))["result"].asInt());
    // The hbaAgentError kind throws rather than answering, and only for the keyed port.
    EXPECT_THROW(getPortByWwn(K("wwn", "10:00:00:05:1e:00:00:01")), CPTA::HbaAgentError);
    // A minimal adapter gets every member the inventory reads.
    Json::Value port = getPortByWwn(K("wwn", "10:00:00:05:1e:00:00:02"));
    for (const char* m :
         {"nodeWwn", "operatingSpeed", "supportedPortSpeeds", "portStatusValue", "beaconState"})
        EXPECT_TRUE(port.isMember(m)) << m;
    Json::Value d = getHbaByWwn(K("wwn", "20:00:00:05:1e:00:00:01"));
    // portCount is derived from the two fcPorts the fixture lists.
    EXPECT_EQ(2, d["hbaData"]["portCount"].asInt());
    EXPECT_TRUE(d["driver"].isMember("storageDriverName"));
    // An adapter with only FC ports gets a storage driver name but no network driver name.
    EXPECT_FALSE(d["driver"].isMember("networkDriverName"));
}

}  // namespace
