// The broker's own services called directly, as a provider would call them:
// factories, type checks, conversions at the CMPI boundary and the memory
// rules of encapsulated objects.
#include <cmpift.h>
#include <cmpimacs.h>

#include <cstring>

#include <gtest/gtest.h>

#include "host/host.h"

namespace {

using namespace tvrnhost;

// Each test gets a new Host, and its broker b is valid only while that host lives.
class Broker : public ::testing::Test {
protected:
    Host host;
    const CMPIBroker* b = host.broker();
    // Starts as OK, so a check of rc.rc sees only what the call under test put there.
    CMPIStatus rc{CMPI_RC_OK, nullptr};
};

TEST_F(Broker, DateTimesFromCharsAndBinary) {
    CMPIDateTime* d = CMNewDateTimeFromChars(b, "20231114231320.000001+060", &rc);
    ASSERT_EQ(rc.rc, CMPI_RC_OK);
    // The binary form is the broker's numeric value for the same time, and the text form converts
    // back to the same string.
    EXPECT_EQ(CMGetBinaryFormat(d, nullptr), 1700000000000001ULL);
    EXPECT_FALSE(CMIsInterval(d, nullptr));
    EXPECT_STREQ(CMGetCharsPtr(CMGetStringFormat(d, nullptr), nullptr),
                 "20231114231320.000001+060");

    // The offset needs three digits after the sign; with two the text is refused and no object is
    // made.
    EXPECT_EQ(CMNewDateTimeFromChars(b, "20231114231320.000001+06", &rc), nullptr);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);

    // 90061000002 µs is 90061 s (1 day, 1 hour, 1 minute, 1 second) plus 2 µs, which gives the
    // interval text below.
    CMPIDateTime* i = CMNewDateTimeFromBinary(b, 90061000002ULL, 1, &rc);
    EXPECT_STREQ(CMGetCharsPtr(CMGetStringFormat(i, nullptr), nullptr),
                 "00000001010101.000002:000");
    EXPECT_TRUE(CMIsInterval(i, nullptr));
}

