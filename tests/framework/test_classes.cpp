/*
 * Builds the static metadata for the hand-written test classes. Each slot gets a property or
 * reference record. Each class gets a features array that lists inherited records in slot order,
 * and a parallel locals array that marks the entries the class declares itself. In every class the
 * FLAG_KEY features lead the array, and their count is the CLASS macro's last argument. The class
 * records are then gathered into test_repository, which the lookups fall back to. All records
 * refer to each other by address, so they are all constant statics.
 */
#include "tests/framework/test_classes.h"

// The class types derive from Instance and add members.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace CPTA {

namespace {

// The features arrays hold these casts, so each concrete record must begin with the same fields as
// the base record it is viewed as.
#define MV(x) reinterpret_cast<const Meta_Value*>(&(x))
#define MF(x) reinterpret_cast<const Meta_Feature*>(&(x))

// Token pasting names the record CLS_NAME, for example Test_Base_Caption. SUB is 0 for a scalar
// and -1 for an array, as Codes shows. The slot offset lets generic code reach the field in any
// instance, and DEF points to the default or is null.
#define PROP(CLS, NAME, TYPE, SUB, FLAGS, DEF)                                                     \
    const Meta_Property CLS##_##NAME = {0,   FLAG_PROPERTY | (FLAGS),     #NAME, nullptr, 0, TYPE, \
                                        SUB, CPTA_SLOT_OFFSET(CLS, NAME), DEF}

// Like PROP but with no type tag or default; the target's class record is what stored instances
// are checked against, subclasses included.
#define REF(CLS, NAME, SUB, FLAGS, TARGET)                           \
    const Meta_Reference CLS##_##NAME = {0,                          \
                                         FLAG_REFERENCE | (FLAGS),   \
                                         #NAME,                      \
                                         nullptr,                    \
                                         0,                          \
                                         SUB,                        \
                                         &TARGET::static_meta_class, \
                                         CPTA_SLOT_OFFSET(CLS, NAME)}

// The feature count is derived from the array's byte size, so the features and locals arrays must
// stay the same length. The repository pointer is what lets a lookup started from a class find
// unrelated classes.
#define CLASS(CLS, FLAGS, SUPER, NUM_KEYS)                                             \
    const Meta_Class CLS::static_meta_class = {0,                                      \
                                               FLAGS,                                  \
                                               #CLS,                                   \
                                               nullptr,                                \
                                               0,                                      \
                                               CLS##_features,                         \
                                               sizeof(CLS##_features) / sizeof(void*), \
                                               sizeof(CLS),                            \
                                               CLS##_locals,                           \
                                               SUPER,                                  \
                                               NUM_KEYS,                               \
                                               &test_repository}

// Defaults.
const Meta_Value_Scalar<const char*> _caption = {"hello"};
// Test_Sub's own default for its redeclared Caption.
const Meta_Value_Scalar<const char*> _sub_caption = {"sub"};

// Test_Base and its method.
PROP(Test_Base, InstanceID, STRING, 0, FLAG_KEY, nullptr);
PROP(Test_Base, Number, UINT16, 0, FLAG_KEY, nullptr);
PROP(Test_Base, ElementName, STRING, 0, 0, nullptr);
PROP(Test_Base, Caption, STRING, 0, 0, MV(_caption));
// SUB of -1 marks Codes as an array of uint16.
PROP(Test_Base, Codes, UINT16, -1, 0, nullptr);

PROP(Test_Base_Reset_method, Level, UINT16, 0, FLAG_IN, nullptr);
PROP(Test_Base_Reset_method, return_value, UINT32, 0, FLAG_OUT, nullptr);

// The method's parameters: Level going in and return_value coming out; the method record below
// counts 2 of them and gives UINT32 as its return type.
const Meta_Feature* const Test_Base_Reset_method_features[] = {
    MF(Test_Base_Reset_method_Level),
    MF(Test_Base_Reset_method_return_value),
};

}  // namespace

// Defined outside the anonymous namespace because it is a static member declared in the header;
// Test_Base's features list includes it, so find_method finds it there.
const Meta_Method Test_Base_Reset_method::static_meta_class = {
    0,       FLAG_METHOD,
    "Reset", nullptr,
    0,       Test_Base_Reset_method_features,
    2,       sizeof(Test_Base_Reset_method),
    UINT32};

