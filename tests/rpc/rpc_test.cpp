// The JSON-RPC dispatcher and its 123 methods, in process, bound to the
// adapter-library simulator: what a request makes of the library (read back
// from the simulator's call recording) and what the response says.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gateway/CIMProviderTfaj.h"
#include "rpc/JsonRpcManager.h"
#include "simulator/SimControl.h"
#include "tests/Table_Rows.h"
#include "tests/rpc/Method_Cases.h"

namespace {

using CPTA::JsonRpcManager;
using namespace tvrnrpc;

// Uses a CharReaderBuilder with default settings. On failure the reader's errors and the input are
// printed, and a null value is returned.
Json::Value parsed(const std::string& text) {
    Json::Value v;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors))
        << errors << " in " << text;
    return v;
}

JsonRpcManager::response process(const std::string& text) {
    JsonRpcManager::response r;
    // The dispatcher is a process-wide singleton, so every test shares its registered methods;
    // only the simulator is reset between tests.
    JsonRpcManager::instance()->process(text, r);
    return r;
}

// The parsed response to METHOD with PARAMS (JSON text, keys as $A1 ...).
Json::Value rpc(const std::string& method, const std::string& params) {
    // Even a refused call must come back with HTTP status 200; the error travels inside the body.
    JsonRpcManager::response r =
        process(withKeys("{\"version\": \"1.1\", \"id\": 1, \"method\": \"" + method +
                         "\", \"params\": " + params + "}"));
    EXPECT_EQ(200, r.status) << r.body;
    return parsed(r.body);
}

// Flattens an error object to "name code message", for example "LibraryError 9 down" in the target
// tests below.
std::string errorText(const Json::Value& response) {
    const Json::Value& e = response["error"];
    return e["name"].asString() + " " + std::to_string(e["code"].asInt()) + " " +
           e["message"].asString();
}

// The simulator's record of library calls since the last reset or clear, as an array of objects
// with "entry" and "request" members.
Json::Value recorded() {
    return parsed(tvrn_sim_recorded_calls());
}

// Replaces one entry point for a test.
template <typename FP>
struct Stub {
    // A reference to the global entry-point variable itself, so that assigning to it redirects
    // every caller in the process.
    FP& slot;
    FP saved;
    Stub(FP& s, FP replacement) : slot(s), saved(s) { slot = replacement; }
    // Restoring in the destructor keeps a replacement from outliving its scope, even when an
    // ASSERT returns early from the test.
    ~Stub() { slot = saved; }
};

class Rpc : public ::testing::Test {
protected:
    // Entry points are bound once per suite. SetUp resets the simulator so each test starts with
    // the fixture's data, no faults and an empty recording.
    static void SetUpTestSuite() { CPTA::setupDLLEntryPoints(); }
    void SetUp() override { ASSERT_EQ(0, tvrn_sim_reset()); }
};

// ---------------------------------------------------------------------------
// The dispatcher
// ---------------------------------------------------------------------------