TEST_F(Broker, ArraysCheckTypesAndBounds) {
    CMPIArray* a = CMNewArray(b, 2, CMPI_uint16, &rc);
    ASSERT_EQ(rc.rc, CMPI_RC_OK);
    EXPECT_EQ(CMGetArrayType(a, nullptr), CMPI_uint16);
    CMPIData e = CMGetArrayElementAt(a, 1, nullptr);
    EXPECT_TRUE(CMIsNullValue(e));  // new elements are null
    CMPIUint16 v = 7;
    EXPECT_EQ(CMSetArrayElementAt(a, 0, &v, CMPI_uint16).rc, CMPI_RC_OK);
    CMPIUint32 wide = 7;
    // An element must have the array's type exactly; a uint32 is refused even for a value that
    // would fit.
    EXPECT_EQ(CMSetArrayElementAt(a, 1, &wide, CMPI_uint32).rc, CMPI_RC_ERR_TYPE_MISMATCH);
    // Index 2 is past the end of a 2-element array, and both set and get report an out-of-range
    // index this way.
    EXPECT_EQ(CMSetArrayElementAt(a, 2, &v, CMPI_uint16).rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    CMGetArrayElementAt(a, 5, &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    EXPECT_EQ(CMGetArrayElementAt(a, 0, nullptr).value.uint16, 7);

    CMPIArray* s = CMNewArray(b, 1, CMPI_chars, nullptr);  // chars arrays hold strings
    EXPECT_EQ(CMSetArrayElementAt(s, 0, "x", CMPI_chars).rc, CMPI_RC_OK);
    EXPECT_EQ(CMGetArrayType(s, nullptr), CMPI_string);
    // Class is not a valid element type, so no array is made and rc says why.
    EXPECT_EQ(CMNewArray(b, 1, CMPI_class, &rc), nullptr);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_DATA_TYPE);
}

TEST_F(Broker, InstancesFilterPropertiesAndKeepPathKeysInStep) {
    CMPIObjectPath* op = CMNewObjectPath(b, "root/t", "C", nullptr);
    CMAddKey(op, "Id", "k1", CMPI_chars);
    CMPIInstance* i = CMNewInstance(b, op, nullptr);
    CMPIUint32 n = 3;
    CMSetProperty(i, "Before", &n, CMPI_uint32);
    const char* props[] = {"Wanted", nullptr};
    // Setting the filter removes "Before" at once, and later sets of properties not in the list
    // are ignored.
    ASSERT_EQ(CMSetPropertyFilter(i, props, nullptr).rc, CMPI_RC_OK);
    EXPECT_EQ(CMGetPropertyCount(i, nullptr), 0u);  // Before is dropped
    CMSetProperty(i, "Wanted", &n, CMPI_uint32);
    CMSetProperty(i, "Other", &n, CMPI_uint32);
    // Key properties of the path get through any filter.
    CMSetProperty(i, "Id", "k2", CMPI_chars);  // a key: always admitted
    // Only Wanted and Id are present.
    EXPECT_EQ(CMGetPropertyCount(i, nullptr), 2u);
    CMGetProperty(i, "Other", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);

    // Property names are matched without regard to case.
    CMPIData id = CMGetProperty(i, "id", &rc);
    ASSERT_EQ(rc.rc, CMPI_RC_OK);
    EXPECT_EQ(id.type, CMPI_string);  // CMPI_chars is stored as a string
    CMPIObjectPath* p = CMGetObjectPath(i, nullptr);
    CMPIData key = CMGetKey(p, "Id", nullptr);
    EXPECT_TRUE(CMIsKeyValue(key));
    // Setting the key property on the instance also changed the key in its object path from k1 to
    // k2.
    EXPECT_STREQ(CMGetCharsPtr(key.value.string, nullptr), "k2");
    EXPECT_STREQ(CMGetCharsPtr(CMObjectPathToString(p, nullptr), nullptr), "root/t:C.Id=\"k2\"");
}

TEST_F(Broker, TypeServicesAndMessages) {
    host.addSubclass("Sub", "Base");
    CMPIObjectPath* op = CMNewObjectPath(b, "ns", "Sub", nullptr);
    // Class ancestry is matched without regard to case.
    EXPECT_TRUE(CMClassPathIsA(b, op, "base", nullptr));
    EXPECT_FALSE(CMClassPathIsA(b, op, "Other", nullptr));
    EXPECT_TRUE(CDIsOfType(b, op, "CMPIObjectPath", nullptr));
    EXPECT_STREQ(CMGetCharsPtr(CDGetType(b, op, nullptr), nullptr), "CMPIObjectPath");
    EXPECT_STREQ(CMGetCharsPtr(CDToString(b, op, nullptr), nullptr), "ns:Sub");

    CMPIString* s = CMNewString(b, "str", nullptr);
    CMPIString* m =
        CMGetMessage(b, "ID1", "$0 of $1 at $2 ($3, $5)", &rc,
                     CMFmtArgs4(CMFmtSint(-1), CMFmtUint(2), CMFmtChars("c"), CMFmtString(s)));
    ASSERT_EQ(rc.rc, CMPI_RC_OK);
    // $n takes the nth argument; $5 has none and is left as it stands.
    EXPECT_STREQ(CMGetCharsPtr(m, nullptr), "-1 of 2 at c (str, $5)");
    CMLogMessage(b, CMPI_SEV_INFO, "TEST", "logged", nullptr);
    // The number in brackets is the severity value passed, CMPI_SEV_INFO.
    EXPECT_EQ(host.logMessages().back(), "log[2] TEST: logged");
}

TEST_F(Broker, ContextsArgsAndHandles) {
    CMPIArgs* args = CMNewArgs(b, nullptr);
    CMPISint64 big = -5;
    CMAddArg(args, "N", &big, CMPI_sint64);
    CMPIString* name = nullptr;
    CMPIData d = CMGetArgAt(args, 0, &name, nullptr);
    EXPECT_STREQ(CMGetCharsPtr(name, nullptr), "N");
    EXPECT_EQ(d.value.sint64, -5);
    // Only index 0 exists; index 1 gives NOT_FOUND.
    CMGetArgAt(args, 1, &name, &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);

    alignas(16) static char junk[256] = {};
    CMPIString* real = CMNewString(b, "x", nullptr);
    // Has the real function table but a handle the broker never made, so calls through it are
    // refused.
    CMPIString foreign{junk, real->ft};
    EXPECT_EQ(CMGetCharsPtr(&foreign, &rc), nullptr);  // not a broker object
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_HANDLE);
    CMPIUint8 bad = 0;
    // An argument of class type is refused.
    EXPECT_EQ(CMAddArg(args, "X", &bad, CMPI_class).rc, CMPI_RC_ERR_INVALID_DATA_TYPE);
}

