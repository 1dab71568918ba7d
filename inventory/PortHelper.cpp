/*
 * Turns the library's answers about ports into CIM instances of several classes, and answers
 * single-port questions. Each enumeration goes through runWalk and then walkAdapter. walkAdapter
 * lists an adapter's ports and reads each into an _hbaPortInfo record. addPortInstances then
 * builds what the class asks for: from the port itself, from its remote targets (addEndpoints),
 * from its statistics, or from TargetHelper's devices. Only getInstancesByClass takes the stream
 * sink, and walkAdapter hands on after each port, so a streamed answer leaves port by port. The
 * per-port queries return 0 or a count on success and -1 on failure; setAlarmState returns an
 * ALARM_ code.
 */
#include "inventory/PortHelper.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "gateway/CIMProviderTfaj.h"
#include "gateway/GuardedCall.h"
#include "gateway/JsonAccess.h"
#include "gateway/ProviderUtil.h"
#include "inventory/InventoryCommon.h"
#include "inventory/TargetHelper.h"
#include "schema/Value_Codes.h"
#include "schema/generated/TAVRIN_AlarmDevice.h"
#include "schema/generated/TAVRIN_FCPort.h"
#include "schema/generated/TAVRIN_FCPortStatistics.h"
#include "schema/generated/TAVRIN_LogicalPortGroup.h"
#include "schema/generated/TAVRIN_SCSIProtocolEndpoint.h"

