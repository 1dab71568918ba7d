/*
 * Holds the simulated host as one JSON tree, validates it and indexes it. load copies a fixture
 * object and appends any adapters built by generateAdapters from its "generate" member. It then
 * normalizes each adapter: WWN and MAC members are checked for colon hex form, missing members get
 * defaults, and nested ports, remote ports, vports and statistics are type-checked. Each error is
 * thrown as a FixtureError naming a path such as adapters[0].fcPorts[1].port.wwn. reindex then
 * builds case-insensitive maps from adapter, FC port, FCoE MAC, vport and Ethernet MAC keys to
 * their indices in the tree, and the find methods look keys up only through those maps, so lookups
 * see keys as of the last reindex.
 */
#include "simulator/Model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tvrnsim {

// Each byte goes through unsigned char so bytes above 0x7f never reach tolower as negative values.
// Every map key and lookup passes through here, so keys match in any case.
std::string lowerCase(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Expects `pairs` two-digit hex groups joined by colons. With pairs 6 the text must be 17
// characters, with ':' at indexes 2, 5, 8, 11 and 14 and hex digits of either case elsewhere. An
// empty string fails for any positive pairs, since its length 0 never equals pairs*3-1.
bool isColonKey(const std::string& s, int pairs) {
    if (s.size() != static_cast<size_t>(pairs * 3 - 1))
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i % 3 == 2) {
            if (s[i] != ':')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    return true;
}

namespace {

// Every validation error goes through here, so messages read as a path, a colon and the rule, e.g.
// "adapters[0].hbaData.model: must be a string".
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw FixtureError(where + ": " + what);
}

// These build the paths used in error messages: at("x", "y") gives "x.y" and at("x", 2) gives
// "x[2]"; nesting them yields paths like "adapters[0].fcPorts[1]".
std::string at(const std::string& path, const char* member) {
    return path + "." + member;
}
std::string at(const std::string& path, Json::ArrayIndex i) {
    return path + "[" + std::to_string(i) + "]";
}

// The member as an object (created empty when absent).
Json::Value& objectMember(Json::Value& parent, const char* name, const std::string& path) {
    // Inserts an empty object only when the member is absent. A present member of any other type,
    // null included, is reported rather than replaced.
    if (!parent.isMember(name))
        parent[name] = Json::Value(Json::objectValue);
    Json::Value& v = parent[name];
    if (!v.isObject())
        fail(at(path, name), "must be a JSON object");
    return v;
}

// Works like objectMember for arrays: an absent member becomes [] and a present non-array is an
// error. The returned reference lets callers walk and edit the elements in place.
Json::Value& arrayMember(Json::Value& parent, const char* name, const std::string& path) {
    if (!parent.isMember(name))
        parent[name] = Json::Value(Json::arrayValue);
    Json::Value& v = parent[name];
    if (!v.isArray())
        fail(at(path, name), "must be a JSON array");
    return v;
}

// Fills a member only when the key is absent. A present member keeps its value even if it is null
// or of another type, which is why callers type-check afterwards where it matters.
void setDefault(Json::Value& obj, const char* name, const Json::Value& value) {
    if (!obj.isMember(name))
        obj[name] = value;
}

// Returns the key text as given, with its case kept. An absent optional key yields an empty
// string, which callers treat as "not present". pairs 8 selects the WWN message and any other
// count selects the MAC message.
std::string keyMember(const Json::Value& obj, const char* name, const std::string& path, int pairs,
                      bool required = true) {
    if (!obj.isMember(name)) {
        if (required)
            fail(at(path, name), "is missing");
        return std::string();
    }
    const Json::Value& v = obj[name];
    if (!v.isString() || !isColonKey(v.asString(), pairs))
        fail(at(path, name), pairs == 8
                                 ? "must be a WWN in colon format (xx:xx:xx:xx:xx:xx:xx:xx)"
                                 : "must be a MAC address in colon format (xx:xx:xx:xx:xx:xx)");
    return v.asString();
}

// Creates "statistics" as {} when absent. Each member is a group name mapped to a list of {"id":
// integer, "value": string} entries, the form statsList produces. Group names themselves are not
// restricted.
void checkStatistics(Json::Value& holder, const std::string& path) {
    Json::Value& stats = objectMember(holder, "statistics", path);
    for (const std::string& group : stats.getMemberNames()) {
        const Json::Value& list = stats[group];
        std::string where = at(at(path, "statistics"), group.c_str());
        if (!list.isArray())
            fail(where, "must be an array of {\"id\", \"value\"}");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const Json::Value& e = list[i];
            if (!e.isObject() || !e["id"].isIntegral() || !e["value"].isString())
                fail(at(where, i), "must be {\"id\": integer, \"value\": decimal text}");
        }
    }
}

