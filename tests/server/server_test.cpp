// The server profile through the embedded host, on a host without the adapter
// library: the classes need none. And the rules of the server layer that no
// request can reach with the fixed profile tables.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/Instance.h"
#include "gateway/ProviderInit.h"
#include "host/host.h"
#include "inventory/FCHBAManager.h"
#include "inventory/InventoryCommon.h"
#include "server/ProfileAssociations.h"
#include "server/ServerManager.h"
#include "tests/cmpi/test_support.h"
#include "tests/server/ServerProfileCounts.h"

using namespace tvrnhost;
using tvrntest::Log_Watch;

namespace {

// Namespace where the module's own classes are asked for instances. The interop test below asks in
// a different namespace on purpose, because the module answers differently there.
const char kNs[] = "root/tavrin";

// Maps each class name to the number of instances it should answer. answers() walks these keys,
// and the first test compares the numbers against what comes back.
const std::map<std::string, size_t>& kClasses = tvrntest::serverProfileCounts();

// What each class answers, instance by instance.
std::map<std::string, std::vector<std::string>> answers(Host& host) {
    // Keyed by class name. A class that answers no instances never gets an entry, because only
    // push_back creates one; callers must check count() before at().
    std::map<std::string, std::vector<std::string>> all;
    for (const auto& c : kClasses) {
        // EXPECT rather than ASSERT, so one class that fails is reported and the loop still
        // collects the remaining classes.
        Result<Instance> r = host.enumerateInstances(kNs, c.first);
        EXPECT_TRUE(r.ok()) << c.first << ": " << r.toString();
        // Instances are kept as their text form and in the order the host returns them, so
        // comparing two maps checks order as well as content.
        for (const Instance& instance : r.items)
            all[c.first].push_back(instance.toString());
    }
    return all;
}

// Each test gets a new Host with the module loaded from its registration, so no host state carries
// over between tests.
class ServerProfile : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset(new Host);
        Status st = host->load(TVRN_MODULE, TVRN_MODULE_REG);
        // An ASSERT in SetUp ends the test before its body runs, so every test body can assume a
        // loaded module.
        ASSERT_TRUE(st.ok()) << st.toString();
    }
    // Held by unique_ptr so a test can unload the host, drop it and build a new one in the same
    // process.
    std::unique_ptr<Host> host;
};

