// The fault matrix of the inventory: every JSON entry point of the adapter
// library that enumerations, gets and the inventory's methods reach, under
// every fault kind of the simulator (Fault_Matrix.h says what each cell must
// hold). Each table must equal its golden file beside this one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/classinfo.h"
#include "tests/fault_matrix/Fault_Matrix.h"

namespace {

using namespace tvrnfault;

TEST(FaultMatrix, Inventory) {
    Module_Session& s = Module_Session::open();
    ASSERT_TRUE(s.loaded());

    // An enumeration of every class of the module, a get of the first
    // instance of each, and the inventory's methods.
    Matrix m;
    for (const std::string& c : tvrnhost::classinfo::moduleCatalog().classNames())
        if (c.rfind("TAVRIN_", 0) == 0)
            m.requests.push_back(enumeration(c));
    for (const std::string& c : tvrnhost::classinfo::moduleCatalog().classNames()) {
        tvrne2e::Result<Instance> r =
            c.rfind("TAVRIN_", 0) == 0 ? s.enumerate(c) : tvrne2e::Result<Instance>();
        if (!r.items.empty())
            m.requests.push_back(get(r.items.front().path()));
    }
    const std::string image =
        std::string(std::getenv("TVRN_SOURCE_DIR")) + "/tests/golden/images/fw-9.1.0.2.json";
    m.requests.push_back(cliRequest(
        R"(cm TAVRIN_AlarmDevice.CreationClassName="TAVRIN_AlarmDevice",DeviceID="100000051e0a0b0c",)"
        R"(SystemCreationClassName="TAVRIN_ComputerSystem",SystemName="<host>" )"
        R"(SetAlarmState RequestedAlarmState=3)",
        true));
    m.requests.push_back(cliRequest(
        R"(cm 'TAVRIN_HBASoftwareInstallationService.)"
        R"(CreationClassName="TAVRIN_HBASoftwareInstallationService",)"
        R"(Name="Tavrin Adapter Software Update Service",)"
        R"(SystemCreationClassName="TAVRIN_ComputerSystem",SystemName="<host>"' InstallFromURI )"
        R"('URI="file://)" +
            image +
            R"("' 'Target="TAVRIN_PortController.CreationClassName=\"TAVRIN_PortController\",)"
            R"(DeviceID=\"200000051e0a0b0c\",SystemCreationClassName=\"TAVRIN_ComputerSystem\",)"
            R"(SystemName=\"<host>\""' InstallOptions=uint16[]:{5})",
        true));

    m.members = inventoryMembers();
    expectGolden(run(s, m), TVRN_FAULT_MATRIX_DIR "/fault_matrix.md");
}

// At unload the module takes its log callback back before it frees the
// library, and calls nothing after that.
TEST(FaultMatrix, UnloadWithdrawsTheLogCallbackBeforeFreeingTheLibrary) {
    Module_Session& s = Module_Session::open();
    ASSERT_TRUE(s.loaded());
    tvrn_sim_reset();
    Module_Session::close();
    const std::vector<std::string> calls = s.recordedEntries();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "registerLogMsgCb");
    EXPECT_EQ(calls.back(), "free_hba_lib");
    EXPECT_EQ(tvrn_sim_calls_after_free(), 0u);
}

}  // namespace
