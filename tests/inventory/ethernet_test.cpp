// Ethernet ports and physical connectors: transceiver types, look-ups by
// adapter and faults (whole instances are in the golden files).
#include "inventory/EthernetPortHelper.h"
#include "inventory/FCHBAManager.h"
#include "inventory/InventoryCommon.h"
#include "schema/generated/TAVRIN_EthernetPort.h"
#include "schema/generated/TAVRIN_LANEndpoint.h"
#include "schema/generated/TAVRIN_PhysicalConnector.h"
#include "tests/inventory/InventoryTestSupport.h"

using namespace CPTA;
using namespace invtest;

namespace {

// Adds nothing to InventoryTest, so each test below runs with that base's setup and teardown.
class Ethernet : public InventoryTest {};

TEST_F(Ethernet, PortTypeOfTransceiverNames) {
    // Matching is exact: a trailing space, lower case, the empty string or an unlisted name all
    // give 0, and LR and LRM share one value.
    const std::pair<const char*, int> cases[] = {
        {"10G_BASE-SR", 105}, {"10G_BASE-LR", 108}, {"10G_BASE-LRM", 108},
        {"10G_BASE-SR ", 0},  {"10g_base-sr", 0},   {"", 0},
        {"1000BASE-T", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EthernetPortHelper::getPortType(c.first), c.second) << c.first;
    // A null name is accepted and also gives 0, like an empty one.
    EXPECT_EQ(EthernetPortHelper::getPortType(nullptr), 0);
}

// The operational status the library reports for a port, as the EnabledState
// every port and endpoint shows and as the HealthState of a LAN endpoint.
TEST_F(Ethernet, StateOfThePortStatus) {
    // Each row gives a library port status, the EnabledState expected from enabledStateOf and the
    // HealthState expected on the LAN endpoint; statuses 6, 2, 0 and 12 share one EnabledState but
    // not one HealthState.
    const struct {
        uint32 status;
        uint16 enabled, health;
    } rows[] = {
        {8, 9, 5},  {9, 4, 10}, {10, 3, 10}, {11, 2, 5}, {13, 6, 10},
        {6, 1, 15}, {2, 1, 0},  {0, 1, 0},   {12, 1, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(enabledStateOf(r.status), r.enabled) << r.status;
        // Only portState is set, so the endpoint's EnabledState and HealthState can come from
        // nothing but the status.
        _ethPortInfo port;
        port.portState = r.status;
        Array<Instance*> made;
        made.append(
            EthernetPortHelper::getEthernetPortHelperObject()->getLANEndpointInstance(port));
        // The single made instance is wrapped in Instances so it can be read typed, at index 0.
        Instances got(made);
        const TAVRIN_LANEndpoint* lan = got.at<TAVRIN_LANEndpoint>(0);
        ASSERT_NE(lan, nullptr);
        EXPECT_EQ(lan->HealthState.value, r.health) << r.status;
        EXPECT_EQ(lan->EnabledState.value, r.enabled) << r.status;
    }
}

TEST_F(Ethernet, PortWithoutOpticKeepsTypeZero) {
    // Drops the transceiver member of the SFP answer for the first Ethernet port only.
    fault("getOpticsSFP", "00:05:1e:8a:4b:01", TVRN_SIM_FAULT_DROP_MEMBER, "transceiver");
    Instances ports(fchba(CID_ETHERNET_PORT));
    // The port without an optic is still listed, with type 0; its sibling keeps 108, and exactly
    // one error names the failing address.
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports.at<TAVRIN_EthernetPort>(0)->PortType.value, 0);
    EXPECT_EQ(ports.at<TAVRIN_EthernetPort>(1)->PortType.value, 108);
    EXPECT_EQ(logged("ERR", "Unable to get SFP info for 00:05:1e:8a:4b:01"), 1);
}

TEST_F(Ethernet, PortsOfTheAdapterOwningAPort) {
    FCHBAManager* manager = FCHBAManager::getFCHBAManager();
    // The second port's DeviceID, the first port's address with colons and a 16-digit key each
    // lead to the same adapter, whose two ports come back in DeviceID order.
    for (const char* key : {"00051e8a4b02", "00:05:1e:8a:4b:01", "100000051e8a4b01"}) {
        Instances got(manager->getEthernetPortInstancesByAdapter(key));
        EXPECT_EQ(got.values(&TAVRIN_EthernetPort::DeviceID),
                  (std::vector<std::string>{"00051e8a4b01", "00051e8a4b02"}))
            << key;
    }
    // An unknown key yields no instances and exactly one warning.
    Instances none(manager->getEthernetPortInstancesByAdapter("00051effffff"));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(logged("WARN", "Adapter not found in the system."), 1);
}

TEST_F(Ethernet, AnAdapterThatCannotBeReadCostsOnlyItsOwnConnectors) {
    // Fails the adapter look-up for this one WWN; the connectors of the other adapters are still
    // returned and one INFO line names the failed adapter.
    fault("getHbaByWwn", "20:00:00:05:1e:0a:0b:0c", TVRN_SIM_FAULT_ERROR_OBJECT);
    Instances got(fchba(CID_PHYSICAL_CONNECTOR));
    EXPECT_EQ(got.values(&TAVRIN_PhysicalConnector::Tag),
              (std::vector<std::string>{"UW5560_2_0", "UX2001_3_0", "UX2002_3_1"}));
    EXPECT_EQ(logged("INFO", "Unable to get Adapter info 1 - 20:00:00:05:1e:0a:0b:0c"), 1);
}

}  // namespace
