// The provider of TAVRIN_PCILoopbackDiagnosticTest: the PCI loopback test of an FC or Ethernet
// port.
#include "providers/Diagnostic_Test_Provider.h"
#include "providers/generated/TAVRIN_PCILoopbackDiagnosticTest_Methods.h"

namespace CPTA {

// Offers the PCI loopback test for both FC and Ethernet ports. Test instances come through
// fromFCHBAManager in QUIET mode, with a warning-level none_found message.
const Inventory_Source TAVRIN_PCILoopbackDiagnosticTest_Source =
    inventory_source(CID_PCI_LOOPBACK_DIAGNOSTIC_TEST, fromFCHBAManager, QUIET)
        .none_found(LL_WARN, "No PCI loopback diagnostic test is available")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Two target classes are listed, each with its own message, where the memory test lists one class
// with nullptr. Like the memory test, it uses start_on, here with runPCILoopbackTest, rather than
// the start_named of the other loopback tests.
const Diagnostic_Start TAVRIN_PCILoopbackDiagnosticTest_Start = {
    {{"TAVRIN_FCPort", "PCI Loopback Test is requested for FC Port"},
     {"TAVRIN_EthernetPort", "PCI Loopback Test is requested for Ethernet Port"}},
    start_on<&DiagnosticHelper::runPCILoopbackTest>};

// As in the other test providers, the using-declaration makes RunDiagnostic resolve to
// Diagnostic_Test_Provider's version, so the name is not looked up in both bases.
class TAVRIN_PCILoopbackDiagnosticTest_Provider
    : public Diagnostic_Test_Provider<TAVRIN_PCILoopbackDiagnosticTest,
                                      TAVRIN_PCILoopbackDiagnosticTest_Source,
                                      TAVRIN_PCILoopbackDiagnosticTest_Start>,
      public TAVRIN_PCILoopbackDiagnosticTest_Methods {
public:
    using Diagnostic_Test_Provider::RunDiagnostic;
};

}  // namespace CPTA

TVRN_PROVIDER_PROC(PCILoopbackDiagnosticTest)
