// The fault matrix's machinery, shared by its request groups: the fault kinds
// of the simulator, what a request answered, how a faulted answer compares
// with the healthy one, and the run that faults every JSON entry point a
// group's requests reach with every kind, for every request that reaches it
// (found by recording each request's calls on the healthy host, not listed by
// hand).
//
// What must hold in every cell: no crash and no leak (the sanitizer build), a
// failed request carries a message, a delay changes nothing, and a request
// that answers with less or other data than the healthy host says so in the
// log at WARN or ERR. A fault may leave a request unchanged where it hits data
// the request does not deliver.
#ifndef TVRN_TESTS_FAULT_MATRIX_FAULT_MATRIX_H
#define TVRN_TESTS_FAULT_MATRIX_FAULT_MATRIX_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "simulator/SimControl.h"
#include "tests/e2e/Module_Session.h"

namespace tvrnfault {

using tvrne2e::Instance;
using tvrne2e::Module_Session;

struct Kind {
    tvrn_sim_fault_kind kind;
    const char* name;
};
extern const std::vector<Kind> kKinds;

// What one request answered: its status and what it delivered (instances by
// path, a method's printed result under "result", or whatever a group keys
// its delivery by).
struct Answer {
    int rc = 0;
    std::string message;
    std::map<std::string, std::string> instances;
};

Answer answerOf(const tvrnhost::Status& st, const std::vector<Instance>& items);

// One request of the matrix.
struct Request {
    std::string label;
    std::function<Answer(Module_Session&)> run;
    bool changesState;  // the simulator goes back to the fixture before each run
};

// Requests as tvrncli makes them. A method call's failure is printed as
// "tvrncli: CMPI_RC_... (<rc>): <message>"; its output otherwise is the
// answer's "result".
Request enumeration(const std::string& className);
Request get(const tvrnhost::ObjectPath& path);
Request cliRequest(const std::string& commandLine, bool changesState);

// The worst level among the log lines since the mark: "ERR", "WARN" or "".
std::string worstLevel(const Module_Session& s);
// How an outcome names that level: " + ERR", " + WARN" or ", nothing logged".
std::string logged(const std::string& level);

// The outcome of a faulted request against the healthy answer: "OK,
// unchanged", "NOT_FOUND + ERR", "FAILED + message", "OK, objects skipped +
// WARN", ...
std::string classify(const Answer& healthy, const Answer& got, const std::string& level);

struct Matrix {
    std::vector<Request> requests;
    // The member a member fault drops or mistypes, by entry point; an entry
    // point not listed gets `defaultMember` ("" : none, a test failure).
    std::map<std::string, std::string> members;
    std::string defaultMember;
    // How many calls of the entry point a delay holds up; 0: every one.
    int delayedCalls = 0;
    // The outcome of one faulted request; classify() unless set.
    std::function<std::string(const Answer& healthy, const Answer& got, const std::string& level)>
        outcome;
    // A group's own rule on the outcome of each faulted request, if any.
    std::function<void(const std::string& entry, const Kind& kind, const std::string& outcome)>
        expect;
    // Entry points also faulted from a later call of each request on, in a
    // row of their own ("<entry> after <n> calls"): the calls a request makes
    // once an earlier one succeeded (bringing an element back online).
    std::map<std::string, int> laterCalls;
};

// The member a member fault drops or mistypes in the inventory's answers.
const std::map<std::string, std::string>& inventoryMembers();

// Runs the matrix on the loaded session and returns its table (entry point
// with the count of requests that reach it x fault kind -> the outcomes
// seen), checking the rules above with gtest assertions, and that every
// request answers as before once the faults are gone.
std::string run(Module_Session& s, const Matrix& matrix);

// Compares the table with the golden file `path`; TVRN_GOLDEN_UPDATE=1
// rewrites it, and TVRN_FAULT_MATRIX_OUT=<dir> also writes it there under the
// golden's file name.
void expectGolden(const std::string& table, const std::string& path);

}  // namespace tvrnfault

#endif
