// The provider of TAVRIN_ComputerSystem.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_ComputerSystem_Methods.h"

namespace CPTA {

// Serves the host system through fromFCHBAManager in SINGLE mode. ElementConformsToProfile fetches
// this class too and pairs the host only when exactly one instance comes back, because
// Profile_Sets::only returns null otherwise.
const Inventory_Source TAVRIN_ComputerSystem_Source =
    inventory_source(CID_COMPUTER_SYSTEM, fromFCHBAManager, SINGLE)
        .none_found(LL_ERR, "Error: Invalid mapping information")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

class TAVRIN_ComputerSystem_Provider
    : public Inventory_Provider<TAVRIN_ComputerSystem, TAVRIN_ComputerSystem_Source>,
      public TAVRIN_ComputerSystem_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(ComputerSystem)
