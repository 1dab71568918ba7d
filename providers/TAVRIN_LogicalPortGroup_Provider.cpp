// The provider of TAVRIN_LogicalPortGroup.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_LogicalPortGroup_Methods.h"

namespace CPTA {

// Serves logical port groups through fromFCHBAManager in ANNOUNCED mode, with a warning-level
// rather than error-level none_found message.
const Inventory_Source TAVRIN_LogicalPortGroup_Source =
    inventory_source(CID_LOGICAL_PORT_GROUP, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_WARN, "No Logical Port Groups found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Both bases supply every member of this provider.
class TAVRIN_LogicalPortGroup_Provider
    : public Inventory_Provider<TAVRIN_LogicalPortGroup, TAVRIN_LogicalPortGroup_Source>,
      public TAVRIN_LogicalPortGroup_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(LogicalPortGroup)
