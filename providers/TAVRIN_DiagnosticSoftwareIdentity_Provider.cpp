// The provider of TAVRIN_DiagnosticSoftwareIdentity: the software that runs the diagnostic tests.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_DiagnosticSoftwareIdentity_Methods.h"

namespace CPTA {

// Serves the diagnostic software identity through fromFCHBAManager in QUIET mode. Its none_found
// message is at warning level, the same level the diagnostic test sources use.
const Inventory_Source TAVRIN_DiagnosticSoftwareIdentity_Source =
    inventory_source(CID_DIAGNOSTIC_SOFTWARE_IDENTITY, fromFCHBAManager, QUIET)
        .none_found(LL_WARN, "No diagnostic software is installed")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The body stays empty. Instances come from Inventory_Provider with the source above, and the
// generated Methods base supplies the method entry points.
class TAVRIN_DiagnosticSoftwareIdentity_Provider
    : public Inventory_Provider<TAVRIN_DiagnosticSoftwareIdentity,
                                TAVRIN_DiagnosticSoftwareIdentity_Source>,
      public TAVRIN_DiagnosticSoftwareIdentity_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(DiagnosticSoftwareIdentity)
