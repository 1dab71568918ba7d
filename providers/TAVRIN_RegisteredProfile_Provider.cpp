// The provider of TAVRIN_RegisteredProfile.
#include "providers/Server_Profile.h"
#include "providers/generated/TAVRIN_RegisteredProfile_Methods.h"

namespace CPTA {

// Built by ServerManager from its profile rows. It is QUIET and has no none_found message, so an
// empty set goes unreported here.
const Inventory_Source TAVRIN_RegisteredProfile_Source =
    inventory_source(CID_REGISTERED_PROFILE, fromServerManager, QUIET)
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The behaviour comes entirely from the two bases.
class TAVRIN_RegisteredProfile_Provider
    : public Inventory_Provider<TAVRIN_RegisteredProfile, TAVRIN_RegisteredProfile_Source>,
      public TAVRIN_RegisteredProfile_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(RegisteredProfile)
