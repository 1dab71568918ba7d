// The CMPI binding driven through the embedded host with the test module:
// instance requests and their result codes, the get and association
// fallbacks, methods, indications, unloading and threads.
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <thread>

#include <cmpidt.h>
#include <cmpift.h>

#include "host/host.h"
#include "tests/cmpi/test_support.h"

using namespace tvrnhost;
using tvrntest::Loaded_Module;
using tvrntest::Log_Watch;

namespace {

const char* const NS = "root/test";

// Port and Index default to the widths the class declares; tests pass 64-bit integers instead to
// exercise key narrowing.
ObjectPath gadget_path(const std::string& name, Value port = Value::uint16(80),
                       Value index = Value::uint32(5)) {
    ObjectPath p(NS, "TVRNTEST_Gadget");
    p.addKey("Name", Value::string(name));
    p.addKey("Port", port);
    p.addKey("Index", index);
    return p;
}

ObjectPath owner_path(const std::string& id) {
    ObjectPath p(NS, "TVRNTEST_Owner");
    p.addKey("Id", Value::string(id));
    return p;
}

// Copies the three keys into the instance's properties as well, then sets the label.
Instance gadget(const std::string& name, const std::string& label) {
    Instance i(gadget_path(name));
    for (const auto& k : i.path().keys())
        i.set(k.name, k.value);
    i.set("Label", Value::string(label));
    return i;
}

Instance owner(const std::string& id, const std::string& name) {
    Instance i(owner_path(id));
    i.set("Id", Value::string(id));
    i.set("Name", Value::string(name));
    return i;
}

// Collects the value of one key from each path, skipping paths without it, so results compare
// without regard to order or repeats.
std::set<std::string> ids_of(const std::vector<ObjectPath>& paths, const char* key) {
    std::set<std::string> ids;
    for (const auto& p : paths)
        if (const Value* v = p.key(key))
            ids.insert(v->asString());
    return ids;
}

// Every test loads the test module with its registration and resets its counters and forced
// statuses; TearDown expects the unload to succeed.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.load(TVRN_TEST_MODULE, TVRN_TEST_REG).ok());
        control("reset");
    }

    void TearDown() override { EXPECT_TRUE(host.unload().ok()); }

    // Looks up the module's tvrntest_control on each call and returns its answer, or -100 when the
    // symbol is not found.
    long control(const char* command, long value = 0) {
        Loaded_Module module(TVRN_TEST_MODULE);
        auto f = module.symbol<long (*)(const char*, long)>("tvrntest_control");
        return f ? f(command, value) : -100;
    }

    // An MI made directly by the module's factory (without a status to fill).
    template <class MI>
    MI* make_mi(const char* factory_name) {
        Loaded_Module module(TVRN_TEST_MODULE);
        auto f = module.symbol<MI* (*)(const CMPIBroker*, const CMPIContext*, CMPIStatus*)>(
            factory_name);
        // No context and no status are passed to the factory.
        return f ? f(host.broker(), nullptr, nullptr) : nullptr;
    }

    // Reads text the module recorded, such as the property list a request asked for ("model") or a
    // dump of the last created instance ("created").
    std::string text(const char* what) {
        Loaded_Module module(TVRN_TEST_MODULE);
        auto f = module.symbol<const char* (*)(const char*)>("tvrntest_text");
        return f ? f(what) : "";
    }

    // The level steers the provider in the tests below: 97 makes it call back into the server, 99
    // leaves work that refuses unloading, and 98 lets the next cleanup unload again.
    MethodResult configure(uint32_t level) {
        return host.invokeMethod(gadget_path("g1"), "Configure", {{"Level", Value::uint32(level)}});
    }

    // Two gadgets made through the provider, two owners put straight into the server's store, and
    // three links: g1 to o1 and o2, and g2 to o1 with a null note, so g1 and o1 each appear in two
    // links.
    void seed_links() {
        ASSERT_TRUE(host.createInstance(gadget("g1", "one")).ok());
        ASSERT_TRUE(host.createInstance(gadget("g2", "two")).ok());
        ASSERT_TRUE(host.store(NS).add(owner("o1", "first owner")));
        ASSERT_TRUE(host.store(NS).add(owner("o2", "second owner")));
        link("g1", "o1", Value::string("n1"));
        link("g1", "o2", Value::string("n2"));
        link("g2", "o1", Value::null(Type::String));
    }

    // Gadget on the Left, owner on the Right, note as the only non-key property.
    void link(const std::string& g, const std::string& o, Value note) {
        Instance l(NS, "TVRNTEST_Link");
        l.setKey("Left", Value::reference(gadget_path(g)));
        l.setKey("Right", Value::reference(owner_path(o)));
        l.set("Note", note);
        ASSERT_TRUE(host.createInstance(l).ok());
    }

    Host host;
};

