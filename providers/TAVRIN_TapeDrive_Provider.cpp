// The provider of TAVRIN_TapeDrive.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_TapeDrive_Methods.h"

namespace CPTA {

// Fetched from HDRManager under CID_TAPE_DRIVE; an empty result is logged at error level with this
// message.
const Inventory_Source TAVRIN_TapeDrive_Source =
    inventory_source(CID_TAPE_DRIVE, fromHDRManager, ANNOUNCED)
        .none_found(LL_ERR, "No TapeDrives Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The body is empty; both bases supply the behaviour.
class TAVRIN_TapeDrive_Provider
    : public Inventory_Provider<TAVRIN_TapeDrive, TAVRIN_TapeDrive_Source>,
      public TAVRIN_TapeDrive_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(TapeDrive)
