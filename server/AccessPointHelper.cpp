/*
 * Builds the single remote service access point that points at the host management agent's web
 * console. getInstancesByClass reads the host name and gives nothing when the lookup reports
 * localhost. Otherwise it asks getRemoteServiceAccessPointInstance, which returns null when the
 * agent's port reads zero. The class id argument is ignored, so every class routed here gets this
 * same instance.
 */
#include "server/AccessPointHelper.h"

#include <cstring>
#include <string>

#include "framework/Log.h"
#include "gateway/ProviderUtil.h"
#include "inventory/InventoryCommon.h"
#include "schema/generated/TAVRIN_RemoteServiceAccessPoint.h"

namespace CPTA {

namespace {

// Return code of HostIdentityScope::hostInfo that means the only name found was localhost.
const int kHostIsLocalhost = 3;
const uint16 kInfoFormatUrl = 200;

}  // namespace

AccessPointHelper* AccessPointHelper::getAccessPointHelperInstance() {
    static AccessPointHelper instance;
    return &instance;
}

Array<Instance*> AccessPointHelper::getInstancesByClass(classId_t) {
    return runWalk("AccessPointHelper::getInstancesByClass", [&](InstanceList& out) {
        Log_Trace trace(TVRN_SOURCE_FILE, __LINE__, "getInstancesByClass");
        // Zeroed first, so any bytes that hostInfo leaves unwritten read as a terminator.
        char host[255];
        std::memset(host, 0, sizeof(host));
        if (HostIdentityScope::hostInfo(host, sizeof(host)) == kHostIsLocalhost) {
            TVRN_LOG(LL_WARN, "getHostInfo returned localhost");
        } else {
            _adapterData adapter;
            adapter.hostName = host;
            // The instance can be null here when the agent is down; the count is logged only when
            // out is non-empty.
            out.add(getRemoteServiceAccessPointInstance(adapter));
            if (out.size() != 0)
                TVRN_LOG(LL_INFO, "Number of instances: %d", int(out.size()));
        }
    });
}

Instance* AccessPointHelper::getRemoteServiceAccessPointInstance(_adapterData adapter) {
    const int port = ProviderUtil::getAgentPort();
    // A port of 0 means the agent is not running; nothing is created and the caller receives null.
    if (port == 0) {
        TVRN_LOG(LL_WARN, "The MDC Agent is not running so no service available");
        return nullptr;
    }
    auto* sap = create<TAVRIN_RemoteServiceAccessPoint>(true);
    if (sap == nullptr)
        return nullptr;
    setEndpointKeys(sap, "TAVRIN_RemoteServiceAccessPoint", adapter.hostName);
    sap->Name.set(String("MDC Service"));
    sap->ElementName.set(String("Meridel Console Service Access Point"));
    String url("https://", adapter.hostName.c_str(), ":");
    url.append(std::to_string(port).c_str());
    url.append("/index.html");
    sap->AccessInfo.set(url);
    sap->InfoFormat.set(kInfoFormatUrl);
    return sap;
}

}  // namespace CPTA
