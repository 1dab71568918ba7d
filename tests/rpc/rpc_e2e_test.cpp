// TAVRIN_AgentService.executeMethod of libtvrnprovider.so through the embedded
// host on the adapter-library simulator: what a CIM client sees, the up-call
// for the host's identity, and what the log keeps of a request.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "tests/rpc/Agent_Service.h"

using namespace tvrne2e;
using tvrnhost::Value;

namespace {

const char kParseFailure[] =
    "There was an error parsing the JSON text comprising the Procedure Call:\n";

// The response text of a call that must succeed with return value 0.
std::string responseText(Module_Session& s, const std::string* request) {
    // Runs executeMethod on the session's agent service object. A result that is not ok is printed
    // whole through toString, and a nonzero return value fails the test, but the caller still gets
    // whatever response text came back.
    const MethodResult r = executeMethod(s, agentService(s), request);
    EXPECT_TRUE(r.ok()) << r.toString();
    EXPECT_EQ(0u, r.returnValue.asUint());
    return responseOf(r);
}

Json::Value responseJson(Module_Session& s, const std::string& request) {
    Json::Value v;
    const std::string text = responseText(s, &request);
    // On a parse failure the raw text is printed and v stays a null value, so callers' member
    // lookups find nothing and fail on their own expectations.
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

TEST(ExecuteMethod, HostIdentityFromTheHypervisorWhereTheLibraryHasNone) {
    Module_Session& s = Module_Session::open();
    // The library itself answers with an empty manufacturer and a model of its own. The
    // expectations below require both values from the system instance, so the model "NX" is
    // replaced too.
    ASSERT_EQ(0, tvrn_sim_load_fixture_text(
                     R"({"host": {"hostManufacturer": "", "hostModel": "NX"}, "adapters": []})"));
    tvrnhost::Host& host = s.host();
    // The subclass makes the derived system instance known as a CIM_ComputerSystem. The plain
    // "other" instance carries no identifying info and must not be the one whose values are
    // reported.
    host.addSubclass("VMWARE_ESXComputerSystem", "CIM_ComputerSystem");
    host.store("vmware/esxv2").defineClass("CIM_ComputerSystem");
    tvrnhost::Instance other("vmware/esxv2", "CIM_ComputerSystem");
    other.setKey("Name", Value::string("other"));
    other.set("CreationClassName", Value::string("CIM_ComputerSystem"));
    tvrnhost::Instance esx("vmware/esxv2", "VMWARE_ESXComputerSystem");
    esx.setKey("Name", Value::string("esx01"));
    esx.set("CreationClassName", Value::string("VMWARE_ESXComputerSystem"));
    // The second and third entries of this array are exactly the manufacturer and model that the
    // response must report.
    esx.set("OtherIdentifyingInfo",
            Value::array(tvrnhost::Type::String,
                         {Value::string("id"), Value::string("Arvent"), Value::string("AV-9")}));
    ASSERT_TRUE(host.store("vmware/esxv2").add(other));
    ASSERT_TRUE(host.store("vmware/esxv2").add(esx));

    const Json::Value got = responseJson(s, R"({"id": 1, "method": "discovery.getHost"})");
    // Both the outer result object and the result nested inside it must carry the hypervisor's
    // values.
    for (const Json::Value& where : {got["result"], got["result"]["result"]}) {
        EXPECT_EQ("Arvent", where["hostManufacturer"].asString()) << got;
        EXPECT_EQ("AV-9", where["hostModel"].asString()) << got;
    }
    // The store belongs to the session, so it is emptied here; a later test opening the session
    // does not then find these instances.
    host.store("vmware/esxv2").clear();
}

TEST(ExecuteMethod, LogsRequestsAsDataWithoutSecrets) {
    Module_Session& s = Module_Session::open();
    const std::string set =
        R"({"id": 1, "method": "configuration.setPortAuthentication",
            "params": ["10:00:00:05:1e:0a:0b:0c", {"authEnabled": true, "chapKey": "hunter2"}]})";
    // Sets a CHAP key for the port. The key's text is searched for in the log further down.
    EXPECT_TRUE(responseJson(s, set).isMember("result"));
    const Json::Value got = responseJson(
        s,
        R"({"id": 2, "method": "discovery.getPortAuthentication", "params": ["10:00:00:05:1e:0a:0b:0c"]})");
    EXPECT_EQ("hunter2", got["result"]["chapKey"].asString());  // the client gets it
    // A method name made of format directives, which the log must keep as plain text.
    responseJson(s, R"({"id": 3, "method": "%s%s%s%n", "params": []})");

    // No log line may contain the key, although the client received it in the response above.
    EXPECT_EQ(0u, s.logCount("hunter2"));
    // The request is logged once as compact JSON, with the directives written out literally.
    EXPECT_EQ(1u, s.logCount("\"method\":\"%s%s%s%n\""));
    // Each of the three requests leaves exactly one response line in the log.
    EXPECT_EQ(3u, s.logCount("rpcResponse : "));
}

}  // namespace
