// The provider of TAVRIN_HBASoftwareInstallationServiceCapabilities: what
// the firmware update service accepts.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_HBASoftwareInstallationServiceCapabilities_Methods.h"

namespace CPTA {

// Serves what the firmware update service accepts, fetched through fromFCHBAManager in
// SINGLE_OR_NOTHING mode.
const Inventory_Source TAVRIN_HBASoftwareInstallationServiceCapabilities_Source =
    inventory_source(CID_HBA_SOFTWARE_INSTALLATION_SERVICE_CAPABILITIES, fromFCHBAManager,
                     SINGLE_OR_NOTHING)
        .none_found(LL_ERR, "Error: Invalid mapping information")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The mode and message match those of the TAVRIN_HBASoftwareInstallationService source, which
// describes the host's one update service. The body is empty, so enumeration comes wholly from
// Inventory_Provider.
class TAVRIN_HBASoftwareInstallationServiceCapabilities_Provider
    : public Inventory_Provider<TAVRIN_HBASoftwareInstallationServiceCapabilities,
                                TAVRIN_HBASoftwareInstallationServiceCapabilities_Source>,
      public TAVRIN_HBASoftwareInstallationServiceCapabilities_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(HBASoftwareInstallationServiceCapabilities)