TEST_F(Rpc, DispatcherAnswersEveryRequestShape) {
    // Maps the fault word in the table's third column to the simulator's fault kind.
    const std::map<std::string, tvrn_sim_fault_kind> kinds = {
        {"error-object", TVRN_SIM_FAULT_ERROR_OBJECT},
        {"hba-agent-error", TVRN_SIM_FAULT_HBA_AGENT_ERROR},
        {"std-exception", TVRN_SIM_FAULT_STD_EXCEPTION},
        {"non-standard", TVRN_SIM_FAULT_NON_STANDARD},
        {"null-answer", TVRN_SIM_FAULT_NULL_ANSWER}};
    const auto rows = tvrntest::tableRows(TVRN_TESTS_DIR "/rpc/requests.txt");
    EXPECT_EQ(rows.size(), 20u);
    // The row is copied and padded to five columns so missing trailing cells read as empty. The
    // columns are name, request, optional "entry kind" fault, expected id JSON, and expected error
    // prefix.
    for (std::vector<std::string> c : rows) {
        c.resize(5);
        SCOPED_TRACE(c[0]);
        tvrn_sim_reset();
        // The fault cell is split at its first blank. For example, "getGlobalInfo std-exception"
        // injects a standard-exception fault into getGlobalInfo with code 9 and message
        // "injected".
        const size_t blank = c[2].find(' ');
        if (blank != std::string::npos) {
            ASSERT_EQ(0, tvrn_sim_set_fault(c[2].substr(0, blank).c_str(), "",
                                            kinds.at(c[2].substr(blank + 1)), 9, "injected", 0));
        }
        std::string request = c[1];
        // The table writes a newline as the two characters backslash and n. Only the first
        // occurrence is turned into a real newline.
        if (const size_t nl = request.find("\\n"); nl != std::string::npos)
            request.replace(nl, 2, "\n");
        JsonRpcManager::response r = process(withKeys(request));
        ASSERT_EQ(200, r.status) << r.body;
        Json::Value response = parsed(r.body);
        EXPECT_EQ("1.1", response["version"].asString());
        // An empty id cell means the response must have no id. Otherwise the ids are compared as
        // parsed JSON, so 1 and "1" differ.
        EXPECT_EQ(!c[3].empty(), response.isMember("id"));
        if (!c[3].empty()) {
            EXPECT_EQ(parsed(c[3]), response["id"]);
        }
        // A response carries a result exactly when the row expects no error.
        EXPECT_EQ(c[4].empty(), response.isMember("result")) << r.body;
        if (c[4].empty())
            continue;
        const std::string actual = errorText(response);
        // Only a prefix is compared, so a row may leave off trailing detail of the message.
        EXPECT_EQ(c[4], actual.substr(0, c[4].size())) << r.body;
        // The error object must hold exactly its name, code and message members.
        EXPECT_EQ(3u, response["error"].size()) << r.body;
    }
}

// A request whose params nest `depth` arrays deep.
std::string nested(size_t depth) {
    // For example, nested(3) gives params of [[[]]].
    return R"({"id": 1, "method": "discovery.getGlobalInfo", "params": )" +
           std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST_F(Rpc, TextThatIsNotJsonGetsTheParseFailureText) {
    // Params one level short of the limit still parse, whatever the method then answers. At the
    // limit and far beyond it, truncated text and empty text all fail as parse failures with
    // status 500.
    EXPECT_EQ(200, process(nested(JsonRpcManager::kMaxNesting - 1)).status);
    for (const std::string& text : {std::string("{\"method\": "), std::string(),
                                    nested(JsonRpcManager::kMaxNesting), nested(1000000)}) {
        JsonRpcManager::response r = process(text);
        EXPECT_EQ(500, r.status);
        // The body starts with the fixed failure text and then carries the parser's own detail
        // after it.
        EXPECT_EQ(0u, r.body.find(JsonRpcManager::kParseFailure)) << r.body;
        EXPECT_GT(r.body.size(), std::string(JsonRpcManager::kParseFailure).size());
    }
}

// ---------------------------------------------------------------------------
// Every method: the entry point it calls and the request it sends
// ---------------------------------------------------------------------------

Json::Value expectedRequest(const Method_Case& c) {
    // Three forms of c.request are handled. Null means the params array is itself the library
    // request, and a JSON object or "null" is taken literally. Otherwise the words map params into
    // an object.
    const Json::Value params = parsed(withKeys(c.params));
    if (c.request == nullptr)
        return params;
    if (c.request[0] == '{' || std::string(c.request) == "null")
        return parsed(withKeys(c.request));
    Json::Value request(Json::objectValue);
    std::istringstream words(withKeys(c.request));
    Json::ArrayIndex next = 0;
    // A bare word takes the next param, and "-" skips one. A name=value word sets a constant. For
    // example, "portWwn - vfID=0" over ["$P1", "x"] gives {"portWwn": "$P1", "vfID": 0}.
    for (std::string word; words >> word;) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) {
            if (word != "-")
                request[word] = params[next];
            ++next;
            continue;
        }
        const std::string value = word.substr(eq + 1);
        // Only all-digit values become integers; anything else, including a sign or a key, stays a
        // string.
        request[word.substr(0, eq)] = value.find_first_not_of("0123456789") == std::string::npos
                                          ? Json::Value(std::stoi(value))
                                          : Json::Value(value);
    }
    return request;
}

class Every_Method : public Rpc, public ::testing::WithParamInterface<Method_Case> {};

