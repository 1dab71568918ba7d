// The provider of TAVRIN_SCSIProtocolEndpoint.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_SCSIProtocolEndpoint_Methods.h"

namespace CPTA {

// Fetched from FCHBAManager under CID_SCSI_PROTOCOL_ENDPOINT; an empty set is logged at error
// level as no FC ports found.
const Inventory_Source TAVRIN_SCSIProtocolEndpoint_Source =
    inventory_source(CID_SCSI_PROTOCOL_ENDPOINT, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_ERR, "No FC Ports Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Enumeration comes from Inventory_Provider, the rest from the generated methods.
class TAVRIN_SCSIProtocolEndpoint_Provider
    : public Inventory_Provider<TAVRIN_SCSIProtocolEndpoint, TAVRIN_SCSIProtocolEndpoint_Source>,
      public TAVRIN_SCSIProtocolEndpoint_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(SCSIProtocolEndpoint)