// remotePortWwn is required and remoteNodeWwn is optional; both are checked as WWNs. isTarget
// defaults to false and picks the default type: a target becomes "Disk", otherwise "Initiator".
// lunList is only checked when present and is never created, while lunStatistics is always created
// as {}.
void normalizeRemotePort(Json::Value& rp, const std::string& path) {
    if (!rp.isObject())
        fail(path, "must be a JSON object");
    keyMember(rp, "remotePortWwn", path, 8);
    keyMember(rp, "remoteNodeWwn", path, 8, false);
    Json::Value& dev = objectMember(rp, "deviceData", path);
    setDefault(dev, "isTarget", false);
    if (!dev["isTarget"].isBool())
        fail(at(at(path, "deviceData"), "isTarget"), "must be a boolean");
    setDefault(dev, "type", dev["isTarget"].asBool() ? "Disk" : "Initiator");
    setDefault(dev, "stateMofValue", 2);
    if (rp.isMember("lunList")) {
        const Json::Value& luns = rp["lunList"];
        if (!luns.isArray())
            fail(at(path, "lunList"), "must be a JSON array");
        for (Json::ArrayIndex i = 0; i < luns.size(); ++i)
            if (!luns[i].isObject())
                fail(at(at(path, "lunList"), i), "must be a JSON object");
    }
    checkStatistics(rp, path);
    objectMember(rp, "lunStatistics", path);
}

// hba is read only for its isMezz value, and cna decides whether the port gets isFCoE. The port
// wwn is required and validated before use, so the substring taken from it below always has 23
// characters to work with.
void normalizeFcPort(Json::Value& fp, const Json::Value& hba, bool cna, const std::string& path) {
    if (!fp.isObject())
        fail(path, "must be a JSON object");
    Json::Value& port = objectMember(fp, "port", path);
    const std::string ppath = at(path, "port");
    std::string wwn = keyMember(port, "wwn", ppath, 8);
    keyMember(port, "nodeWwn", ppath, 8, false);
    // Derives the node WWN by replacing the first byte with 20: "10:00:00:05:..." gives
    // "20:00:00:05:...". A nodeWwn that is given was validated just above and is kept.
    setDefault(port, "nodeWwn", "20" + wwn.substr(2));
    setDefault(port, "PortSymbolicName", "");
    setDefault(port, "operatingSpeed", 8);
    Json::Value speeds(Json::arrayValue);
    speeds.append(16);
    speeds.append(8);
    speeds.append(4);
    setDefault(port, "supportedPortSpeeds", speeds);
    setDefault(port, "portTypeMOFValue", 10);
    setDefault(port, "maxFrameSize", 2112);
    setDefault(port, "portStatus", true);
    if (!port["portStatus"].isBool())
        fail(at(ppath, "portStatus"), "must be a boolean");
    // Unless given, portStatusValue follows portStatus: true gives 2 and false gives 10.
    // setPortByWwn in the port handlers uses the same 10 when a port is disabled.
    setDefault(port, "portStatusValue", port["portStatus"].asBool() ? 2 : 10);
    // Only FCoE ports carry "isFCoE"; callers test for the member.
    if (cna)
        setDefault(port, "isFCoE", true);
    setDefault(port, "isMezz", hba["isMezz"]);
    setDefault(port, "beaconState", false);
    if (port.isMember("fcoeMac"))
        keyMember(port, "fcoeMac", ppath, 6);
    // What the port reports again once it is enabled after a disable.
    setDefault(fp, "enabledStatusValue",
               port["portStatus"].asBool() ? port["portStatusValue"] : Json::Value(2));

    // sfp is only type-checked and never created, so a port with no sfp in the fixture stays
    // without an optic.
    if (fp.isMember("sfp") && !fp["sfp"].isObject())
        fail(at(path, "sfp"), "must be a JSON object");
    // These optional sections are checked only when present. Because the isMember test comes
    // first, objectMember never creates them here.
    for (const char* name : {"pom", "fc", "fcoe", "bootOverSan", "advPortData", "authentication",
                             "lunMask", "diagnostics", "dportResult", "dport"})
        if (fp.isMember(name))
            objectMember(fp, name, path);
    Json::Value& rps = arrayMember(fp, "remotePorts", path);
    for (Json::ArrayIndex i = 0; i < rps.size(); ++i)
        normalizeRemotePort(rps[i], at(at(path, "remotePorts"), i));
    // Each vport needs a valid vportWwn and gets its own statistics object; reindex later indexes
    // the vport by that WWN.
    Json::Value& vps = arrayMember(fp, "vports", path);
    for (Json::ArrayIndex i = 0; i < vps.size(); ++i) {
        std::string vpath = at(at(path, "vports"), i);
        if (!vps[i].isObject())
            fail(vpath, "must be a JSON object");
        keyMember(vps[i], "vportWwn", vpath, 8);
        checkStatistics(vps[i], vpath);
    }
    arrayMember(fp, "advIoProfiles", path);
    checkStatistics(fp, path);
}

