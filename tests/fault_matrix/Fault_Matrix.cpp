/*
 * Builds a table of how the module answers when the adapter-library simulator injects each kind of
 * fault into each entry point that takes faults, and checks the table against a golden file. run
 * first takes a healthy answer for every request while recording which entry points each request
 * calls and how many times. For each such entry point and fault kind, it then reruns every request
 * that reaches it with the fault set, and classifies the answer against the healthy one and the
 * worst log level. Finally it reruns every request without faults. Requests that change state
 * reopen the default session before and after each run.
 */
#include "tests/fault_matrix/Fault_Matrix.h"

#include <gtest/gtest.h>

#include <cmpidt.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace tvrnfault {

// The table's columns, in this order; each name is a column heading.
const std::vector<Kind> kKinds = {
    {TVRN_SIM_FAULT_NULL_ANSWER, "null"},
    {TVRN_SIM_FAULT_ERROR_OBJECT, "error object"},
    {TVRN_SIM_FAULT_HBA_AGENT_ERROR, "HbaAgentError"},
    {TVRN_SIM_FAULT_STD_EXCEPTION, "std::exception"},
    {TVRN_SIM_FAULT_NON_STANDARD, "non-standard throw"},
    {TVRN_SIM_FAULT_DROP_MEMBER, "dropped member"},
    {TVRN_SIM_FAULT_WRONG_TYPE, "wrong member type"},
    {TVRN_SIM_FAULT_DELAY, "delay"},
};

// Instances are keyed by their path text, so the comparison ignores enumeration order; instances
// with the same path collapse to the last one.
Answer answerOf(const tvrnhost::Status& st, const std::vector<Instance>& items) {
    Answer a;
    a.rc = st.rc;
    a.message = st.msg;
    for (const Instance& i : items)
        a.instances[i.path().toString()] = i.toString();
    return a;
}

Request enumeration(const std::string& className) {
    return {"ei " + className,
            [className](Module_Session& s) {
                tvrne2e::Result<Instance> r = s.enumerate(className);
                return answerOf(r, r.items);
            },
            false};
}

Request get(const tvrnhost::ObjectPath& path) {
    return {"gi " + path.toString(),
            [path](Module_Session& s) {
                tvrnhost::InstanceResult r = s.get(path);
                // A failed get contributes no instances, so only rc and message distinguish it.
                return answerOf(
                    r, r.ok() ? std::vector<Instance>{r.instance} : std::vector<Instance>{});
            },
            false};
}

Request cliRequest(const std::string& commandLine, bool changesState) {
    return {commandLine,
            [commandLine](Module_Session& s) {
                int status = 0;
                const std::string out = s.cli(commandLine, &status);
                Answer a;
                const std::string failed = "tvrncli: CMPI_RC_";
                // A failure line gives rc as the number after " (" and the message as the text
                // from three bytes past the closing ")": "tvrncli: CMPI_RC_X (6): no such" gives
                // rc 6 and message "no such". Any other output becomes a single pseudo-instance
                // "result", so the whole printed text is compared. The exit status is not used.
                if (out.rfind(failed, 0) == 0) {
                    const size_t open = out.find(" ("), close = out.find(")", open);
                    a.rc = std::atoi(out.c_str() + open + 2);
                    if (close + 3 < out.size())
                        a.message = out.substr(close + 3);
                } else {
                    a.instances["result"] = out;
                }
                return a;
            },
            changesState};
}

// A line reads "<time> <LEVEL>: <file>(<line>): <text>".
std::string worstLevel(const Module_Session& s) {
    // An ERR line ends the scan at once as the worst level; WARN is only remembered; other levels
    // give "".
    bool warn = false;
    for (const std::string& line : s.logLines()) {
        if (line.find(" ERR: ") != std::string::npos)
            return "ERR";
        if (line.find(" WARN: ") != std::string::npos)
            warn = true;
    }
    return warn ? "WARN" : "";
}

std::string logged(const std::string& level) {
    return level.empty() ? ", nothing logged" : " + " + level;
}

