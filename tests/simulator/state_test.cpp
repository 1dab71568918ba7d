// Changes made through the library stay for the life of the process (until a
// fixture is loaded again) and show in the answers that read them.
#include "tests/simulator/SimTestSupport.h"

using namespace simtest;

namespace {

class State : public SimTest {};

// Disabled, a port reads 10; enabled again, it is as it was (13: link down).
TEST_F(State, PortDisableAndEnable) {
    // Each FC port paired with its enabled status value: 11 for port 0 and 13 for port 1, which is
    // link down.
    const std::pair<const char*, int> ports[] = {{kFcPort0, 11}, {kFcPort1, 13}};
    for (const auto& [wwn, enabled] : ports) {
        for (bool on : {false, true}) {
            Json::Value req(Json::objectValue);
            req["indexStr"] = wwn;
            req["port"]["portStatus"] = on;
            // Only members listed in propArray are applied, so portStatus must be named here.
            req["propArray"].append("portStatus");
            ASSERT_FALSE(isError(setPortByWwn(req)));
            // Disabled, both ports read 10. Enabled again, each returns to its own value.
            EXPECT_EQ(on ? enabled : 10, getPortByWwn(K("wwn", wwn))["portStatusValue"].asInt());
        }
    }
}

// Setters check the types of what they are given and copy only the listed
// (or known) members.
TEST_F(State, SettersCheckTypesAndCopyOnlyListedMembers) {
    // An unclosed JSON object prefix that each request below completes.
    const std::string fc = std::string("{\"indexStr\": \"") + kFcHba + "\"";
    setAdapterState(J(fc + ", \"enableState\": false}"));
    EXPECT_FALSE(getHbaByWwn(K("wwn", kFcHba))["hbaData"]["hbaStatus"].asBool());
    // A string where a bool is expected is refused.
    EXPECT_TRUE(isError(setAdapterState(J(fc + ", \"enableState\": \"no\"}"))));
    ASSERT_FALSE(isError(setFcTrunkingState(J(fc + ", \"enableState\": true}"))));
    EXPECT_TRUE(getAdvAdapterData(J(fc + "}"))["trunkingEnabled"].asBool());
    EXPECT_TRUE(isError(setFcTrunkingState(
        J(std::string("{\"indexStr\": \"") + kCna + "\", \"enableState\": true}"))));
    setPortAlias(
        J(std::string(R"({"type": "CNA", "mac": ")") + kEth1 + R"(", "alias": "uplink"})"));
    EXPECT_EQ("uplink", getEthPortByEthMac(K("mac", kEth1))["ethData"]["alias"].asString());

    const std::string p = kFcPort0;
    setFcByFcWwn(J(
        "{\"portWwn\": \"" + p +
        R"(", "fcPortData": {"topology": "p2p", "extra": 1}, "paramsConfigured": ["topology"]})"));
    Json::Value fc0 = getFcByFcWwn(K("wwn", p));
    EXPECT_EQ("p2p", fc0["topology"].asString());
    EXPECT_FALSE(fc0.isMember("extra"));
    setPortAuthentication(J("{\"pPortWwn\": \"" + p + R"(", "portAuth": {"authEnabled": true}})"));
    resetPortAuthentication(K("pPortWwn", p));
    // The reset clears authEnabled, which the previous line had set.
    EXPECT_FALSE(getPortAuthentication(K("wwn", p))["authEnabled"].asBool());
    setEthPort(J(std::string("{\"mac\": \"") + kEth0 +
                 R"(", "ethPort": {"mtu": 9000}, "propArray": ["mtu"]})"));
    EXPECT_EQ(9000, getEthPortByEthMac(K("mac", kEth0))["ethData"]["mtu"].asInt());
}

// Answers false for a non-array or an empty array, so a getter that answers nothing cannot pass as
// reset. Values are compared as the string "0".
bool allZero(const Json::Value& stats) {
    if (!stats.isArray() || stats.size() == 0)
        return false;
    for (const Json::Value& e : stats)
        if (e["value"].asString() != "0")
            return false;
    return true;
}

// Each reset zeroes exactly the counters its getter reports, and they stay
// zero: one reset of each kind of scope.
TEST_F(State, StatisticsResets) {
    const std::string p = kFcPort0, r = kDisk, mac = kEth0;
    // The physical and logical port are the same WWN for the base logical port.
    const std::string pl = "\"pPortWwn\": \"" + p + "\", \"lPortWwn\": \"" + p + "\"";
    // Pairs each getter with its reset, each with its own request. The reset requests may use
    // other member names (pwwn, lwwn) or another scope, such as the adapter WWN for firmware.
    struct Case {
        Json::Value (*get)(const Json::Value&);
        std::string getReq;
        Json::Value (*reset)(const Json::Value&);
        std::string resetReq;
    };
    const Case cases[] = {
        {getDynamicPortStatistics, "{\"indexStr\": \"" + p + "\"}", resetStatisticsForPort,
         "{\"indexStr\": \"" + p + "\"}"},
        {getDynamicFcpimStatistics, "{" + pl + ", \"rPortWwn\": \"" + r + "\"}",
         resetStatisticsForFcpim, "{" + pl + ", \"rPortWwn\": \"" + r + "\", \"vfId\": 0}"},
        {getDynamicLogicalPortStatistics, "{" + pl + ", \"vfId\": 0}", resetStatisticsForLPort,
         "{\"pwwn\": \"" + p + "\", \"lwwn\": \"" + p + "\", \"vfId\": 0}"},
        {getDynamicVPortStatistics,
         "{\"pPortWwn\": \"" + p + "\", \"lPortWwn\": \"" + kVport + "\", \"vfId\": 0}",
         resetStatisticsForVPort,
         "{\"pwwn\": \"" + p + "\", \"vwwn\": \"" + kVport + "\", \"vfId\": 0}"},
        {getDynamicFirmwareStatistics, "{\"indexStr\": \"" + p + "\"}", resetFirmwareStatistics,
         "{\"indexStr\": \"" + std::string(kFcHba) + "\"}"},
        {getDynamicvHBAStatistics, "{\"wwn\": \"" + p + "\"}", resetvHBAStatistics,
         "{\"wwn\": \"" + p + "\"}"},
        {getDynamicLldpStatistics, "{\"mac\": \"" + mac + "\"}", resetLldpStatistics,
         "{\"mac\": \"" + mac + "\"}"},
        {getDynamicAdvancedIoDataAtLun,
         "{" + pl + ", \"rPortWwn\": \"" + r + "\", \"lunId\": \"2\", \"vfId\": 0}",
         resetDataForAdvIoProf,
         "{\"indexStr\": \"" + p + "\", \"lPortWwn\": \"" + p + "\", \"rPortWwn\": \"" + r +
             "\", \"lunId\": \"1\", \"endLunRange\": \"3\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getReq);
        Json::Value before = c.get(J(c.getReq));
        ASSERT_TRUE(before.isArray()) << before;
        // The counters must start nonzero, or the later zero check would prove nothing.
        EXPECT_FALSE(allZero(before));
        EXPECT_EQ(before, c.get(J(c.getReq)));  // stable between calls
        ASSERT_FALSE(isError(c.reset(J(c.resetReq)))) << c.resetReq;
        // Read again after the reset to check that the counters stayed zero.
        EXPECT_TRUE(allZero(c.get(J(c.getReq))));
    }
    // The FC-IM reset covers the I/O profile counters as well.
    EXPECT_TRUE(allZero(
        getDynamicFcpimIopStatistics(J("{" + pl + ", \"rPortWwn\": \"" + r + "\", \"vfId\": 0}"))));
    // A reset of one port leaves the other ports' counters alone.
    EXPECT_FALSE(
        allZero(getDynamicPortStatistics(J(std::string("{\"indexStr\": \"") + kFcPort1 + "\"}"))));
    // Loading the fixture again brings the counters back.
    tvrn_sim_load_fixture("default");
    // Reloading the fixture brings back nonzero counters.
    EXPECT_FALSE(allZero(getDynamicPortStatistics(J("{\"indexStr\": \"" + p + "\"}"))));
}

TEST_F(State, DiagnosticRequests) {
    // The variants host adds kDellHba, the adapter whose memory test fails.
    ASSERT_EQ(0, tvrn_sim_load_fixture("variants"));  // for an adapter whose memory test fails
    const std::string id = std::to_string(getRequestID());
    // Each call hands out the next request ID, one higher than the last.
    EXPECT_EQ(std::stoi(id) + 1, getRequestID());
    const Json::Value byId = K("requestID", id);
    const std::string post = "{\"requestID\": \"" + id + "\", \"function\": ";
    ASSERT_FALSE(
        isError(postDiagnostics(J(post + "\"MemoryTest\", \"hbaWwn\": \"" + kDellHba + "\"}"))));
    ASSERT_FALSE(isError(postDiagnostics(J(post + "\"QueueTest\", \"hbaWwn\": \"" + kFcHba +
                                           "\", \"portWwn\": \"" + kFcPort0 + "\"}"))));
    // An unknown function is refused, and the request stays posted.
    EXPECT_TRUE(isError(postDiagnostics(J(post + "\"NoSuchTest\"}"))));
    EXPECT_EQ("posted", getDiagnosticsResults(byId)["state"].asString());
    ASSERT_FALSE(isError(startTests(J("{\"requestID\": \"" + id + "\", \"stopOnError\": true}"))));
    Json::Value res = getDiagnosticsResults(byId);
    EXPECT_EQ("completed", res["state"].asString());
    // With stopOnError only one of the two posted tests ran, because the first one failed.
    ASSERT_EQ(1u, res["results"].size());  // stopped at the failing memory test
    EXPECT_TRUE(res["results"][0]["failed"].asBool());
    // A completed request cannot be cancelled, and an unknown ID is an error.
    EXPECT_TRUE(isError(cancelTests(byId)));
    EXPECT_TRUE(isError(getDiagnosticsResults(K("requestID", "99999"))));

    // A request still posted (or running) can be cancelled.
    const std::string id2 = std::to_string(getRequestID());
    // requestID is given as a number here. The successful cancel below shows that the request was
    // posted.
    postDiagnostics(J("{\"requestID\": " + id2 + ", \"function\": \"LEDTest\", \"portWwn\": \"" +
                      kFcPort0 + "\"}"));
    EXPECT_EQ("cancelled", cancelTests(K("requestID", id2))["state"].asString());
    // A cancelled request cannot be started.
    EXPECT_TRUE(isError(startTests(J("{\"requestID\": \"" + id2 + "\", \"stopOnError\": false}"))));

    setDport(
        J(std::string(R"({"requestID": "1", "portWwn": ")") + kFcPort0 + R"(", "state": true})"));
    // The D-port state set above shows in the port's test result.
    EXPECT_TRUE(getDPortTestResult(K("portWwn", kFcPort0))["dportEnabled"].asBool());
}

}  // namespace
