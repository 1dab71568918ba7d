// The provider of TAVRIN_PhysicalPackage.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_PhysicalPackage_Methods.h"

namespace CPTA {

// Fetched from FCHBAManager under CID_PHYSICAL_PACKAGE; an empty result is logged at error level
// as no adapter found.
const Inventory_Source TAVRIN_PhysicalPackage_Source =
    inventory_source(CID_PHYSICAL_PACKAGE, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_ERR, "No Adapter Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The body is empty; both bases supply everything, with enumeration driven by the source above.
class TAVRIN_PhysicalPackage_Provider
    : public Inventory_Provider<TAVRIN_PhysicalPackage, TAVRIN_PhysicalPackage_Source>,
      public TAVRIN_PhysicalPackage_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(PhysicalPackage)
