// The inventory associations of libtvrnprovider.so through the embedded host,
// on the adapter-library simulator. What each association holds on the
// default host, and where associator and reference requests lead, is in the
// golden files tests/golden/associations_*.golden; these tests hold the cases
// a fixture alone does not show: a host without adapters, hosts that change
// between two fetches, and failing library calls.
#include <gtest/gtest.h>

#include <cmpidt.h>

#include <string>
#include <vector>

#include "simulator/SimControl.h"
#include "tests/e2e/Module_Session.h"

using namespace tvrne2e;

namespace {

// Lines the provider of `association` logged that contain `message` (at
// `level`, when given).
size_t logged(Module_Session& s, const std::string& association, const std::string& message,
              const char* level = nullptr) {
    size_t n = 0;
    for (const std::string& line : s.logLines())
        if (line.find(association + "_Provider.cpp") != std::string::npos &&
            line.find(message) != std::string::npos &&
            (level == nullptr || line.find(std::string(" ") + level + ": ") != std::string::npos))
            n++;
    return n;
}

// ---- a host without adapters ---------------------------------------------------

struct Empty_Case {
    const char* association;
    const char* level;    // of the message
    const char* message;  // logged by its provider; null: nothing to say
};

const Empty_Case kEmptyHost[] = {
    {"TAVRIN_AdapterElementSoftwareIdentity", nullptr, nullptr},
    {"TAVRIN_AssociatedAlarm", "WARN", "No FC Ports Found!"},
    {"TAVRIN_ControlledBy", nullptr, nullptr},
    {"TAVRIN_DeviceSAPImplementation", "ERR", "Error: Invalid number of instances returned"},
    {"TAVRIN_ElementStatisticalData", "WARN", "No FC Ports Found"},
    {"TAVRIN_EthernetPortControlledBy", nullptr, nullptr},
    {"TAVRIN_EthernetPortRealizes", "WARN", "No Connector Found"},
    {"TAVRIN_EthernetPortSystemDevice", nullptr, nullptr},
    {"TAVRIN_FCPortSystemDevice", nullptr, nullptr},
    {"TAVRIN_HostedAccessPoint", "WARN",
     "Invalid number of SCSIProtocolEndPoint instances returned."},
    {"TAVRIN_HostedCollection", "WARN", "No Logical Port Groups found!"},
    {"TAVRIN_HostedDependency", nullptr, nullptr},
    {"TAVRIN_HostedLANEndpoint", "WARN", "No Ethernet Port Found"},
    {"TAVRIN_InstalledSoftwareIdentity", "ERR", "Error: Invalid mapping information"},
    {"TAVRIN_LANEndpointDeviceSAPImplementation", "WARN", "No Ethernet Port Found"},
    {"TAVRIN_MemberOfCollection", "WARN", "No FC Ports Found!"},
    {"TAVRIN_PhysicalConnectorContainer", "WARN", "No Connectors retrieved"},
    {"TAVRIN_PortControllerSystemDevice", "ERR", "Error: Invalid mapping information"},
    {"TAVRIN_ProductElementComponent", nullptr, nullptr},
    {"TAVRIN_ProductPhysicalComponent", nullptr, nullptr},
    {"TAVRIN_Realizes", nullptr, nullptr},
    {"TAVRIN_SCSIInitiatorTargetLogicalUnitPath", "ERR",
     "Error: Invalid number of instances returned!"},
    {"TAVRIN_StorageResourcesSystemDevice", nullptr, nullptr},
};

TEST(Associations, OnAHostWithoutAdaptersAnswerEmptyAndSaySo) {
    for (const Empty_Case& c : kEmptyHost) {
        SCOPED_TRACE(c.association);
        Module_Session& s = Module_Session::open("empty");
        Result<Instance> r = s.enumerate(c.association);
        EXPECT_TRUE(r.ok()) << r.toString();
        EXPECT_TRUE(r.items.empty());
        if (c.message != nullptr) {
            EXPECT_EQ(logged(s, c.association, c.message, c.level), 1u);
        }
        EXPECT_EQ(logged(s, c.association, "Returning: enum_instances"), 1u);
    }
}

// ---- sets that do not agree -------------------------------------------------------

struct Mismatch_Case {
    const char* association;
    const char* entryPoint;  // the fault that makes the sets disagree
    const char* key;
    tvrn_sim_fault_kind kind;
    const char* text;
    int skip;  // calls before the fault fires: it hits the second fetch
    const char* message;
    bool fails = true;  // false: an empty answer
};

const Mismatch_Case kMismatches[] = {
    // An adapter gone between the two readings of the adapter list.
    {"TAVRIN_ProductElementComponent", "getAllAdaptersIndexString", "", TVRN_SIM_FAULT_DROP_MEMBER,
     "indexStrings.2", 1, "Invalid mapping information."},
    {"TAVRIN_ProductPhysicalComponent", "getAllAdaptersIndexString", "", TVRN_SIM_FAULT_DROP_MEMBER,
     "indexStrings.2", 1, "Error: Improper Product Information!"},
    {"TAVRIN_Realizes", "getAllAdaptersIndexString", "", TVRN_SIM_FAULT_DROP_MEMBER,
     "indexStrings.2", 1, "Error: Invalid number of instances returned!"},
    // No adapters left for the port groups.
    {"TAVRIN_MemberOfCollection", "getAllAdaptersIndexString", "", TVRN_SIM_FAULT_NULL_ANSWER, "",
     1, "Error: Invalid number of instances returned!"},
    // An Ethernet port that cannot be read while the ports are fetched.
    {"TAVRIN_LANEndpointDeviceSAPImplementation", "getEthPortByEthMac", "00:05:1e:8a:4b:01",
     TVRN_SIM_FAULT_NULL_ANSWER, "", 0, "Error: Invalid mapping information!"},
    // Endpoints, but no FC ports left for them.
    {"TAVRIN_DeviceSAPImplementation", "getAllAdaptersIndexString", "", TVRN_SIM_FAULT_NULL_ANSWER,
     "", 1, "Error: No FCPort found!", false},
};

TEST(Associations, FailWhenTheirSetsDoNotAgree) {
    for (const Mismatch_Case& c : kMismatches) {
        SCOPED_TRACE(c.association);
        Module_Session& s = Module_Session::open();
        ASSERT_EQ(0, tvrn_sim_set_fault_after(c.entryPoint, c.key, c.kind, 0, c.text, c.skip, 1));
        Result<Instance> r = s.enumerate(c.association);
        EXPECT_EQ(r.rc, c.fails ? CMPI_RC_ERR_FAILED : CMPI_RC_OK) << r.toString();
        EXPECT_TRUE(r.items.empty());
        EXPECT_EQ(logged(s, c.association, c.message, "ERR"), 1u);
        EXPECT_EQ(logged(s, c.association, "Returning: enum_instances"), 1u);
        EXPECT_EQ(logged(s, c.association, "Building and returning"), 0u);
    }
}

// A CNA whose FC ports, or Ethernet ports, cannot be listed costs only its own
// pairs.
TEST(Associations, HostedDependencyGoesOnWithTheNextCna) {
    for (const char* entryPoint :
         {"getFcPhyPortIndicesByAdapter", "getEthPhyPortIndicesByAdapter"}) {
        SCOPED_TRACE(entryPoint);
        Module_Session& s = Module_Session::open("variants");
        ASSERT_EQ(0, tvrn_sim_set_fault(entryPoint, "00:05:1e:8a:4b:00", TVRN_SIM_FAULT_NULL_ANSWER,
                                        0, nullptr, 0));
        Result<Instance> r = s.enumerate("TAVRIN_HostedDependency");
        ASSERT_TRUE(r.ok()) << r.toString();
        ASSERT_EQ(r.items.size(), 1u);
        EXPECT_EQ(r.items[0].get("Dependent")->asReference().key("DeviceID")->asString(),
                  "100000051e9c5d01");
    }
}

// ---- a library that throws ------------------------------------------------------------

// Library calls of one enumeration.
unsigned long long callsOf(Module_Session& s, const char* className, const char* entryPoint) {
    s.resetCounters();
    Result<Instance> r = s.enumerate(className);
    EXPECT_TRUE(r.ok()) << className << ": " << r.toString();
    return s.calls(entryPoint);
}

TEST(Associations, ALibraryExceptionFailsTheRequest) {
    Module_Session& s = Module_Session::open();
    // The connectors and the packages are fetched; reading the adapter list
    // for the connectors' serial numbers throws.
    const unsigned long long fetches =
        callsOf(s, "TAVRIN_PhysicalConnector", "getAllAdaptersIndexString") +
        callsOf(s, "TAVRIN_PhysicalPackage", "getAllAdaptersIndexString");
    Module_Session::open();
    ASSERT_EQ(
        0, tvrn_sim_set_fault_after("getAllAdaptersIndexString", "", TVRN_SIM_FAULT_HBA_AGENT_ERROR,
                                    42, "bus reset", int(fetches), 1));
    Result<Instance> r = s.enumerate("TAVRIN_PhysicalConnectorContainer");
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED) << r.toString();
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(logged(s, "TAVRIN_PhysicalConnectorContainer",
                     "enum_instances got User exception 42: bus reset"),
              1u);
}

}  // namespace
