// The fault matrix of the management tunnel: TAVRIN_AgentService.executeMethod
// with a request for each of the tunnel's methods, under every fault kind on
// every entry point the method reaches.
//
// The tunnel hands the library's answers to the client as they are and every
// failure inside the JSON-RPC response: a fault ends in an error response with
// a code and a message, or leaves the answer unchanged; only a member fault
// may pass a changed result through. A null answer or a throw never ends in a
// result, and executeMethod itself never fails.
#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <set>
#include <string>

#include "tests/fault_matrix/Fault_Matrix.h"
#include "tests/rpc/Agent_Service.h"
#include "tests/rpc/Method_Cases.h"

namespace {

using namespace tvrnfault;
using tvrne2e::ObjectPath;

// Numbers that differ from call to call: the server's clock and a fresh
// request id, by method and member of the result ("": the result).
const std::map<std::string, std::string> kFresh = {
    {"discovery.getServerTime", "serverTime"},
    {"diagnostics.getRequestID", ""},
};

// The executeMethod status, its return value and the response, with a fresh
// number as "<number>".
Answer tunnelAnswer(Module_Session& s, const ObjectPath& agent, const std::string& method,
                    const std::string& request) {
    const tvrnhost::MethodResult r = tvrne2e::executeMethod(s, agent, &request);
    Answer a;
    a.rc = r.rc;
    a.message = r.msg;
    if (!r.ok())
        return a;
    a.instances["returnValue"] = r.returnValue.toString();
    std::string response = tvrne2e::responseOf(r);
    Json::Value parsed;
    auto fresh = kFresh.find(method);
    if (fresh != kFresh.end() && Json::Reader().parse(response, parsed) &&
        parsed.isMember("result")) {
        Json::Value& result = parsed["result"];
        Json::Value& number =
            fresh->second.empty() || !result.isObject() ? result : result[fresh->second];
        if (number.isIntegral())
            number = "<number>";
        response = Json::StyledWriter().write(parsed);
    }
    a.instances["response"] = response;
    return a;
}

std::string tunnelOutcome(const Answer& healthy, const Answer& got, const std::string&) {
    if (got.rc != 0)
        return got.message.empty() ? "FAILED, no message" : "FAILED + message";
    if (got.instances == healthy.instances)
        return "OK, unchanged";
    Json::Value response;
    if (got.instances.at("returnValue") != "0" ||
        !Json::Reader().parse(got.instances.at("response"), response) || !response.isObject())
        return "no JSON-RPC response";
    if (!response.isMember("error"))
        return response.isMember("result") ? "OK, result changed" : "no JSON-RPC response";
    const Json::Value& error = response["error"];
    const bool complete = !response.isMember("result") && error.isObject() &&
                          error["code"].isInt() && error["message"].isString() &&
                          !error["message"].asString().empty();
    return complete ? "error response + message" : "error response, incomplete";
}

TEST(FaultMatrix, Tunnel) {
    Module_Session& s = Module_Session::open();
    ASSERT_TRUE(s.loaded());
    const ObjectPath agent = tvrne2e::agentService(s);
    ASSERT_FALSE(agent.className().empty());

    const std::string post = tvrnrpc::withKeys(
        R"({"id": 0, "method": "diagnostics.doQuickTest", "params": ["5", "$A1"]})");
    // Every method outside discovery changes the host, posts a diagnostic
    // request or takes a request id.
    Matrix m;
    for (const tvrnrpc::Method_Case& c : tvrnrpc::kMethods) {
        const std::string method = c.method, params = c.params;
        const std::string request = tvrnrpc::withKeys(R"({"id": 1, "method": ")" + method +
                                                      R"(", "params": )" + params + "}");
        const bool onRequest5 = params.find(R"("5")") != std::string::npos;
        m.requests.push_back({method,
                              [=](Module_Session& s) {
                                  if (onRequest5) {
                                      tunnelAnswer(s, agent, "", post);
                                      s.clearRecording();  // the request's own calls
                                  }
                                  return tunnelAnswer(s, agent, method, request);
                              },
                              method.rfind("discovery.", 0) != 0});
    }

    // Each method answers with a result on the healthy host.
    for (const Request& r : m.requests) {
        Answer a = r.run(s);
        Json::Value response;
        Json::Reader().parse(a.instances["response"], response);
        EXPECT_TRUE(response.isMember("result")) << r.label << ": " << a.instances["response"];
        Module_Session::open();
    }

    m.defaultMember = "*";
    m.outcome = tunnelOutcome;
    m.expect = [](const std::string&, const Kind& k, const std::string& outcome) {
        std::set<std::string> allowed = {"OK, unchanged", "error response + message"};
        if (k.kind == TVRN_SIM_FAULT_DROP_MEMBER || k.kind == TVRN_SIM_FAULT_WRONG_TYPE)
            allowed.insert("OK, result changed");
        EXPECT_EQ(allowed.count(outcome), 1u) << k.name << ": " << outcome;
    };
    expectGolden(run(s, m), TVRN_FAULT_MATRIX_DIR "/fault_matrix_tunnel.md");
}

}  // namespace
