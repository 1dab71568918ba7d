// The provider of TAVRIN_RegisteredSubProfile.
#include "providers/Server_Profile.h"
#include "providers/generated/TAVRIN_RegisteredSubProfile_Methods.h"

namespace CPTA {

// Built by ServerManager from its sub-profile rows, which the namespace filter may thin out. It is
// QUIET and has no none_found message.
const Inventory_Source TAVRIN_RegisteredSubProfile_Source =
    inventory_source(CID_REGISTERED_SUB_PROFILE, fromServerManager, QUIET)
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The body is empty; the bases do all the work.
class TAVRIN_RegisteredSubProfile_Provider
    : public Inventory_Provider<TAVRIN_RegisteredSubProfile, TAVRIN_RegisteredSubProfile_Source>,
      public TAVRIN_RegisteredSubProfile_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(RegisteredSubProfile)
