// The provider of TAVRIN_CompletionRecordAppliesToElement: each diagnostic completion record with
// the element of its run.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_CompletionRecordAppliesToElement_Methods.h"

namespace CPTA {

// Serves the associations between completion records and the element of each run, fetched through
// fromFCHBAManager in QUIET mode. The single info-level message covers both records and elements
// being absent.
const Inventory_Source TAVRIN_CompletionRecordAppliesToElement_Source =
    inventory_source(CID_COMPLETION_RECORD_APPLIES_TO_ELEMENT, fromFCHBAManager, QUIET)
        .none_found(LL_INFO, "No completion records or managed elements are present.")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Like TAVRIN_AffectedJobElement, it passes Association_Provider as the third Inventory_Provider
// argument. The body stays empty because the bases hold all its code.
class TAVRIN_CompletionRecordAppliesToElement_Provider
    : public Inventory_Provider<TAVRIN_CompletionRecordAppliesToElement,
                                TAVRIN_CompletionRecordAppliesToElement_Source,
                                Association_Provider<TAVRIN_CompletionRecordAppliesToElement>>,
      public TAVRIN_CompletionRecordAppliesToElement_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(CompletionRecordAppliesToElement)
