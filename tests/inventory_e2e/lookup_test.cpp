// Get-instance by keys: the same answer as enumerating the class and
// comparing keys, for every object of every shipped fixture; a key that names
// nothing is not found, without a walk.
#include <cmpidt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/e2e/Module_Session.h"

using namespace tvrne2e;

namespace {

// The classes the module serves instances of, with or without the
// associations.
std::vector<std::string> instanceClasses(Module_Session& s, bool withAssociations) {
    std::vector<std::string> out;
    for (const tvrnhost::Registration& r : s.host().registrations())
        if ((r.kinds & tvrnhost::kInstanceMI) &&
            (withAssociations || !(r.kinds & tvrnhost::kAssociationMI)))
            out.push_back(r.className);
    return out;
}

// Every path that enumerating the names of each class gives (only the
// instance classes when `withAssociations` is false) gets the instance that
// enumeration gives: the first one with that path, as enumerate-and-filter
// keeps. With `stride` n, every n-th path of a class and its last.
void expectGetsEqualEnumeration(const std::string& fixture, bool withAssociations,
                                size_t stride = 1) {
    Module_Session& s = Module_Session::open(fixture, "ERR");
    ASSERT_TRUE(s.loaded());
    size_t checked = 0;
    for (const std::string& className : instanceClasses(s, withAssociations)) {
        SCOPED_TRACE(fixture + " " + className);
        Result<ObjectPath> names = s.enumerateNames(className);
        ASSERT_TRUE(names.ok()) << names.toString();
        if (names.items.empty())
            continue;
        Result<Instance> all = s.enumerate(className);
        ASSERT_TRUE(all.ok()) << all.toString();
        ASSERT_EQ(all.items.size(), names.items.size());
        std::unordered_map<std::string, const Instance*> byPath;
        for (const Instance& instance : all.items)
            byPath.emplace(instance.path().toString(), &instance);
        for (size_t n = 0; n < names.items.size(); n++) {
            if (n % stride != 0 && n + 1 != names.items.size())
                continue;
            const ObjectPath& path = names.items[n];
            auto expected = byPath.find(path.toString());
            ASSERT_NE(expected, byPath.end()) << path.toString();
            InstanceResult got = s.get(path);
            ASSERT_TRUE(got.ok()) << path.toString() << ": " << got.toString();
            ASSERT_EQ(got.instance.toString(), expected->second->toString());
            checked++;
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(LookupEquivalence, EveryPathOfEverySmallFixtureGetsWhatEnumerationGives) {
    for (const char* fixture : {"default", "variants", "alerts", "empty"})
        expectGetsEqualEnumeration(fixture, true);
}

// 23,040 LUNs: every path of every instance class. The associations are not
// looked up by keys (a get of one goes through the association's
// enumeration, over every LUN path), and the small fixtures cover them.
// A sanitizer build, five times slower, checks every fifth path: the memory
// checks need each way through the look-up, not each LUN.
TEST(LookupEquivalence, EveryPathOfTheLargeSanGetsWhatEnumerationGives) {
    expectGetsEqualEnumeration("large-san", false, kSanitizedBuild ? 5 : 1);
}

std::string devicePath(const std::string& className, const std::string& deviceId,
                       const std::string& systemName = "<host>") {
    return className + ".CreationClassName=\"" + className + "\",DeviceID=\"" + deviceId +
           "\",SystemCreationClassName=\"TAVRIN_ComputerSystem\",SystemName=\"" + systemName + "\"";
}

std::string connectorPath(const std::string& tag) {
    return "TAVRIN_PhysicalConnector.CreationClassName=\"TAVRIN_PhysicalConnector\",Tag=\"" + tag +
           "\"";
}

TEST(Lookup, KeysThatNameNothingAreNotFound) {
    Module_Session& s = Module_Session::open();
    ASSERT_TRUE(s.loaded());
    const std::string lun = "100000051e0a0b0c_500507680110f00d_ACME_DISK-X_LUN_3";
    ASSERT_TRUE(s.get(s.path(devicePath("TAVRIN_StorageExtent", lun))).ok());
    struct Case {
        std::string path;
        bool asksLibrary;  // false: answered from the keys alone
    };
    const Case cases[] = {
        // another host, malformed keys
        {devicePath("TAVRIN_StorageExtent", lun, "some-other-host"), false},
        {devicePath("TAVRIN_StorageExtent", "100000051e0a0b0c_LUN_3"), false},
        {devicePath("TAVRIN_StorageExtent", "10:00:00:05:1e:0a:0b:0c_500507680110f00d_x"), false},
        {devicePath("TAVRIN_FCPort", "100000051e0a0b0"), false},
        {devicePath("TAVRIN_FCPort", "100000051e0a0b0c", "some-other-host"), false},
        {devicePath("TAVRIN_EthernetPort", "00051e8a4b01xx"), false},
        {devicePath("TAVRIN_PortController", "not-an-adapter"), false},
        {"TAVRIN_SCSIProtocolEndpoint.CreationClassName=\"TAVRIN_SCSIProtocolEndpoint\","
         "Name=\"100000051e0a0b0c_\",SystemCreationClassName=\"TAVRIN_ComputerSystem\","
         "SystemName=\"<host>\"",
         false},
        {connectorPath("UW1234"), false},
        {connectorPath("UW1234_0_0"), false},
        // well formed, but nothing has these keys
        {devicePath("TAVRIN_StorageExtent", "100000051e0a0b0c_500507680110f00d_ACME_DISK-X_LUN_9"),
         true},
        {devicePath("TAVRIN_StorageExtent", "100000051e0a0b0c_5005076801100000_ACME_DISK-X_LUN_3"),
         true},
        {devicePath("TAVRIN_StorageExtent", "100000051e0a0b0d_500507680110f00d_ACME_DISK-X_LUN_3"),
         true},
        {devicePath("TAVRIN_TapeDrive", lun), true},
        {devicePath("TAVRIN_FCPort", "1000000000000000"), true},
        {devicePath("TAVRIN_FCPort", "100000051E0A0B0C"), true},
        {devicePath("TAVRIN_AlarmDevice", "100000051e0a0b0e"), true},
        {devicePath("TAVRIN_EthernetPort", "00051e8a4b09"), true},
        {devicePath("TAVRIN_PortController", "200000051e0a0b0f"), true},
        {"TAVRIN_FCPortStatistics.InstanceID=\"100000051e0a0b0e\"", true},
        {"TAVRIN_AdapterSoftwareIdentity.InstanceID=\"200000051e0a0b0f_firmware\"", true},
        {"TAVRIN_AdapterSoftwareIdentity.InstanceID=\"tvfc2\"", true},
        {connectorPath("UW9999_1_0"), true},
        {connectorPath("UW1234_1_7"), true},
        {connectorPath("UW1234_9_0"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        s.resetCounters();
        EXPECT_EQ(s.get(s.path(c.path)).rc, CMPI_RC_ERR_NOT_FOUND);
        if (!c.asksLibrary)
            EXPECT_EQ(s.totalCalls(), 0u);
        else
            EXPECT_LE(s.totalCalls(), 8u) << "a look-up, not a walk";
    }
}

// ---- associations from one object --------------------------------------------------

std::vector<std::string> associationClasses(Module_Session& s) {
    std::vector<std::string> out;
    for (const tvrnhost::Registration& r : s.host().registrations())
        if (r.kinds & tvrnhost::kAssociationMI)
            out.push_back(r.className);
    return out;
}

// The reference properties of an association instance, in order.
std::vector<const tvrnhost::Property*> referencesOf(const Instance& association) {
    std::vector<const tvrnhost::Property*> out;
    for (const tvrnhost::Property& p : association.properties())
        if (p.value.type() == tvrnhost::Type::Reference && !p.value.isNull())
            out.push_back(&p);
    return out;
}

struct Request {
    std::string role, resultClass, resultRole;
};

struct Expected {
    std::vector<std::string> referencePaths;  // of the association instances, in order
    std::vector<std::string> references;      // the association instances, whole
    std::vector<std::string> associators;     // object paths of the other ends, in order
};

// What enumerating the association and keeping the instances that refer to
// `source` gives. "CIM_ManagedElement" stands for any result class.
Expected filtered(const std::vector<Instance>& all, const ObjectPath& source, const Request& r) {
    Expected e;
    for (const Instance& a : all) {
        bool refers = false;
        for (const tvrnhost::Property* p : referencesOf(a))
            if ((r.role.empty() || tvrnhost::equalsIgnoreCase(p->name, r.role)) &&
                p->value.asReference().identifies(source))
                refers = true;
        if (!refers)
            continue;
        e.referencePaths.push_back(a.path().toString());
        e.references.push_back(a.toString());
        for (const tvrnhost::Property* p : referencesOf(a)) {
            const ObjectPath& end = p->value.asReference();
            if (end.identifies(source) ||
                (!r.resultRole.empty() && !tvrnhost::equalsIgnoreCase(p->name, r.resultRole)) ||
                (!r.resultClass.empty() && r.resultClass != "CIM_ManagedElement" &&
                 !tvrnhost::equalsIgnoreCase(end.className(), r.resultClass)))
                continue;
            e.associators.push_back(end.toString());
        }
    }
    return e;
}

template <class T>
std::vector<std::string> texts(const std::vector<T>& items) {
    std::vector<std::string> out;
    for (const T& i : items)
        out.push_back(i.toString());
    return out;
}

// The whole instances of the classes an association refers to, by path.
class Ends {
public:
    explicit Ends(Module_Session& s) : _s(s) {}
    std::string whole(const ObjectPath& path) {
        if (_read.insert(path.className()).second)
            for (const Instance& i : _s.enumerate(path.className()).items)
                _byPath[i.path().toString()] = i.toString();
        return _byPath[path.toString()];
    }

private:
    Module_Session& _s;
    std::set<std::string> _read;
    std::map<std::string, std::string> _byPath;
};

// From `source`, rin and ain of every request, ri and ai of those without
// result filters, answer what enumerate-and-filter gives: the same
// association instances and the same ends, whole, in the same order.
void expectSameAsFiltering(Module_Session& s, Ends& ends, const std::string& association,
                           const std::vector<Instance>& all, const ObjectPath& source,
                           const std::vector<Request>& requests) {
    tvrnhost::Host& h = s.host();
    for (const Request& r : requests) {
        SCOPED_TRACE(association + " from " + source.toString() + " role " + r.role + " result " +
                     r.resultClass + " " + r.resultRole);
        const Expected e = filtered(all, source, r);
        Result<ObjectPath> ain =
            h.associatorNames(source, association, r.resultClass, r.role, r.resultRole);
        ASSERT_TRUE(ain.ok()) << ain.toString();
        EXPECT_EQ(texts(ain.items), e.associators);
        if (!r.resultClass.empty() || !r.resultRole.empty())
            continue;
        Result<ObjectPath> rin = h.referenceNames(source, association, r.role);
        ASSERT_TRUE(rin.ok()) << rin.toString();
        EXPECT_EQ(texts(rin.items), e.referencePaths);
        Result<Instance> ri = h.references(source, association, r.role);
        ASSERT_TRUE(ri.ok()) << ri.toString();
        EXPECT_EQ(texts(ri.items), e.references);
        Result<Instance> ai = h.associators(source, association, "", r.role);
        ASSERT_TRUE(ai.ok()) << ai.toString();
        std::vector<std::string> whole;
        for (const std::string& end : e.associators)
            whole.push_back(ends.whole(s.path(end)));
        EXPECT_EQ(texts(ai.items), whole);
    }
}

// Every association, from every object of every class it refers to (and
// from the host): every role, and associator names narrowed by each result
// role and result class.
TEST(ScopedAssociations, EveryAssociationFromEveryObjectAnswersWhatFilteringGives) {
    Module_Session& s = Module_Session::open("default", "ERR");
    ASSERT_TRUE(s.loaded());
    Ends ends(s);
    size_t associations = 0, sources = 0;
    for (const std::string& association : associationClasses(s)) {
        Result<Instance> all = s.enumerate(association);
        ASSERT_TRUE(all.ok()) << association << ": " << all.toString();
        std::vector<std::string> roles, classes = {"TAVRIN_ComputerSystem"};
        for (const Instance& a : all.items)
            for (const tvrnhost::Property* p : referencesOf(a)) {
                if (std::find(roles.begin(), roles.end(), p->name) == roles.end())
                    roles.push_back(p->name);
                const std::string& c = p->value.asReference().className();
                if (std::find(classes.begin(), classes.end(), c) == classes.end())
                    classes.push_back(c);
            }
        if (all.items.empty())
            continue;
        associations++;
        std::vector<Request> requests = {{"", "", ""}, {"", "CIM_ManagedElement", ""}};
        for (const std::string& role : roles) {
            requests.push_back({role, "", ""});
            requests.push_back({"", "", role});
        }
        for (const std::string& c : classes)
            requests.push_back({"", c, ""});
        for (const std::string& className : classes)
            for (const ObjectPath& source : s.enumerateNames(className).items) {
                expectSameAsFiltering(s, ends, association, all.items, source, requests);
                sources++;
            }
    }
    // Every inventory association has instances on this host (the diagnostic
    // ones have none until a test runs).
    EXPECT_GE(associations, 33u);
    EXPECT_GT(sources, 0u);
}

}  // namespace
