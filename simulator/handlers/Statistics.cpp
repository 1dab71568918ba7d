// Simulated entry points: statistics.
#include "simulator/handlers/Requests.h"

#include <array>
#include <sstream>

namespace tvrnsim {

namespace {

// Counter ids of each statistics group when the fixture lists none.
std::vector<int> defaultIds(const std::string& group, bool fcoe) {
    // Only the "port" group has fixed lists, one for FCoE ports and one for the rest. Every other
    // group gets six consecutive ids from a base chosen by the group's position in the list below.
    if (group == "port") {
        if (fcoe)
            return {1615, 1616, 1624, 1625, 1626, 1627, 1628};
        return {1402, 1403, 1409, 1410, 1411, 1412, 1416, 1421, 1422, 1423, 1424, 1425, 1426, 1428};
    }
    // Each group steps the base by 100: "rport" yields 1701 to 1706, "vport" 1801 to 1806, and
    // "firmware", the nineteenth, 3501 to 3506.
    static const char* const groups[] = {
        "rport",    "vport", "lport",       "auth", "trunking", "vhba",     "vnic",
        "lldp",     "advIo", "iocEthernet", "qos",  "fcoe",     "fcpimMod", "ethernetPort",
        "fcpimIop", "fcpim", "fabric",      "ioc",  "firmware"};
    int base = 1700;
    // A name not in the list runs the loop to its end, so it gets base 3600 and ids 3601 to 3606.
    for (const char* g : groups) {
        if (group == g)
            break;
        base += 100;
    }
    std::vector<int> ids;
    for (int i = 1; i <= 6; ++i)
        ids.push_back(base + i);
    return ids;
}

// Gives a counter a pseudo-random starting value that depends only on the object's seed, the group
// and the id. Repeated reads of an untouched group therefore see the same numbers.
unsigned long counterValue(const std::string& seed, const std::string& group, int id) {
    // Each byte is xored into the state, which is then multiplied and masked back to 32 bits. The
    // three strings are fed in one after another with no separator between them.
    unsigned long h = 2166136261ul;
    auto mix = [&h](const std::string& s) {
        for (unsigned char ch : s)
            h = (h ^ ch) * 16777619ul & 0xfffffffful;
    };
    // The seed is lowercased so that a key written in upper or lower case yields the same values.
    mix(lowerCase(seed));
    mix(group);
    mix(std::to_string(id));
    // The remainder keeps every value between 0 and 99999.
    return h % 100000;
}

}  // namespace

// Returns a reference to one group's list of {"id", "value"} entries inside holder["statistics"],
// building it from the default ids on first use. Later calls return the stored list, so zeroes
// written by a reset persist.
Json::Value& statsGroup(Json::Value& holder, const std::string& group, const std::string& seed,
                        bool fcoe) {
    Json::Value& stats = holder["statistics"];
    // A missing or non-object "statistics" member is replaced by an empty object, which drops
    // whatever it held.
    if (!stats.isObject())
        stats = Json::Value(Json::objectValue);
    // A group already present, whether from the fixture or from an earlier call, is left as it is.
    if (!stats.isMember(group)) {
        Json::Value list(Json::arrayValue);
        for (int id : defaultIds(group, fcoe)) {
            Json::Value e(Json::objectValue);
            e["id"] = id;
            // Values are stored as decimal strings, the same form a reset writes ("0").
            e["value"] = std::to_string(counterValue(seed, group, id));
            list.append(e);
        }
        stats[group] = list;
    }
    return stats[group];
}

namespace {

enum class Scope { Adapter, FcPort, LPortKey, EthPort, LPort, VPort, RPort, Lun };

// Describes one entry point. The scope picks how resolve() finds the object, keys name the request
// members it reads, groups lists the statistics groups touched, and reset selects zeroing over
// reading.
struct StatRow {
    EntryId id;
    Scope scope;
    // Unused slots are null; LPort and VPort rows fill two, RPort rows three and Lun rows four.
    std::array<const char*, 4> keys;  // request members naming the object, outermost first
    const char* groups;               // comma-separated
    bool reset;
};

// Looked up by entry id; only the fcpim reset row names two groups.
const StatRow kStatRows[] = {
    {EP_getPortStatistics, Scope::FcPort, {"indexStr"}, "port", false},
    {EP_getDynamicPortStatistics, Scope::FcPort, {"indexStr"}, "port", false},
    {EP_getDynamicRPortStatistics,
     Scope::RPort,
     {"pPortWwn", "lPortWwn", "rPortWwn"},
     "rport",
     false},
    {EP_getDynamicVPortStatistics, Scope::VPort, {"pPortWwn", "lPortWwn"}, "vport", false},
    {EP_getDynamicLogicalPortStatistics, Scope::LPort, {"pPortWwn", "lPortWwn"}, "lport", false},
    {EP_getDynamicPortAuthStatistics, Scope::FcPort, {"pPortWwn"}, "auth", false},
    {EP_getDynamicTrunkingStatistics, Scope::Adapter, {"indexStr"}, "trunking", false},
    {EP_getDynamicvHBAStatistics, Scope::LPortKey, {"wwn"}, "vhba", false},
    {EP_getDynamicvNICStatistics, Scope::EthPort, {"mac"}, "vnic", false},
    {EP_getDynamicvNICStatisticsForGraph, Scope::EthPort, {"mac"}, "vnic", false},
    {EP_getDynamicLldpStatistics, Scope::EthPort, {"mac"}, "lldp", false},
    {EP_getDynamicAdvancedIoDataAtPPort, Scope::FcPort, {"pPortWwn"}, "advIo", false},
    {EP_getDynamicAdvancedIoDataAtLPort, Scope::LPort, {"pPortWwn", "lPortWwn"}, "advIo", false},
    {EP_getDynamicAdvancedIoDataAtRPort,
     Scope::RPort,
     {"pPortWwn", "lPortWwn", "rPortWwn"},
     "advIo",
     false},
    {EP_getDynamicAdvancedIoDataAtLun,
     Scope::Lun,
     {"pPortWwn", "lPortWwn", "rPortWwn", "lunId"},
     "advIo",
     false},
    {EP_getDynamicIOCEthernetStatistics, Scope::EthPort, {"mac"}, "iocEthernet", false},
    {EP_getDynamicQosStatistics, Scope::FcPort, {"pPortWwn"}, "qos", false},
    {EP_getDynamicFcoeStatistics, Scope::FcPort, {"indexStr"}, "fcoe", false},
    {EP_getDynamicFcpimModStatistics, Scope::FcPort, {"indexStr"}, "fcpimMod", false},
    {EP_getDynamicEthernetPortStatistics, Scope::EthPort, {"mac"}, "ethernetPort", false},
    {EP_getDynamicFcpimIopStatistics,
     Scope::RPort,
     {"pPortWwn", "lPortWwn", "rPortWwn"},
     "fcpimIop",
     false},
    {EP_getDynamicFcpimStatistics,
     Scope::RPort,
     {"pPortWwn", "lPortWwn", "rPortWwn"},
     "fcpim",
     false},
    {EP_getDynamicFabricStatistics, Scope::FcPort, {"wwn"}, "fabric", false},
    {EP_getDynamicIocStatistics, Scope::Adapter, {"pwwn"}, "ioc", false},
    {EP_getDynamicFirmwareStatistics, Scope::Adapter, {"indexStr"}, "firmware", false},
    {EP_resetStatisticsForPortAuth, Scope::FcPort, {"wwn"}, "auth", true},
    {EP_resetStatisticsForPort, Scope::FcPort, {"indexStr"}, "port", true},
    {EP_resetStatisticsForLPort, Scope::LPort, {"pwwn", "lwwn"}, "lport", true},
    {EP_resetStatisticsForFcpim,
     Scope::RPort,
     {"pPortWwn", "lPortWwn", "rPortWwn"},
     "fcpim,fcpimIop",
     true},
    {EP_resetStatisticsForRPort, Scope::RPort, {"pPortWwn", "lPortWwn", "rPortWwn"}, "rport", true},
    {EP_resetStatisticsForVPort, Scope::VPort, {"pwwn", "vwwn"}, "vport", true},
    {EP_resetStatisticsForIoc, Scope::Adapter, {"pwwn"}, "ioc", true},
    {EP_resetTrunkingStatistics, Scope::Adapter, {"indexStr"}, "trunking", true},
    {EP_resetFirmwareStatistics, Scope::Adapter, {"indexStr"}, "firmware", true},
    {EP_resetStatisticsForQos, Scope::FcPort, {"pPortWwn"}, "qos", true},
    {EP_resetStatisticsForFabric, Scope::FcPort, {"pwwn"}, "fabric", true},
    {EP_resetLldpStatistics, Scope::EthPort, {"mac"}, "lldp", true},
    {EP_resetIOCEthernetStatistics, Scope::EthPort, {"mac"}, "iocEthernet", true},
    {EP_resetEthernetPortStatistics, Scope::EthPort, {"mac"}, "ethernetPort", true},
    {EP_resetvNICStatistics, Scope::EthPort, {"mac"}, "vnic", true},
    {EP_resetvHBAStatistics, Scope::LPortKey, {"wwn"}, "vhba", true},
    {EP_resetFcoeStatistics, Scope::FcPort, {"indexStr"}, "fcoe", true},
    {EP_resetStatisticsForFcpimMod, Scope::FcPort, {"indexStr"}, "fcpimMod", true},
};

// The object whose "statistics" a request names.
struct StatTarget {
    // Points into the model rather than at a copy, so what statsGroup writes stays on the stored
    // object.
    Json::Value* holder = nullptr;
    // Mixed into every default counter value, so different objects start with different numbers.
    std::string seed;
    // Set only for FC ports, from the port's "isFCoE" member. It picks the "port" group's id list
    // and gates the "fcoe" group.
    bool fcoe = false;
};

}  // namespace

// Looks in rp["lunList"] for the LUN whose "number" equals the request's lunMember. It returns
// that LUN's entry under rp["lunStatistics"], keyed by the number in decimal and created empty on
// first use; an unknown LUN is reported as kNotFound, naming the remote port.
Json::Value& lunHolder(Json::Value& rp, const Json::Value& req, const char* lunMember) {
    const long long lun = number(req, lunMember);
    for (const Json::Value& u : rp["lunList"])
        if (u["number"].isIntegral() && u["number"].asLargestInt() == lun)
            return rp["lunStatistics"][std::to_string(lun)];
    fail(kNotFound,
         "no LUN " + std::to_string(lun) + " on remote port " + rp["remotePortWwn"].asString());
}

namespace {

// Reads the request members named by keys, in the form each scope expects. From them it finds the
// object holding the statistics and the seed for its default values.
StatTarget resolve(Call& c, Scope scope, const std::array<const char*, 4>& keys) {
    const Json::Value& req = c.req;
    StatTarget t;
    switch (scope) {
        // Two keys that reach one adapter share one stored group, whose values come from whichever
        // key first created it.
        case Scope::Adapter: {
            std::string k = key(req, keys[0], Form::Any);
            t.holder = &c.st.model.adapter(adapterOwning(c, k));
            t.seed = k;
            break;
        }
        case Scope::FcPort: {
            std::string k = key(req, keys[0], Form::Any);
            t.holder = &fcPortWrapper(c, k);
            t.fcoe = (*t.holder)["port"].get("isFCoE", false).asBool();
            t.seed = k;
            break;
        }
        // A WWN of a virtual port selects that virtual port; any other WWN is looked up as an FC
        // port.
        case Scope::LPortKey: {
            std::string k = key(req, keys[0], Form::Wwn);
            VPortRef v;
            t.holder = c.st.model.findVPort(k, v) ? &c.st.model.vport(v) : &fcPortWrapper(c, k);
            t.seed = k;
            break;
        }
        case Scope::EthPort: {
            std::string k = key(req, keys[0], Form::Mac);
            t.holder = &ethPortWrapper(c, k);
            t.seed = k;
            break;
        }
        case Scope::LPort:
        case Scope::VPort: {
            std::string p = key(req, keys[0], Form::Wwn), l = key(req, keys[1], Form::Wwn);
            t.holder = &logicalPort(c, p, l);
            // Both scopes share the lookup, but only VPort requires the result to be a virtual
            // port, so LPort accepts either kind.
            if (scope == Scope::VPort && !t.holder->isMember("vportWwn"))
                fail(kNotFound, "no virtual port " + l);
            t.seed = l;
            break;
        }
        case Scope::RPort:
        case Scope::Lun: {
            std::string p = key(req, keys[0], Form::Wwn), l = key(req, keys[1], Form::Wwn);
            std::string r = key(req, keys[2], Form::Wwn);
            Json::Value& rp = remotePort(c, p, l, r);
            t.holder = scope == Scope::RPort ? &rp : &lunHolder(rp, req, keys[3]);
            // The seed joins the physical and remote WWNs and leaves out the logical one. A LUN
            // also appends its number, so a LUN's defaults differ from its remote port's.
            t.seed = p + r +
                     (scope == Scope::Lun ? std::to_string(number(req, keys[3])) : std::string());
            break;
        }
    }
    return t;
}

// Serves every entry in kStatRows. A read returns a copy of the first listed group's entries; a
// reset sets every entry of each listed group to "0" and answers ok().
Json::Value statistics(Call& c) {
    const StatRow* row = nullptr;
    // The row exists, because statisticsHandler hands out this function only for ids in the table.
    for (const StatRow& r : kStatRows)
        if (r.id == c.id)
            row = &r;
    StatTarget t = resolve(c, row->scope, row->keys);
    std::stringstream groups(row->groups);
    std::string group;
    while (std::getline(groups, group, ',')) {
        // Checked before the group is created, so a non-FCoE port never gains an "fcoe" group.
        if (group == "fcoe" && !t.fcoe)
            fail(kInvalidState, "not an FCoE port");
        Json::Value& list = statsGroup(*t.holder, group, t.seed, t.fcoe);
        // Reads return inside the loop, so only the first group of a row is ever read.
        if (!row->reset)
            return list;
        for (Json::Value& e : list)
            e["value"] = "0";
    }
    return ok();
}

}  // namespace

// Returns the shared statistics function for any id listed in kStatRows, and nullptr otherwise so
// that other tables can be tried.
Handler statisticsHandler(EntryId id) {
    for (const StatRow& row : kStatRows)
        if (row.id == id)
            return statistics;
    return nullptr;
}

}  // namespace tvrnsim