TEST_F(Dispatch, InstancesGoThroughCreateGetModifyAndDelete) {
    Instance g = gadget("g1", "first");
    g.set("Tags", Value::array(Type::String, {Value::string("a"), Value::string("b")}));
    g.set("Ratio", Value::real64(2.5));
    g.set("When", Value::dateTime(*DateTime::parse("20240131235959.123456+060")));
    g.set("Owner", Value::reference(owner_path("o1")));

    PathResult created = host.createInstance(g);
    ASSERT_TRUE(created.ok()) << created.toString();
    EXPECT_TRUE(created.path.identifies(gadget_path("g1")));
    // A second create with the same keys must be refused.
    EXPECT_EQ(host.createInstance(g).rc, CMPI_RC_ERR_ALREADY_EXISTS);

    InstanceResult got = host.getInstance(gadget_path("g1"));
    ASSERT_TRUE(got.ok()) << got.toString();
    // Every property written must read back equal; the Owner reference is checked at 716 by the
    // path it identifies.
    for (const char* name : {"Name", "Port", "Index", "Label", "Tags", "Ratio", "When"}) {
        ASSERT_TRUE(got.instance.get(name)) << name;
        EXPECT_EQ(*got.instance.get(name), *g.get(name)) << name;
    }
    ASSERT_TRUE(got.instance.get("Owner"));
    EXPECT_TRUE(got.instance.get("Owner")->asReference().identifies(owner_path("o1")));

    // Only the listed property changes.
    Instance change = gadget("g1", "changed");
    // Ratio is changed but not listed, so it must keep 2.5 after the modify.
    change.set("Ratio", Value::real64(9));
    ASSERT_TRUE(host.modifyInstance(change, std::vector<std::string>{"Label"}).ok());
    got = host.getInstance(gadget_path("g1"));
    EXPECT_EQ(got.instance.get("Label")->asString(), "changed");
    EXPECT_EQ(got.instance.get("Ratio")->asReal(), 2.5);
    // Modifying an instance that was never created is not found.
    EXPECT_EQ(host.modifyInstance(gadget("gone", "x")).rc, CMPI_RC_ERR_NOT_FOUND);

    EXPECT_TRUE(host.deleteInstance(gadget_path("g1")).ok());
    EXPECT_EQ(host.getInstance(gadget_path("g1")).rc, CMPI_RC_ERR_NOT_FOUND);
}

// Association requests the provider does not answer itself fall back on
// the association's enumeration, and report its failure.
TEST_F(Dispatch, ProviderStatusesBecomeCmpiCodes) {
    seed_links();
    const ObjectPath g1 = gadget_path("g1");
    // Each request by name, returning only its CMPI result code.
    const std::map<std::string, std::function<int()>> request = {
        {"get", [&] { return host.getInstance(g1).rc; }},
        {"enum", [&] { return host.enumerateInstances(NS, "TVRNTEST_Gadget").rc; }},
        {"names", [&] { return host.enumerateInstanceNames(NS, "TVRNTEST_Gadget").rc; }},
        {"create", [&] { return host.createInstance(gadget("g3", "y")).rc; }},
        {"delete", [&] { return host.deleteInstance(g1).rc; }},
        {"modify", [&] { return host.modifyInstance(gadget("g1", "z")).rc; }},
        {"invoke", [&] { return host.invokeMethod(g1, "Configure").rc; }},
        {"associator_names", [&] { return host.associatorNames(g1, "TVRNTEST_Link").rc; }},
        {"associators", [&] { return host.associators(g1, "TVRNTEST_Link").rc; }},
        {"references", [&] { return host.references(g1, "TVRNTEST_Link").rc; }},
        {"reference_names", [&] { return host.referenceNames(g1, "TVRNTEST_Link").rc; }},
    };
    // A row forces one provider operation to answer with a given status, then expects a result
    // code from a request; the link.enum rows force the association's enumeration, which the
    // association requests fall back on.
    const struct {
        const char* force;
        long status;
        const char* request;
        int rc;
    } cases[] = {
        {"get", 60, "get", CMPI_RC_ERR_NOT_FOUND},
        {"get", 63, "get", CMPI_RC_ERR_ACCESS_DENIED},
        {"enum", 71, "enum", CMPI_RC_ERR_ACCESS_DENIED},
        {"enum", 71, "names", CMPI_RC_ERR_ACCESS_DENIED},
        {"create", 81, "create", CMPI_RC_ERR_NOT_SUPPORTED},
        {"create", 82, "create", CMPI_RC_ERR_INVALID_PARAMETER},
        {"delete", 90, "delete", CMPI_RC_ERR_NOT_FOUND},
        {"modify", 102, "modify", CMPI_RC_ERR_INVALID_PARAMETER},
        {"modify", 104, "modify", CMPI_RC_ERR_FAILED},
        {"invoke", 131, "invoke", CMPI_RC_ERR_NOT_SUPPORTED},
        {"invoke", 132, "invoke", CMPI_RC_ERR_ACCESS_DENIED},
        {"associator_names", 112, "associator_names", CMPI_RC_ERR_FAILED},
        {"associator_names", 0, "associator_names", CMPI_RC_OK},
        {"associators", 170, "associators", CMPI_RC_ERR_FAILED},
        {"associators", 172, "associators", CMPI_RC_ERR_ACCESS_DENIED},
        {"references", 122, "references", CMPI_RC_ERR_ACCESS_DENIED},
        {"link.enum", 71, "associator_names", CMPI_RC_ERR_ACCESS_DENIED},
        {"link.enum", 71, "reference_names", CMPI_RC_ERR_ACCESS_DENIED},
        {"link.enum", 70, "associators", CMPI_RC_ERR_FAILED},
    };
    // The forced status is reset with -1 after each row, so no row affects the next.
    for (const auto& c : cases) {
        control((std::string("force:") + c.force).c_str(), c.status);
        EXPECT_EQ(request.at(c.request)(), c.rc) << c.request << " " << c.status;
        control((std::string("force:") + c.force).c_str(), -1);
    }
}

