// The main() of every test program, which runs with the environment its CTest
// registration gives it (tvrn_add_test writes it into tvrn_test_environment)
// also when started by hand as build/bin/<name>: a program whose environment
// differs sets it and starts itself again before any static initialiser of
// its own runs, since the loader reads its search path only at the start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

extern "C" const char tvrn_test_environment[];

namespace {

// glibc hands the program's arguments to the functions it runs at start-up.
__attribute__((constructor(101))) void enterTestEnvironment(int, char** argv, char**) {
    // "NAME=value;..."; a later value of a name replaces an earlier one.
    std::map<std::string, std::string> wanted;
    std::istringstream entries(tvrn_test_environment);
    for (std::string entry; std::getline(entries, entry, ';');)
        if (entry.find('=') != std::string::npos)
            wanted[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    bool differs = false;
    for (const auto& variable : wanted) {
        const char* now = std::getenv(variable.first.c_str());
        differs = differs || now == nullptr || variable.second != now;
        setenv(variable.first.c_str(), variable.second.c_str(), 1);
    }
    if (differs) {
        // By its own path, so that the process keeps the program's name.
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (n > 0) {
            self[n] = '\0';
            execv(self, argv);
        }
        std::perror("execv");
        std::_Exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