namespace {

const Meta_Feature* const Test_Base_features[] = {
    MF(Test_Base_InstanceID), MF(Test_Base_Number), MF(Test_Base_ElementName),
    MF(Test_Base_Caption),    MF(Test_Base_Codes),  MF(Test_Base_Reset_method::static_meta_class),
};
// All six entries are Test_Base's own, since it has no superclass.
const bool Test_Base_locals[] = {true, true, true, true, true, true};

// Test_Sub redeclares Caption with its own default.
PROP(Test_Sub, Caption, STRING, 0, 0, MV(_sub_caption));

// Reuses Test_Base's records in the same positions except Caption, which is why the two classes'
// Caption lookups return different records.
const Meta_Feature* const Test_Sub_features[] = {
    MF(Test_Base_InstanceID), MF(Test_Base_Number), MF(Test_Base_ElementName),
    MF(Test_Sub_Caption),     MF(Test_Base_Codes),  MF(Test_Base_Reset_method::static_meta_class),
};
// Only the redeclared Caption is marked as local.
const bool Test_Sub_locals[] = {false, false, false, true, false, false};

PROP(Test_Other, Name, STRING, 0, FLAG_KEY, nullptr);
const Meta_Feature* const Test_Other_features[] = {MF(Test_Other_Name)};
const bool Test_Other_locals[] = {true};

// Both keys are references, so comparing associations compares the referenced instances' keys;
// Members has SUB -1 for an array.
REF(Test_Assoc, Antecedent, 0, FLAG_KEY, Test_Base);
REF(Test_Assoc, Dependent, 0, FLAG_KEY, Test_Other);
REF(Test_Assoc, Owner, 0, 0, Test_Other);
REF(Test_Assoc, Members, -1, 0, Test_Other);
PROP(Test_Assoc, Note, STRING, 0, 0, nullptr);
const Meta_Feature* const Test_Assoc_features[] = {MF(Test_Assoc_Antecedent),
                                                   MF(Test_Assoc_Dependent), MF(Test_Assoc_Owner),
                                                   MF(Test_Assoc_Members), MF(Test_Assoc_Note)};
const bool Test_Assoc_locals[] = {true, true, true, true, true};

// One key of each scalar type, in the order the model path prints them.
PROP(Test_Typed, B, BOOLEAN, 0, FLAG_KEY, nullptr);
PROP(Test_Typed, U8, UINT8, 0, FLAG_KEY, nullptr);
PROP(Test_Typed, S64, SINT64, 0, FLAG_KEY, nullptr);
PROP(Test_Typed, C, CHAR16, 0, FLAG_KEY, nullptr);
PROP(Test_Typed, When, DATETIME, 0, FLAG_KEY, nullptr);
PROP(Test_Typed, R, REAL32, 0, FLAG_KEY, nullptr);
const Meta_Feature* const Test_Typed_features[] = {MF(Test_Typed_B),    MF(Test_Typed_U8),
                                                   MF(Test_Typed_S64),  MF(Test_Typed_C),
                                                   MF(Test_Typed_When), MF(Test_Typed_R)};
const bool Test_Typed_locals[] = {true, true, true, true, true, true};

PROP(Test_Keyless, Text, STRING, 0, 0, nullptr);
const Meta_Feature* const Test_Keyless_features[] = {MF(Test_Keyless_Text)};
const bool Test_Keyless_locals[] = {true};

}  // namespace

CLASS(Test_Base, FLAG_CLASS, nullptr, 2);
// Only Test_Sub names a superclass.
CLASS(Test_Sub, FLAG_CLASS, &Test_Base::static_meta_class, 2);
CLASS(Test_Other, FLAG_CLASS, nullptr, 1);
CLASS(Test_Assoc, FLAG_ASSOCIATION, nullptr, 2);
CLASS(Test_Typed, FLAG_CLASS, nullptr, 6);
CLASS(Test_Keyless, FLAG_CLASS, nullptr, 0);

namespace {

const Meta_Class* const _test_classes[] = {
    &Test_Base::static_meta_class,  &Test_Sub::static_meta_class,
    &Test_Other::static_meta_class, &Test_Assoc::static_meta_class,
    &Test_Typed::static_meta_class, &Test_Keyless::static_meta_class,
};

}  // namespace

// The count 6 must match the number of class records listed.
const Meta_Repository test_repository = {_test_classes, 6};

}  // namespace CPTA
