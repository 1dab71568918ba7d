// The provider of TAVRIN_FCPort.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_FCPort_Methods.h"

namespace CPTA {

// Serves FC ports through fromFCHBAManager in ANNOUNCED mode, with an error-level none_found
// message.
const Inventory_Source TAVRIN_FCPort_Source =
    inventory_source(CID_FC_PORT, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_ERR, "No FC Ports Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The loopback and PCI loopback tests name TAVRIN_FCPort among their targets.
class TAVRIN_FCPort_Provider : public Inventory_Provider<TAVRIN_FCPort, TAVRIN_FCPort_Source>,
                               public TAVRIN_FCPort_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(FCPort)