namespace CPTA {

namespace {

const sint64 kGigabit = 1000000000;
const sint64 kSpeedUnknown = 99999;  // "operatingSpeed" of a port without link
// The digit count of a colon-free WWN. walkAdapter uses it to tell keys already in WWN form from
// others, such as the 12-digit MAC keys that getPortDetails recognises.
const size_t kWwnDigits = 16;

// Gigabits per second as bits per second; 0 for a negative or an impossible
// figure.
sint64 bitsPerSecond(sint64 gigabits) {
    // The upper bound keeps the product within sint64; a figure above max/kGigabit, about 9.2
    // billion, would overflow. Example: 16 gives 16000000000.
    if (gigabits < 0 || gigabits > std::numeric_limits<sint64>::max() / kGigabit)
        return 0;
    return gigabits * kGigabit;
}

// ---- statistics ------------------------------------------------------------------

typedef prov_pport_stats_s Stats;

// Which statistic id feeds which counter, per column.
struct StatId {
    int id;
    // The Stats member that receives the value of statistic `id`.
    uint64 Stats::*counter;
};

// Each id appears once here, so each FC statistic lands in one counter. Ids that the library sends
// but that are not listed are ignored.
const StatId kFcStatIds[] = {
    {1402, &Stats::txFrames},       {1403, &Stats::txWords},
    {1409, &Stats::rxFrames},       {1410, &Stats::rxWords},
    {1411, &Stats::lipCount},       {1412, &Stats::nosCount},
    {1421, &Stats::errorFrames},    {1422, &Stats::droppedFrames},
    {1423, &Stats::linkFailures},   {1424, &Stats::lossOfSync},
    {1425, &Stats::lossOfSignal},   {1426, &Stats::primitiveSeqErrors},
    {1428, &Stats::invalidTxWords}, {1416, &Stats::crcErrors},
};

// Both 1616 and 1626 feed fcoeCrc. readStatistics assigns rather than adds, so whichever of the
// two comes later in the library's list is the value kept.
const StatId kFcoeStatIds[] = {
    {1615, &Stats::fcoeErrA}, {1624, &Stats::fcoeDropped}, {1625, &Stats::fcoeErrB},
    {1616, &Stats::fcoeCrc},  {1626, &Stats::fcoeCrc},     {1627, &Stats::fcoeErrC},
    {1628, &Stats::fcoeErrD},
};

// How each property of TAVRIN_FCPortStatistics is computed, per column
// (a missing function means 0).
typedef uint64 (*StatValue)(const Stats&);
struct StatProperty {
    // getFCPortStatisticsInstance picks the fc or the fcoe function by the port's isFCoE, and
    // writes its result through this property pointer.
    Property<uint64> TAVRIN_FCPortStatistics::*property;
    StatValue fc;
    StatValue fcoe;
};

typedef TAVRIN_FCPortStatistics PS;
// Byte counts are word counts times four, so 1000 words become 4000 bytes. An FCoE port fills only
// ErrorFrames, DumpedFrames and CRCErrors, and its fcoeCrc counts in both ErrorFrames and
// CRCErrors.
const StatProperty kStatProperties[] = {
    {&PS::BytesTransmitted, [](const Stats& s) { return s.txWords * 4; }, nullptr},
    {&PS::BytesReceived, [](const Stats& s) { return s.rxWords * 4; }, nullptr},
    {&PS::PacketsTransmitted, [](const Stats& s) { return s.txFrames; }, nullptr},
    {&PS::PacketsReceived, [](const Stats& s) { return s.rxFrames; }, nullptr},
    {&PS::LIPCount, [](const Stats& s) { return s.lipCount; }, nullptr},
    {&PS::NOSCount, [](const Stats& s) { return s.nosCount; }, nullptr},
    {&PS::ErrorFrames, [](const Stats& s) { return s.errorFrames; },
     [](const Stats& s) { return s.fcoeErrA + s.fcoeCrc + s.fcoeErrB + s.fcoeErrC + s.fcoeErrD; }},
    {&PS::DumpedFrames, [](const Stats& s) { return s.droppedFrames; },
     [](const Stats& s) { return s.fcoeDropped; }},
    {&PS::LinkFailures, [](const Stats& s) { return s.linkFailures; }, nullptr},
    {&PS::LossOfSignalCounter, [](const Stats& s) { return s.lossOfSignal; }, nullptr},
    {&PS::LossOfSyncCounter, [](const Stats& s) { return s.lossOfSync; }, nullptr},
    {&PS::PrimitiveSeqProtocolErrCount, [](const Stats& s) { return s.primitiveSeqErrors; },
     nullptr},
    {&PS::CRCErrors, [](const Stats& s) { return s.crcErrors; },
     [](const Stats& s) { return s.fcoeCrc; }},
    {&PS::InvalidTransmissionWords, [](const Stats& s) { return s.invalidTxWords; }, nullptr},
};

// A counter value: decimal digits only, within 64 bits.
bool parseCounter(const String& text, uint64& value) {
    // strtoull alone would accept leading spaces, a sign and trailing text. An empty text is
    // refused, and every character must be a digit before conversion.
    if (text.size() == 0)
        return false;
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] < '0' || text[i] > '9')
            return false;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    // Above 18446744073709551615, strtoull sets ERANGE and the counter is refused. On any refusal,
    // `value` is left untouched.
    if (errno == ERANGE)
        return false;
    value = v;
    return true;
}

}  // namespace

// The TargetHelper singleton is kept for the classes whose instances come from a port's targets.
PortHelper::PortHelper() : _targetHelper(TargetHelper::getTargetHelperObject()) {}

// A single object per process, built on the first call.
PortHelper* PortHelper::getPortHelperObject() {
    static PortHelper instance;
    return &instance;
}

// ---- walks -------------------------------------------------------------------------

Array<Instance*> PortHelper::getInstancesByClass(classId_t classId) {
    return runWalk("PortHelper::getInstancesByClass", [&](InstanceList& out) {
        // The sink is taken before the first adapter, so instances are handed on in adapter order
        // and then port order. No other walk in this file takes it.
        out.streamTo(takeStreamSink(classId));
        // The adapter count is not logged, and the default PortScope is passed for every adapter.
        forEachAdapter("No adapters in the system. ", false, [&](int, const String& key) {
            walkAdapter(key, classId, BY_NUMBER, out, PortScope());
        });
    });
}

