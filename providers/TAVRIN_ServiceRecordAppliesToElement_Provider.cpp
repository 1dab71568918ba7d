// The provider of TAVRIN_ServiceRecordAppliesToElement: each diagnostic service record with the
// element of its run.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_ServiceRecordAppliesToElement_Methods.h"

namespace CPTA {

// Fetched from FCHBAManager in QUIET mode; when nothing is found, the note is logged only at info
// level, because an absence here is not treated as an error.
const Inventory_Source TAVRIN_ServiceRecordAppliesToElement_Source =
    inventory_source(CID_SERVICE_RECORD_APPLIES_TO_ELEMENT, fromFCHBAManager, QUIET)
        .none_found(LL_INFO, "No service records or managed elements are present.")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The third template argument, Association_Provider, sets this class apart from the plain
// inventory providers; the generated methods supply the rest.
class TAVRIN_ServiceRecordAppliesToElement_Provider
    : public Inventory_Provider<TAVRIN_ServiceRecordAppliesToElement,
                                TAVRIN_ServiceRecordAppliesToElement_Source,
                                Association_Provider<TAVRIN_ServiceRecordAppliesToElement>>,
      public TAVRIN_ServiceRecordAppliesToElement_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(ServiceRecordAppliesToElement)