TEST_F(Dispatch, GetRunsTheEnumerationAndMatchesRepairedIntegerKeys) {
    ASSERT_TRUE(host.createInstance(gadget("g1", "one")).ok());
    ASSERT_TRUE(host.createInstance(gadget("g2", "two")).ok());

    // Servers hand integer keys over as 64-bit integers.
    InstanceResult got = host.getInstance(gadget_path("g2", Value::uint64(80), Value::sint64(5)));
    ASSERT_TRUE(got.ok()) << got.toString();
    EXPECT_EQ(got.instance.get("Label")->asString(), "two");
    got = host.getInstance(gadget_path("g2", Value::sint64(80), Value::uint64(5)));
    EXPECT_TRUE(got.ok()) << got.toString();

    // The right name with a different Port must not match.
    EXPECT_EQ(host.getInstance(gadget_path("g2", Value::uint16(81))).rc, CMPI_RC_ERR_NOT_FOUND);
    EXPECT_EQ(host.getInstance(gadget_path("g3")).rc, CMPI_RC_ERR_NOT_FOUND);

    // A failed enumeration finds nothing, even when it delivered a match.
    control("force:enum", 70);
    // g2 exists, yet the forced enumeration failure makes the get find nothing.
    EXPECT_EQ(host.getInstance(gadget_path("g2")).rc, CMPI_RC_ERR_NOT_FOUND);
}

// The module records the property list each request handed to the provider.
TEST_F(Dispatch, ModelsSayWhichPropertiesAreWanted) {
    ASSERT_TRUE(host.createInstance(gadget("g1", "one")).ok());

    ASSERT_TRUE(host.enumerateInstanceNames(NS, "TVRNTEST_Gadget").ok());
    // A names request passes no property list, recorded as the empty string.
    EXPECT_EQ(text("model"), "");

    Result<Instance> all =
        host.enumerateInstances(NS, "TVRNTEST_Gadget", std::vector<std::string>{"Label"});
    EXPECT_EQ(text("model"), "Label");
    ASSERT_EQ(all.items.size(), 1u);
    EXPECT_TRUE(all.items[0].get("Label"));

    ASSERT_TRUE(host.getInstance(gadget_path("g1")).ok());
    // A get with no list asks for the properties in this recorded order.
    EXPECT_EQ(text("model"), "Name,Port,Index,Label,When,Tags,Ratio,Flag,Initial");

    InstanceResult got = host.getInstance(gadget_path("g1"), std::vector<std::string>{"Label"});
    // With a list, the keys come before the listed property, so the result can still be matched to
    // the path.
    EXPECT_EQ(text("model"), "Name,Port,Index,Label");
    EXPECT_TRUE(got.instance.get("Label"));
    EXPECT_FALSE(got.instance.get("Owner"));
}