Array<Instance*> PortHelper::getInstancesByAdapterId(int adapterNumber, classId_t classId,
                                                     const Json::Value& allAdapters) {
    return runWalk("PortHelper::getInstancesByAdapterId", [&](InstanceList& out) {
        // adapterNumber counts from 1 in the caller's own adapter list. No sink is taken, so every
        // instance comes back in the result.
        walkAdapter(adapterKeyAt(allAdapters, adapterNumber), classId, BY_NUMBER, out, PortScope());
    });
}

Array<Instance*> PortHelper::getInstancesByAdapterAddress(const String& adapterKey,
                                                          classId_t classId) {
    return runWalk("PortHelper::getInstancesByAdapterAddress", [&](InstanceList& out) {
        // The caller's key is put into colon form. BY_ADDRESS changes only which error messages
        // walkAdapter logs.
        walkAdapter(ProviderUtil::getIndexInColonFormat(adapterKey), classId, BY_ADDRESS, out,
                    PortScope());
    });
}

Array<Instance*> PortHelper::getInstancesByPort(classId_t classId, const PortScope& scope) {
    return runWalk("PortHelper::getInstancesByPort", [&](InstanceList& out) {
        // As the walk of all ports: the adapter's key from the adapter list.
        const String key = owningAdapterKey(scope.port);
        // A key of "" (no owning adapter, or the library cannot say) gives an empty result.
        if (key.size() > 0)
            walkAdapter(key, classId, BY_NUMBER, out, scope);
    });
}

Array<Instance*> PortHelper::getFCPortInstancesByAdapter(const String& adapterKey) {
    TVRN_LOG(LL_DBG, "getFCPortInstancesByAdapter invoked with address= %s", adapterKey.c_str());
    return getInstancesByAdapterAddress(adapterKey, CID_FC_PORT);
}