// The MAC lives in ethData and is copied to port.mac when that member is absent. portStatusValue
// and the enabled value both come from ethPortStateMOFValue (default 2). An Ethernet port disabled
// in the fixture therefore gets enabledStatusValue 2 instead of its state value.
void normalizeEthPort(Json::Value& ep, const Json::Value& hba, const std::string& path) {
    if (!ep.isObject())
        fail(path, "must be a JSON object");
    Json::Value& eth = objectMember(ep, "ethData", path);
    std::string mac = keyMember(eth, "mac", at(path, "ethData"), 6);
    setDefault(eth, "ethPortStateMOFValue", 2);
    Json::Value& port = objectMember(ep, "port", path);
    setDefault(port, "mac", mac);
    setDefault(port, "portStatus", true);
    if (!port["portStatus"].isBool())
        fail(at(at(path, "port"), "portStatus"), "must be a boolean");
    setDefault(port, "portStatusValue", eth["ethPortStateMOFValue"]);
    setDefault(port, "isEth", true);
    setDefault(port, "isMezz", hba["isMezz"]);
    setDefault(port, "beaconState", false);
    setDefault(ep, "enabledStatusValue",
               port["portStatus"].asBool() ? eth["ethPortStateMOFValue"] : Json::Value(2));
    if (ep.isMember("sfp") && !ep["sfp"].isObject())
        fail(at(path, "sfp"), "must be a JSON object");
    for (const char* name : {"lldp", "cee", "diagnostics"})
        if (ep.isMember(name))
            objectMember(ep, name, path);
    Json::Value& vnics = arrayMember(ep, "vnics", path);
    for (Json::ArrayIndex i = 0; i < vnics.size(); ++i)
        if (!vnics[i].isObject())
            fail(at(at(path, "vnics"), i), "must be a JSON object");
    checkStatistics(ep, path);
}

