// The provider of TAVRIN_AffectedJobElement: the diagnostic job with the element it tests.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_AffectedJobElement_Methods.h"

namespace CPTA {

// Serves the associations between diagnostic jobs and the elements they test, fetched through
// fromFCHBAManager in QUIET mode, with an info-level none_found message.
const Inventory_Source TAVRIN_AffectedJobElement_Source =
    inventory_source(CID_AFFECTED_JOB_ELEMENT, fromFCHBAManager, QUIET)
        .none_found(LL_INFO, "Any affectedJobElement association could not be formed.")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Unlike the plain inventory providers, this one passes a third argument, Association_Provider, to
// Inventory_Provider.
class TAVRIN_AffectedJobElement_Provider
    : public Inventory_Provider<TAVRIN_AffectedJobElement, TAVRIN_AffectedJobElement_Source,
                                Association_Provider<TAVRIN_AffectedJobElement>>,
      public TAVRIN_AffectedJobElement_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(AffectedJobElement)