TEST_F(ServerProfile, AnswersTheSameWithoutTheAdapterLibrary) {
    // Precondition: with no adapter library, the port controller class answers nothing. Without
    // this check, the later comparison could not show that the profile ignores the library.
    ASSERT_TRUE(host->enumerateInstances(kNs, "TAVRIN_PortController").items.empty());
    const auto without = answers(*host);
    for (const auto& c : kClasses)
        EXPECT_EQ(without.count(c.first) ? without.at(c.first).size() : 0, c.second) << c.first;
    // Unloaded before dlopen, so the next load starts the module again rather than reusing the
    // instance that ran without the library.
    ASSERT_TRUE(host->unload().ok());

    // The simulator, by path: the module's next start finds it by its name.
    void* library = dlopen(TVRN_SIM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    // dlerror() gives the loader's reason when the copy cannot be opened.
    ASSERT_NE(library, nullptr) << dlerror();
    host.reset(new Host);
    ASSERT_TRUE(host->load(TVRN_MODULE, TVRN_MODULE_REG).ok());
    // Port controllers now answer, which shows that the restarted module found the library.
    ASSERT_FALSE(host->enumerateInstances(kNs, "TAVRIN_PortController").items.empty());
    // Whole-map equality: every profile class gives the same instances, in the same order, with
    // and without the library.
    EXPECT_EQ(answers(*host), without);
    // The host is unloaded and destroyed before dlclose, so the library closes only after the
    // module that used it is gone.
    host->unload();
    host.reset();
    dlclose(library);
}

TEST_F(ServerProfile, OneObjectManagerPerRequestNamedAlsoWhenTheServerHasNone) {
    // The server answers, but has no object manager.
    host->store("root/PG_InterOp").defineClass("CIM_ObjectManager");
    Log_Watch log;
    Result<Instance> r = host->enumerateInstances(kNs, "TAVRIN_NamespaceInManager");
    // Exactly one association instance, even though the server supplied no manager.
    ASSERT_TRUE(r.ok() && r.items.size() == 1) << r.toString();
    // Asked once per request, as the test name says, not once per instance.
    EXPECT_EQ(log.count("Asking the CIM server for its object manager"), 1u);
    const std::string manager = r.items[0].get("Antecedent")->toString();
    // The quotes are escaped because the key appears inside the instance's text form. With no
    // manager from the server, the name falls back to "CIM Server", on both ends of the
    // association.
    EXPECT_NE(manager.find("Name=\\\"CIM Server\\\""), std::string::npos) << manager;
    const std::string ns = r.items[0].get("Dependent")->toString();
    EXPECT_NE(ns.find("ObjectManagerName=\\\"CIM Server\\\""), std::string::npos) << ns;
}

TEST_F(ServerProfile, NoAgentNoAccessPointAndNoFailure) {
    Log_Watch log;
    for (const char* c :
         {"TAVRIN_RemoteServiceAccessPoint", "TAVRIN_RemoteServiceHostedAccessPoint"}) {
        Result<Instance> r = host->enumerateInstances(kNs, c);
        // With no agent, each class answers an ok status with no items.
        EXPECT_TRUE(r.ok() && r.items.empty()) << c << ": " << r.toString();
    }
    // One helper warning per class, so two in all. The agent message and the generic one also
    // appear twice, while each provider warns once, only for its own class.
    EXPECT_EQ(log.count("WARN: AccessPointHelper.cpp"), 2u) << log.text();
    EXPECT_EQ(log.count("The MDC Agent is not running so no service available"), 2u);
    EXPECT_EQ(log.count("WARN: TAVRIN_RemoteServiceAccessPoint_Provider.cpp"), 1u);
    EXPECT_EQ(log.count("WARN: TAVRIN_RemoteServiceHostedAccessPoint_Provider.cpp"), 1u);
    EXPECT_EQ(log.count("Warning: No service is available"), 2u);
}

// The module's build version and the three numbers read from it, whatever
// the build makes of it.
TEST_F(ServerProfile, SoftwareIdentityCarriesTheModulesBuildVersion) {
    Result<Instance> r = host->enumerateInstances(kNs, "TAVRIN_ProfileSoftwareIdentity");
    // Exactly one software identity instance.
    ASSERT_TRUE(r.ok() && r.items.size() == 1) << r.toString();
    const Instance& identity = r.items[0];
    EXPECT_EQ(identity.get("VersionString")->asString(), "3.2.1.0_beta_bld01");
    EXPECT_EQ(identity.get("MajorVersion")->toString(), "3");
    EXPECT_EQ(identity.get("MinorVersion")->toString(), "2");
    EXPECT_EQ(identity.get("RevisionNumber")->toString(), "1");
}

// In the CIM server's interop namespace (any but the module's own) the module
// advertises the adapter profiles and their sub-profiles, leaves the server's
// description of itself (the Server profile, its Profile Registration) to the
// server, and names the host in the namespace where it lives.
TEST_F(ServerProfile, InteropNamespaceAdvertisesTheAdapterProfilesAndLeadsToTheHost) {
    const std::string interop = "root/interop";
    // Maps RegisteredName to RegisteredVersion for one class in the interop namespace. If two
    // instances shared a name, only the last would be kept.
    auto versions = [&](const char* cls) {
        std::map<std::string, std::string> out;
        Result<Instance> r = host->enumerateInstances(interop, cls);
        EXPECT_TRUE(r.ok()) << r.toString();
        for (const Instance& i : r.items)
            out[i.get("RegisteredName")->asString()] = i.get("RegisteredVersion")->asString();
        return out;
    };
    const std::map<std::string, std::string> profiles = {{"SMI-S", "1.2.0"},
                                                         {"FC HBA", "1.2.0"},
                                                         {"Host Discovered Resources", "1.2.0"},
                                                         {"Storage HBA", "1.3.0"}};
    // Exact equality also shows the Server profile is absent: the server describes itself.
    EXPECT_EQ(versions("TAVRIN_RegisteredProfile"), profiles);
    auto subProfiles = versions("TAVRIN_RegisteredSubProfile");
    // Nine sub-profiles. Profile Registration is not among them, even though the server layer's
    // own table lists it under Server.
    EXPECT_EQ(subProfiles.size(), 9u);
    EXPECT_EQ(subProfiles.count("Profile Registration"), 0u);
    // operator[] would insert an empty version if the entry were missing; that is harmless here
    // because it comes after the size check.
    EXPECT_EQ(subProfiles["FCoE Initiator Ports"], "1.0.0");

    ObjectPath storageHba(interop, "TAVRIN_RegisteredProfile");
    // Registered profiles are keyed by InstanceID, and the key value here is the profile's name.
    storageHba.addKey("InstanceID", Value::string("Storage HBA"));
    Result<ObjectPath> ends = host->associatorNames(storageHba, "TAVRIN_ElementConformsToProfile");
    // Two ends are expected: one in the module's namespace and one in interop. Both are checked
    // below.
    ASSERT_TRUE(ends.ok() && ends.items.size() == 2) << ends.toString();
    std::map<std::string, std::string> where;  // class: namespace
    for (const ObjectPath& end : ends.items)
        where[end.className()] = end.nameSpace();
    EXPECT_EQ(where, (std::map<std::string, std::string>{{"TAVRIN_ComputerSystem", kNs},
                                                         {"TAVRIN_RegisteredProfile", interop}}));
}

// ---- the server layer itself -------------------------------------------------

using CPTA::Array;
using CPTA::ServerManager;

// Lookup ignores case ("storage hba", "SERVER"). A profile without sub-profiles gives an empty
// array, and the comparison is order-sensitive, so table order matters.
TEST(ServerManager, SubProfilesByProfileNameInAnyCase) {
    const struct {
        const char* profile;
        std::vector<std::string> subProfiles;
    } cases[] = {
        {"storage hba", {"FCoE Initiator Ports"}},
        {"SERVER", {"Profile Registration"}},
        {"Host Discovered Resources", {}},
        {"FC HBA",
         {"FC Initiator Ports", "Software Update", "Software Inventory", "Access Points",
          "Physical Asset", "Ethernet Port", "Diagnostics Profile", "Host LAN Network Port"}},
    };
    for (const auto& c : cases) {
        Array<CPTA::String> found =
            ServerManager::getServerManager()->getSubProfilesOfProfile(c.profile);
        std::vector<std::string> names;
        for (size_t i = 0; i < found.size(); i++)
            names.push_back(found[i].c_str());
        EXPECT_EQ(names, c.subProfiles) << c.profile;
    }
}

TEST(ServerManager, AnswersWhateverTheDriverGateSays) {
    // driverStatus is process-wide state, so it is saved here and restored at the end. Only
    // EXPECTs come in between, so the restore always runs.
    const int status = CPTA::ProviderInit::driverStatus;
    CPTA::ProviderInit::driverStatus = 2;  // the driver is not installed
    Log_Watch log;
    EXPECT_EQ(CPTA::FCHBAManager::getFCHBAManager()->getInstances(CPTA::CID_PORT_CONTROLLER).size(),
              0u);
    EXPECT_TRUE(log.has("Driver is not installed"));
    for (CPTA::classId_t id : {CPTA::CID_REGISTERED_PROFILE, CPTA::CID_NAMESPACE,
                               CPTA::CID_PROFILE_SOFTWARE_IDENTITY, CPTA::CID_AGENT_SERVICE}) {
        Array<CPTA::Instance*> direct = ServerManager::getServerManager()->getInstances(id);
        Array<CPTA::Instance*> routed = CPTA::FCHBAManager::getFCHBAManager()->getInstances(id);
        // Server-layer classes still answer behind the closed gate, both directly and routed
        // through the adapter manager, with equal counts.
        EXPECT_NE(direct.size(), 0u) << id;
        EXPECT_EQ(routed.size(), direct.size()) << id;
        // The caller owns the returned instances, so both arrays are destroyed on every pass.
        CPTA::destroyInstances(direct);
        CPTA::destroyInstances(routed);
    }
    CPTA::ProviderInit::driverStatus = status;
}

TEST(ProfileAssociations, ConformanceFailsBeforeAnythingIsPaired) {
    ServerManager* server = ServerManager::getServerManager();
    Array<CPTA::Instance*> profiles = server->getInstances(CPTA::CID_REGISTERED_PROFILE);
    Array<CPTA::Instance*> subProfiles = server->getInstances(CPTA::CID_REGISTERED_SUB_PROFILE);
    // Five registered profiles. The first must be SMI-S, because the second half of the test
    // removes it.
    ASSERT_EQ(profiles.size(), 5u);
    // A sub-profile instance is passed for both element arguments. Only pairing is tested here,
    // not the element's class.
    const CPTA::Instance* element = subProfiles[0];  // stands for the host and the manager
    std::vector<CPTA::Profile_Pair> pairs;
    EXPECT_TRUE(CPTA::planConformance(profiles, subProfiles, element, element, pairs));
    // Worked number: with all five profiles present, 18 pairs are planned.
    EXPECT_EQ(pairs.size(), 18u);

    // Without the SMI-S profile (the first) nothing is paired, the host's
    // profiles included.
    Log_Watch log;
    // The instance is destroyed before its slot is removed, so the final destroyInstances sees
    // only live instances.
    CPTA::destroy(profiles[0]);
    profiles.remove(0);
    pairs.clear();
    // Failure is all or nothing: no partial pairs are left behind, and the reason is logged as an
    // error.
    EXPECT_FALSE(CPTA::planConformance(profiles, subProfiles, element, element, pairs));
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(log.has("ERR: ProfileAssociations.cpp"));

    CPTA::destroyInstances(profiles);
    CPTA::destroyInstances(subProfiles);
}

}  // namespace
