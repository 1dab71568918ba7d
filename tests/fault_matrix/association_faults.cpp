// The fault matrix of the associations: associators and references of one
// object of every class of the module that has instances and is not an
// association, under every fault kind on every entry point they reach.
#include <gtest/gtest.h>

#include <string>

#include "tests/fault_matrix/Fault_Matrix.h"

namespace {

using namespace tvrnfault;
using tvrne2e::ObjectPath;
using tvrne2e::Result;

TEST(FaultMatrix, Associations) {
    // Each request runs every association provider of the module (hundreds of
    // library calls): logging at WARN, all the rules read, saves most of the
    // time, and a delay holds up only the first call.
    Module_Session& s = Module_Session::open("default", "WARN");
    ASSERT_TRUE(s.loaded());

    Matrix m;
    for (const tvrnhost::Registration& reg : s.host().registrations()) {
        if (!(reg.kinds & tvrnhost::kInstanceMI) || (reg.kinds & tvrnhost::kAssociationMI))
            continue;
        const Result<ObjectPath> names = s.enumerateNames(reg.className);
        if (names.items.empty())
            continue;
        const ObjectPath p = names.items.front();
        m.requests.push_back({"associators " + p.toString(),
                              [p](Module_Session& s) {
                                  Result<Instance> r = s.host().associators(p);
                                  return answerOf(r, r.items);
                              },
                              false});
        m.requests.push_back({"references " + p.toString(),
                              [p](Module_Session& s) {
                                  Result<Instance> r = s.host().references(p);
                                  return answerOf(r, r.items);
                              },
                              false});
    }
    ASSERT_FALSE(m.requests.empty());

    m.members = inventoryMembers();
    m.defaultMember = "*";
    m.delayedCalls = 1;
    expectGolden(run(s, m), TVRN_FAULT_MATRIX_DIR "/fault_matrix_associations.md");
}

}  // namespace