TEST_F(Dispatch, RequestsForClassesOutsideTheProvidersLineAreRefused) {
    Instance special(ObjectPath(NS, "TVRNTEST_Special_Gadget"));
    special.setKey("Name", Value::string("s1"));
    special.setKey("Port", Value::uint16(1));
    special.setKey("Index", Value::uint32(2));
    special.set("Extra", Value::string("more"));
    ASSERT_TRUE(host.createInstance(special).ok());
    // The subclass instance reaches the provider with its extra property.
    EXPECT_NE(text("created").find("TVRNTEST_Special_Gadget"), std::string::npos);
    EXPECT_NE(text("created").find("string Extra = \"more\";"), std::string::npos);

    // Enumeration count before the refused requests, which must not reach the provider's
    // enumeration.
    long enums = control("count:enum");
    // A known class in the wrong name space is an invalid class; an unknown class fails outright.
    EXPECT_EQ(host.enumerateInstances("root/wrong", "TVRNTEST_Owner").rc,
              CMPI_RC_ERR_INVALID_CLASS);
    EXPECT_EQ(host.enumerateInstances("root/wrong", "TVRNTEST_Unknown").rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(host.getInstance(ObjectPath("root/wrong", "TVRNTEST_Unknown")).rc,
              CMPI_RC_ERR_FAILED);
    EXPECT_EQ(host.invokeMethod(ObjectPath("root/wrong", "TVRNTEST_Unknown"), "Configure").rc,
              CMPI_RC_ERR_FAILED);
    EXPECT_EQ(control("count:enum"), enums);
}

TEST_F(Dispatch, BadFeaturesAreLoggedAndLeftOut) {
    Log_Watch log;
    Instance g = gadget("g1", "kept");
    // Each of the following is bad in a different way; the create still succeeds with only these
    // properties left out or null.
    g.set("Label", Value::null(Type::String));
    g.set("Ratio", Value::real64(1.5));
    g.set("Bogus", Value::string("ignored"));
    g.set("When", Value::string("not a date"));
    // The reference names a gadget, which the Owner property cannot hold, so Owner is left NULL.
    g.set("Owner", Value::reference(gadget_path("g0")));  // a gadget is no owner
    Instance detail(owner_path("d1"));
    detail.set("Id", Value::string("d1"));
    detail.set("Name", Value::string("embedded"));
    g.set("Detail", Value::instance(detail));
    ASSERT_TRUE(host.createInstance(g).ok());

    const std::string created = text("created");
    EXPECT_NE(created.find("string Label = NULL;"), std::string::npos) << created;
    EXPECT_NE(created.find("real64 Ratio = 1.5"), std::string::npos) << created;
    EXPECT_NE(created.find("datetime When = NULL;"), std::string::npos) << created;
    EXPECT_NE(created.find("TVRNTEST_Owner Owner = NULL;"), std::string::npos) << created;
    EXPECT_NE(created.find("string Name = \"embedded\";"), std::string::npos) << created;

    EXPECT_TRUE(log.has("WARN: Container.cpp")) << log.text();
    EXPECT_TRUE(log.has("unknown feature: TVRNTEST_Gadget.Bogus")) << log.text();
    EXPECT_TRUE(log.has("type mismatch on When: string/datetime")) << log.text();
    EXPECT_TRUE(log.has("failed to assign instance of TVRNTEST_Gadget to TVRNTEST_Owner.Owner"))
        << log.text();

    // The embedded instance goes back out as one.
    InstanceResult got = host.getInstance(gadget_path("g1"));
    ASSERT_TRUE(got.instance.get("Detail"));
    ASSERT_EQ(got.instance.get("Detail")->type(), Type::Instance);
    EXPECT_EQ(got.instance.get("Detail")->asInstance().get("Name")->asString(), "embedded");
    // The property created as null is not returned.
    EXPECT_FALSE(got.instance.get("Label"));
}

TEST_F(Dispatch, MethodsTakeArgumentsAndGiveBackOutputsAndTheReturnValue) {
    ASSERT_TRUE(host.createInstance(gadget("g1", "x")).ok());
    // The method name is given in lower case and still reaches Configure.
    MethodResult r = host.invokeMethod(
        gadget_path("g1"), "configure",
        {{"Level", Value::uint32(5)},
         {"Targets", Value::array(Type::Reference, {Value::reference(owner_path("o1")),
                                                    Value::reference(owner_path("o2"))})}});
    // The report counts the level, the targets, null arguments and the calling user.
    ASSERT_TRUE(r.ok() && r.outArg("Report")) << r.toString();
    EXPECT_EQ(r.returnValue, Value::uint32(7));
    EXPECT_EQ(r.outArg("Report")->asString(), "level=5 targets=2 null=0 user=root");
    ASSERT_TRUE(r.outArg("Result"));
    EXPECT_TRUE(r.outArg("Result")->asReference().identifies(owner_path("result")));
    // The return value is not among the out arguments; only Report and Result are.
    EXPECT_FALSE(r.outArg("return_value"));
    EXPECT_EQ(r.out.size(), 2u);

    // An empty array of references that arrives as a boolean.
    r = host.invokeMethod(gadget_path("g1"), "Configure", {{"Targets", Value::boolean(true)}});
    ASSERT_TRUE(r.ok()) << r.toString();
    // The boolean in place of the reference array counts as a null argument, with zero targets.
    EXPECT_EQ(r.outArg("Report")->asString(), "level=0 targets=0 null=1 user=root");

    // Calls back into the server from within a request.
    ASSERT_TRUE(host.store(NS).add(owner("o1", "first owner")));
    ASSERT_TRUE(host.store(NS).add(owner("o2", "second owner")));
    // With level 97 the provider makes requests back into the server; the report lists what each
    // up-call gave.
    r = configure(97);
    ASSERT_TRUE(r.ok()) << r.toString();
    EXPECT_EQ(r.outArg("Report")->asString(),
              "owners=2 create=0 modify=0 get=renamed delete=0 invoke=0 return=7 "
              "inner=level=5 targets=0 null=1 user=root result=result");
    // Whatever the up-calls made, no owner named "made" is left in the store.
    EXPECT_FALSE(host.store(NS).find(owner_path("made")));

    // An unknown method is not found, with the method name as the message.
    r = host.invokeMethod(gadget_path("g1"), "Nope");
    EXPECT_EQ(r.rc, CMPI_RC_ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(r.msg, "Nope");
    EXPECT_EQ(host.invokeMethod(ObjectPath(NS, "TVRNTEST_Link"), "Configure").rc,
              CMPI_RC_ERR_METHOD_NOT_FOUND);
}

TEST_F(Dispatch, AssociatorNamesFollowTheEnumeratedAssociations) {
    seed_links();
    // Runs associatorNames over TVRNTEST_Link with the given filters, expecting success, and
    // returns the paths found.
    auto names = [&](const ObjectPath& p, const char* result_class, const char* role,
                     const char* result_role) {
        auto r = host.associatorNames(p, "TVRNTEST_Link", result_class, role, result_role);
        EXPECT_TRUE(r.ok()) << r.toString();
        return r.items;
    };
    // g1 is the Left of two links, so with role Left and result role Right its ends are o1 and o2.
    EXPECT_EQ(ids_of(names(gadget_path("g1"), "", "Left", "Right"), "Id"),
              (std::set<std::string>{"o1", "o2"}));
    // g1 never appears as Right, and its other ends are owners, not gadgets, so both filters find
    // nothing.
    EXPECT_TRUE(names(gadget_path("g1"), "", "Right", "").empty());
    EXPECT_TRUE(names(gadget_path("g1"), "TVRNTEST_Gadget", "", "").empty());
    EXPECT_EQ(ids_of(names(owner_path("o1"), "TVRNTEST_Gadget", "", "Left"), "Name"),
              (std::set<std::string>{"g1", "g2"}));
    EXPECT_TRUE(names(owner_path("o9"), "", "", "").empty());

    // The other ends carry the keys the association holds, in the request's
    // name space.
    auto ends = names(owner_path("o1"), "", "", "");
    // o1 is in two links, g1 and g2, hence two ends.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].nameSpace(), NS);
    // Port comes from the key held in the link, 80 for both gadgets.
    EXPECT_EQ(ends[0].key("Port")->asUint(), 80u);

    // An unknown source class is an invalid class here, while associators at 960 answer empty.
    EXPECT_EQ(host.associatorNames(ObjectPath(NS, "CIM_Nothing"), "TVRNTEST_Link").rc,
              CMPI_RC_ERR_INVALID_CLASS);
}

TEST_F(Dispatch, AssociatorsAskTheServerForTheFullInstances) {
    seed_links();
    // With the property list Name, each owner comes back with its name from the store.
    Result<Instance> r = host.associators(gadget_path("g1"), "TVRNTEST_Link", "", "", "",
                                          std::vector<std::string>{"Name"});
    ASSERT_EQ(r.items.size(), 2u) << r.toString();
    for (const Instance& i : r.items) {
        ASSERT_TRUE(i.get("Name"));
        EXPECT_NE(i.get("Name")->asString().find("owner"), std::string::npos);
    }

    // Gadgets come from their own provider (get through its enumeration).
    r = host.associators(owner_path("o1"), "TVRNTEST_Link");
    // Owners reached from o1 are the gadgets g1 and g2, whose labels come from their provider.
    ASSERT_TRUE(r.ok()) << r.toString();
    std::set<std::string> labels;
    for (const Instance& i : r.items)
        labels.insert(i.get("Label")->asString());
    EXPECT_EQ(labels, (std::set<std::string>{"one", "two"}));

    r = host.associators(ObjectPath(NS, "CIM_Nothing"), "TVRNTEST_Link");
    EXPECT_TRUE(r.ok() && r.items.empty());
}

TEST_F(Dispatch, ReferencesAreTheAssociationsThatHoldTheSource) {
    seed_links();
    // g1 is the Left of two links and the Right of none.
    EXPECT_EQ(host.references(gadget_path("g1"), "TVRNTEST_Link", "Left").items.size(), 2u);
    EXPECT_TRUE(host.references(gadget_path("g1"), "TVRNTEST_Link", "Right").items.empty());
    EXPECT_EQ(host.referenceNames(owner_path("o1"), "TVRNTEST_Link").items.size(), 2u);

    // Without a property list every property comes back as it is: a null
    // note stays null.
    Result<Instance> r = host.references(gadget_path("g2"), "TVRNTEST_Link");
    // g2 is in one link, whose null note is left out of the instance.
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_FALSE(r.items[0].get("Note"));
    ASSERT_TRUE(r.items[0].get("Left"));

    // o2 is only in the g1 to o2 link, whose note is n2.
    r = host.references(owner_path("o2"), "TVRNTEST_Link", "", std::vector<std::string>{"Note"});
    ASSERT_EQ(r.items.size(), 1u);
    ASSERT_TRUE(r.items[0].get("Note"));
    EXPECT_EQ(r.items[0].get("Note")->asString(), "n2");
}

// What a request makes, up-calls included, is released when it ends.
TEST_F(Dispatch, RequestsLeaveNoObjectsBehind) {
    seed_links();
    // These first calls make every MI a request can need, so the later count compares only what
    // the requests themselves leave.
    ASSERT_TRUE(configure(5).ok());  // every MI made
    ASSERT_TRUE(host.associators(owner_path("o1"), "TVRNTEST_Link").ok());
    const size_t live = Host::liveObjects();
    ASSERT_TRUE(configure(97).ok());
    ASSERT_TRUE(host.associators(owner_path("o1"), "TVRNTEST_Link").ok());
    ASSERT_TRUE(host.references(gadget_path("g1"), "TVRNTEST_Link").ok());
    EXPECT_EQ(Host::liveObjects(), live);
}

TEST(Load, MissingFilesFailAndUnloadClosesTheLibrary) {
    Host bad;
    // A missing library fails with its path in the message.
    Status st = bad.load("/nonexistent/libx.so", TVRN_TEST_REG);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
    EXPECT_NE(st.msg.find("/nonexistent/libx.so"), std::string::npos);
    // A missing registration file fails with "cannot open" in the message.
    st = Host().load(TVRN_TEST_MODULE, "/nonexistent.reg");
    EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
    EXPECT_NE(st.msg.find("cannot open"), std::string::npos);
    // A failed load leaves nothing registered: the host loads the module next.
    ASSERT_TRUE(bad.load(TVRN_TEST_MODULE, TVRN_TEST_REG).ok());
    EXPECT_TRUE(bad.unload().ok());

    Host h;
    ASSERT_TRUE(h.load(TVRN_TEST_MODULE, TVRN_TEST_REG).ok());
    ASSERT_TRUE(h.enumerateInstances(NS, "TVRNTEST_Gadget").ok());
    ASSERT_TRUE(h.unload().ok());
    // RTLD_NOLOAD returns null unless the library is still loaded, so this checks the unload
    // closed it.
    EXPECT_EQ(dlopen(TVRN_TEST_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
    // After the unload no provider serves the name space.
    EXPECT_EQ(h.enumerateInstances(NS, "TVRNTEST_Gadget").rc, CMPI_RC_ERR_INVALID_NAMESPACE);
}

// Associations the server keeps in its store are followed too.
TEST_F(Dispatch, StoreAssociationsAreFollowed) {
    ASSERT_TRUE(host.createInstance(gadget("g1", "one")).ok());
    Instance owns(NS, "TVRNTEST_Owns");
    owns.setKey("Owner", Value::reference(owner_path("o1")));
    owns.setKey("Owned", Value::reference(gadget_path("g1")));
    ASSERT_TRUE(host.store(NS).add(owns));
    Result<Instance> r = host.associators(owner_path("o1"), "TVRNTEST_Owns");
    ASSERT_EQ(r.items.size(), 1u) << r.toString();
    // The association comes from the store, yet the gadget's Label comes from its provider.
    EXPECT_EQ(r.items[0].get("Label")->asString(), "one");  // from its provider
    // g1 is the Owned end of the association, not its Owner.
    EXPECT_EQ(host.referenceNames(gadget_path("g1"), "TVRNTEST_Owns", "Owned").items.size(), 1u);
    EXPECT_TRUE(host.references(gadget_path("g1"), "TVRNTEST_Owns", "Owner").items.empty());
}

TEST_F(Dispatch, OneAdapterServesEveryMiOfAProvider) {
    ASSERT_TRUE(host.createInstance(gadget("g1", "x")).ok());
    ASSERT_TRUE(host.invokeMethod(gadget_path("g1"), "Configure").ok());
    // The instance and method requests loaded the provider only once.
    EXPECT_EQ(control("count:load"), 1);

    int store_reports = 0;
    // A non-terminating cleanup reports once per MI; the store provider has two, both agreeing to
    // unload.
    for (const auto& c : host.cleanup(false)) {
        if (c.provider == "Test_Store_Provider") {
            store_reports++;
            EXPECT_EQ(c.rc, CMPI_RC_OK);
        }
    }
    EXPECT_EQ(store_reports, 2);
    EXPECT_EQ(control("count:unload"), 1);  // when the last of the two MIs goes

    // The next request starts over with a new provider.
    ASSERT_TRUE(host.enumerateInstances(NS, "TVRNTEST_Gadget").ok());
    // The second load shows a new provider served the enumeration.
    EXPECT_EQ(control("count:load"), 2);
}

TEST_F(Dispatch, AProviderWithWorkLeftRefusesToBeUnloaded) {
    ASSERT_TRUE(host.createInstance(gadget("g1", "x")).ok());
    ASSERT_TRUE(configure(99).ok());
    // After configure(99) every MI of the store provider refuses to unload.
    for (const auto& c : host.cleanup(false)) {
        if (c.provider == "Test_Store_Provider") {
            EXPECT_EQ(c.rc, CMPI_RC_DO_NOT_UNLOAD);
        }
    }
    EXPECT_EQ(control("count:unload"), 0);

    // Still served by the same provider.
    EXPECT_EQ(host.enumerateInstances(NS, "TVRNTEST_Gadget").items.size(), 1u);
    EXPECT_EQ(control("count:load"), 1);

    ASSERT_TRUE(configure(98).ok());
    // After configure(98) a non-terminating cleanup unloads again.
    host.cleanup(false);
    EXPECT_EQ(control("count:unload"), 1);

    // A terminating cleanup unloads whatever the provider says.
    ASSERT_TRUE(configure(99).ok());
    // Level 99 again, but a terminating cleanup unloads even so.
    host.cleanup(true);
    EXPECT_EQ(control("count:unload"), 2);
}

// Seeds an object manager in the interop name space; every delivered indication must carry its
// ElementName as Message.
class Indications : public Dispatch {
protected:
    void SetUp() override {
        Dispatch::SetUp();
        Instance manager(ObjectPath("root/PG_InterOp", "CIM_ObjectManager"));
        manager.setKey("SystemCreationClassName", Value::string("CIM_ComputerSystem"));
        manager.setKey("SystemName", Value::string("host"));
        manager.setKey("CreationClassName", Value::string("CIM_ObjectManager"));
        manager.setKey("Name", Value::string("manager"));
        manager.set("ElementName", Value::string("Seeded Manager"));
        ASSERT_TRUE(host.store("root/PG_InterOp").add(manager));
    }

    // Asks the provider's thread for one indication and returns the name
    // spaces it reached.
    std::multiset<std::string> deliver_one() {
        host.clearIndications();
        long before = control("count:delivered");
        EXPECT_EQ(control("deliver", 1), 0);
        // Polls every 10 milliseconds, up to 500 times (about five seconds), until the delivered
        // count moves.
        for (int i = 0; i < 500 && control("count:delivered") == before; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(control("count:delivered"), before + 1);
        std::multiset<std::string> spaces;
        for (const Indication& i : host.indications()) {
            spaces.insert(i.nameSpace);
            EXPECT_EQ(i.instance.className(), "TAVRIN_AlertIndication");
            const Value* message = i.instance.get("Message");
            EXPECT_TRUE(message && message->asString() == "Seeded Manager");
        }
        return spaces;
    }
};

TEST_F(Indications, FiltersCountPerNameSpaceAndTheThreadCallsBack) {
    ASSERT_TRUE(host.subscribe("root/test", "TAVRIN_AlertIndication").ok());
    ASSERT_TRUE(host.subscribe("root/test", "TAVRIN_AlertIndication").ok());
    ASSERT_TRUE(host.subscribe("root/other", "TAVRIN_AlertIndication").ok());
    // Three subscriptions over two name spaces enable the provider only once.
    EXPECT_EQ(control("count:enable"), 1);

    // Two subscriptions in root/test still reach it only once, as the multiset shows.
    EXPECT_EQ(deliver_one(), (std::multiset<std::string>{"root/other", "root/test"}));
    ASSERT_TRUE(host.unsubscribe("root/test", "TAVRIN_AlertIndication").ok());
    // One subscription in root/test remains, so it is still reached.
    EXPECT_EQ(deliver_one(), (std::multiset<std::string>{"root/other", "root/test"}));
    ASSERT_TRUE(host.unsubscribe("root/test", "TAVRIN_AlertIndication").ok());
    EXPECT_EQ(deliver_one(), (std::multiset<std::string>{"root/other"}));

    ASSERT_TRUE(host.unsubscribe("root/other", "TAVRIN_AlertIndication").ok());
    // Disabled only when the last subscription goes.
    EXPECT_EQ(control("count:disable"), 1);
}

TEST_F(Indications, EnablingTwiceAsksTheProviderOnce) {
    // An indication MI made straight by the factory, driven here without any subscription.
    CMPIIndicationMI* mi = make_mi<CMPIIndicationMI>("Test_Alert_Create_IndicationMI");
    ASSERT_TRUE(mi);

    EXPECT_EQ(mi->ft->enableIndications(mi, nullptr).rc, CMPI_RC_OK);
    EXPECT_EQ(mi->ft->enableIndications(mi, nullptr).rc, CMPI_RC_OK);
    EXPECT_EQ(control("count:enable"), 1);
    EXPECT_EQ(mi->ft->disableIndications(mi, nullptr).rc, CMPI_RC_OK);
    EXPECT_EQ(mi->ft->disableIndications(mi, nullptr).rc, CMPI_RC_OK);
    EXPECT_EQ(control("count:disable"), 1);

    // A provider that fails to enable is asked again next time.
    control("force:enable", 140);
    EXPECT_EQ(mi->ft->enableIndications(mi, nullptr).rc, CMPI_RC_ERR_FAILED);
    control("force:enable", -1);
    EXPECT_EQ(mi->ft->enableIndications(mi, nullptr).rc, CMPI_RC_OK);
    // Three enables: the first, the forced failure and the retry.
    EXPECT_EQ(control("count:enable"), 3);

    EXPECT_EQ(mi->ft->cleanup(mi, nullptr, 1).rc, CMPI_RC_OK);
    // Stopped by the cleanup, then once more by the provider's own unload.
    EXPECT_EQ(control("count:disable"), 3);

    // The MI is dead now.
    EXPECT_EQ(mi->ft->enableIndications(mi, nullptr).rc, CMPI_RC_ERR_FAILED);
}

// The server's last cleanup of a provider that does not stop its own
// indications: the binding stops them before the adapter goes.
TEST_F(Indications, CleanupStopsIndicationsTheProviderLeftRunning) {
    control("flood", 100);
    ASSERT_TRUE(host.subscribe("root/test", "TAVRIN_AlertIndication").ok());
    // Five indications within 20 seconds show the provider's thread is delivering.
    ASSERT_TRUE(host.waitForIndications(5, std::chrono::seconds(20)));
    control("force:unload", 0);
    host.cleanup(true);
    EXPECT_EQ(control("count:disable"), 1);
    // The forced unload status is reset after the cleanup.
    control("force:unload", -1);
}

// A delivery thread that cannot start leaves nothing of the server's behind.
TEST_F(Indications, AThreadThatCannotStartReleasesItsContext) {
    CMPIIndicationMI* mi = make_mi<CMPIIndicationMI>("Test_Alert_Create_IndicationMI");
    ASSERT_TRUE(mi);
    const size_t live = Host::liveObjects();
    // Threads that ask for more stack than the address space holds cannot start.
    pthread_attr_t defaults, huge;
    ASSERT_EQ(pthread_getattr_default_np(&defaults), 0);
    pthread_attr_init(&huge);
    // A stack of 2^46 bytes, 64 TiB, is set as the default for new threads, so the delivery thread
    // cannot start.
    pthread_attr_setstacksize(&huge, size_t(1) << 46);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    const CMPIStatus st = mi->ft->enableIndications(mi, nullptr);
    // Restored straight after the call, so the threads of later tests start normally.
    pthread_setattr_default_np(&defaults);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&defaults);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
    ASSERT_NE(st.msg, nullptr);  // the message is the caller's
    // The test owns the status message and releases it.
    CMRelease(st.msg);
    // Nothing the failed start made is left alive.
    EXPECT_EQ(Host::liveObjects(), live);
    EXPECT_EQ(mi->ft->cleanup(mi, nullptr, 1).rc, CMPI_RC_OK);
}

TEST_F(Indications, DisablingWhileTheThreadDeliversDoesNotHang) {
    control("flood", 0);
    ASSERT_TRUE(host.subscribe("root/test", "TAVRIN_AlertIndication").ok());
    ASSERT_TRUE(host.waitForIndications(20, std::chrono::seconds(20)));

    // The unsubscribe runs on its own thread so a hang can be seen; the std::async future blocks
    // in its destructor, so a stuck call is ended with std::_Exit rather than returning.
    auto done = std::async(std::launch::async, [&] {
        return host.unsubscribe("root/test", "TAVRIN_AlertIndication").ok();
    });
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "disableIndications is stuck";
        std::_Exit(1);
    }
    EXPECT_TRUE(done.get());
    EXPECT_EQ(control("count:disable"), 1);
}

TEST_F(Indications, OnlyThreadsWithAContextCallBack) {
    ASSERT_TRUE(host.store(NS).add(owner("o1", "first owner")));
    EXPECT_EQ(control("orphan"), 0);
}

// Four threads make 20 gadgets each while indications flow, hence the 80 instances checked at the
// end.
TEST_F(Indications, RequestsOnManyThreadsWhileTheProviderDelivers) {
    control("flood", 200);
    ASSERT_TRUE(host.subscribe("root/test", "TAVRIN_AlertIndication").ok());
    std::vector<std::thread> threads;
    std::atomic<int> failures(0);
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; i++) {
                std::string name = "t" + std::to_string(t) + "-" + std::to_string(i);
                // Each failed request adds one to the shared atomic count.
                failures += !host.createInstance(gadget(name, "x")).ok();
                failures += !host.getInstance(gadget_path(name)).ok();
                failures += !host.enumerateInstanceNames(NS, "TVRNTEST_Gadget").ok();
                failures += !host.invokeMethod(gadget_path(name), "Configure").ok();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(host.enumerateInstances(NS, "TVRNTEST_Gadget").items.size(), 80u);
    EXPECT_TRUE(host.unsubscribe("root/test", "TAVRIN_AlertIndication").ok());
}

TEST_F(Dispatch, BadRequestsFailCleanly) {
    // An instance MI made straight by the factory, so requests with null arguments reach it
    // without the host.
    CMPIInstanceMI* mi = make_mi<CMPIInstanceMI>("Test_Store_Provider_Create_InstanceMI");
    ASSERT_TRUE(mi);
    const CMPIBroker* broker = host.broker();
    CMPIObjectPath* gadget = CMNewObjectPath(broker, NS, "TVRNTEST_Gadget", nullptr);

    EXPECT_EQ(mi->ft->enumerateInstances(mi, nullptr, nullptr, nullptr, nullptr).rc,
              CMPI_RC_ERR_FAILED);
    EXPECT_EQ(mi->ft->getInstance(mi, nullptr, nullptr, nullptr, nullptr).rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(mi->ft->createInstance(mi, nullptr, nullptr, gadget, nullptr).rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(mi->ft->modifyInstance(mi, nullptr, nullptr, gadget, nullptr, nullptr).rc,
              CMPI_RC_ERR_FAILED);
    EXPECT_EQ(mi->ft->deleteInstance(mi, nullptr, nullptr, nullptr).rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(mi->ft->execQuery(mi, nullptr, nullptr, gadget, "select * from x", "WQL").rc,
              CMPI_RC_ERR_NOT_SUPPORTED);
    // A null MI fails as well.
    EXPECT_EQ(mi->ft->enumerateInstances(nullptr, nullptr, nullptr, gadget, nullptr).rc,
              CMPI_RC_ERR_FAILED);
    // None of the refused requests reached the provider's enumeration.
    EXPECT_EQ(control("count:enum"), 0);

    EXPECT_EQ(mi->ft->cleanup(mi, nullptr, 1).rc, CMPI_RC_OK);
    EXPECT_EQ(mi->ft->cleanup(mi, nullptr, 1).rc, CMPI_RC_OK);  // already gone
    // After cleanup the MI refuses requests.
    EXPECT_EQ(mi->ft->enumerateInstances(mi, nullptr, nullptr, gadget, nullptr).rc,
              CMPI_RC_ERR_FAILED);
    CMRelease(gadget);
}

}  // namespace
