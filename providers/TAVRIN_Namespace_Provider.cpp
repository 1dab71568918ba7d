// The provider of TAVRIN_Namespace.
#include "providers/Server_Profile.h"
#include "providers/generated/TAVRIN_Namespace_Methods.h"

namespace CPTA {

// Serves TAVRIN_Namespace through fromServerManager, in QUIET mode and with no none_found message.
const Inventory_Source TAVRIN_Namespace_Source =
    inventory_source(CID_NAMESPACE, fromServerManager, QUIET).logged_at(TVRN_SOURCE_FILE, __LINE__);

class TAVRIN_Namespace_Provider
    : public Inventory_Provider<TAVRIN_Namespace, TAVRIN_Namespace_Source>,
      public TAVRIN_Namespace_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(Namespace)
