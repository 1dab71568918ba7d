// Simulated entry points: virtual ports and vnics.
#include "simulator/handlers/Requests.h"

#include <algorithm>
#include <cstdio>

namespace tvrnsim {

namespace {

// Adds a virtual port to the FC port named by "pwwn" and replies with a copy of the new entry.
Json::Value createVport(Call& c) {
    FcPortRef base;
    Json::Value& w = fcPortWrapper(c, key(c.req, "pwwn", Form::Wwn), &base);
    const std::string vwwn = key(c.req, "vwwn", Form::Wwn);
    const std::string nwwn = key(c.req, "nwwn", Form::Wwn);
    // The request is refused when the model reports the virtual WWN as already in use.
    if (c.st.model.wwnInUse(vwwn))
        fail(kInvalidValue, "WWN already in use: " + vwwn);
    Json::Value v(Json::objectValue);
    v["vportWwn"] = vwwn;
    v["nodeWwn"] = nwwn;
    v["symbolicName"] =
        has(c.req, "symbolicName") ? Json::Value(text(c.req, "symbolicName")) : Json::Value("");
    // A given vfId is stored as a 64-bit integer; when absent it is 0.
    v["vfId"] = has(c.req, "vfId") ? Json::Value(static_cast<Json::Int64>(number(c.req, "vfId")))
                                   : Json::Value(0);
    // A port in operational status OK (2) or In Service (11) is up.
    const int portState = w["port"]["portStatusValue"].asInt();
    // The state copies the physical port's status at creation time: status 11 gives "Online",
    // while 10 gives "Offline".
    v["state"] = portState == 2 || portState == 11 ? "Online" : "Offline";
    w["vports"].append(v);
    // Rebuilds the model's indexes so that later lookups by this WWN find the new port.
    c.st.model.reindex();
    Json::Value r = ok();
    r["vport"] = v;
    return r;
}

// Removes the listed virtual ports from one FC port. Every entry is checked before any is removed,
// so one bad entry leaves the list unchanged.
Json::Value deleteVport(Call& c) {
    Json::Value& w = fcPortWrapper(c, key(c.req, "pwwn", Form::Wwn));
    const Json::Value& list = array(c.req, "vportArray");
    std::vector<std::string> gone;
    for (const Json::Value& e : list) {
        std::string k;
        if (e.isString())
            k = e.asString();
        // For an object entry, the first string among "vportWwn", "vwwn" and "wwn" is taken; a
        // plain string entry is used as it is.
        for (const char* name : {"vportWwn", "vwwn", "wwn"})
            if (k.empty() && e.isObject() && e[name].isString())
                k = e[name].asString();
        if (!isWwn(k))
            fail(kBadKey, "\"vportArray\" entries must be virtual port WWNs in colon format");
        bool found = false;
        for (const Json::Value& v : w["vports"])
            found = found || sameKey(v["vportWwn"].asString(), k);
        if (!found)
            fail(kNotFound, "no virtual port " + k + " on port " + w["port"]["wwn"].asString());
        // Kept lowercase, so case differences between the request and the model do not matter.
        gone.push_back(lowerCase(k));
    }
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& v : w["vports"])
        if (std::find(gone.begin(), gone.end(), lowerCase(v["vportWwn"].asString())) == gone.end())
            kept.append(v);
    w["vports"] = kept;
    c.st.model.reindex();
    Json::Value r = ok();
    // This counts request entries, so a WWN listed twice counts twice.
    r["deleted"] = static_cast<unsigned>(gone.size());
    return r;
}

Json::Value getAllVPorts(Call& c) {
    Json::Value& w = fcPortWrapper(c, key(c.req, "wwn", Form::Wwn));
    Json::Value r(Json::objectValue);
    r["vports"] = Json::Value(Json::arrayValue);
    for (const Json::Value& v : w["vports"])
        r["vports"].append(stripped(v));
    return r;
}

Json::Value getVPort(Call& c) {
    std::string p = key(c.req, "pPortWwn", Form::Wwn), l = key(c.req, "lPortWwn", Form::Wwn);
    Json::Value& v = logicalPort(c, p, l);
    // logicalPort can also find a non-virtual logical port; only entries with "vportWwn" count as
    // virtual ports here.
    if (!v.isMember("vportWwn"))
        fail(kNotFound, "no virtual port " + l);
    return stripped(v);
}

// Accepts, for example, 10 and 100 or 0 and 0; 60 and 40 is refused because the minimum exceeds
// the maximum.
void checkBandwidth(long long minBw, long long maxBw) {
    if (minBw < 0 || maxBw > 100 || minBw > maxBw)
        fail(kInvalidValue, "bandwidth must satisfy 0 <= minBandwidth <= maxBandwidth <= 100");
}

// Adds a vNIC with the requested bandwidth range to the Ethernet port named by "mac" and replies
// with a copy of it.
Json::Value createvNIC(Call& c) {
    EthPortRef ref;
    const std::string mac = key(c.req, "mac", Form::Mac);
    if (!c.st.model.findEthPort(mac, ref))
        fail(kNotFound, "no Ethernet port " + mac);
    const long long minBw = number(c.req, "minBandwidth"), maxBw = number(c.req, "maxBandwidth");
    checkBandwidth(minBw, maxBw);
    Json::Value& ad = c.st.model.adapter(ref.a);
    int next = 0;
    for (const Json::Value& ep : ad["ethPorts"])
        for (const Json::Value& v : ep["vnics"])
            next = std::max(next, v["pciFunctionIndex"].asInt() + 1);
    // The index is one past the highest on any Ethernet port of the adapter, and at least 16. With
    // indices 16 and 17 present, the new one is 18; with none, it is 16.
    next = std::max<int>(next, 16);
    Json::Value v(Json::objectValue);
    v["pciFunctionIndex"] = next;
    v["type"] = "vNIC";
    v["portIndex"] = mac;
    char vmac[24];
    // Builds the vNIC's MAC from "02:", then the key from its seventh character on, then the index
    // in two hex digits. For "aa:bb:cc:dd:ee:ff" and index 16 this gives "02:cc:dd:ee:ff:10".
    std::snprintf(vmac, sizeof vmac, "02:%s:%02x", mac.substr(6, 11).c_str(), next & 0xff);
    v["mac"] = vmac;
    v["minBandwidth"] = static_cast<Json::Int64>(minBw);
    v["maxBandwidth"] = static_cast<Json::Int64>(maxBw);
    c.st.model.ethPort(ref.a, ref.e)["vnics"].append(v);
    Json::Value r = ok();
    r["vnic"] = v;
    return r;
}

// Returns ep's vNIC with the given PCI function index. A non-integer index is kBadRequest, and an
// index no vNIC has is kNotFound.
Json::Value& vnicByIndex(Json::Value& ep, const Json::Value& index) {
    if (!index.isIntegral())
        fail(kBadRequest, "\"pciFunctionIndex\" must be an integer");
    for (Json::Value& v : ep["vnics"])
        if (v["pciFunctionIndex"].asLargestInt() == index.asLargestInt())
            return v;
    fail(kNotFound, "no vNIC with PCI function " + std::to_string(index.asLargestInt()));
}

Json::Value deletevNICs(Call& c) {
    Json::Value& ep = ethPortWrapper(c, key(c.req, "mac", Form::Mac));
    const Json::Value& list = array(c.req, "pciFunctionIndices");
    // Every index is validated before anything is removed, so an unknown index leaves the port
    // unchanged.
    for (const Json::Value& i : list)
        vnicByIndex(ep, i);
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& v : ep["vnics"]) {
        bool drop = false;
        for (const Json::Value& i : list)
            drop = drop || v["pciFunctionIndex"].asLargestInt() == i.asLargestInt();
        if (!drop)
            kept.append(v);
    }
    ep["vnics"] = kept;
    Json::Value r = ok();
    // The reply lists the vNICs that remain.
    r["vnics"] = kept;
    return r;
}

