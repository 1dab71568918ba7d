// The provider of TAVRIN_EthernetPort.
#include "providers/Inventory_Provider.h"
#include "providers/generated/TAVRIN_EthernetPort_Methods.h"

namespace CPTA {

// Serves Ethernet ports through fromFCHBAManager in QUIET mode, with the same error message as the
// computer system source.
const Inventory_Source TAVRIN_EthernetPort_Source =
    inventory_source(CID_ETHERNET_PORT, fromFCHBAManager, QUIET)
        .none_found(LL_ERR, "Error: Invalid mapping information")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// The Ethernet and PCI loopback tests name this class among their targets.
class TAVRIN_EthernetPort_Provider
    : public Inventory_Provider<TAVRIN_EthernetPort, TAVRIN_EthernetPort_Source>,
      public TAVRIN_EthernetPort_Methods {};

}  // namespace CPTA

TVRN_PROVIDER_PROC(EthernetPort)
