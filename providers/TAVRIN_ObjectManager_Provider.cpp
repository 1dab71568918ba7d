// The provider of TAVRIN_ObjectManager.
#include "providers/Server_Profile.h"
#include "providers/generated/TAVRIN_ObjectManager_Methods.h"

namespace CPTA {

// Serves the object manager through ServerManager. ElementConformsToProfile pairs it only when
// exactly one comes back, and moves it into the module namespace during interop requests.
const Inventory_Source TAVRIN_ObjectManager_Source =
    inventory_source(CID_OBJECT_MANAGER, fromServerManager, QUIET)
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

class TAVRIN_ObjectManager_Provider
    : public Inventory_Provider<TAVRIN_ObjectManager, TAVRIN_ObjectManager_Source>,
      public TAVRIN_ObjectManager_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(ObjectManager)
