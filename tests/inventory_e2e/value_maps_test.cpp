// The maps from what the library reports to the CIM values every port shows,
// written out from the published tables rather than from the code.
#include <gtest/gtest.h>

#include "inventory/EthernetPortHelper.h"
#include "inventory/InventoryCommon.h"
#include "schema/generated/TAVRIN_LANEndpoint.h"

using namespace CPTA;

namespace {

TEST(ValueMaps, PortTypeOfTransceiverNames) {
    const std::pair<const char*, int> cases[] = {
        {"10G_BASE-SR", 105}, {"10G_BASE-LR", 108}, {"10G_BASE-LRM", 108},
        {"10G_BASE-SR ", 0},  {"10g_base-sr", 0},   {"", 0},
        {"1000BASE-T", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EthernetPortHelper::getPortType(c.first), c.second) << c.first;
    EXPECT_EQ(EthernetPortHelper::getPortType(nullptr), 0);
}

// The operational status the library reports for a port, as the EnabledState
// every port and endpoint shows and as the HealthState of a LAN endpoint.
TEST(ValueMaps, StateOfThePortStatus) {
    const struct {
        uint32 status;
        uint16 enabled, health;
    } rows[] = {
        {8, 9, 5},  {9, 4, 10}, {10, 3, 10}, {11, 2, 5}, {13, 6, 10},
        {6, 1, 15}, {2, 1, 0},  {0, 1, 0},   {12, 1, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(enabledStateOf(r.status), r.enabled) << r.status;
        _ethPortInfo port;
        port.portState = r.status;
        Instance* made =
            EthernetPortHelper::getEthernetPortHelperObject()->getLANEndpointInstance(port);
        ASSERT_NE(made, nullptr);
        const auto* lan = static_cast<const TAVRIN_LANEndpoint*>(made);
        EXPECT_EQ(lan->HealthState.value, r.health) << r.status;
        EXPECT_EQ(lan->EnabledState.value, r.enabled) << r.status;
        destroy(made);
    }
}

}  // namespace