// Checked in order: identical answer, NOT_FOUND, any other non-zero rc, then a successful but
// different answer. lost means a healthy path is missing; changed means a differing text or an
// extra path. Healthy {A,B} against got {A} with A equal gives "OK, objects skipped" plus the log
// level.
std::string classify(const Answer& healthy, const Answer& got, const std::string& level) {
    if (got.rc == healthy.rc && got.instances == healthy.instances)
        return "OK, unchanged";
    if (got.rc == CMPI_RC_ERR_NOT_FOUND)
        return "NOT_FOUND" + logged(level);
    if (got.rc != 0)
        return got.message.empty() ? "FAILED, no message" : "FAILED + message";
    bool lost = false, changed = false;
    for (const auto& h : healthy.instances) {
        auto g = got.instances.find(h.first);
        if (g == got.instances.end())
            lost = true;
        else if (g->second != h.second)
            changed = true;
    }
    for (const auto& g : got.instances)
        if (healthy.instances.count(g.first) == 0)
            changed = true;
    // Any difference in a method result (cliRequest's "result" key) counts as one case, whatever
    // lost or changed say.
    if (healthy.instances.count("result") != 0)
        return "OK, method result changed" + logged(level);
    std::string what = lost && changed ? "objects skipped, properties changed"
                       : lost          ? "objects skipped"
                                       : "properties changed";
    return "OK, " + what + logged(level);
}

// The one the module reads first from the entry point's answer.
const std::map<std::string, std::string>& inventoryMembers() {
    // Built once on first use and shared by every caller.
    static const std::map<std::string, std::string> members = {
        {"getAllAdaptersIndexString", "indexStrings"},
        {"getHbaByWwn", "hbaData"},
        {"getFlashInfo", "flashStatus"},
        {"getFcPhyPortIndicesByAdapter", "indexStrings"},
        {"getEthPhyPortIndicesByAdapter", "indexStrings"},
        {"getPortByWwn", "wwn"},
        {"getDynamicPortStatistics", "0.value"},
        {"getAllRemotePorts", "0.remotePortWwn"},
        {"getCompleteRemotePort", "deviceData"},
        {"getEthPortByEthMac", "ethData"},
        {"getOpticsSFP", "serialNo"},
        {"getAdapterIdByPort", "adapterId"},
        {"getAdapterId", "adapterId"},
        {"getHost", "result"},
        {"setPortByWwn", "port"},
        {"adapterUpdateFlash", "status"},
    };
    return members;
}

namespace {

// The set is sorted and unique, so a cell lists each distinct outcome once, in alphabetical order,
// separated by "; ".
std::string joined(const std::set<std::string>& outcomes) {
    std::string out;
    for (const std::string& o : outcomes)
        out += (out.empty() ? "" : "; ") + o;
    return out;
}

// A missing file reads as empty text, so the golden comparison fails instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream is(path);
    std::stringstream text;
    text << is.rdbuf();
    return text.str();
}

}  // namespace

