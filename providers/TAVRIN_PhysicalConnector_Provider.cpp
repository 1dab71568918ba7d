// The provider of TAVRIN_PhysicalConnector.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_PhysicalConnector_Methods.h"

namespace CPTA {

// Fetched from FCHBAManager under CID_PHYSICAL_CONNECTOR; an empty result is logged at error level
// with this message and this file's location.
const Inventory_Source TAVRIN_PhysicalConnector_Source =
    inventory_source(CID_PHYSICAL_CONNECTOR, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_ERR, "No Connector Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// All behaviour comes from the two bases; Inventory_Provider reads the source above.
class TAVRIN_PhysicalConnector_Provider
    : public Inventory_Provider<TAVRIN_PhysicalConnector, TAVRIN_PhysicalConnector_Source>,
      public TAVRIN_PhysicalConnector_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(PhysicalConnector)
