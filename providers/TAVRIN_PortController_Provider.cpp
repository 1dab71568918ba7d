// The provider of TAVRIN_PortController.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_PortController_Methods.h"

namespace CPTA {

// Fetched from FCHBAManager under CID_PORT_CONTROLLER; finding none is logged at error level as no
// adapter found.
const Inventory_Source TAVRIN_PortController_Source =
    inventory_source(CID_PORT_CONTROLLER, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_ERR, "No Adapter Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The body is empty; enumeration comes from Inventory_Provider, the rest from the generated
// methods.
class TAVRIN_PortController_Provider
    : public Inventory_Provider<TAVRIN_PortController, TAVRIN_PortController_Source>,
      public TAVRIN_PortController_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(PortController)