// An adapter is a CNA exactly when hbaData.hbaMAC is given; an isCNA member is only defaulted and
// type-checked. An adapter with neither hbaMAC nor wwn is rejected. isMezz is defaulted before the
// ports are normalized, so every port inherits the adapter's value unless it sets its own.
void normalizeAdapter(Json::Value& ad, const std::string& path) {
    if (!ad.isObject())
        fail(path, "must be a JSON object");
    Json::Value& hba = objectMember(ad, "hbaData", path);
    const std::string hpath = at(path, "hbaData");
    // An absent model reads as null here and fails the string test, so model is effectively
    // required.
    if (!hba["model"].isString())
        fail(at(hpath, "model"), "must be a string");
    std::string mac = keyMember(hba, "hbaMAC", hpath, 6, false);
    std::string wwn = keyMember(hba, "wwn", hpath, 8, false);
    bool cna = !mac.empty();
    if (!cna && wwn.empty())
        fail(hpath, "needs \"wwn\" (FC HBA) or \"hbaMAC\" (CNA)");
    setDefault(hba, "isCNA", cna);
    setDefault(hba, "isMezz", false);
    setDefault(hba, "hbaStatus", true);
    if (!hba["isMezz"].isBool() || !hba["hbaStatus"].isBool() || !hba["isCNA"].isBool())
        fail(hpath, "\"isCNA\", \"isMezz\" and \"hbaStatus\" must be booleans");

    Json::Value& fcPorts = arrayMember(ad, "fcPorts", path);
    for (Json::ArrayIndex i = 0; i < fcPorts.size(); ++i)
        normalizeFcPort(fcPorts[i], hba, cna, at(at(path, "fcPorts"), i));
    Json::Value& ethPorts = arrayMember(ad, "ethPorts", path);
    for (Json::ArrayIndex i = 0; i < ethPorts.size(); ++i)
        normalizeEthPort(ethPorts[i], hba, at(at(path, "ethPorts"), i));
    // This runs after the Ethernet ports are normalized, so a malformed Ethernet port on a non-CNA
    // adapter reports its own error first.
    if (!cna && ethPorts.size() > 0)
        fail(path, "Ethernet ports need a CNA (\"hbaData\".\"hbaMAC\")");

    setDefault(hba, "hasEthPort", ethPorts.size() > 0);
    // portCount is the longer list's length: two FC ports and two Ethernet ports on a CNA give 2,
    // not 4.
    setDefault(hba, "portCount", std::max(fcPorts.size(), ethPorts.size()));

    // A driver member is built only when absent. Storage entries are added for an adapter with a
    // wwn or any FC port, and network entries for a CNA, so an FC HBA gets only the storage pair.
    // A given driver must be an object, which is checked next.
    if (!ad.isMember("driver")) {
        Json::Value drv(Json::objectValue);
        if (!wwn.empty() || fcPorts.size() > 0) {
            drv["storageDriverName"] = "tvfc";
            drv["storageDriverVersion"] = "3.2.1.0";
        }
        if (cna) {
            drv["networkDriverName"] = "tna";
            drv["networkDriverVersion"] = "3.2.1.0";
        }
        ad["driver"] = drv;
    }
    objectMember(ad, "driver", path);
    Json::Value& fw = objectMember(ad, "firmware", path);
    setDefault(fw, "version", "3.2.1.0");
    setDefault(fw, "biosVersion", "3.2.1.0");
    Json::Value& flash = objectMember(ad, "flash", path);
    setDefault(flash, "flashStatus", true);
    objectMember(ad, "advAdapterData", path);
    objectMember(ad, "diagnostics", path);
    arrayMember(ad, "pciFunctions", path);
    checkStatistics(ad, path);
}

}  // namespace

// Leaves an empty host with empty host, adapters and events members, and empties every index
// through reindex.
void Model::clear() {
    root_ = Json::Value(Json::objectValue);
    root_["host"] = Json::Value(Json::objectValue);
    root_["adapters"] = Json::Value(Json::arrayValue);
    root_["events"] = Json::Value(Json::arrayValue);
    reindex();
}

// Works on a copy r and a fresh Model, so any FixtureError, including a duplicate key found by
// reindex, leaves this model unchanged; only the final move assignment replaces it. Generated
// adapters are appended after the fixture's own, so their error paths continue its numbering.
void Model::load(const Json::Value& fixture) {
    if (!fixture.isObject())
        throw FixtureError("the fixture must be a JSON object");
    Json::Value r(Json::objectValue);
    for (const std::string& name : fixture.getMemberNames())
        if (name != "generate")
            r[name] = fixture[name];
    objectMember(r, "host", "fixture");
    Json::Value& adapters = arrayMember(r, "adapters", "fixture");
    if (fixture.isMember("generate")) {
        Json::Value generated = generateAdapters(fixture["generate"]);
        for (Json::ArrayIndex i = 0; i < generated.size(); ++i)
            adapters.append(std::move(generated[i]));
    }
    for (Json::ArrayIndex i = 0; i < adapters.size(); ++i)
        normalizeAdapter(adapters[i], at("adapters", i));
    for (const char* name : {"serverTime", "driverUpdateStatus"})
        if (r.isMember(name))
            objectMember(r, name, "fixture");
    // When present, diagnosticDurationMs must be an int from 0 to 3600000, that is, at most one
    // hour.
    if (r.isMember("diagnosticDurationMs") &&
        (!r["diagnosticDurationMs"].isInt() || r["diagnosticDurationMs"].asInt() < 0 ||
         r["diagnosticDurationMs"].asInt() > 3600000))
        fail("fixture.diagnosticDurationMs", "must be a number of milliseconds");
    // Events may be objects or plain text; numbers, arrays and other types are rejected.
    Json::Value& events = arrayMember(r, "events", "fixture");
    for (Json::ArrayIndex i = 0; i < events.size(); ++i)
        if (!events[i].isObject() && !events[i].isString())
            fail(at("events", i), "must be an event object or an event text");

    Model next;
    next.root_ = std::move(r);
    next.reindex();
    *this = std::move(next);
}