void PortHelper::walkAdapter(const String& adapterKey, classId_t classId, WalkForm form,
                             InstanceList& out, const PortScope& scope) {
    Json::Value ports;
    // The guarded call's result is not tested here; the validity and indexStrings checks below
    // decide whether the walk goes on.
    guardedCall(LibCall("libGetFcPhyPortIndicesByAdapter"), libGetFcPhyPortIndicesByAdapter,
                keyRequest("indexStr", adapterKey), ports);
    const bool valid = ProviderUtil::isValidJsonResponse(ports);
    if (!valid || !jsonHas(ports, "indexStrings", Json::arrayValue)) {
        // The walks by number log one short message; the walk by address says which check failed.
        if (form == BY_NUMBER)
            TVRN_LOG(LL_ERR, "libGetFcPhyPortIndicesByAdapter returns NULL.");
        else if (!valid)
            TVRN_LOG(LL_ERR, "libGetFcPhyPortIndicesByAdapter returns NULL");
        else if (jsonMember(ports, "indexStrings") == nullptr)
            TVRN_LOG(LL_ERR, "indexStrings is not member");
        else
            TVRN_LOG(LL_ERR, "indexString not Array");
        return;
    }
    const Json::Value& keys = jsonArray(ports, "indexStrings");
    TVRN_LOG(LL_DBG, "numOfPorts = %u", unsigned(keys.size()));

    for (Json::ArrayIndex i = 0; i < keys.size(); i++) {
        const String portKey = jsonAsString(keys[i]);
        // A port listed by its WWN is known to be out of scope without asking.
        const String listed = ProviderUtil::eraseColonsFromIndex(portKey);
        // Keys of another length, such as MACs, are checked against the scope only once the
        // library has given the port's WWN.
        if (listed.size() == kWwnDigits && !scope.admitsPort(listed))
            continue;
        Json::Value port;
        // A port whose lookup throws is skipped, and the other ports are still read.
        if (!guardedCall(LibCall("libGetPortByWwn"), libGetPortByWwn, keyRequest("wwn", portKey),
                         port))
            continue;
        // A port the library cannot name is skipped, and said so.
        if (!ProviderUtil::isValidJsonResponse(port) || !port.isObject() ||
            !jsonHas(port, "wwn", Json::stringValue)) {
            TVRN_LOG(LL_ERR, "libGetPortByWwn response is null or has error");
            continue;
        }
        _hbaPortInfo record;
        // portNumber is the 0-based position in the adapter's list, and it becomes the FCPort's
        // PortNumber.
        record.portNumber = sint32(i);
        // The host text comes from the HostIdentityScope that runWalk opened.
        record.hostName = HostIdentityScope::hostText();
        record.portId = ProviderUtil::eraseColonsFromIndex(jsonString(port, "wwn"));
        // This check is made on the WWN that the library reports, so it covers keys that the early
        // check above let through.
        if (!scope.admitsPort(record.portId))
            continue;
        record.nodeWwn = ProviderUtil::eraseColonsFromIndex(jsonString(port, "nodeWwn"));
        record.symbolicName = jsonString(port, "PortSymbolicName");
        const sint64 speed = jsonInt64(port, "operatingSpeed");
        // kSpeedUnknown marks a port without link and gives 0. Otherwise, for example, 8 gigabits
        // gives 8000000000 bits per second.
        record.speed = speed == kSpeedUnknown ? 0 : bitsPerSecond(speed);
        const Json::Value& speeds = jsonArray(port, "supportedPortSpeeds");
        // Only the first supported speed feeds MaxSpeed, and only when it is a 64-bit integer;
        // otherwise maxSpeed is not set here.
        if (speeds.size() > 0 && speeds[0].isInt64())
            record.maxSpeed = bitsPerSecond(speeds[0].asInt64());
        record.portType = jsonInt(port, "portTypeMOFValue");
        record.maxFrameSize = jsonInt64(port, "maxFrameSize");
        record.portState = jsonInt(port, "portStatusValue");
        addPortInstances(port, portKey, record, classId, out, scope);
        // With a sink, everything this port added leaves now, before the next port is asked about.
        out.handOn();
    }
    TVRN_LOG(LL_DBG, "Returning: %s", "getInstancesByAdapterId");
}

void PortHelper::addPortInstances(const Json::Value& port, const String& portKey,
                                  _hbaPortInfo& record, classId_t classId, InstanceList& out,
                                  const PortScope& scope) {
    switch (classId) {
        case CID_FC_PORT: out.add(getFCPortInstance(record)); break;
        case CID_SCSI_PROTOCOL_ENDPOINT:
            // When the scope names one remote port, only that remote's endpoint is wanted, so the
            // port's own initiator endpoint is left out.
            if (scope.remotes != PortScope::ONE_REMOTE)
                out.add(getSCSIProtocolEndpointInstance(record, true));
            addEndpoints(record, out, scope);
            break;
        case CID_FC_PORT_STATISTICS: addStatistics(port, portKey, record, out); break;
        case CID_STORAGE_EXTENT:
        case CID_TAPE_DRIVE:
        case CID_LOGICAL_DISK: {
            Array<Instance*> targets = _targetHelper->getTargetInstances(record, classId, scope);
            // take leaves `targets` empty; from here on the list owns the target instances.
            out.take(targets);
            break;
        }
        case CID_LOGICAL_PORT_GROUP: out.add(getLogicalPortGroupInstance(record)); break;
        case CID_ALARM_DEVICE:
            // Both flags must be booleans. If either is missing, the port only logs and gets no
            // alarm device.
            if (jsonHas(port, "isMezz", Json::booleanValue) &&
                jsonHas(port, "beaconState", Json::booleanValue)) {
                // Mezzanine adapters have no beacon.
                if (!jsonBool(port, "isMezz"))
                    out.add(getAlarmDeviceInstance(record, jsonBool(port, "beaconState")));
            } else {
                TVRN_LOG(LL_INFO, "beaconState is NOT available failed for %s.",
                         jsonString(port, "wwn").c_str());
            }
            break;
        default: TVRN_LOG(LL_INFO, "Unhandled class support"); break;
    }
}

