// The provider of TAVRIN_LogicalDisk.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_LogicalDisk_Methods.h"

namespace CPTA {

// Serves logical disks through fromHDRManager in ANNOUNCED mode. It is the only source here that
// draws from that manager rather than from FCHBAManager or ServerManager.
const Inventory_Source TAVRIN_LogicalDisk_Source =
    inventory_source(CID_LOGICAL_DISK, fromHDRManager, ANNOUNCED)
        .none_found(LL_ERR, "No LogicalDisks Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

class TAVRIN_LogicalDisk_Provider
    : public Inventory_Provider<TAVRIN_LogicalDisk, TAVRIN_LogicalDisk_Source>,
      public TAVRIN_LogicalDisk_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(LogicalDisk)