TEST_P(Every_Method, SendsItsRequestToItsEntryPoint) {
    const Method_Case& c = GetParam();
    // A diagnostic request "5" with one test posted, for the methods that need one.
    Json::Value posted(Json::objectValue);
    posted["function"] = "QuickTest";
    posted["requestID"] = "5";
    // The diagnostic request is posted before the recording is cleared, so methods that look it up
    // find it, and calls[0] is the method's own first call.
    ASSERT_FALSE(CPTA::libPostDiagnostics(posted).isMember("error"));
    tvrn_sim_clear_recording();

    const Json::Value response = rpc(c.method, c.params);
    EXPECT_TRUE(response.isMember("result")) << response.toStyledString();
    const Json::Value calls = recorded();
    ASSERT_GE(calls.size(), 1u);
    // Only the first recorded call is compared; any calls after it are not checked here.
    EXPECT_EQ(c.entry, calls[0]["entry"].asString());
    EXPECT_EQ(expectedRequest(c), calls[0]["request"]);

    // A method that takes params refuses one more and one less.
    const Json::Value params = parsed(withKeys(c.params));
    if (params.empty())
        return;
    // One param appended or the last one dropped must give error code 51, without a single library
    // call.
    for (int change : {+1, -1}) {
        Json::Value wrong = params;
        if (change > 0)
            wrong.append("extra");
        else
            wrong.resize(params.size() - 1);
        tvrn_sim_clear_recording();
        const Json::Value refused = rpc(c.method, Json::FastWriter().write(wrong));
        EXPECT_EQ(51, refused["error"]["code"].asInt()) << change;
        EXPECT_EQ(0u, recorded().size()) << change;
    }
}

// Test names are the method names with dots replaced by underscores, because test names must not
// contain dots.
INSTANTIATE_TEST_SUITE_P(Rpc, Every_Method, ::testing::ValuesIn(kMethods),
                         [](const ::testing::TestParamInfo<Method_Case>& info) {
                             std::string name = info.param.method;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(Rpc, EveryRegisteredMethodIsWalked) {
    std::set<std::string> walked;
    for (const Method_Case& c : kMethods)
        walked.insert(c.method);
    // The registry must list 123 methods in sorted order, and as a set they must equal the table's
    // methods.
    const std::vector<std::string> registered = JsonRpcManager::instance()->getMethods();
    EXPECT_EQ(123u, registered.size());
    EXPECT_EQ(walked, std::set<std::string>(registered.begin(), registered.end()));
    EXPECT_TRUE(std::is_sorted(registered.begin(), registered.end()));
}

// ---------------------------------------------------------------------------
// What the table cannot say
// ---------------------------------------------------------------------------

TEST_F(Rpc, TargetTestsMakeAFreshRequestPerTarget) {
    // There are two targets. The first target's vfID of -1 reaches the library as 0, and the
    // second target's request does not inherit remotePortWwn. The result is the second target's
    // answer.
    const Json::Value response = rpc("diagnostics.doFCPingTest", R"(["7", "$A1", [
        {"portWwn": "$P1", "localPortWwn": "$P1", "remotePortWwn": "$R1", "vfID": -1},
        {"portWwn": "$P1", "vfID": 3}], 1])");
    const Json::Value calls = recorded();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(0, calls[0]["request"]["vfID"].asInt());
    EXPECT_EQ(3, calls[1]["request"]["vfID"].asInt());
    EXPECT_FALSE(calls[1]["request"].isMember("remotePortWwn"));  // not the first target's
    EXPECT_EQ(1, response["result"]["testIndex"].asInt());        // the second answer

    // A failing first target is the call's error; no later target hides it.
    tvrn_sim_clear_recording();
    // The fault makes postDiagnostics answer with an error object with code 9 and message "down".
    ASSERT_EQ(0,
              tvrn_sim_set_fault("postDiagnostics", "", TVRN_SIM_FAULT_ERROR_OBJECT, 9, "down", 1));
    const Json::Value failed = rpc("diagnostics.doEchoTest", R"(["8", "$A1", [
        {"portWwn": "$P1"}, {"portWwn": "$P1"}], 1])");
    EXPECT_EQ("LibraryError 9 down", errorText(failed));
    // Only one call is recorded, so the loop stops at the failing first target.
    EXPECT_EQ(1u, recorded().size());

    // An empty target list gives a null result. A single target given as a string instead of an
    // array gives error 54.
    EXPECT_TRUE(rpc("diagnostics.doFCTraceRoute", R"(["8", "$A1", [], 1])")["result"].isNull());
    EXPECT_EQ(
        54, rpc("diagnostics.doFCPingTest", R"(["8", "$A1", "$P1", 1])")["error"]["code"].asInt());
}