// Prefers the MAC, so a CNA, which in generated hosts has both a wwn and an hbaMAC, is named by
// its MAC.
std::string Model::adapterKey(int a) const {
    const Json::Value& hba = root_["adapters"][Json::ArrayIndex(a)]["hbaData"];
    return hba.isMember("hbaMAC") ? hba["hbaMAC"].asString() : hba["wwn"].asString();
}

// Rebuilds all five maps from root_, lowercasing each key. claim throws when a key is already in
// the same map. So two adapters sharing a WWN are rejected, and so is one adapter's hbaMAC equal
// to another's wwn. Keys in different maps, such as an FC port WWN equal to a vport WWN, are never
// compared. The maps are cleared first, so a throw leaves them partly filled.
void Model::reindex() {
    adapters_.clear();
    fcPorts_.clear();
    fcoeMacs_.clear();
    ethPorts_.clear();
    vports_.clear();
    auto claim = [](auto& map, const std::string& key, auto value, const std::string& where) {
        if (!map.emplace(lowerCase(key), value).second)
            fail(where, "duplicate key " + key);
    };
    const Json::Value& ads = root_["adapters"];
    for (int a = 0; a < static_cast<int>(ads.size()); ++a) {
        const Json::Value& ad = ads[Json::ArrayIndex(a)];
        std::string where = at("adapters", Json::ArrayIndex(a));
        const Json::Value& hba = ad["hbaData"];
        if (hba.isMember("hbaMAC"))
            claim(adapters_, hba["hbaMAC"].asString(), a, where);
        if (hba.isMember("wwn"))
            claim(adapters_, hba["wwn"].asString(), a, where);
        const Json::Value& fps = ad["fcPorts"];
        for (int p = 0; p < static_cast<int>(fps.size()); ++p) {
            const Json::Value& fp = fps[Json::ArrayIndex(p)];
            claim(fcPorts_, fp["port"]["wwn"].asString(), FcPortRef{a, p}, where);
            if (fp["port"].isMember("fcoeMac"))
                claim(fcoeMacs_, fp["port"]["fcoeMac"].asString(), FcPortRef{a, p}, where);
            const Json::Value& vps = fp["vports"];
            for (int v = 0; v < static_cast<int>(vps.size()); ++v)
                claim(vports_, vps[Json::ArrayIndex(v)]["vportWwn"].asString(), VPortRef{a, p, v},
                      where);
        }
        const Json::Value& eps = ad["ethPorts"];
        for (int e = 0; e < static_cast<int>(eps.size()); ++e)
            claim(ethPorts_, eps[Json::ArrayIndex(e)]["ethData"]["mac"].asString(),
                  EthPortRef{a, e}, where);
    }
}

// Returns the adapter index for an hbaMAC or wwn given in any case, or -1.
int Model::findAdapter(const std::string& key) const {
    auto it = adapters_.find(lowerCase(key));
    return it == adapters_.end() ? -1 : it->second;
}

// Tries adapter keys first, then FC port WWNs and FCoE MACs, then Ethernet MACs, then vport WWNs.
// It returns the first owning adapter index found, or -1.
int Model::findOwner(const std::string& key) const {
    int a = findAdapter(key);
    if (a >= 0)
        return a;
    FcPortRef f;
    if (findFcPort(key, f))
        return f.a;
    EthPortRef e;
    if (findEthPort(key, e))
        return e.a;
    VPortRef v;
    if (findVPort(key, v))
        return v.a;
    return -1;
}

