/*
 * Builds the single computer-system instance that stands for this host. The name comes from the
 * host identity lookup, and the kind of that name decides NameFormat and IdentifyingDescriptions;
 * the remaining properties are fixed texts and codes. The helper is a function-local singleton.
 */
#include "inventory/CommonHelper.h"

#include <cstring>

#include "framework/Log.h"
#include "gateway/ProviderUtil.h"
#include "inventory/InventoryCommon.h"
#include "schema/Value_Codes.h"
#include "schema/generated/TAVRIN_ComputerSystem.h"

namespace CPTA {

namespace {

// These are compared with the kind returned by HostIdentityScope::hostInfo; kHostIsLocalhost only
// triggers the warning below.
const int kHostIsAddress = 0;
const int kHostIsLocalhost = 3;

}  // namespace

CommonHelper* CommonHelper::getCommonHelperObject() {
    static CommonHelper instance;
    return &instance;
}

Array<Instance*> CommonHelper::getComputerSystemInstances(classId_t classId) {
    return runWalk("CommonHelper::getComputerSystemInstances", [&](InstanceList& out) {
        Log_Trace trace(TVRN_SOURCE_FILE, __LINE__, "getComputerSystemInstances");
        // A failed create passes null to out.add, which ignores it, so the walk then returns no
        // instances.
        TAVRIN_ComputerSystem* cs = create<TAVRIN_ComputerSystem>(true);
        out.add(cs);
        if (cs == nullptr) {
            trace.skip_return();
            return;
        }
        char host[255];
        // Zeroing leaves the buffer terminated whenever hostInfo writes fewer than 255 bytes.
        std::memset(host, 0, sizeof(host));
        const int kind = HostIdentityScope::hostInfo(host, sizeof(host));
        const String hostText(host);
        cs->Name.set(hostText);
        // Any kind other than kHostIsAddress, kHostIsLocalhost included, is reported as "Other"
        // with a domain-name description.
        const bool address = kind == kHostIsAddress;
        cs->NameFormat.set(String(address ? "IP" : "Other"));
        Array<String> info;
        info.append(hostText);
        cs->OtherIdentifyingInfo.set(info);
        cs->IdentifyingDescriptions.set(
            stringsOf({address ? "Ipv4 Address" : "Fully Qualified Domain Name"}));
        if (kind == kHostIsLocalhost)
            TVRN_LOG(LL_WARN,
                     "No host IP / Name  retrived in the function, So function fills "
                     "localhost for host info.");
        cs->CreationClassName.set(ProviderUtil::getClassName(classId));
        const String text("The host with Tavrin's adapters installed.");
        cs->ElementName.set(text);
        cs->Description.set(text);
        cs->Caption.set(text);
        cs->Dedicated.set(arrayOf<uint16>({DEDICATED_NOT_DEDICATED, DEDICATED_MANAGEMENT}));
        cs->OperationalStatus.set(arrayOf<uint16>({OPERATIONAL_STATUS_OK}));
        cs->StatusDescriptions.set(stringsOf({"The System is in service"}));
    });
}

}  // namespace CPTA