TEST_F(Rpc, AdapterWalksBelieveOnlyWhatIsThere) {
    // Every adapter by its kind: two FC HBAs by WWN, the CNA by MAC.
    const Json::Value all = rpc("discovery.getAllHbasByHost", "[]");
    EXPECT_EQ(3u, all["result"].size());
    std::vector<std::string> entries;
    for (const Json::Value& c : recorded())
        entries.push_back(c["entry"].asString());
    EXPECT_EQ(
        (std::vector<std::string>{"getGlobalInfo", "getHbaByWwn", "getHbaByWwn", "getHbaByMac"}),
        entries);
    const Json::Value ports = rpc("discovery.getAllPortsByHba", R"(["$CNA"])");
    EXPECT_EQ(2u, ports["result"].size()) << ports;  // one answer per port position

    // The library's error answer is the call's error.
    ASSERT_EQ(0, tvrn_sim_set_fault("getGlobalInfo", "", TVRN_SIM_FAULT_ERROR_OBJECT, 9, "no", 0));
    EXPECT_EQ("LibraryError 9 no", errorText(rpc("discovery.getAllHbasByHost", "[]")));
    EXPECT_EQ("LibraryError 9 no", errorText(rpc("discovery.getAllPortsByHba", R"(["$A1"])")));
    tvrn_sim_clear_faults();

    // No matching adapter, and an empty key (FC HBAs have an empty "mac").
    for (const char* key : {"", "20:00:00:00:00:00:00:01"})
        EXPECT_EQ(200, rpc("discovery.getAllPortsByHba",
                           std::string("[\"") + key + "\"]")["error"]["code"]
                           .asInt())
            << key;

    // Counts far beyond the arrays present make no more calls than there are entries.
    static Json::Value info;
    // The counts claim two billion adapters and ports, but each array holds only one entry.
    info = parsed(withKeys(R"({"numOfAdapters": 2000000000, "adapter": [{"wwn": "$A1",
        "fc": true, "numOfPorts": 2000000000, "portHasFc": [true], "portWwn": ["$P1"]}]})"));
    // The stub replaces global info for the rest of this test and is restored when the scope ends.
    Stub<CPTA::JsonReqFP> stub(CPTA::libGetGlobalInfo, [](const Json::Value&) { return info; });
    tvrn_sim_clear_recording();
    EXPECT_EQ(1u, rpc("discovery.getAllHbasByHost", "[]")["result"].size());
    EXPECT_EQ(1u, rpc("discovery.getAllPortsByHba", R"(["$A1"])")["result"].size());
    // Across both requests the library sees only two calls, one per entry actually present,
    // however large the counts.
    EXPECT_EQ(2u, recorded().size());
}

TEST_F(Rpc, SecretsAreMaskedInLogText) {
    const JsonRpcManager* m = JsonRpcManager::instance();
    const std::string set = withKeys(
        R"({"method": "configuration.setPortAuthentication", "params": ["$P1", {"chap": "s3"}]})");
    // isSecret judges the request by its method. loggable with true masks the params and also a
    // result's chap member.
    ASSERT_TRUE(m->isSecret(set));
    EXPECT_FALSE(m->isSecret(R"({"method": "discovery.getServerTime"})"));
    const std::string logged = m->loggable(set, true);
    EXPECT_EQ(std::string::npos, logged.find("s3")) << logged;
    EXPECT_EQ(std::string::npos, m->loggable(R"({"result": {"chap": "s3"}})", true).find("s3"));
    // Secret-looking members of any method, and nothing else.
    const std::string answer =
        m->loggable(R"({"result": {"authSecret": "s3", "on": true}})", false);
    EXPECT_EQ(std::string::npos, answer.find("s3")) << answer;
    EXPECT_NE(std::string::npos, answer.find("\"on\":true")) << answer;
    // Even unterminated JSON text gets its secret value masked.
    EXPECT_EQ(std::string::npos, m->loggable("{\"password\": \"s3\"", false).find("s3"));
}

}  // namespace