// The endpoints of the remote targets seen through the port.
void PortHelper::addEndpoints(_hbaPortInfo& record, InstanceList& out, const PortScope& scope) {
    // With NO_REMOTES the scope wants just the local endpoint, so the library is not asked about
    // remote ports.
    if (scope.remotes == PortScope::NO_REMOTES)
        return;
    // record.portId is extended for each remote. The port's own id is kept here and put back
    // before each remote and after the loop, so the caller's record ends with its own id.
    const String ownId = record.portId;
    Json::Value request, remotePorts;
    // namedRemote() gives "" for every remote port. A false return means the answer was not a
    // list, and it has already been logged.
    if (!listRemotePorts(ownId, scope.namedRemote(), request, remotePorts))
        return;
    TVRN_LOG(LL_DBG, "Number of Rports = %u", unsigned(remotePorts.size()));
    for (const Json::Value& remote : remotePorts) {
        record.portId = ownId;
        const String remoteWwn = jsonString(remote, "remotePortWwn");
        if (!scope.admitsRemote(ProviderUtil::eraseColonsFromIndex(remoteWwn)))
            continue;
        // The request that listRemotePorts built gets the remote's WWN as the list spelled it.
        request["rPortWwn"] = jsonText(remoteWwn);
        Json::Value answer;
        // An exception ends the handling of this port's remote ports.
        if (!guardedCall(LibCall("libGetCompleteRemotePort"), libGetCompleteRemotePort, request,
                         answer))
            break;
        if (!ProviderUtil::isValidJsonResponse(answer) ||
            !jsonHas(answer, "deviceData", Json::objectValue)) {
            TVRN_LOG(LL_ERR, "libGetCompleteRemotePort returned NULL for %s", remoteWwn.c_str());
            continue;
        }
        const Json::Value& device = jsonObject(answer, "deviceData");
        // Only remote ports that are targets get an endpoint.
        if (!jsonBool(device, "isTarget"))
            continue;
        record.portId.append('_');
        // The endpoint's Name joins the own id and the colon-free remote WWN with '_'. Example:
        // 1000AA and 20:00:BB give 1000AA_2000BB.
        record.portId.append(ProviderUtil::eraseColonsFromIndex(remotePortWwn(remote, answer)));
        // The remote's state replaces the port's, so the target endpoint reports its own status.
        record.portState = jsonInt(device, "stateMofValue");
        out.add(getSCSIProtocolEndpointInstance(record, false));
    }
    record.portId = ownId;
}

void PortHelper::addStatistics(const Json::Value& port, const String& portKey,
                               const _hbaPortInfo& record, InstanceList& out) {
    Json::Value list;
    guardedCall(LibCall("libGetDynamicPortStatisticsat"), libGetDynamicPortStatistics,
                keyRequest("indexStr", portKey), list);
    // An empty array counts as a failure, and no statistics instance is built for the port.
    if (!ProviderUtil::isValidJsonResponse(list) || !list.isArray() || list.size() == 0) {
        TVRN_LOG(LL_WARN, "libGetDynamicPortStatistics failed for port WWN= %s",
                 record.portId.c_str());
        return;
    }
    const bool isFCoE = jsonBool(port, "isFCoE");
    out.add(getFCPortStatisticsInstance(record, readStatistics(list, isFCoE), isFCoE));
}