// Sets the bandwidth range of each listed vNIC and replies with the port's full vNIC list.
Json::Value modifyvNIC(Call& c) {
    Json::Value& ep = ethPortWrapper(c, key(c.req, "mac", Form::Mac));
    const Json::Value& list = array(c.req, "vNICs");
    // Changes apply to a copy first so that a bad entry changes nothing.
    Json::Value work(Json::objectValue);
    work["vnics"] = ep["vnics"];
    for (const Json::Value& m : list) {
        if (!m.isObject())
            fail(kBadRequest, "\"vNICs\" entries must be JSON objects");
        // Entries apply in order to the working copy, so a later entry for the same vNIC sees the
        // earlier change.
        Json::Value& v = vnicByIndex(work, m["pciFunctionIndex"]);
        // An omitted bound keeps the vNIC's current value, so the pair is checked as it would be
        // stored. With min 20 and max 50, a request for max 10 alone is refused.
        long long minBw =
            has(m, "minBandwidth") ? number(m, "minBandwidth") : v["minBandwidth"].asLargestInt();
        long long maxBw =
            has(m, "maxBandwidth") ? number(m, "maxBandwidth") : v["maxBandwidth"].asLargestInt();
        checkBandwidth(minBw, maxBw);
        v["minBandwidth"] = static_cast<Json::Int64>(minBw);
        v["maxBandwidth"] = static_cast<Json::Int64>(maxBw);
    }
    ep["vnics"] = work["vnics"];
    Json::Value r = ok();
    r["vnics"] = ep["vnics"];
    return r;
}

// Maps each entry point handled here to its function; virtualPortHandler looks ids up in this
// table.
const HandlerRow kRows[] = {
    {EP_getAllVPorts, getAllVPorts}, {EP_getVPort, getVPort},     {EP_createVport, createVport},
    {EP_deleteVport, deleteVport},   {EP_createvNIC, createvNIC}, {EP_deletevNICs, deletevNICs},
    {EP_modifyvNIC, modifyvNIC},
};

}  // namespace

Handler virtualPortHandler(EntryId id) {
    return findHandler(kRows, id);
}

}  // namespace tvrnsim
