/*
 * Builds Ethernet port and LAN endpoint instances from the adapter library's JSON answers. Each
 * public entry point chooses one adapter or all of them. walkAdapter then lists that adapter's
 * port keys, fetches each port's details into a _ethPortInfo record and turns the record into an
 * instance of the requested class. Every entry point runs inside runWalk, which collects the
 * instances in an InstanceList. Port type comes from the SFP transceiver name through a small
 * table. Health and enabled state both derive from the port's operational status.
 */
#include "inventory/EthernetPortHelper.h"

#include <cstdint>
#include <cstring>

#include "gateway/CIMProviderTfaj.h"
#include "gateway/GuardedCall.h"
#include "gateway/JsonAccess.h"
#include "inventory/InventoryCommon.h"
#include "schema/Value_Codes.h"
#include "schema/generated/TAVRIN_EthernetPort.h"
#include "schema/generated/TAVRIN_LANEndpoint.h"

namespace CPTA {

namespace {

// Maps a transceiver name from the SFP query to the PortType code set on the port instance.
struct TransceiverType {
    const char* name;
    int portType;
};

// Names are matched exactly, and both LR variants share one code.
const TransceiverType kTransceiverTypes[] = {
    {"10G_BASE-SR", 105},
    {"10G_BASE-LR", 108},
    {"10G_BASE-LRM", 108},
};

// CIM HealthState of a port's CIM operational status.
uint16 healthStateOf(uint32 portState) {
    // Starting counts as OK. Error gives minor failure, and any status not listed gives unknown.
    switch (portState) {
        case OPERATIONAL_STATUS_STARTING:
        case OPERATIONAL_STATUS_IN_SERVICE: return HEALTH_STATE_OK;
        case OPERATIONAL_STATUS_STOPPING:
        case OPERATIONAL_STATUS_STOPPED:
        case OPERATIONAL_STATUS_LOST_COMMUNICATION: return HEALTH_STATE_DEGRADED;
        case OPERATIONAL_STATUS_ERROR: return HEALTH_STATE_MINOR_FAILURE;
        default: return HEALTH_STATE_UNKNOWN;
    }
}

}  // namespace

EthernetPortHelper* EthernetPortHelper::getEthernetPortHelperObject() {
    static EthernetPortHelper instance;
    return &instance;
}

// Adapters without Ethernet ports are logged and skipped, so the result holds only the ports of
// the other adapters.
Array<Instance*> EthernetPortHelper::getInstancesByClass(classId_t classId) {
    return runWalk("EthernetPortHelper::getInstancesByClass", [&](InstanceList& out) {
        forEachAdapter("No adapters in the system. ", false, [&](int, const String& key) {
            if (!ProviderUtil::hasEthernetPort(key)) {
                TVRN_LOG(LL_INFO, "No Ethernet ports found for Adapter - %s", key.c_str());
                return;
            }
            // The list in hand already names the adapter: no second look-up.
            walkAdapter(key, classId, out);
        });
    });
}

// The adapter number is turned into an adapter key, and the whole adapter is walked for classId
// with no port filter.
Array<Instance*> EthernetPortHelper::getInstancesByAdapterId(int adapterNumber, classId_t classId) {
    return runWalk("EthernetPortHelper::getInstancesByAdapterId", [&](InstanceList& out) {
        walkAdapter(ProviderUtil::getAddrByAdapterId(unsigned(adapterNumber)), classId, out);
    });
}

// Finds the adapter that owns portKey, then returns Ethernet port instances for every port on that
// adapter, not only portKey.
Array<Instance*> EthernetPortHelper::getEthernetPortInstancesByAdapter(const String& portKey) {
    return runWalk("EthernetPortHelper::getEthernetPortInstancesByAdapter", [&](InstanceList& out) {
        TVRN_LOG(LL_DBG, "getEthernetPortInstancesByMacAddress invoked with MAC Address = %s",
                 portKey.c_str());
        Json::Value answer = libGetAdapterIdByPort(
            keyRequest("indexStr", ProviderUtil::getIndexInColonFormat(portKey)));
        const Json::Value* id = jsonMember(answer, "adapterId");
        if (!ProviderUtil::isValidJsonResponse(answer) || id == nullptr ||
            !(id->isUInt() || id->isInt())) {
            TVRN_LOG(LL_ERR, "libGetAdapterIdByPort returns NULL.");
            return;
        }
        // Read as an unsigned number and taken as a signed one.
        const int adapterId = int(id->isUInt() ? id->asUInt() : unsigned(id->asInt()));
        // Zero, and any id that comes out negative after the conversion, is treated as no adapter.
        if (adapterId <= 0) {
            TVRN_LOG(LL_WARN, "Adapter not found in the system.");
            return;
        }
        walkAdapter(ProviderUtil::getAddrByAdapterId(unsigned(adapterId)), CID_ETHERNET_PORT, out);
    });
}

// mac is compared with port keys whose colons are removed, ignoring case, so it is expected
// without colons.
Array<Instance*> EthernetPortHelper::getInstancesByPort(classId_t classId, const String& mac) {
    return runWalk("EthernetPortHelper::getInstancesByPort", [&](InstanceList& out) {
        // As the walk of all adapters: the key from the adapter list, and
        // only an adapter with Ethernet ports.
        const String key = owningAdapterKey(mac);
        // An empty key means the library call failed, gave no id or gave an id beyond the adapter
        // list; such a port yields nothing.
        if (key.size() > 0 && ProviderUtil::hasEthernetPort(key))
            walkAdapter(key, classId, out, mac);
    });
}

// With a non-empty onlyPort, only the matching port is built; otherwise every listed port is
// built.
void EthernetPortHelper::walkAdapter(const String& adapterKey, classId_t classId, InstanceList& out,
                                     const String& onlyPort) {
    Json::Value ports;
    guardedCall(LibCall("libGetEthPhyPortIndicesByAdapter", adapterKey),
                libGetEthPhyPortIndicesByAdapter, keyRequest("indexStr", adapterKey), ports);
    if (!ProviderUtil::isValidJsonResponse(ports) ||
        !jsonHas(ports, "indexStrings", Json::arrayValue)) {
        TVRN_LOG(LL_ERR, "libGetEthPhyPortIndicesByAdapter returns NULL.");
        return;
    }
    const Json::Value& keys = jsonArray(ports, "indexStrings");
    for (Json::ArrayIndex i = 0; i < keys.size(); i++) {
        const String portKey = jsonAsString(keys[i]);
        if (onlyPort.size() > 0 && !ProviderUtil::eraseColonsFromIndex(portKey).equali(onlyPort))
            continue;
        Json::Value details;
        // A port whose details cannot be read is logged and skipped, and the remaining ports are
        // still walked.
        if (getEthPortDetails(portKey, details) != 0) {
            TVRN_LOG(LL_ERR, "Unable to get Eth port data for %s", portKey.c_str());
            continue;
        }
        const Json::Value& eth = jsonObject(details, "ethData");
        _ethPortInfo record;
        // The port number is the key's index in indexStrings, counted from 0 over all keys.
        // Skipped or filtered ports do not renumber the rest, so the third key is always port 2.
        record.portNumber = sint32(i);
        record.macId = ProviderUtil::eraseColonsFromIndex(portKey);
        record.permanentMac = record.macId;
        // Every record of the walk carries the same host text as its key part.
        record.hostName = HostIdentityScope::hostText();
        record.deviceName = jsonString(eth, "ethDev");
        record.portState = jsonUInt(eth, "ethPortStateMOFValue");
        record.mtu = jsonUInt(eth, "mtu");

        switch (classId) {
            // Only Ethernet ports query the SFP. If that query fails, the port is still added,
            // with portType never set here.
            case CID_ETHERNET_PORT: {
                Json::Value sfp;
                guardedCall(LibCall("libGetOpticsSFP", portKey), libGetOpticsSFP,
                            keyRequest("indexStr", portKey), sfp);
                if (!ProviderUtil::isValidJsonResponse(sfp) ||
                    !jsonHas(sfp, "transceiver", Json::stringValue))
                    TVRN_LOG(LL_ERR, "Unable to get SFP info for %s", portKey.c_str());
                else
                    record.portType = getPortType(jsonString(sfp, "transceiver").c_str());
                out.add(getEthernetPortInstance(record));
                break;
            }
            // LAN endpoints need no SFP data.
            case CID_LAN_ENDPOINT: out.add(getLANEndpointInstance(record)); break;
            // Other class ids add nothing, though each port has already cost a detail query.
            default: TVRN_LOG(LL_INFO, "Unhandled class support"); break;
        }
    }
}

// Returns 0 when port holds a valid answer with an ethData object, and -1 otherwise. The key is
// sent in colon format under "mac". FCHBAManager also installs this method as ProviderUtil's
// Ethernet port hook.
int EthernetPortHelper::getEthPortDetails(const String& portKey, Json::Value& port) {
    if (!guardedCall(LibCall("libGetEthPortByEthMac", portKey, LibCall::KEY_AFTER_DEFAULT),
                     libGetEthPortByEthMac,
                     keyRequest("mac", ProviderUtil::getIndexInColonFormat(portKey)), port))
        return -1;
    if (!ProviderUtil::isValidJsonResponse(port) || !jsonHas(port, "ethData", Json::objectValue)) {
        TVRN_LOG(LL_ERR, "Ethernet Port Info is NOT available");
        return -1;
    }
    return 0;
}

// Null and unknown names give 0. For example, "10G_BASE-LRM" gives 108, but "10g_base-lrm" gives 0
// because strcmp is case-sensitive.
int EthernetPortHelper::getPortType(const char* transceiver) {
    if (transceiver == nullptr)
        return 0;
    for (const TransceiverType& t : kTransceiverTypes)
        if (std::strcmp(t.name, transceiver) == 0)
            return t.portType;
    return 0;
}

// Returns null if creation fails; InstanceList::add ignores null, so that port is then absent from
// the result.
Instance* EthernetPortHelper::getEthernetPortInstance(const _ethPortInfo& p) {
    TAVRIN_EthernetPort* port = create<TAVRIN_EthernetPort>(true);
    if (port == nullptr)
        return nullptr;
    setDeviceKeys(port, "TAVRIN_EthernetPort", p.hostName, p.macId);
    port->PermanentAddress.set(p.permanentMac);
    Array<String> addresses;
    addresses.append(p.permanentMac);
    port->NetworkAddresses.set(addresses);
    port->ElementName.set(p.deviceName);
    // The 32-bit state is narrowed to 16 bits for the property.
    port->OperationalStatus.set(arrayOf<uint16>({uint16(p.portState)}));
    port->PortType.set(uint16(p.portType));
    port->LinkTechnology.set(LINK_TECHNOLOGY_ETHERNET);
    port->Capabilities.set(arrayOf<uint16>({ETHERNET_CAPABILITY_UNKNOWN}));
    port->EnabledCapabilities.set(arrayOf<uint16>({ETHERNET_CAPABILITY_UNKNOWN}));
    // The signed index is narrowed to 16 bits.
    port->PortNumber.set(uint16(p.portNumber));
    return port;
}

// Returns null if creation fails. The device name fills the naming properties, and MaxDataSize is
// the MTU in bits, so an MTU of 1500 gives 12000 and anything above 536870911 gives 0.
Instance* EthernetPortHelper::getLANEndpointInstance(const _ethPortInfo& p) {
    TAVRIN_LANEndpoint* ep = create<TAVRIN_LANEndpoint>(true);
    if (ep == nullptr)
        return nullptr;
    setEndpointKeys(ep, "TAVRIN_LANEndpoint", p.hostName);
    ep->Name.set(p.deviceName);
    ep->ElementName.set(p.deviceName);
    ep->Description.set(p.deviceName);
    ep->LANID.set(p.deviceName);
    ep->NameFormat.set(String(p.deviceName.c_str(), "_", "ETHERNET"));
    ep->MACAddress.set(p.macId);
    ep->ProtocolIFType.set(PROTOCOL_IF_TYPE_OTHER);
    // MTU in bits; an MTU beyond what the property holds is not reported.
    ep->MaxDataSize.set(p.mtu <= UINT32_MAX / 8 ? p.mtu * 8 : 0);
    // Both states come from one status: for example, stopped gives degraded health and a disabled
    // state.
    ep->HealthState.set(healthStateOf(p.portState));
    ep->EnabledState.set(enabledStateOf(p.portState));
    return ep;
}

}  // namespace CPTA