// Port WWNs are tried before FCoE MACs. For an FCoE port both maps hold the same FcPortRef, so
// either key reaches it. out is left untouched when nothing matches.
bool Model::findFcPort(const std::string& key, FcPortRef& out) const {
    std::string k = lowerCase(key);
    auto it = fcPorts_.find(k);
    if (it != fcPorts_.end()) {
        out = it->second;
        return true;
    }
    it = fcoeMacs_.find(k);
    if (it == fcoeMacs_.end())
        return false;
    out = it->second;
    return true;
}

bool Model::findEthPort(const std::string& key, EthPortRef& out) const {
    auto it = ethPorts_.find(lowerCase(key));
    if (it == ethPorts_.end())
        return false;
    out = it->second;
    return true;
}

bool Model::findVPort(const std::string& key, VPortRef& out) const {
    auto it = vports_.find(lowerCase(key));
    if (it == vports_.end())
        return false;
    out = it->second;
    return true;
}

// Besides the indexed adapter, FC port and vport keys, this scans every remote port WWN linearly,
// since remote ports have no index. The Ethernet and FCoE MAC maps are not consulted.
bool Model::wwnInUse(const std::string& key) const {
    std::string k = lowerCase(key);
    if (adapters_.count(k) || fcPorts_.count(k) || vports_.count(k))
        return true;
    for (const Json::Value& ad : root_["adapters"])
        for (const Json::Value& fp : ad["fcPorts"])
            for (const Json::Value& rp : fp["remotePorts"])
                if (lowerCase(rp["remotePortWwn"].asString()) == k)
                    return true;
    return false;
}

// ---------------------------------------------------------------------------
// Generated hosts

namespace {

// Caps ports plus remote ports plus LUNs across a whole generated host; generateAdapters checks it
// before building anything.
const unsigned long long kMaxGenerated = 250000;

// An absent member gives dflt. A present one must be an unsigned integer no larger than max, so
// negative numbers, fractions and text are rejected.
unsigned param(const Json::Value& g, const char* name, unsigned dflt, unsigned max) {
    if (!g.isMember(name))
        return dflt;
    const Json::Value& v = g[name];
    if (!v.isUInt() || v.asUInt() > max)
        fail(at("generate", name), "must be an integer from 0 to " + std::to_string(max));
    return v.asUInt();
}

// Formats each value's low byte as two lowercase hex digits joined by colons, the form isColonKey
// accepts: hex({0x20, 0, 1}) gives "20:00:01". Values above 255 keep only their low byte.
std::string hex(std::initializer_list<unsigned> bytes) {
    std::string s;
    char b[4];
    for (unsigned x : bytes) {
        std::snprintf(b, sizeof b, "%02x", x & 0xffu);
        if (!s.empty())
            s += ':';
        s += b;
    }
    return s;
}

// Builds one statistics group in the form checkStatistics requires, with each value written as
// decimal text.
Json::Value statsList(std::initializer_list<std::pair<int, unsigned long>> items) {
    Json::Value list(Json::arrayValue);
    for (const auto& it : items) {
        Json::Value e;
        e["id"] = it.first;
        e["value"] = std::to_string(it.second);
        list.append(e);
    }
    return list;
}

}  // namespace