prov_pport_stats_s PortHelper::readStatistics(const Json::Value& list, bool isFCoE) {
    prov_pport_stats_s stats;
    if (!list.isArray())
        return stats;
    // The table is chosen by column: FCoE ports read only the FCoE ids, and other ports only the
    // FC ids.
    const StatId* begin = isFCoE ? kFcoeStatIds : kFcStatIds;
    const StatId* end = isFCoE ? std::end(kFcoeStatIds) : std::end(kFcStatIds);
    // Each element is compared with every row of the table. List order matters only where two ids
    // feed one counter.
    for (const Json::Value& element : list) {
        if (!jsonHas(element, "id", Json::intValue))
            continue;
        const int id = jsonInt(element, "id");
        for (const StatId* s = begin; s != end; s++) {
            uint64 value;
            if (s->id != id)
                continue;
            // A value that is not plain decimal leaves its counter as it was.
            if (parseCounter(jsonString(element, "value"), value))
                stats.*(s->counter) = value;
            else
                TVRN_LOG(LL_WARN, "Statistic %d has no decimal value; counted as 0", id);
        }
    }
    return stats;
}

// ---- per-port queries ---------------------------------------------------------------

int PortHelper::getNumberOfPorts(const String& adapterKey, Json::Value& ports) {
    // A plain try rather than guardedCall: an exception is logged through logWalkException and
    // returned as -1.
    try {
        ports = libGetFcPhyPortIndicesByAdapter(
            keyRequest("indexStr", ProviderUtil::getIndexInColonFormat(adapterKey)));
    } catch (const HbaAgentError& e) {
        logWalkException("PortHelper::getNumberOfPorts", &e, nullptr);
        return -1;
    } catch (const std::exception& e) {
        logWalkException("PortHelper::getNumberOfPorts", nullptr, &e);
        return -1;
    } catch (...) {
        logWalkException("PortHelper::getNumberOfPorts", nullptr, nullptr);
        return -1;
    }
    // The count may be 0 when the adapter lists no ports.
    if (ProviderUtil::isValidJsonResponse(ports) &&
        jsonHas(ports, "indexStrings", Json::arrayValue)) {
        int count = int(jsonArray(ports, "indexStrings").size());
        TVRN_LOG(LL_INFO, "Number of Adapters: %d", count);
        return count;
    }
    TVRN_LOG(LL_ERR, "libGetFcPhyPortIndicesByAdapter returns NULL for %s", adapterKey.c_str());
    return -1;
}

int PortHelper::getPortDetails(const String& portKey, Json::Value& port) {
    // A 12-character key is taken as a colon-free MAC and sent as "mac"; any other length is sent
    // as "wwn". Either is sent in colon form.
    const Json::Value request = keyRequest(portKey.size() == 12 ? "mac" : "wwn",
                                           ProviderUtil::getIndexInColonFormat(portKey));
    if (!guardedCall(LibCall("libGetPortByWwn", portKey, LibCall::KEY_AFTER_DEFAULT),
                     libGetPortByWwn, request, port))
        return -1;
    if (!ProviderUtil::isValidJsonResponse(port)) {
        TVRN_LOG(LL_ERR, "Port Info is NOT available");
        return -1;
    }
    TVRN_LOG(LL_INFO, "getPortDetails success - %s", portKey.c_str());
    return 0;
}

bool PortHelper::isPortDisabled(const String& portKey) {
    Json::Value port;
    // An unknown state counts as not disabled: a failed lookup or a missing boolean portStatus
    // returns false.
    if (getPortDetails(portKey, port) != 0)
        return false;
    if (!jsonHas(port, "portStatus", Json::booleanValue)) {
        TVRN_LOG(LL_ERR, "Unable to get port status");
        return false;
    }
    // portStatus true means the port is enabled, so the result is its negation.
    return !jsonBool(port, "portStatus");
}

int PortHelper::getOpticsInfo(const String& portKey, Json::Value& sfp) {
    // Returns -1 when the call throws or its answer is not valid; otherwise 0, with the answer
    // left in `sfp`.
    if (!guardedCall(LibCall("libGetOpticsSFP", portKey), libGetOpticsSFP,
                     keyRequest("indexStr", ProviderUtil::getIndexInColonFormat(portKey)), sfp))
        return -1;
    if (!ProviderUtil::isValidJsonResponse(sfp)) {
        TVRN_LOG(LL_ERR, "Unable to get SFP info for %s", portKey.c_str());
        return -1;
    }
    return 0;
}

