// The provider of TAVRIN_CIMXMLCommunicationMechanism.
#include "providers/Server_Profile.h"
#include "providers/generated/TAVRIN_CIMXMLCommunicationMechanism_Methods.h"

namespace CPTA {

// Fetches TAVRIN_CIMXMLCommunicationMechanism through fromServerManager, so each fetch calls
// ServerManager's getInstances for this class id.
const Inventory_Source TAVRIN_CIMXMLCommunicationMechanism_Source =
    inventory_source(CID_CIMXML_COMMUNICATION_MECHANISM, fromServerManager, QUIET)
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Unlike the FCHBAManager-backed sources, this source chains no none_found call.
class TAVRIN_CIMXMLCommunicationMechanism_Provider
    : public Inventory_Provider<TAVRIN_CIMXMLCommunicationMechanism,
                                TAVRIN_CIMXMLCommunicationMechanism_Source>,
      public TAVRIN_CIMXMLCommunicationMechanism_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(CIMXMLCommunicationMechanism)
