// The provider of TAVRIN_AdapterSoftwareIdentity.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_AdapterSoftwareIdentity_Methods.h"

namespace CPTA {

// Serves TAVRIN_AdapterSoftwareIdentity instances, fetched by class id through fromFCHBAManager in
// ANNOUNCED mode, with an error-level none_found message.
const Inventory_Source TAVRIN_AdapterSoftwareIdentity_Source =
    inventory_source(CID_ADAPTER_SOFTWARE_IDENTITY, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_ERR, "No Adapter Found!")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The empty body leaves everything to the two bases. The source is a template argument passed by
// reference, so it has to be a namespace-scope constant.
class TAVRIN_AdapterSoftwareIdentity_Provider
    : public Inventory_Provider<TAVRIN_AdapterSoftwareIdentity,
                                TAVRIN_AdapterSoftwareIdentity_Source>,
      public TAVRIN_AdapterSoftwareIdentity_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(AdapterSoftwareIdentity)
