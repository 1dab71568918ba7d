// The fault matrix of the associations: associators and references of one
// object of every class of the module that has instances and is not an
// association, under every fault kind on every entry point they reach.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/fault_matrix/Fault_Matrix.h"

namespace {

using namespace tvrnfault;
using tvrne2e::ObjectPath;
using tvrne2e::Result;

// A sanitizer build, five times slower, takes the object of every fifth class
// and checks the rules without the table: the memory checks need each way
// through the association providers, and every request runs all of them.
constexpr size_t kStride = tvrne2e::kSanitizedBuild ? 5 : 1;

TEST(FaultMatrix, Associations) {
    // Each request runs every association provider of the module (hundreds of
    // library calls): logging at WARN, all the rules read, saves most of the
    // time, and a delay holds up only the first call.
    Module_Session& s = Module_Session::open("default", "WARN");
    ASSERT_TRUE(s.loaded());

    Matrix m;
    size_t classes = 0;
    for (const tvrnhost::Registration& reg : s.host().registrations()) {
        if (!(reg.kinds & tvrnhost::kInstanceMI) || (reg.kinds & tvrnhost::kAssociationMI))
            continue;
        const Result<ObjectPath> names = s.enumerateNames(reg.className);
        if (names.items.empty() || classes++ % kStride != 0)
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
    const std::string table = run(s, m);
    if (kStride == 1)
        expectGolden(table, TVRN_FAULT_MATRIX_DIR "/fault_matrix_associations.md");
}

}  // namespace
