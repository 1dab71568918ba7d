// The provider of TAVRIN_FCPortStatistics.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_FCPortStatistics_Methods.h"

namespace CPTA {

// Serves the statistics of FC ports through fromFCHBAManager in ANNOUNCED mode. It uses the same
// level and message as the TAVRIN_FCPort source.
const Inventory_Source TAVRIN_FCPortStatistics_Source =
    inventory_source(CID_FC_PORT_STATISTICS, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_ERR, "No FC Ports Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Both bases supply all the behaviour, so no member is declared here.
class TAVRIN_FCPortStatistics_Provider
    : public Inventory_Provider<TAVRIN_FCPortStatistics, TAVRIN_FCPortStatistics_Source>,
      public TAVRIN_FCPortStatistics_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(FCPortStatistics)
