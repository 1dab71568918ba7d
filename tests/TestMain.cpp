// The main() of every test program. Started by hand as build/bin/<name>, the
// program sets the environment its CTest registration gives it (tvrn_add_test
// writes it into tvrn_test_environment) and starts itself again before its
// own static initialisers run, since the loader reads its search path only
// at the start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

extern "C" const char tvrn_test_environment[];

// glibc hands the program's arguments to the functions it runs at start-up.
__attribute__((constructor(101))) static void enterTestEnvironment(int, char** argv, char**) {
    std::map<std::string, std::string> wanted;  // from "NAME=value;...", the last value of a name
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
    char self[4096];  // by its own path, so that the process keeps the program's name
    const ssize_t n = differs ? readlink("/proc/self/exe", self, sizeof(self) - 1) : 0;
    if (n > 0) {
        self[n] = '\0';
        execv(self, argv);
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