std::string run(Module_Session& s, const Matrix& matrix) {
    const std::vector<Request>& requests = matrix.requests;
    // The matrix's own outcome function, when set, replaces classify.
    const auto outcomeOf = matrix.outcome ? matrix.outcome : classify;

    std::vector<Answer> healthy;
    std::map<std::string, std::map<size_t, size_t>> reachedBy;  // entry -> request -> calls
    for (size_t i = 0; i < requests.size(); i++) {
        // Reopening both before and after the run keeps a state-changing request from affecting
        // the healthy answers of the others.
        if (requests[i].changesState)
            Module_Session::open();
        s.clearRecording();
        healthy.push_back(requests[i].run(s));
        EXPECT_EQ(healthy.back().rc, 0) << requests[i].label << ": " << healthy.back().message;
        // Per-request call counts let row() pick only the requests that make call skip + 1 of an
        // entry point.
        for (const std::string& e : s.recordedEntries())
            reachedBy[e][i]++;
        if (requests[i].changesState)
            Module_Session::open();
    }

    std::ostringstream table;
    table << "| entry point (requests) |";
    for (const Kind& k : kKinds)
        table << " " << k.name << " |";
    table << "\n|---|";
    for (size_t i = 0; i < kKinds.size(); i++)
        table << "---|";
    table << "\n";

    // One row: the entry point faulted from its call skip + 1 on, in every
    // request that makes that many calls of it.
    auto row = [&](const std::string& e, int skip) {
        std::vector<size_t> reaching;
        // With skip 1, only requests that call the entry point at least twice are kept; an entry
        // point reached by none gets no row.
        for (const auto& calls : reachedBy[e])
            if (calls.second > size_t(skip))
                reaching.push_back(calls.first);
        if (reaching.empty())
            return;
        table << "| " << e;
        if (skip > 0)
            table << " after " << skip << (skip == 1 ? " call" : " calls");
        table << " (" << reaching.size() << ") |";
        for (const Kind& k : kKinds) {
            std::string text = "injected fault";
            // These two kinds take a member name as their text, not a message; with no name the
            // cell stays empty and the test fails.
            if (k.kind == TVRN_SIM_FAULT_DROP_MEMBER || k.kind == TVRN_SIM_FAULT_WRONG_TYPE) {
                auto m = matrix.members.find(e);
                text = m != matrix.members.end() ? m->second : matrix.defaultMember;
                if (text.empty()) {
                    ADD_FAILURE() << e << ": no member to fault";
                    table << " |";
                    continue;
                }
            }
            std::set<std::string> outcomes;
            for (size_t i : reaching) {
                const Request& r = requests[i];
                SCOPED_TRACE(e + " / " + k.name + " / " + r.label);
                if (r.changesState)
                    Module_Session::open();
                const bool delay = k.kind == TVRN_SIM_FAULT_DELAY;
                EXPECT_EQ(
                    tvrn_sim_set_fault_after(e.c_str(), nullptr, int(k.kind), delay ? 1 : 7,
                                             text.c_str(), skip, delay ? matrix.delayedCalls : 0),
                    0);
                // Marking the log first lets worstLevel see only the lines this faulted run wrote.
                s.markLog();
                const Answer got = r.run(s);
                // Faults are cleared before the reopen and the next request, so those run healthy.
                tvrn_sim_clear_faults();
                const std::string outcome = outcomeOf(healthy[i], got, worstLevel(s));
                if (r.changesState)
                    Module_Session::open();
                outcomes.insert(outcome);
                // Every injected fault must surface either as an error with a message or as a
                // logged warning or error.
                EXPECT_NE(outcome, "FAILED, no message");
                EXPECT_EQ(outcome.find("nothing logged"), std::string::npos) << outcome;
                if (delay) {
                    // A delayed answer must still be identical to the healthy one.
                    EXPECT_EQ(outcome, "OK, unchanged");
                }
                if (matrix.expect)
                    matrix.expect(e, k, outcome);
            }
            table << " " << joined(outcomes) << " |";
        }
        table << "\n";
    };
    // reachedBy is an ordered map, so rows appear sorted by entry-point name.
    for (const auto& entry : reachedBy) {
        const std::string& e = entry.first;
        // Only JSON entry points take faults; the others are start-up calls.
        if (!s.fault(e, "", TVRN_SIM_FAULT_NULL_ANSWER)) {
            tvrn_sim_clear_faults();
            continue;
        }
        tvrn_sim_clear_faults();
        row(e, 0);
        // laterCalls adds a second row for this entry point, faulted from a later call on.
        auto later = matrix.laterCalls.find(e);
        if (later != matrix.laterCalls.end())
            row(e, later->second);
    }

    // Healthy again: every request answers as before.
    for (size_t i = 0; i < requests.size(); i++) {
        // This final healthy pass shows that the injected faults left no lasting change.
        if (requests[i].changesState)
            Module_Session::open();
        const Answer again = requests[i].run(s);
        EXPECT_EQ(again.rc, healthy[i].rc) << requests[i].label;
        EXPECT_EQ(again.instances, healthy[i].instances) << requests[i].label;
    }
    return table.str();
}

void expectGolden(const std::string& table, const std::string& path) {
    // A path without '/' gives rfind npos, and npos + 1 wraps to 0, so the whole path becomes the
    // name.
    const std::string name = path.substr(path.rfind('/') + 1);
    if (const char* out = std::getenv("TVRN_FAULT_MATRIX_OUT"))
        std::ofstream(std::string(out) + "/" + name) << table;
    const char* update = std::getenv("TVRN_GOLDEN_UPDATE");
    // With TVRN_GOLDEN_UPDATE=1 the golden file is rewritten before the comparison, so the
    // comparison then passes.
    if (update != nullptr && std::string(update) == "1")
        std::ofstream(path) << table;
    EXPECT_EQ(readFile(path), table)
        << "the outcomes changed; TVRN_GOLDEN_UPDATE=1 rewrites " << path;
}

}  // namespace tvrnfault
