// The provider of TAVRIN_LANEndpoint.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_LANEndpoint_Methods.h"

namespace CPTA {

// Serves LAN endpoints through fromFCHBAManager in ANNOUNCED mode. Its warning-level none_found
// message speaks of Ethernet ports.
const Inventory_Source TAVRIN_LANEndpoint_Source =
    inventory_source(CID_LAN_ENDPOINT, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_WARN, "No Ethernet Port Found")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// No member is declared here; the two bases provide all of it.
class TAVRIN_LANEndpoint_Provider
    : public Inventory_Provider<TAVRIN_LANEndpoint, TAVRIN_LANEndpoint_Source>,
      public TAVRIN_LANEndpoint_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(LANEndpoint)
