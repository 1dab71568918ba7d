// The provider of TAVRIN_DiagnosticCompletionRecord: the outcomes of diagnostic test runs.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_DiagnosticCompletionRecord_Methods.h"

namespace CPTA {

// Serves the outcomes of diagnostic runs, fetched through fromFCHBAManager in ANNOUNCED mode, with
// an info-level none_found message.
const Inventory_Source TAVRIN_DiagnosticCompletionRecord_Source =
    inventory_source(CID_DIAGNOSTIC_COMPLETION_RECORD, fromFCHBAManager, ANNOUNCED)
        .none_found(LL_INFO, "No completion records are available.")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Enumeration comes from Inventory_Provider with the source above.
// TAVRIN_CompletionRecordAppliesToElement is what links these records to their elements.
class TAVRIN_DiagnosticCompletionRecord_Provider
    : public Inventory_Provider<TAVRIN_DiagnosticCompletionRecord,
                                TAVRIN_DiagnosticCompletionRecord_Source>,
      public TAVRIN_DiagnosticCompletionRecord_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(DiagnosticCompletionRecord)
