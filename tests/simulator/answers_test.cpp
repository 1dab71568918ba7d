// Requests of the wrong shape. The golden files pin everything the inventory
// and the diagnostics read from the default and variants hosts.
#include "tests/simulator/SimTestSupport.h"

using namespace simtest;

namespace {

class Answers : public SimTest {};

// Keys must be in colon format and known; requests of the wrong shape answer
// an "error" object instead of crashing.
TEST_F(Answers, BadKeysAndShapesAnswerErrors) {
    EXPECT_TRUE(isError(getHbaByWwn(K("wwn", "2000000051e0a0b0c"))));         // raw form
    EXPECT_TRUE(isError(getHbaByWwn(K("wwn", "20:00:00:05:1e:ff:ff:ff"))));   // unknown
    EXPECT_TRUE(isError(getPortByWwn(J(R"({"wwn": 1000})"))));                // wrong type
    EXPECT_TRUE(isError(getPortByWwn(K("mac", kFcPort0))));                   // WWN as MAC
    EXPECT_TRUE(isError(getAllRemotePorts(K("pPortWwn", kFcPort0))));         // missing member
    EXPECT_TRUE(isError(getDynamicFcoeStatistics(K("indexStr", kFcPort0))));  // not FCoE

    const Json::Value bad[] = {
        Json::Value(),
        Json::Value(7),
        Json::Value("text"),
        J("[1, 2]"),
        J("{}"),
        J(R"({"indexStr": 5, "wwn": [], "mac": {}, "pPortWwn": true, "portWwn": null})")};
    int answered = 0;
#define ENTRY_POINT(kind, symbol, pointer) ENTRY_POINT_##kind(symbol)
#define ENTRY_POINT_JSON(symbol)                                                  \
    for (const Json::Value& b : bad) {                                            \
        Json::Value a = symbol(b);                                                \
        EXPECT_TRUE(a.isObject() || a.isArray()) << #symbol << " answered " << a; \
        ++answered;                                                               \
    }
#define ENTRY_POINT_INT_QUERY(symbol)
#define ENTRY_POINT_UINT_QUERY(symbol)
#define ENTRY_POINT_STRING_QUERY(symbol)
#define ENTRY_POINT_EVENT_CB(symbol)
#define ENTRY_POINT_LOG_CB(symbol)
#include "gateway/EntryPoints.def"
#undef ENTRY_POINT
    EXPECT_EQ(111 * 6, answered);
    unregister_for_events(Json::Value());
    EXPECT_EQ(3u, getNumberOfAdapters());  // nothing above changed the host
}

}  // namespace
