// Every JSON-RPC method of the management tunnel with a request that succeeds
// on the simulator's built-in host (the table is methods.txt): the
// dispatcher's tests check what each sends to the library, the fault matrix
// faults what each reaches.
#ifndef TVRN_TESTS_RPC_METHOD_CASES_H
#define TVRN_TESTS_RPC_METHOD_CASES_H

#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/Table_Rows.h"

namespace tvrnrpc {

// Keys of the simulator's built-in host.
inline const std::pair<const char*, const char*> kKeys[] = {
    {"$A1", "20:00:00:05:1e:0a:0b:0c"},  // FC HBA
    {"$P1", "10:00:00:05:1e:0a:0b:0c"},  // its first port
    {"$P2", "10:00:00:05:1e:0a:0b:0d"},  // its second port
    {"$V1", "24:00:00:05:1e:0a:0b:0c"},  // a virtual port of $P1
    {"$R1", "50:05:07:68:01:10:f0:0d"},  // a disk seen through $P1
    {"$CNA", "00:05:1e:8a:4b:00"},       // the CNA
    {"$F1", "10:00:00:05:1e:8a:4b:01"},  // its first FCoE port
    {"$E1", "00:05:1e:8a:4b:01"},        // its first Ethernet port
};

inline std::string withKeys(std::string text) {
    for (const auto& k : kKeys)
        for (size_t at; (at = text.find(k.first)) != std::string::npos;)
            text.replace(at, std::string(k.first).size(), k.second);
    return text;
}

struct Method_Case {
    const char* method;
    const char* params;
    const char* entry;    // the first entry point called
    const char* request;  // null: the params themselves
};

inline std::ostream& operator<<(std::ostream& os, const Method_Case& c) {
    return os << c.method;
}

// The rows of methods.txt; they live as long as the program.
inline std::vector<Method_Case> methodCases() {
    static std::deque<std::string> texts;
    auto keep = [](const std::string& text) { return texts.emplace_back(text).c_str(); };
    std::vector<Method_Case> cases;
    for (std::vector<std::string> cells : tvrntest::tableRows(TVRN_TESTS_DIR "/rpc/methods.txt")) {
        cells.resize(4);
        cases.push_back({keep(cells[0]), keep(cells[1]), keep(cells[2]),
                         cells[3].empty() ? nullptr : keep(cells[3])});
    }
    return cases;
}

inline const std::vector<Method_Case> kMethods = methodCases();

}  // namespace tvrnrpc

#endif
