// The provider of TAVRIN_ProfileSoftwareIdentity.
#include "providers/Server_Profile.h"
#include "providers/generated/TAVRIN_ProfileSoftwareIdentity_Methods.h"

namespace CPTA {

// Built by ServerManager, whose builder for this class creates a single instance. The source is
// REQUIRED, and an empty result is logged as an error with this message.
const Inventory_Source TAVRIN_ProfileSoftwareIdentity_Source =
    inventory_source(CID_PROFILE_SOFTWARE_IDENTITY, fromServerManager, REQUIRED)
        .none_found(LL_ERR, "Error: Invalid number of ProfileSoftwareIdentity Instances")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// No members of its own: the bases supply enumeration and the generated methods.
class TAVRIN_ProfileSoftwareIdentity_Provider
    : public Inventory_Provider<TAVRIN_ProfileSoftwareIdentity,
                                TAVRIN_ProfileSoftwareIdentity_Source>,
      public TAVRIN_ProfileSoftwareIdentity_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(ProfileSoftwareIdentity)
