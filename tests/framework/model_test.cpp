// The class and instance model, and Value with instance slots.
#include <gtest/gtest.h>

#include "framework/Instance.h"
#include "framework/Meta_Lookup.h"
#include "framework/Value.h"
#include "tests/framework/test_classes.h"

using namespace CPTA;

namespace {

// The class records are compared by address below, so each lookup must return the very record a
// class's static_meta_class names, not a copy.
const Meta_Class* const BASE = &Test_Base::static_meta_class;
const Meta_Class* const SUB = &Test_Sub::static_meta_class;
const Meta_Class* const OTHER = &Test_Other::static_meta_class;
const Meta_Class* const ASSOC = &Test_Assoc::static_meta_class;

// Sets both key properties of Test_Base; the instance comes back holding the reference from
// create, which the caller hands to a Ref, an association or unref.
Test_Base* make_base(const char* id, uint16 number) {
    Test_Base* b = create<Test_Base>(false);
    b->InstanceID.set(id);
    b->Number.set(number);
    return b;
}

// Name is Test_Other's only key, so this alone decides its key equality and model path.
Test_Other* make_other(const char* name) {
    Test_Other* o = create<Test_Other>(false);
    o->Name.set(name);
    return o;
}

// An association between b and o, taking over both references.
Test_Assoc* make_assoc(Test_Base* b, Test_Other* o) {
    // Either pointer may be null, as ReferenceKeys passes null for the base; the plain assignments
    // add no count, and releasing the association drops them later.
    Test_Assoc* a = create<Test_Assoc>(false);
    a->Antecedent = b;
    a->Dependent = o;
    return a;
}

}  // namespace

// Mixed-case names check that matching ignores case; a lookup from a class searches its ancestors
// and then the repository its record points to. is_subclass takes the ancestor first, and Instance
// counts as an ancestor of Test_Assoc, whose record names no superclass.
TEST(Meta, LookUpsIgnoreCaseAndFollowAncestry) {
    EXPECT_EQ(SUB, find_meta_class(&test_repository, "test_SUB"));
    EXPECT_EQ(BASE, find_meta_class(SUB, "TEST_BASE"));    // an ancestor
    EXPECT_EQ(OTHER, find_meta_class(SUB, "Test_Other"));  // the repository
    EXPECT_FALSE(is_subclass(OTHER, BASE));
    EXPECT_TRUE(is_subclass(&Instance::static_meta_class, ASSOC));

    // Reset is a method, so a lookup limited to FIND_PROPERTY misses it while find_method finds
    // it; "level" matches the Level parameter, and Note is a property, so find_reference gives
    // null.
    EXPECT_EQ(nullptr, find_feature(BASE, "reset", FIND_PROPERTY));
    const Meta_Method* reset = find_method(BASE, "RESET");
    EXPECT_EQ(&Test_Base_Reset_method::static_meta_class, reset);
    EXPECT_NE(nullptr, find_parameter(reset, "level"));
    EXPECT_EQ(nullptr, find_reference(ASSOC, "Note"));
    // A redeclared feature resolves to the subclass's record.
    EXPECT_NE(find_property(BASE, "Caption"), find_property(SUB, "caption"));
}

// A clone gets new instances for each reference and each non-null array element, keeps null
// elements null and shares string storage; later changes to the clone's nested data must then
// leave the original alone.
TEST(Instance, CloneIsDeep) {
    Ref<Test_Assoc> a(make_assoc(make_base("b1", 1), make_other("o1")));
    a->Members.value.append(make_other("m1"));
    a->Members.value.append(nullptr);
    a->Note.set("note");
    a->Note.null = true;  // null flags are copied as they are
    // The name space takes part in identical(), so it is set here to check that the clone carries
    // it over.
    a->__name_space = "root/test";
    a->Antecedent->Codes.value.append(9);

    Ref<Test_Assoc> c(clone(a.ptr()));
    ASSERT_TRUE(c);
    // identical() compares contents, not addresses, so the copy matches until its codes are
    // changed below.
    EXPECT_TRUE(identical(a.ptr(), c.ptr()));
    EXPECT_NE(a->Antecedent, c->Antecedent);
    EXPECT_NE(a->Members.value[0], c->Members.value[0]);
    EXPECT_EQ(nullptr, c->Members.value[1]);
    EXPECT_TRUE(c->Note.null);
    EXPECT_EQ(2u, a->Note.value.ref_count());  // strings are shared, not copied

    c->Antecedent->Codes.value.append(10);
    c->Members.value[0]->Name.value.append("x");
    EXPECT_EQ(1u, a->Antecedent->Codes.value.size());
    EXPECT_EQ("m1", a->Members.value[0]->Name.value);
    EXPECT_FALSE(identical(a.ptr(), c.ptr()));
}