int PortHelper::setAlarmState(const String& deviceId, int state) {
    const String key = ProviderUtil::getIndexInColonFormat(deviceId);
    Json::Value port;
    if (!guardedCall(LibCall("libGetPortByWwn"), libGetPortByWwn, keyRequest("wwn", key), port))
        return ALARM_FAILED;
    if (!ProviderUtil::isValidJsonResponse(port) || !jsonHas(port, "isMezz", Json::booleanValue) ||
        !jsonHas(port, "beaconState", Json::booleanValue)) {
        TVRN_LOG(LL_ERR, "Current ALARM STATE is not available");
        return ALARM_FAILED;
    }
    if (jsonBool(port, "isMezz")) {
        TVRN_LOG(LL_WARN, "setAlarmState: Operation not supported on Mezz cards");
        return ALARM_NOT_SUPPORTED;
    }
    // Only state 3 turns the beacon on; every other value turns it off.
    const bool on = state == 3;
    // A beacon already in the wanted state is not written.
    if (jsonBool(port, "beaconState") == on) {
        TVRN_LOG(LL_WARN, "setAlarmState : State already set");
        return ALARM_ALREADY_SET;
    }
    // The whole port record read above goes back with only beaconState changed, and propArray
    // names beaconState as the property to apply.
    port["beaconState"] = on;
    Json::Value request = keyRequest("indexStr", key);
    request["port"] = port;
    request["propArray"] = Json::Value(Json::arrayValue);
    request["propArray"].append("beaconState");
    Json::Value answer;
    if (!guardedCall(LibCall("libSetPortByWwn"), libSetPortByWwn, request, answer))
        return ALARM_FAILED;
    if (!ProviderUtil::isValidJsonResponse(answer)) {
        TVRN_LOG(LL_ERR, "libSetPortByWwn response is null or has error");
        return ALARM_FAILED;
    }
    TVRN_LOG(LL_INFO, "setAlarmState success");
    return ALARM_DONE;
}

// ---- builders ----------------------------------------------------------------------

Instance* PortHelper::getFCPortInstance(const _hbaPortInfo& p) {
    TAVRIN_FCPort* fc = create<TAVRIN_FCPort>(true);
    if (fc == nullptr)
        return nullptr;
    // Name and ElementName are built from the node WWN, ":" and the port WWN.
    const String name(p.nodeWwn.c_str(), ":", p.portId.c_str());
    setDeviceKeys(fc, "TAVRIN_FCPort", p.hostName, p.portId);
    fc->PermanentAddress.set(p.portId);
    fc->Name.set(name);
    fc->ElementName.set(name);
    fc->Caption.set(p.symbolicName);
    // OperationalStatus carries the raw status value, and EnabledState is derived from it by
    // enabledStateOf.
    fc->OperationalStatus.set(arrayOf<uint16>({uint16(p.portState)}));
    fc->EnabledState.set(enabledStateOf(p.portState));
    fc->EnabledDefault.set(ENABLED_STATE_ENABLED);
    fc->UsageRestriction.set(USAGE_NOT_RESTRICTED);
    fc->PortType.set(uint16(p.portType));
    fc->LinkTechnology.set(LINK_TECHNOLOGY_FC);
    fc->Speed.set(uint64(p.speed));
    fc->MaxSpeed.set(uint64(p.maxSpeed));
    fc->SupportedMaximumTransmissionUnit.set(uint64(p.maxFrameSize));
    // The 0-based list position set by walkAdapter.
    fc->PortNumber.set(uint16(p.portNumber));
    TVRN_LOG(LL_DBG, "returned Instance of FCPortInstance- port WWN= %s", p.portId.c_str());
    return fc;
}

