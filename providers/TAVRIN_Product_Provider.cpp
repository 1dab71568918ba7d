// The provider of TAVRIN_Product.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_Product_Methods.h"

namespace CPTA {

// Fetched from FCHBAManager under CID_PRODUCT; an empty result is logged at error level as no
// adapter found.
const Inventory_Source TAVRIN_Product_Source =
    inventory_source(CID_PRODUCT, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_ERR, "No Adapter Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// No members of its own; everything comes from the two bases.
class TAVRIN_Product_Provider : public Inventory_Provider<TAVRIN_Product, TAVRIN_Product_Source>,
                                public TAVRIN_Product_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(Product)