TEST(Instance, ReleasingAnInstanceReleasesWhatItRefersTo) {
    Test_Other* shared = make_other("shared");
    ref(shared);  // one reference for the association, one kept here
    Test_Assoc* a = make_assoc(make_base("b", 1), shared);
    a->Members.value.append(make_other("m"));
    ref(shared);
    a->Members.value.append(shared);
    // Count trace: 1 from create, plus one ref for Dependent and one for the Members element,
    // giving 3.
    EXPECT_EQ(3u, shared->refs);

    unref(a);  // the last: releases the base, the members and shared twice
    EXPECT_EQ(1u, shared->refs);
    // The magic value still being intact shows shared was not freed by the association's release.
    EXPECT_EQ(INSTANCE_MAGIC, shared->magic);

    // destroy() frees at once, whatever the count.
    ref(shared);
    // The count is 2 here, yet destroy frees the instance; destroy and unref both accept null.
    destroy(shared);
    destroy(nullptr);
    unref(static_cast<Instance*>(nullptr));
}

// key_eq compares only the FLAG_KEY features, here InstanceID and Number, while identical() also
// compares the other features and the name space.
TEST(Compare, KeyEqualityAgainstFullEquality) {
    Ref<Test_Base> a(make_base("x", 1));
    Ref<Test_Base> b(make_base("x", 1));
    EXPECT_TRUE(identical(a.ptr(), b.ptr()));
    b->__name_space = "other";
    EXPECT_TRUE(key_eq(a.ptr(), b.ptr()));
    EXPECT_FALSE(identical(a.ptr(), b.ptr()));
    b->Number.value = 2;
    EXPECT_FALSE(key_eq(a.ptr(), b.ptr()));

    // A subclass instance with the same keys.
    Ref<Test_Sub> s(create<Test_Sub>(false));
    s->InstanceID.set("x");
    s->Number.set(2);
    // The keys come from the first argument's class; Test_Sub inherits InstanceID and Number, so
    // it matches a Test_Base with the same values.
    EXPECT_TRUE(key_eq(s.ptr(), b.ptr()));
    EXPECT_FALSE(identical(b.ptr(), s.ptr()));

    // Classes without the keys of the first never match.
    Ref<Test_Other> o(make_other("x"));
    EXPECT_FALSE(key_eq(a.ptr(), o.ptr()));

    // Keyless classes: all instances have the same (no) keys.
    Ref<Instance> k1(create(&Test_Keyless::static_meta_class, false));
    // The two instances are made with different create flags and are not identical, yet key_eq
    // holds because the class declares zero keys.
    Ref<Instance> k2(create(&Test_Keyless::static_meta_class, true));
    EXPECT_TRUE(key_eq(k1.ptr(), k2.ptr()));
    EXPECT_FALSE(identical(k1.ptr(), k2.ptr()));
}

// Antecedent and Dependent are FLAG_KEY references, so key_eq compares their targets by the
// targets' own keys. Two nulls match and one null does not. A non-key ElementName on the target
// breaks identical() but not key_eq.
TEST(Compare, ReferenceKeys) {
    Ref<Test_Assoc> a(make_assoc(nullptr, make_other("o")));
    Ref<Test_Assoc> b(make_assoc(nullptr, make_other("o")));
    EXPECT_TRUE(key_eq(a.ptr(), b.ptr()));  // both null

    b->Antecedent = make_base("b", 1);
    EXPECT_FALSE(key_eq(a.ptr(), b.ptr()));  // one null

    a->Antecedent = make_base("b", 1);
    a->Antecedent->ElementName.set("not a key");
    EXPECT_TRUE(key_eq(a.ptr(), b.ptr()));
    EXPECT_FALSE(identical(a.ptr(), b.ptr()));

    // Reference arrays are not keys but count for full equality.
    a->Antecedent->ElementName = b->Antecedent->ElementName;
    a->Members.value.append(make_other("m"));
    EXPECT_FALSE(identical(a.ptr(), b.ptr()));
    b->Members.value.append(make_other("m"));
    EXPECT_TRUE(identical(a.ptr(), b.ptr()));
}

// A path is the class name, then each key as Name=value, joined by commas in the order of the
// class's features array. Strings take double quotes, char16 single quotes, booleans true or
// false, reals six decimals, and datetimes their text form. Each call replaces the path rather
// than appending to it.
TEST(ModelPath, KeysInMetaDataOrder) {
    Ref<Test_Sub> s(create<Test_Sub>(true));
    s->InstanceID.set("abc");
    s->Number.set(7);
    String path;
    ASSERT_EQ(0, instance_to_model_path(s.ptr(), path));
    // Test_Sub's own name leads, even though its keys are inherited from Test_Base.
    EXPECT_EQ("Test_Sub.InstanceID=\"abc\",Number=7", path);

    Ref<Test_Typed> t(create<Test_Typed>(false));
    t->B.set(true);
    t->U8.set(200);
    t->S64.set(-5);
    t->C.set(char16('z'));
    // Datetime(1) prints as a one-microsecond interval, marked by ':000'.
    t->When.set(Datetime(1));
    t->R.set(1.5f);
    ASSERT_EQ(0, instance_to_model_path(t.ptr(), path));
    EXPECT_EQ("Test_Typed.B=true,U8=200,S64=-5,C='z',When=00000000000000.000001:000,R=1.500000",
              path);

    // Nested references are quoted and escaped.
    Ref<Test_Assoc> a(make_assoc(make_base("b1", 3), make_other("o1")));
    ASSERT_EQ(0, instance_to_model_path(a.ptr(), path));
    EXPECT_EQ(
        "Test_Assoc.Antecedent=\"Test_Base.InstanceID=\\\"b1\\\",Number=3\","
        "Dependent=\"Test_Other.Name=\\\"o1\\\"\"",
        path);
}