Instance* PortHelper::getSCSIProtocolEndpointInstance(const _hbaPortInfo& p, bool isLocalPort) {
    TAVRIN_SCSIProtocolEndpoint* ep = create<TAVRIN_SCSIProtocolEndpoint>(true);
    if (ep == nullptr)
        return nullptr;
    setEndpointKeys(ep, "TAVRIN_SCSIProtocolEndpoint", p.hostName);
    // Name is the port's own WWN for the local endpoint, or own WWN, '_' and the remote WWN for a
    // target endpoint.
    ep->Name.set(p.portId);
    ep->ElementName.set(p.portId);
    ep->OperationalStatus.set(arrayOf<uint16>({uint16(p.portState)}));
    ep->EnabledState.set(enabledStateOf(p.portState));
    ep->ProtocolIFType.set(PROTOCOL_IF_TYPE_OTHER);
    ep->OtherTypeDescription.set(String("SCSI"));
    ep->ConnectionType.set(SCSI_CONNECTION_FIBRE_CHANNEL);
    // The local port is the initiator, and a remote port seen through it is the target.
    ep->Role.set(isLocalPort ? SCSI_ROLE_INITIATOR : SCSI_ROLE_TARGET);
    TVRN_LOG(LL_DBG, "returned Instance of SCSIProtocolEndpoint. port WWN= %s", p.portId.c_str());
    return ep;
}

Instance* PortHelper::getFCPortStatisticsInstance(const _hbaPortInfo& p,
                                                  const prov_pport_stats_s& stats, bool isFCoE) {
    TAVRIN_FCPortStatistics* st = create<TAVRIN_FCPortStatistics>(true);
    if (st == nullptr)
        return nullptr;
    st->InstanceID.set(p.portId);
    st->ElementName.set(String("FC Port Statistics"));
    for (const StatProperty& row : kStatProperties) {
        // The function comes from the port's column, and a null entry gives 0. For example, an
        // FCoE port reports 0 BytesTransmitted.
        StatValue value = isFCoE ? row.fcoe : row.fc;
        (st->*(row.property)).set(value != nullptr ? value(stats) : 0);
    }
    TVRN_LOG(LL_DBG, "returned Instance of FCPortStatistics. port WWN= %s", p.portId.c_str());
    return st;
}

Instance* PortHelper::getLogicalPortGroupInstance(const _hbaPortInfo& p) {
    TAVRIN_LogicalPortGroup* group = create<TAVRIN_LogicalPortGroup>(true);
    if (group == nullptr)
        return nullptr;
    // InstanceID carries the node WWN, and Name carries the port WWN.
    group->InstanceID.set(p.nodeWwn);
    group->Name.set(p.portId);
    group->NameFormat.set(String("WWN"));
    group->ElementName.set(String(p.nodeWwn.c_str(), ":", p.portId.c_str()));
    group->Caption.set(p.hostName);
    group->Description.set(p.hostName);
    TVRN_LOG(LL_DBG, "returned Instance of getLogicalPortGroupInstance- port WWN= %s",
             p.portId.c_str());
    return group;
}

Instance* PortHelper::getAlarmDeviceInstance(const _hbaPortInfo& p, bool beaconOn) {
    TAVRIN_AlarmDevice* alarm = create<TAVRIN_AlarmDevice>(true);
    if (alarm == nullptr)
        return nullptr;
    setDeviceKeys(alarm, "TAVRIN_AlarmDevice", p.hostName, p.portId);
    alarm->ElementName.set(p.portId);
    alarm->Description.set(p.hostName);
    alarm->Caption.set(p.symbolicName);
    alarm->VisibleAlarm.set(true);
    alarm->Urgency.set(ALARM_URGENCY_NOT_SUPPORTED);
    // A lit beacon is reported as an alternating alarm; an unlit one as off.
    alarm->AlarmState.set(beaconOn ? ALARM_STATE_ALTERNATING : ALARM_STATE_OFF);
    return alarm;
}

}  // namespace CPTA
