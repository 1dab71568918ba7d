// The provider of TAVRIN_StorageExtent.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_StorageExtent_Methods.h"

namespace CPTA {

// Fetched from HDRManager rather than FCHBAManager; finding none is logged at error level with
// this message and location.
const Inventory_Source TAVRIN_StorageExtent_Source =
    inventory_source(CID_STORAGE_EXTENT, fromHDRManager, ANNOUNCED)
        .none_found(LL_ERR, "No StorageExtents Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The bases supply everything, so the body stays empty.
class TAVRIN_StorageExtent_Provider
    : public Inventory_Provider<TAVRIN_StorageExtent, TAVRIN_StorageExtent_Source>,
      public TAVRIN_StorageExtent_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(StorageExtent)
