// The provider glue generated with the schema: the method members and
// invoke tables.
#include <gtest/gtest.h>

#include "framework/Instance.h"
#include "providers/generated/TAVRIN_AlarmDevice_Methods.h"
#include "tests/schema/glue_table.h"

using namespace CPTA;

namespace {

// A method record whose meta data carries another name.
struct Renamed {
    Meta_Method meta;
    Instance* record;

    Renamed(const Meta_Method* m, const char* name) : meta(*m), record(create(m)) {
        meta.name = name;
        record->meta_class = reinterpret_cast<const Meta_Class*>(&meta);
    }
    ~Renamed() { destroy(record); }
};

struct Alarm_Provider : TAVRIN_AlarmDevice_Methods {
    uint16 requested = 0;
    Invoke_Method_Status SetAlarmState(const TAVRIN_AlarmDevice*,
                                       const Property<uint16>& RequestedAlarmState,
                                       Property<uint32>& return_value) {
        requested = RequestedAlarmState.value;
        return_value.set(0);
        return INVOKE_METHOD_OK;
    }
};

}  // namespace

// Every method of every module class reaches the default member, which
// declines; a name the class does not have is refused.
TEST(MethodGlue, EveryMethodReachesItsDefaultMember) {
    ASSERT_EQ(glue_table_size, 77u);
    for (size_t i = 0; i < glue_table_size; i++) {
        const Meta_Class* mc = glue_table[i].meta_class;
        SCOPED_TRACE(mc->name);
        Instance* self = create(mc, false);
        for (size_t j = 0; j < mc->num_meta_features; j++) {
            if (!(mc->meta_features[j]->flags & FLAG_METHOD))
                continue;
            auto m = reinterpret_cast<const Meta_Method*>(mc->meta_features[j]);
            Instance* record = create(m);
            EXPECT_EQ(glue_table[i].invoke(self, record), INVOKE_METHOD_UNSUPPORTED) << m->name;
            destroy(record);
            Renamed unknown(m, "NoSuchMethod");
            EXPECT_EQ(glue_table[i].invoke(self, unknown.record), -1);
        }
        destroy(self);
    }
}

TEST(MethodGlue, ProviderMembersReceiveTheParameterSlots) {
    auto self = create<TAVRIN_AlarmDevice>(false);
    Alarm_Provider alarm;
    auto set_state = &CIM_AlarmDevice_SetAlarmState_method::static_meta_class;
    // Method names are compared without regard to case.
    Renamed lower(set_state, "setalarmstate");
    auto record = static_cast<CIM_AlarmDevice_SetAlarmState_method*>(lower.record);
    record->RequestedAlarmState.set(3);
    EXPECT_EQ(TAVRIN_AlarmDevice_invoke_method(&alarm, self, record), INVOKE_METHOD_OK);
    EXPECT_EQ(alarm.requested, 3);
    EXPECT_FALSE(record->return_value.null);
    EXPECT_EQ(record->return_value.value, 0u);
    // Members the provider does not hide keep declining.
    Instance* reset = create(&CIM_LogicalDevice_Reset_method::static_meta_class);
    EXPECT_EQ(TAVRIN_AlarmDevice_invoke_method(&alarm, self, reset), INVOKE_METHOD_UNSUPPORTED);
    destroy(reset);
    destroy(self);
}