// FC HBAs come first, then CNAs, indexed by a from 0. Each adapter gets `ports` FC ports, and a
// CNA also gets an FCoE MAC on each and one Ethernet port per FC port. Each port holds `targets`
// target remote ports followed by `initiators` initiator ones, and each target carries `luns`
// LUNs. Keys embed hi = a >> 8 and lo = a & 0xff along with the port and remote-port numbers.
Json::Value generateAdapters(const Json::Value& g) {
    if (!g.isObject())
        fail("generate", "must be a JSON object");
    const unsigned fcHbas = param(g, "fcHbas", 0, 4096);
    const unsigned cnas = param(g, "cnas", 0, 4096);
    const unsigned ports = param(g, "portsPerAdapter", 2, 255);
    const unsigned targets = param(g, "targetsPerPort", 0, 65535);
    const unsigned luns = param(g, "lunsPerTarget", 0, 16384);
    const unsigned tapes = param(g, "tapeTargetsPerPort", 0, 65535);
    const unsigned initiators = param(g, "initiatorsPerPort", 0, 65535);
    // Tapes count toward targets and are the highest target numbers: targets 4 with tapes 1 makes
    // remote port 3 a tape.
    if (tapes > targets)
        fail("generate.tapeTargetsPerPort", "cannot exceed targetsPerPort");
    if (fcHbas + cnas > 4096)
        fail("generate", "at most 4096 adapters");
    // Ten times the large SAN of the fixtures; beyond, a host would take
    // gigabytes to describe.
    const unsigned long long perPort = 1ull + targets * (1ull + luns) + initiators;
    // Example: 2 adapters, 2 ports, 4 targets with 8 LUNs each and 1 initiator give perPort = 1 +
    // 4*9 + 1 = 38 and a total of 2*2*38 = 152. perPort is 64-bit and the adapter-times-port
    // product is at most 4096*255, so the product cannot wrap.
    if ((fcHbas + cnas) * ports * perPort > kMaxGenerated)
        fail("generate",
             "at most " + std::to_string(kMaxGenerated) + " ports, remote ports and LUNs in all");

    Json::Value out(Json::arrayValue);
    for (unsigned a = 0; a < fcHbas + cnas; ++a) {
        // With fcHbas 2 and cnas 1, adapters 0 and 1 are FC HBAs and adapter 2 is a CNA.
        const bool cna = a >= fcHbas;
        const unsigned hi = a >> 8, lo = a & 0xff;
        Json::Value ad(Json::objectValue);
        Json::Value& hba = ad["hbaData"];
        hba["model"] = cna ? "Tavrin-1020" : "Tavrin-825";
        // Every adapter gets a wwn and a CNA also gets an hbaMAC. normalizeAdapter therefore sees
        // it as a CNA, and adapterKey names it by the MAC.
        hba["wwn"] = hex({0x20, 0, 0, 0x05, 0x33, hi, lo, 0});
        if (cna)
            hba["hbaMAC"] = hex({0, 0x05, 0x33, hi, lo, 0});
        char serial[32];
        // Serial numbers count from 1 in five digits: adapter 0 gives "GEN00001".
        std::snprintf(serial, sizeof serial, "GEN%05u", a + 1);
        hba["serialNumber"] = serial;
        hba["partNum"] = cna ? "PN1020" : "PN825";
        hba["oemSerialNum"] = "";
        hba["fruNum"] = cna ? "FRU1020" : "FRU825";
        hba["oem"] = "TVRN";
        ad["firmware"]["version"] = "3.2.1.0";
        ad["firmware"]["biosVersion"] = "3.2.1.0";
        for (unsigned p = 0; p < ports; ++p) {
            Json::Value fp(Json::objectValue);
            Json::Value& port = fp["port"];
            port["wwn"] = hex({0x10, 0, 0, 0x05, 0x33, hi, lo, p + 1});
            port["nodeWwn"] = hex({0x20, 0, 0, 0x05, 0x33, hi, lo, p + 1});
            port["PortSymbolicName"] =
                std::string("GEN") + std::to_string(a + 1) + " port " + std::to_string(p);
            if (cna)
                port["fcoeMac"] = hex({0x0e, 0xfc, 0, hi, lo, p + 1});
            fp["sfp"]["vendorName"] = "OPTICO          ";
            fp["sfp"]["vendorPart"] = "OPT-16G-SW      ";
            fp["sfp"]["serialNo"] =
                std::string("GS") + std::to_string(a + 1) + "P" + std::to_string(p);
            fp["sfp"]["revision"] = "A   ";
            fp["sfp"]["extendedID"] = "SFP+";
            fp["sfp"]["speed"] = "16 Gbps";
            // CNA and FC ports use different statistic ids. The values are derived from the
            // adapter and port numbers: FC adapter 0 reports 1000 and 4000 for its first two ids,
            // and adapter 1 reports 2000 and 8000.
            if (cna)
                fp["statistics"]["port"] = statsList({{1615, 0},
                                                      {1616, a},
                                                      {1624, p},
                                                      {1625, 0},
                                                      {1626, a + p},
                                                      {1627, 0},
                                                      {1628, 1}});
            else
                fp["statistics"]["port"] = statsList({{1402, 1000ul * (a + 1)},
                                                      {1403, 4000ul * (a + 1)},
                                                      {1409, 900ul * (a + 1)},
                                                      {1410, 3600ul * (a + 1)},
                                                      {1416, p},
                                                      {1421, a}});
            Json::Value& rps = fp["remotePorts"];
            rps = Json::Value(Json::arrayValue);
            // Remote ports 0 to targets-1 are targets and the rest are initiators. The first WWN
            // byte is 0x50 for targets and 0x21 (node 0x20) for initiators.
            for (unsigned t = 0; t < targets + initiators; ++t) {
                Json::Value rp(Json::objectValue);
                const bool initiator = t >= targets;
                // tapes never exceeds targets by the earlier check, so targets - tapes cannot wrap
                // below zero.
                const bool tape = !initiator && t >= targets - tapes;
                rp["remotePortWwn"] =
                    hex({initiator ? 0x21u : 0x50u, 0x0a, hi, lo, p, 0, t >> 8, t & 0xff});
                rp["remoteNodeWwn"] =
                    hex({initiator ? 0x20u : 0x50u, 0x0b, hi, lo, p, 0, t >> 8, t & 0xff});
                rp["deviceData"]["isTarget"] = !initiator;
                rp["deviceData"]["type"] = initiator ? "Initiator" : (tape ? "Tape" : "Disk");
                rp["deviceData"]["stateMofValue"] = 2;
                if (!initiator) {
                    Json::Value& list = rp["lunList"];
                    list = Json::Value(Json::arrayValue);
                    for (unsigned n = 0; n < luns; ++n) {
                        // Names and the texts every LUN shares as static strings,
                        // which the JSON does not copy: a host of 230,400 LUNs
                        // takes about a quarter less.
                        using S = Json::StaticString;
                        Json::Value lun(Json::objectValue);
                        lun[S("number")] = n;
                        lun[S("vendor")] = S(tape ? "TAPECO  " : "ACME    ");
                        lun[S("productID")] = S(tape ? "LTO-8           " : "DISK-X          ");
                        char sn[64];
                        // Each LUN serial combines adapter, port, remote port and LUN numbers:
                        // adapter 0, port 0, remote port 3, LUN 7 gives "G1-0-3-7".
                        std::snprintf(sn, sizeof sn, "G%u-%u-%u-%u", a + 1, p, t, n);
                        lun[S("productSerialNumber")] = sn;
                        // Tape LUNs get no lunDescription or lunDescIdType. Disk LUNs get a
                        // 28-digit hex identifier built from the same numbers, which fits the
                        // 40-byte buffer.
                        if (!tape) {
                            char naa[40];
                            std::snprintf(naa, sizeof naa, "600a0b80%04x%02x%02x%04x%08x",
                                          a & 0xffff, p & 0xff, 0u, t & 0xffff, n);
                            lun[S("lunDescription")] = naa;
                            lun[S("lunDescIdType")] = 3;
                        }
                        list.append(std::move(lun));
                    }
                }
                rps.append(std::move(rp));
            }
            ad["fcPorts"].append(std::move(fp));
            // ethDev numbers run across adapters: adapter 2 with 2 ports names its Ethernet ports
            // eth4 and eth5.
            if (cna) {
                Json::Value ep(Json::objectValue);
                ep["ethData"]["mac"] = hex({0, 0x05, 0x33, hi, lo, p + 1});
                ep["ethData"]["ethDev"] = "eth" + std::to_string(a * ports + p);
                ep["ethData"]["mtu"] = 1500;
                ep["sfp"]["transceiver"] = "10G_BASE-SR";
                ep["sfp"]["vendorName"] = "OPTICO          ";
                ep["sfp"]["serialNo"] =
                    std::string("GE") + std::to_string(a + 1) + "P" + std::to_string(p);
                ad["ethPorts"].append(std::move(ep));
            }
        }
        out.append(std::move(ad));
    }
    return out;
}

}  // namespace tvrnsim