TEST_F(Broker, ReleaseAndCloneOwnership) {
    const size_t before = Host::liveObjects();
    CMPIString* s = CMNewString(b, "a", nullptr);
    CMPIString* c = CMClone(s, nullptr);
    // The original and its clone are counted separately.
    EXPECT_EQ(Host::liveObjects(), before + 2);
    EXPECT_EQ(CMRelease(s).rc, CMPI_RC_OK);
    EXPECT_STREQ(CMGetCharsPtr(c, nullptr), "a");  // the clone is independent
    EXPECT_EQ(CMRelease(c).rc, CMPI_RC_OK);
    EXPECT_EQ(Host::liveObjects(), before);

    // Objects read out of another object belong to it.
    CMPIObjectPath* op = CMNewObjectPath(b, "ns", "C", nullptr);
    // Both getters return strings owned by op, so they add to the count without needing a release.
    CMGetClassName(op, nullptr);
    CMGetNameSpace(op, nullptr);
    EXPECT_EQ(Host::liveObjects(), before + 3);
    // Releasing op also frees the two strings read out of it.
    CMRelease(op);
    EXPECT_EQ(Host::liveObjects(), before);

    // Memory services: a mark releases what was made after it.
    CMNewString(b, "kept", nullptr);
    CMPIGcStat* mark = b->mft->mark(b, nullptr);
    CMNewString(b, "dropped", nullptr);
    void* mem = b->mft->cmpiMalloc(b, 16);
    // The realloc grows the memory block, and the memset shows all 4096 bytes can be written.
    mem = b->mft->cmpiRealloc(b, mem, 4096);
    std::memset(mem, 1, 4096);
    EXPECT_EQ(b->mft->release(b, mark).rc, CMPI_RC_OK);
    // Only "kept", made before the mark, survives; "dropped" and the raw memory go with the mark.
    EXPECT_EQ(Host::liveObjects(), before + 1);
}

// With a class repository, new instances start with the class's defaults
// (unless the host is told otherwise).
TEST(BrokerWithClasses, NewInstancesStartWithTheClassDefaults) {
    struct Classes : ClassRepository {
        ClassInfo thing{"Test_Thing", "", {{"Colour", Value::string("red")}}, {}};
        const ClassInfo* find(std::string_view name) const override {
            // Matches without regard to case, so the lowercase "test_thing" path below finds this
            // class.
            return equalsIgnoreCase(name, thing.name) ? &thing : nullptr;
        }
    } classes;
    HostOptions o;
    o.classes = &classes;
    for (bool defaults : {true, false}) {
        o.classDefaults = defaults;
        Host h(o);
        CMPIObjectPath* op = CMNewObjectPath(h.broker(), "ns", "test_thing", nullptr);
        CMPIStatus rc{CMPI_RC_OK, nullptr};
        CMPIData d = CMGetProperty(CMNewInstance(h.broker(), op, nullptr), "Colour", &rc);
        // With classDefaults on, the new instance has Colour as a string; with it off, reading
        // Colour does not give a string.
        EXPECT_EQ(rc.rc == CMPI_RC_OK && d.type == CMPI_string, defaults);
        if (defaults) {
            EXPECT_STREQ(CMGetCharsPtr(d.value.string, nullptr), "red");
        }
    }
}

}  // namespace
