// The provider of TAVRIN_MemoryDiagnosticTest: a memory test on a port controller (an adapter).
#include "providers/Diagnostic_Test_Provider.h"
#include "providers/generated/TAVRIN_MemoryDiagnosticTest_Methods.h"

namespace CPTA {

// Offers the memory test on port controllers. Test instances come through fromFCHBAManager in
// QUIET mode, with a warning-level none_found message.
const Inventory_Source TAVRIN_MemoryDiagnosticTest_Source =
    inventory_source(CID_MEMORY_DIAGNOSTIC_TEST, fromFCHBAManager, QUIET)
        .none_found(LL_WARN, "No memory diagnostic test is available")
        .logged_at(TVRN_SOURCE_FILE, __LINE__);

// Only TAVRIN_PortController is listed, paired with nullptr instead of a message. The start entry
// uses start_on with DiagnosticHelper::runMemoryTest, where the FC and Ethernet loopback tests use
// start_named.
const Diagnostic_Start TAVRIN_MemoryDiagnosticTest_Start = {
    {{"TAVRIN_PortController", nullptr}}, start_on<&DiagnosticHelper::runMemoryTest>};

// The using-declaration makes RunDiagnostic resolve to Diagnostic_Test_Provider's version rather
// than being searched for in both bases.
class TAVRIN_MemoryDiagnosticTest_Provider
    : public Diagnostic_Test_Provider<TAVRIN_MemoryDiagnosticTest,
                                      TAVRIN_MemoryDiagnosticTest_Source,
                                      TAVRIN_MemoryDiagnosticTest_Start>,
      public TAVRIN_MemoryDiagnosticTest_Methods {
public:
    using Diagnostic_Test_Provider::RunDiagnostic;
};

}  // namespace CPTA

TVRN_PROVIDER_PROC(MemoryDiagnosticTest)