// Count trace per element: 1 from create and 1 from ref gives 2. set_value takes over one, so the
// count stays 2. The copy and the assignment each add one, giving 4, and leaving the block drops
// them back to 2. clear() releases the value's share, leaving 1 for unref.
TEST(Value, InstanceArraysOwnOneReferencePerElement) {
    Array<Instance*> arr;
    for (int i = 0; i < 3; i++) {
        Instance* o = make_other("x");
        ref(o);  // one kept here, one handed to the value
        arr.append(o);
    }
    Value v;
    v.set_value(arr);
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(2u, arr[i]->refs);
    {
        Value w(v);
        Value x;
        x = w;
        EXPECT_EQ(4u, arr[2]->refs);
    }
    v.clear();
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(1u, arr[i]->refs);
        unref(arr[i]);
    }

    // A single instance is handed over the same way.
    Test_Other* o = make_other("single");
    Value single;
    single.set_value(o);
    Instance* lent = nullptr;
    // get_value lends the pointer without counting, so refs stays 1 and the Value still releases
    // it when it goes out of scope.
    EXPECT_EQ(0, single.get_value(lent));
    EXPECT_EQ(o, lent);
    EXPECT_EQ(1u, o->refs);
}

// Value::get(instance, feature) writes the held value into that instance's slot, and Value::set
// reads the slot into the Value. A store whose instance is not of the reference's target class, or
// a subclass of it, returns -1 and leaves the slot as it was.
TEST(Value, StoringReferencesChecksTheClassAndCounts) {
    Ref<Test_Assoc> a(create<Test_Assoc>(false));
    const Meta_Feature* antecedent = find_feature(ASSOC, "Antecedent");
    const Meta_Feature* members = find_feature(ASSOC, "Members");

    Test_Other* wrong = make_other("wrong");
    Value v;
    v.set_value(static_cast<Instance*>(wrong));
    EXPECT_EQ(-1, v.get(a.ptr(), antecedent));
    EXPECT_EQ(nullptr, a->Antecedent);

    Test_Sub* sub = create<Test_Sub>(false);
    v.set_value(static_cast<Instance*>(sub));  // releases wrong
    EXPECT_EQ(0, v.get(a.ptr(), antecedent));  // a subclass is accepted
    EXPECT_EQ(sub, a->Antecedent);
    // 1 from create, which v took over, plus 1 for the Antecedent slot.
    EXPECT_EQ(2u, sub->refs);

    Test_Base* base = make_base("b", 1);
    Value w;
    w.set_value(static_cast<Instance*>(base));
    EXPECT_EQ(0, w.get(a.ptr(), antecedent));  // the old reference is released
    EXPECT_EQ(1u, sub->refs);
    EXPECT_EQ(2u, base->refs);

    Array<Test_Other*> others;
    others.append(make_other("m1"));
    others.append(make_other("m2"));
    Value m;
    // set_value takes over each element's single reference; storing into Members adds one per
    // element, giving 2.
    m.set_value(others);
    EXPECT_EQ(0, m.get(a.ptr(), members));
    EXPECT_EQ(2u, a->Members.value.size());
    EXPECT_EQ(2u, others[0]->refs);

    Array<Instance*> mixed;
    mixed.append(make_other("m3"));
    mixed.append(make_base("bad", 2));
    Value bad;
    bad.set_value(mixed);
    // The array is checked as a whole; one Test_Base element rejects it, and no element is stored.
    EXPECT_EQ(-1, bad.get(a.ptr(), members));
    EXPECT_EQ(others[0], a->Members.value[0]);  // unchanged

    Value r;
    EXPECT_EQ(0, r.set(a.ptr(), members));
    EXPECT_EQ(Value::INSTANCE_ARRAY, r.type());
    // Reading the slot into r adds one per element, giving 3; refilling r from the null Owner slot
    // releases them back to 2.
    EXPECT_EQ(3u, others[0]->refs);
    EXPECT_EQ(0, r.set(a.ptr(), find_feature(ASSOC, "Owner")));
    EXPECT_EQ(Value::INSTANCE, r.type());
    EXPECT_TRUE(r.null());
    EXPECT_EQ(2u, others[0]->refs);
}
