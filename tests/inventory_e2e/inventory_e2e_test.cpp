// The computer system and the inventory instance providers of
// libtvrnprovider.so, through the embedded host on the adapter-library
// simulator. Whole instances are in the golden files (tests/golden/); these
// tests hold what the golden files cannot say by themselves.
#include <cmpidt.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/Module_Session.h"

using namespace tvrne2e;
using tvrnhost::Value;

namespace {

// One row per inventory class: its instance count on the simulator's built-in host and the text
// its provider logs when it has none; a null text means no such message is expected.
struct Inventory_Class {
    const char* name;
    size_t onDefaultHost;     // instances of the simulator's built-in host
    const char* noInstances;  // what its provider logs when there are none
};

// Several classes share one message, such as "No Adapter Found!", so a count of those lines is
// only meaningful per class, after a log mark.
const Inventory_Class kClasses[] = {
    {"TAVRIN_ComputerSystem", 1, nullptr},
    {"TAVRIN_PortController", 3, "No Adapter Found!"},
    {"TAVRIN_FCPort", 6, "No FC Ports Found!"},
    {"TAVRIN_SCSIProtocolEndpoint", 11, "No FC Ports Found!"},
    {"TAVRIN_FCPortStatistics", 6, "No FC Ports Found!"},
    {"TAVRIN_PhysicalPackage", 3, "No Adapter Found!"},
    {"TAVRIN_Product", 3, "No Adapter Found!"},
    {"TAVRIN_AdapterSoftwareIdentity", 8, "No Adapter Found!"},
    {"TAVRIN_StorageExtent", 11, "No StorageExtents Found!"},
    {"TAVRIN_TapeDrive", 3, "No TapeDrives Found!"},
    {"TAVRIN_EthernetPort", 2, "Error: Invalid mapping information"},
    {"TAVRIN_LogicalPortGroup", 6, "No Logical Port Groups found!"},
    {"TAVRIN_LANEndpoint", 2, "No Ethernet Port Found"},
    {"TAVRIN_PhysicalConnector", 5, "No Connector Found!"},
    {"TAVRIN_AlarmDevice", 6, "Invalid number of Instances returned"},
    {"TAVRIN_LogicalDisk", 11, "No LogicalDisks Found!"},
};

// Absent and null properties both read as "NULL", so callers can compare strings without checking
// for null first.
std::string text(const Instance& i, const char* property) {
    const Value* v = i.get(property);
    return v == nullptr || v->isNull() ? "NULL" : v->asString();
}

// An integer property; -1 for null or absent.
long long number(const Instance& i, const char* property) {
    const Value* v = i.get(property);
    return v == nullptr || v->isNull() ? -1 : (long long)v->asUint();
}

// The returned pointer points into `items`, so it stays valid only while that vector lives, as the
// const locals in the tests below do.
const Instance* find(const std::vector<Instance>& items, const char* property,
                     const std::string& value) {
    for (const Instance& i : items)
        if (text(i, property) == value)
            return &i;
    return nullptr;
}

// A failed enumeration is recorded as a test failure but its items are still returned, so the
// caller goes on with what arrived, possibly nothing.
std::vector<Instance> all(Module_Session& s, const char* className) {
    Result<Instance> r = s.enumerate(className);
    EXPECT_TRUE(r.ok()) << className << ": " << r.toString();
    return r.items;
}

// The keys are written in alphabetical order, and the default system name "<host>" is passed on
// unchanged to s.path().
std::string devicePath(const char* className, const std::string& deviceId,
                       const std::string& systemName = "<host>") {
    return std::string(className) + ".CreationClassName=\"" + className + "\",DeviceID=\"" +
           deviceId + "\",SystemCreationClassName=\"TAVRIN_ComputerSystem\",SystemName=\"" +
           systemName + "\"";
}

// With the "empty" fixture the computer system still has its one instance; every other class must
// enumerate successfully with no items and log its own message once.
TEST(Inventory, WithoutAdaptersEveryProviderSucceedsEmptyAndSaysSoOnce) {
    Module_Session& s = Module_Session::open("empty");
    ASSERT_TRUE(s.loaded());
    EXPECT_EQ(s.enumerate("TAVRIN_ComputerSystem").items.size(), 1u);
    for (const Inventory_Class& c : kClasses) {
        if (c.noInstances == nullptr)
            continue;
        SCOPED_TRACE(c.name);
        // The mark makes logLines and logCount cover only this class's enumeration; without it, a
        // message shared with an earlier class would be counted twice.
        s.markLog();
        Result<Instance> got = s.enumerate(c.name);
        EXPECT_TRUE(got.ok()) << got.toString();
        EXPECT_TRUE(got.items.empty());
        // Told once, by the provider itself.
        std::vector<std::string> told;
        for (const std::string& line : s.logLines())
            if (line.find(c.noInstances) != std::string::npos)
                told.push_back(line);
        ASSERT_EQ(told.size(), 1u) << c.noInstances;
        // The line must name the class's own provider file, so a message logged by a shared helper
        // or by another provider does not pass.
        EXPECT_NE(told[0].find(std::string(c.name) + "_Provider.cpp"), std::string::npos)
            << told[0];
        // An empty result must not also log that instances are being returned.
        EXPECT_EQ(s.logCount("Returning instances"), 0u);
    }
}

// A mezzanine adapter's flash holds no BIOS: firmware, but no BIOS identity.
TEST(AdapterSoftwareIdentity, AMezzanineAdapterHasFirmwareButNoBios) {
    Module_Session& s = Module_Session::open("variants");
    const std::vector<Instance> ids = all(s, "TAVRIN_AdapterSoftwareIdentity");
    // Instance IDs are the adapter key with a "_firmware" or "_bios" suffix; the mezzanine adapter
    // has only the first.
    EXPECT_NE(find(ids, "InstanceID", "200000051e7e8f90_firmware"), nullptr);
    EXPECT_EQ(find(ids, "InstanceID", "200000051e7e8f90_bios"), nullptr);
}

// A stopped adapter is reported disabled.
TEST(PortController, AStoppedAdapterIsDisabled) {
    Module_Session& s = Module_Session::open();
    // Reads the default fixture and inserts "hbaStatus": false right after the first "hbaData": {,
    // so only the first adapter in the file is stopped.
    std::ifstream is(TVRN_TESTS_DIR "/../simulator/fixtures/default.json");
    std::string fixture((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    const std::string first = "\"hbaData\": {";
    fixture.insert(fixture.find(first) + first.size(), "\"hbaStatus\": false,");
    // A return of 0 means the edited fixture has replaced the simulator's data; otherwise the
    // failure message is printed.
    ASSERT_EQ(tvrn_sim_load_fixture_text(fixture.c_str()), 0) << tvrn_sim_last_error();
    const std::vector<Instance> controllers = all(s, "TAVRIN_PortController");
    const Instance* stopped = find(controllers, "DeviceID", "200000051e0a0b0c");
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(number(*stopped, "EnabledState"), 3);
    // The stopped adapter carries exactly one status description.
    const std::vector<Value>& descriptions = stopped->get("StatusDescriptions")->elements();
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(descriptions[0].asString(), "The adapter is disabled");
}

// The LUNs of a port reach the server before the next port is looked up, so
// the module never holds a whole SAN's.
TEST(StorageExtent, EachPortsLunsAreHandedOnBeforeTheNextPortIsWalked) {
    Module_Session& s = Module_Session::open();
    // Counters start at zero, so the first recorded count is the number of port look-ups made
    // before the first extent arrived.
    s.resetCounters();
    std::vector<unsigned long long> portsAsked;  // when each instance arrives
    const tvrnhost::Status st = s.host().enumerateInstances(
        kNameSpace, "TAVRIN_StorageExtent", std::nullopt,
        [&](Value&&) { portsAsked.push_back(s.calls("getPortByWwn")); });
    ASSERT_TRUE(st.ok()) << st.toString();
    ASSERT_FALSE(portsAsked.empty());
    // A front value of 1 means the first extents arrived after a single port look-up, and a final
    // count above the last recorded one means port look-ups continued after the last extent was
    // delivered.
    EXPECT_EQ(portsAsked.front(), 1u);
    EXPECT_GT(s.calls("getPortByWwn"), portsAsked.back());
}

// The requested state is narrowed to uint16 and passed as RequestedAlarmState to SetAlarmState on
// the port's AlarmDevice path.
MethodResult setAlarmState(Module_Session& s, const std::string& deviceId, unsigned state) {
    return s.invoke(s.path(devicePath("TAVRIN_AlarmDevice", deviceId)), "SetAlarmState",
                    {{"RequestedAlarmState", Value::uint16(std::uint16_t(state))}});
}

// Returns -2 when no alarm device has that DeviceID, which keeps it apart from the -1 that
// number() gives for a null state.
long long alarmState(Module_Session& s, const std::string& deviceId) {
    std::vector<Instance> alarms = all(s, "TAVRIN_AlarmDevice");
    const Instance* a = find(alarms, "DeviceID", deviceId);
    return a == nullptr ? -2 : number(*a, "AlarmState");
}

TEST(AlarmDevice, SetAlarmStateSwitchesTheBeaconAndTellsHowItWent) {
    Module_Session& s = Module_Session::open();
    ASSERT_TRUE(s.loaded());
    const std::string port = "100000051e0a0b0c";
    ASSERT_EQ(alarmState(s, port), 1);
    // The steps share one port and run in order, so each starts from the state the previous step
    // left behind: a repeated 3 finds the beacon already on.
    struct Step {
        unsigned state;
        long long returnValue;
        unsigned long long sets;  // setPortByWwn calls
        long long alarmStateAfter;
    } steps[] = {
        {3, 0, 1, 3},  // on
        {3, 2, 0, 3},  // already on: the adapter is not asked to change
        {1, 0, 1, 1},  // off
        {2, 2, 0, 1},  // not a state the beacon has
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("State " + std::to_string(step.state));
        s.resetCounters();
        s.markLog();
        MethodResult r = setAlarmState(s, port, step.state);
        ASSERT_TRUE(r.ok()) << r.toString();
        EXPECT_EQ((long long)r.returnValue.asUint(), step.returnValue);
        EXPECT_EQ(s.calls("setPortByWwn"), step.sets);
        // State 2 is rejected before the library is reached, so no calls are made and the
        // AlarmState stays as the previous step left it.
        if (step.state == 2) {
            EXPECT_EQ(s.totalCalls(), 0u);
            EXPECT_EQ(s.logCount("Error: Invalid Input State"), 1u);
        } else {
            // Every accepted request logs its return value exactly once.
            EXPECT_EQ(s.logCount("return value = " + std::to_string(step.returnValue)), 1u);
        }
        EXPECT_EQ(alarmState(s, port), step.alarmStateAfter);
    }
    // A port the library does not know.
    MethodResult unknown = setAlarmState(s, "100000051e0a0bff", 3);
    // The invoke itself succeeds; the unknown port shows only in return value 2.
    ASSERT_TRUE(unknown.ok()) << unknown.toString();
    EXPECT_EQ(unknown.returnValue.asUint(), 2u);
}

TEST(AlarmDevice, AMezzanineAdapterHasNoBeaconToSwitch) {
    Module_Session& s = Module_Session::open("variants");
    ASSERT_TRUE(s.loaded());
    const std::string mezzaninePort = "100000051e7e8f90";
    // A mezzanine port has no alarm device, so alarmState gives -2; invoking SetAlarmState anyway
    // returns 1 without calling setPortByWwn.
    EXPECT_EQ(alarmState(s, mezzaninePort), -2) << "no alarm device for a mezzanine port";
    MethodResult r = setAlarmState(s, mezzaninePort, 3);
    ASSERT_TRUE(r.ok()) << r.toString();
    EXPECT_EQ(r.returnValue.asUint(), 1u);
    EXPECT_EQ(s.calls("setPortByWwn"), 0u);
}

}  // namespace
