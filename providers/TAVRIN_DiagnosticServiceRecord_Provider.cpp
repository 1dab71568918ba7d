// The provider of TAVRIN_DiagnosticServiceRecord: the steps of diagnostic test runs.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_DiagnosticServiceRecord_Methods.h"

namespace CPTA {

// Serves the steps of diagnostic runs, fetched through fromFCHBAManager in ANNOUNCED mode, with an
// info-level none_found message.
const Inventory_Source TAVRIN_DiagnosticServiceRecord_Source =
    inventory_source(CID_DIAGNOSTIC_SERVICE_RECORD, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_INFO, "No diagnostic service records are available.")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// No method is overridden: the two bases, Inventory_Provider with the source above and the
// generated Methods class, supply everything.
class TAVRIN_DiagnosticServiceRecord_Provider
    : public Inventory_Provider<TAVRIN_DiagnosticServiceRecord,
                                TAVRIN_DiagnosticServiceRecord_Source>,
      public TAVRIN_DiagnosticServiceRecord_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(DiagnosticServiceRecord)
