// Every JSON-RPC method of the management tunnel with a request that succeeds
// on the simulator's built-in host: the dispatcher's tests check what each
// sends to the library, the fault matrix faults what each reaches.
#ifndef TVRN_TESTS_RPC_METHOD_CASES_H
#define TVRN_TESTS_RPC_METHOD_CASES_H

#include <ostream>
#include <string>
#include <utility>

namespace tvrnrpc {

// Keys of the simulator's built-in host.
inline const std::pair<const char*, const char*> kKeys[] = {
    {"$A1", "20:00:00:05:1e:0a:0b:0c"},  // FC HBA
    {"$P1", "10:00:00:05:1e:0a:0b:0c"},  // its first port
    {"$P2", "10:00:00:05:1e:0a:0b:0d"},  // its second port
    {"$V1", "24:00:00:05:1e:0a:0b:0c"},  // a virtual port of $P1
    {"$R1", "50:05:07:68:01:10:f0:0d"},  // a disk seen through $P1
    {"$CNA", "00:05:1e:8a:4b:00"},       // the CNA
    {"$F1", "10:00:00:05:1e:8a:4b:01"},  // its first FCoE port
    {"$E1", "00:05:1e:8a:4b:01"},        // its first Ethernet port
};

inline std::string withKeys(std::string text) {
    for (const auto& k : kKeys)
        for (size_t at; (at = text.find(k.first)) != std::string::npos;)
            text.replace(at, std::string(k.first).size(), k.second);
    return text;
}

struct Method_Case {
    const char* method;
    const char* params;
    const char* entry;  // the first entry point called
    // Its request: the members the params go to, in order ("-": a param not
    // sent; "name=value": a constant number or text), or the request as a
    // JSON text; null: the params themselves.
    const char* request;
};

inline std::ostream& operator<<(std::ostream& os, const Method_Case& c) {
    return os << c.method;
}

// The methods on diagnostic request "5" need it posted before they are called.
inline const Method_Case kMethods[] = {
    {"discovery.getHost", "[]", "getHost", nullptr},
    {"discovery.getGlobalInfo", "[]", "getGlobalInfo", nullptr},
    {"discovery.getHbaByWwn", R"(["$A1"])", "getHbaByWwn", "wwn"},
    {"discovery.getAllHbasByHost", "[]", "getGlobalInfo", nullptr},
    {"discovery.getAllPortsByHba", R"(["$A1"])", "getGlobalInfo", nullptr},
    {"discovery.getPortByWwn", R"(["$P1"])", "getPortByWwn", "wwn"},
    {"discovery.getFcByFcWwn", R"(["$P1"])", "getFcByFcWwn", "wwn"},
    {"discovery.getAllFcByPort", R"(["$P1"])", "getFcByFcWwn", "wwn"},
    {"discovery.getPortStatistics", R"(["$P1"])", "getPortStatistics", "indexStr"},
    {"discovery.getPortAuthentication", R"(["$P1"])", "getPortAuthentication", "wwn"},
    {"discovery.getAllRemotePorts", R"(["$P1", "$P1"])", "getAllRemotePorts", "pPortWwn lPortWwn"},
    {"discovery.getCompleteRemotePort", R"(["$P1", "$P1", "$R1"])", "getCompleteRemotePort",
     "pPortWwn lPortWwn rPortWwn"},
    {"discovery.getAllLunsByRemotePort", R"(["$P1", "$P1", "$R1"])", "getAllLunsByRemotePort",
     "pPortWwn lPortWwn rPortWwn"},
    {"discovery.getAllVPorts", R"(["$P1"])", "getAllVPorts", "wwn"},
    {"discovery.getVPort", R"(["$P1", "$V1"])", "getVPort", "pPortWwn lPortWwn"},
    {"discovery.getServerTime", "[]", "getServerTime", nullptr},
    {"discovery.getDynamicQosStatistics", R"(["$P1"])", "getDynamicQosStatistics", "pPortWwn"},
    {"discovery.getDynamicPortStatistics", R"(["$P1"])", "getDynamicPortStatistics", "indexStr"},
    {"discovery.getDynamicRemotePortStatistics", R"(["$P1", "$P1", "$R1"])",
     "getDynamicRPortStatistics", "pPortWwn lPortWwn rPortWwn vfId=0"},
    {"discovery.getDynamicVportStatistics", R"(["$P1", "$V1"])", "getDynamicVPortStatistics",
     "pPortWwn lPortWwn vfId=0"},
    {"discovery.getDynamicLogicalPortStatistics", R"(["$P1", "$P1"])",
     "getDynamicLogicalPortStatistics", "pPortWwn lPortWwn vfId=0"},
    {"discovery.getDynamicFcpimIOPStatistics", R"(["$P1", "$P1", "$R1"])",
     "getDynamicFcpimIopStatistics", "pPortWwn lPortWwn rPortWwn vfId=0"},
    {"discovery.getDynamicFcpimStatistics", R"(["$P1", "$P1", "$R1"])", "getDynamicFcpimStatistics",
     "pPortWwn lPortWwn rPortWwn"},
    {"discovery.getDynamicFabricStatistics", R"(["$P1"])", "getDynamicFabricStatistics",
     "wwn vfID=0"},
    {"discovery.getDynamicPortAuthenticationStatistics", R"(["$P1"])",
     "getDynamicPortAuthStatistics", "pPortWwn"},
    {"discovery.getDynamicIocStatistics", R"(["$P1"])", "getDynamicIocStatistics", "pwwn"},
    {"discovery.getBootOverSanByPort", R"(["$P1"])", "getBootOverSanByPort", "indexStr"},
    {"discovery.getAdvPortDataByPort", R"(["$P1"])", "getAdvPortDataByPort", "indexStr"},
    {"discovery.getFcoeByPort", R"(["$F1"])", "getFcoeByPort", "indexStr"},
    {"discovery.getFcoeByFcoeWwn", R"(["$F1"])", "getFcoeByPort", "indexStr"},
    {"discovery.getAllFcoeByPort", R"(["$F1"])", "getFcoeByPort", "indexStr"},
    {"discovery.getDynamicFcoeStatistics", R"(["$F1"])", "getDynamicFcoeStatistics", "indexStr"},
    {"discovery.getDynamicFcpimModStatistics", R"(["$P1"])", "getDynamicFcpimModStatistics",
     "indexStr"},
    {"discovery.getDynamicFirmwareStatistics", R"(["$A1"])", "getDynamicFirmwareStatistics",
     "indexStr"},
    {"discovery.getDynamicTrunkingStatistics", R"(["$A1"])", "getDynamicTrunkingStatistics",
     "indexStr"},
    {"discovery.getCompleteEthByPort", R"(["$E1"])", "getEthPortByEthMac", "mac"},
    {"discovery.getCompleteEthByEthMac", R"(["$E1"])", "getEthPortByEthMac", "mac"},
    {"discovery.getAllEthByPort", R"(["$E1"])", "getAllEthPortByEthMac", "mac"},
    {"discovery.getLldp", R"(["$E1"])", "getLldp", "mac"},
    {"discovery.getCee", R"(["$E1"])", "getCee", "mac"},
    {"discovery.getDynamicEthernetPortStatistics", R"(["$E1"])", "getDynamicEthernetPortStatistics",
     "mac"},
    {"discovery.getDynamicIOCEthernetStatistics", R"(["$E1"])", "getDynamicIOCEthernetStatistics",
     "mac"},
    {"discovery.getDynamicvHBAStatistics", R"(["$V1"])", "getDynamicvHBAStatistics", "wwn"},
    {"discovery.getDynamicvNICStatistics", R"(["$E1"])", "getDynamicvNICStatistics", "mac"},
    {"discovery.getDynamicvNICStatisticsForGraph", R"(["$E1"])", "getDynamicvNICStatisticsForGraph",
     "mac"},
    {"discovery.getDynamicLldpStatistics", R"(["$E1"])", "getDynamicLldpStatistics", "mac"},
    {"discovery.getDynamicAdvancedIoDataAtPPort", R"(["$P1"])", "getDynamicAdvancedIoDataAtPPort",
     "pPortWwn vfId=0"},
    {"discovery.getDynamicAdvancedIoDataAtLPort", R"(["$P1", "$P1"])",
     "getDynamicAdvancedIoDataAtLPort", "pPortWwn lPortWwn vfId=0"},
    {"discovery.getDynamicAdvancedIoDataAtRPort", R"(["$P1", "$P1", "$R1"])",
     "getDynamicAdvancedIoDataAtRPort", "pPortWwn lPortWwn rPortWwn vfId=0"},
    {"discovery.getDynamicAdvancedIoDataAtLun", R"(["$P1", "$P1", "$R1", "0"])",
     "getDynamicAdvancedIoDataAtLun", "pPortWwn lPortWwn rPortWwn lunId vfId=0"},
    {"discovery.getDriverUpdateStatusLog", "[]", "getDriverUpdateStatus", nullptr},
    {"discovery.getLunMaskDataByPort", R"(["$P1"])", "getLunMaskData", "indexStr"},
    {"discovery.getAdvAdapterData", R"(["$A1"])", "getAdvAdapterData", "indexStr"},
    {"discovery.getAllPCIFunctions", R"(["$A1"])", "getAdapterPciFnData", "indexStr"},
    {"discovery.getAdvancedIoProfile", R"(["$P1"])", "getAdvIoProfile", "indexStr"},
    {"configuration.createVPort",
     R"(["$P1", "20:00:00:05:1e:0a:0b:99", "24:00:00:05:1e:0a:0b:99", "v9"])", "createVport",
     "pwwn nwwn vwwn symbolicName vfId=0"},
    {"configuration.deleteVPort", R"(["$P1", ["$V1"]])", "deleteVport", "pwwn vportArray vfId=0"},
    {"configuration.setAlias", R"([{"type": "Node", "wwn": "$A1", "alias": "left"}])",
     "setAdapterAlias", R"({"type": "Node", "wwn": "$A1", "alias": "left"})"},
    {"configuration.setAliases", R"([[{"type": "CNA", "mac": "$CNA", "alias": "right"}]])",
     "setPortAlias", R"({"type": "CNA", "mac": "$CNA", "alias": "right"})"},
    {"configuration.setPortByWwn", R"(["$P1", {"portStatus": false}, ["portStatus"]])",
     "setPortByWwn", "indexStr port propArray"},
    {"configuration.setPortAuthentication", R"(["$P1", {"authEnabled": true}])",
     "setPortAuthentication", "pPortWwn portAuth"},
    {"configuration.setFcByFcWwn", R"(["$P1", {"topology": "loop"}, ["topology"]])", "setFcByFcWwn",
     "portWwn fcPortData paramsConfigured"},
    {"configuration.setHbaStatus", R"(["$A1", true])", "setAdapterState", "indexStr enableState"},
    {"configuration.setFCTrunkingState", R"(["$A1", true])", "setFcTrunkingState",
     "indexStr enableState"},
    {"configuration.setFcoeByFcoeWwn", R"(["$F1", {"topology": "loop"}, ["topology"]])",
     "setFcByFcWwn", "portWwn fcPortData paramsConfigured"},
    {"configuration.setFcoePort", R"(["$F1", {"vlanId": 1003}, ["vlanId"]])", "setFcoeByPort",
     "indexStr fcoePort propArray"},
    {"configuration.setEthPort", R"(["$E1", {"mtu": 9000}, ["mtu"]])", "setEthPort",
     "mac ethPort propArray"},
    {"configuration.clearLogsForPort", R"([["$P1"]])", "clearLogsForPort", "propArray"},
    {"configuration.setAdapterMode", R"(["$A1", 2])", "setAdapterMode", "indexStr adapterMode"},
    {"configuration.setLunMaskDataForPort",
     R"(["$P1", {"addedLunMaskData": [{"lun": 1}], "removedLunMaskData": [], "other": 1}])",
     "setLunMaskData",
     R"({"indexStr": "$P1", "addedLunMaskData": [{"lun": 1}], "removedLunMaskData": [], "clearLunMaskData": false})"},
    {"configuration.setAdvancedIoProfile", R"(["$P1", {"addedAdvancedIoProfiles": [{"a": 1}]}])",
     "setAdvIoProfile", R"({"indexStr": "$P1", "addedAdvancedIoProfiles": [{"a": 1}]})"},
    {"configuration.clearAdvancedIoProfilesAtPort", R"(["$P1"])", "clearAdvIoProfile", "indexStr"},
    {"configuration.clearAdvancedIoProfilesAtLogicalPort", R"(["$P1", "$P1"])", "clearAdvIoProfile",
     "indexStr lPortWwn"},
    {"configuration.clearAdvancedIoProfilesAtRemotePort", R"(["$P1", "$P1", "$R1"])",
     "clearAdvIoProfile", "indexStr lPortWwn rPortWwn"},
    {"configuration.clearAdvancedIoProfileOfLun", R"(["$P1", "$P1", "$R1", "1"])",
     "clearAdvIoProfile", "indexStr lPortWwn rPortWwn lunId"},
    {"configuration.resetDataForAdvancedIoAtPPort", R"(["$P1"])", "resetDataForAdvIoProf",
     "indexStr"},
    {"configuration.resetDataForAdvancedIoAtLPort", R"(["$P1", "$P1"])", "resetDataForAdvIoProf",
     "indexStr lPortWwn"},
    {"configuration.resetDataForAdvancedIoAtRPort", R"(["$P1", "$P1", "$R1"])",
     "resetDataForAdvIoProf", "indexStr lPortWwn rPortWwn"},
    {"configuration.resetDataForAdvancedIoAtLun", R"(["$P1", "$P1", "$R1", "0"])",
     "resetDataForAdvIoProf", "indexStr lPortWwn rPortWwn lunId"},
    {"configuration.resetDataForAdvancedIoForLunRange", R"(["$P1", "$P1", "$R1", "0", "3"])",
     "resetDataForAdvIoProf", "indexStr lPortWwn rPortWwn lunId endLunRange"},
    {"configuration.createVnic", R"(["$E1", 10, 50])", "createvNIC",
     "mac minBandwidth maxBandwidth"},
    {"configuration.deleteVnics", R"(["$E1", []])", "deletevNICs", "mac pciFunctionIndices"},
    {"configuration.modifyVnic", R"(["$E1", []])", "modifyvNIC", "mac vNICs"},
    {"diagnostics.startTests", R"(["5", false])", "startTests", "requestID stopOnError"},
    {"diagnostics.cancelTests", R"(["5"])", "cancelTests", "requestID"},
    {"diagnostics.doQuickTest", R"(["7", "$A1"])", "postDiagnostics",
     "requestID hbaWwn function=QuickTest"},
    {"diagnostics.doPOSTest", R"(["7", "$P1", true])", "setDport", "requestID portWwn state"},
    {"diagnostics.doEchoTest",
     R"(["7", "$A1", [{"portWwn": "$P1", "localPortWwn": "$P1", "remotePortWwn": "$R1", "vfID": -1}], 2])",
     "postDiagnostics",
     "requestID hbaWwn - numCycles function=EchoTest vfID=0 portWwn=$P1 localPortWwn=$P1 "
     "remotePortWwn=$R1"},
    {"diagnostics.doMemoryTest", R"(["7", "$A1"])", "postDiagnostics",
     "requestID hbaWwn function=MemoryTest"},
    {"diagnostics.doPCILoopbackTest", R"(["7", "$A1", "$P1", "16", "1", 2])", "postDiagnostics",
     "requestID hbaWwn portWwn frameCount dataPattern numCycles function=PCILoopbackTest"},
    {"diagnostics.doLoopbackTest", R"(["7", "not read", "$P1", 1, 8, 2, "16", "1"])",
     "postDiagnostics",
     "requestID - portWwn mode speed numCycles frameCount dataPattern function=LoopbackTest"},
    {"diagnostics.doLEDTest", R"(["7", "$A1", "$P1", 1, 2, 3, 4])", "postDiagnostics",
     "requestID hbaWwn portWwn ledBitmap command color frequency function=LEDTest"},
    {"diagnostics.doFCPingTest",
     R"(["7", "$A1", [{"portWwn": "$P1", "localPortWwn": "$P1", "remotePortWwn": "$R1", "vfID": -1}], 2])",
     "postDiagnostics",
     "requestID hbaWwn - numCycles function=FCPingTest vfID=0 portWwn=$P1 localPortWwn=$P1 "
     "remotePortWwn=$R1"},
    {"diagnostics.doFCTraceRoute",
     R"(["7", "$A1", [{"portWwn": "$P1", "localPortWwn": "$P1", "remotePortWwn": "$R1", "vfID": -1}], 2])",
     "postDiagnostics",
     "requestID hbaWwn - numCycles function=FCTraceTest vfID=0 portWwn=$P1 localPortWwn=$P1 "
     "remotePortWwn=$R1"},
    {"diagnostics.doEthLoopbackTest", R"(["7", "not read", "$E1", 1, 10, 2, "16", "1"])",
     "postDiagnostics",
     "requestID - portWwn mode speed numCycles frameCount dataPattern function=EthLoopbackTest"},
    {"diagnostics.doQueueTest", R"(["7", "$A1", "$P1"])", "postDiagnostics",
     "requestID hbaWwn portWwn function=QueueTest"},
    {"diagnostics.getOpticsPOM", R"(["$P1"])", "getOpticsPOM", "portWwn"},
    {"diagnostics.getOpticsSFP", R"(["$P1"])", "getOpticsSFP", "indexStr"},
    {"diagnostics.getRequestID", "[]", "getRequestID", "null"},
    {"diagnostics.getDiagnosticsResults", R"(["5"])", "getDiagnosticsResults", "requestID"},
    {"diagnostics.dPortEnable", R"(["7", "$P1", false])", "setDport", "requestID portWwn state"},
    {"diagnostics.doDportTest", R"(["7", "$A1", "$P1", "16", "1", 2])", "postDiagnostics",
     "requestID hbaWwn portWwn frameCount dataPattern numCycles function=DPortTest"},
    {"diagnostics.getDPortTestResults", R"(["$P1"])", "getDPortTestResult", "portWwn"},
    {"configuration.resetPortAuthentication", R"(["$P1"])", "resetPortAuthentication", "pPortWwn"},
    {"configuration.resetStatisticsForPortAuthentication", R"(["$P1"])",
     "resetStatisticsForPortAuth", "wwn"},
    {"configuration.resetStatisticsForPorts", R"([["$P1"]])", "resetStatisticsForPort",
     R"({"indexStr": "$P1"})"},
    {"configuration.resetStatisticsForPort", R"(["$P1"])", "resetStatisticsForPort", "indexStr"},
    {"configuration.resetStatisticsForLPort", R"(["$P1", "$V1"])", "resetStatisticsForLPort",
     "pwwn lwwn vfId=0"},
    {"configuration.resetStatisticsForVPort", R"(["$P1", "$V1"])", "resetStatisticsForVPort",
     "pwwn vwwn vfId=0"},
    {"configuration.resetStatisticsForRPort", R"(["$P1", "$P1", "$R1"])", "resetStatisticsForRPort",
     "pPortWwn lPortWwn rPortWwn vfId=0"},
    {"configuration.resetStatisticsForFcpim", R"(["$P1", "$P1", "$R1"])", "resetStatisticsForFcpim",
     "pPortWwn lPortWwn rPortWwn vfId=0"},
    {"configuration.resetStatisticsForIoc", R"(["$P1"])", "resetStatisticsForIoc", "pwwn"},
    {"configuration.resetStatisticsForFabric", R"(["$P1"])", "resetStatisticsForFabric",
     "pwwn vfId=0"},
    {"configuration.resetStatisticsForQos", R"(["$P1"])", "resetStatisticsForQos", "pPortWwn"},
    {"configuration.resetFirmwareStatistics", R"(["$A1"])", "resetFirmwareStatistics", "indexStr"},
    {"configuration.resetTrunkingStatistics", R"(["$A1"])", "resetTrunkingStatistics", "indexStr"},
    {"configuration.resetLldpStatistics", R"(["$E1"])", "resetLldpStatistics", "mac"},
    {"configuration.resetIOCEthernetStatistics", R"(["$E1"])", "resetIOCEthernetStatistics", "mac"},
    {"configuration.resetEthernetPortStatistics", R"(["$E1"])", "resetEthernetPortStatistics",
     "mac"},
    {"configuration.resetvNICStatistics", R"(["$E1"])", "resetvNICStatistics", "mac"},
    {"configuration.resetFcoeStatistics", R"(["$F1"])", "resetFcoeStatistics", "indexStr"},
    {"configuration.resetvHBAStatistics", R"(["$V1"])", "resetvHBAStatistics", "wwn"},
    {"configuration.resetStatisticsForFcpimMod", R"(["$P1"])", "resetStatisticsForFcpimMod",
     "indexStr"},
};

}  // namespace tvrnrpc

#endif
