// The log: configuration, levels, line format, files and locking; traces
// and assertions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/Assert.h"
#include "framework/File_Lock.h"
#include "framework/Log.h"
#include "framework/Value.h"
#include "tests/framework/test_classes.h"

using namespace CPTA;

namespace {

// Each test gets its own home directory, and the log is closed around it so
// that the configuration is read afresh.
class Log_Test : public testing::Test {
protected:
    void SetUp() override {
        const char* home = getenv("HOME");
        _saved_home = home ? home : "";
        char tmpl[] = "/tmp/tvrn-log-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        _home = tmpl;
        // The log takes its configuration from $HOME/.cimplerc and writes under $HOME/.cimple, so
        // pointing HOME at a fresh temporary directory keeps each test away from the user's files
        // and from every other test.
        setenv("HOME", _home.c_str(), 1);
        close_log();
        log_enable(true);
    }

    void TearDown() override {
        close_log();
        log_enable(true);
        setenv("HOME", _saved_home.c_str(), 1);
        std::filesystem::remove_all(_home);
    }

    // The log is closed before the file is rewritten so the next message reads it again; the
    // unnamed stream is destroyed at the end of the statement, so the text is on disk before any
    // later message.
    void configure(const std::string& text) {
        close_log();
        std::ofstream(_home + "/.cimplerc") << text;
    }

    std::string dir() const { return _home + "/.cimple"; }

    bool exists(const std::string& path) const { return access(path.c_str(), F_OK) == 0; }

    // A missing messages file gives an empty vector, which is how the tests see that nothing was
    // written.
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::ifstream is(dir() + "/messages");
        for (std::string line; std::getline(is, line);)
            v.push_back(line);
        return v;
    }

    // Logs one message at each level and returns the level names written.
    std::string written_levels() {
        for (int level = LL_FATAL; level <= LL_DBG; level++)
            TVRN_LOG(Log_Level(level), "level %d", level);
        std::string names;
        for (const std::string& line : lines()) {
            // The stamp has spaces at offsets 10 and 19, so searching from 11 finds the one after
            // the time; in "dddd/dd/dd dd:dd:dd WARN: ..." the space is at 19, the colon at 24,
            // and substr(20, 4) yields "WARN".
            size_t space = line.find(' ', 11);
            size_t colon = line.find(':', space);
            names += line.substr(space + 1, colon - space - 1) + " ";
        }
        return names;
    }

    // Whether a line starts with its "YYYY/MM/DD hh:mm:ss " time stamp.
    static bool stamped(const std::string& line) {
        // Each 'd' must be a digit and every other character must match exactly; the 20-character
        // stamp is why message text is read from offset 20.
        const std::string shape = "dddd/dd/dd dd:dd:dd ";
        for (size_t i = 0; i < shape.size(); i++) {
            if (i >= line.size() || (shape[i] == 'd' ? !isdigit(static_cast<unsigned char>(line[i]))
                                                     : line[i] != shape[i]))
                return false;
        }
        return true;
    }

    std::string _home;

private:
    std::string _saved_home;
};

}  // namespace

// Without a valid configuration nothing is written; while logging is off,
// every message looks at the configuration again: a file that appears, or is
// rewritten at once with the same size, takes effect at the next message.
TEST_F(Log_Test, AChangedConfigurationIsSeenAtTheNextMessage) {
    // Three cases in turn: no HOME, no configuration file, then a level the log does not know.
    // None of them may create the log directory.
    unsetenv("HOME");
    TVRN_LOG(LL_FATAL, "no home");
    setenv("HOME", _home.c_str(), 1);
    TVRN_LOG(LL_FATAL, "no configuration yet");
    configure("LOG_LEVEL=VERBOSE\n");
    TVRN_LOG(LL_FATAL, "unknown level");
    TVRN_LOG(LL_FATAL, "unknown level again");
    EXPECT_FALSE(exists(dir()));

    // "LOG_LEVEL=VERBOSE\n" and this line are both 18 bytes long, so the file's size alone does
    // not show that it changed.
    std::ofstream(_home + "/.cimplerc") << "LOG_LEVEL=DBG    \n";  // same size
    TVRN_LOG(LL_DBG, "now configured");
    ASSERT_EQ(1u, lines().size());
    EXPECT_NE(std::string::npos, lines()[0].find("now configured"));
}

TEST_F(Log_Test, ConfigurationLines) {
    const struct {
        std::string config;
        const char* levels;
    } cases[] = {
        {"LOG_LEVEL=dbg\n", "FATAL ERR WARN INFO DBG "},
        {"LOG_LEVEL=WARN\n", "FATAL ERR WARN "},
        {"# LOG_LEVEL=DBG\nLOG_LEVEL=ERR\n", "FATAL ERR "},
        {"#LOG_LEVEL=DBG\n", ""},
        {"log_level=DBG\n", ""},
        {"  LOG_LEVEL=DBG\n", ""},
        {"LOG_LEVELS=DBG\n", ""},
        {"LOG_LEVEL\t =  \tinfo \t \n", "FATAL ERR WARN INFO "},
        {"\n   \n\nLOG_LEVEL=FATAL", "FATAL "},
        {"LOG_LEVEL=INFO\nLOG_LEVEL=DBG\n", "FATAL ERR WARN INFO "},
        {"LOG_LEVEL=VERBOSE\nLOG_LEVEL=DBG\n", ""},
        // Only the first 1023 characters of a line count; the rest is not a
        // line of its own.
        {"#" + std::string(1022, 'x') + "LOG_LEVEL=DBG\nLOG_LEVEL=ERR\n", "FATAL ERR "},
    };
    for (const auto& c : cases) {
        configure(c.config);
        // Removing the file means written_levels() sees only this case's lines.
        unlink((dir() + "/messages").c_str());
        EXPECT_EQ(c.levels, written_levels()) << c.config;
    }
}

TEST_F(Log_Test, LineFormat) {
    configure("LOG_LEVEL=DBG\n");
    TVRN_LOG(LL_WARN, "hello %d %s", 42, "world");
    // The macro records the line of its call, which is the line above this one.
    int line = __LINE__ - 1;
    std::vector<std::string> v = lines();
    ASSERT_EQ(1u, v.size());
    EXPECT_TRUE(stamped(v[0])) << v[0];
    EXPECT_EQ("WARN: log_test.cpp(" + std::to_string(line) + "): hello 42 world", v[0].substr(20));

    // An empty message still gets the level and the "file(line): " prefix, ending in a space.
    log(LL_ERR, "named.cpp", 7, "%s", "");
    EXPECT_EQ("ERR: named.cpp(7): ", lines()[1].substr(20));
    EXPECT_TRUE(exists(dir() + "/messages.lock"));

    // A trailing newline is not doubled.
    TVRN_LOG(LL_INFO, "one\n");
    TVRN_LOG(LL_INFO, "two");
    // The two earlier lines plus "one" and "two"; a doubled newline would add an empty line and
    // make five.
    EXPECT_EQ(4u, lines().size());
}

TEST_F(Log_Test, ConcurrentMessagesStayWhole) {
    configure("LOG_LEVEL=DBG\n");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; i++)
                TVRN_LOG(LL_DBG, "thread %d message %d %s", t, i, std::string(100, 'z').c_str());
        });
    }
    for (auto& th : threads)
        th.join();
    std::vector<std::string> v = lines();
    // 4 threads × 200 messages; if any two writes were interleaved, the count or the parse below
    // would fail.
    ASSERT_EQ(800u, v.size());
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : v) {
        int t = -1, i = -1, end = 0;
        char z[128] = "";
        ASSERT_TRUE(stamped(line)) << line;
        // %n stores how many characters were consumed, so line[20 + end] == 0 checks that nothing
        // follows the run of 100 'z's; %127s fits the 128-byte buffer.
        sscanf(line.c_str() + 20, "DBG: log_test.cpp(%*d): thread %d message %d %127s%n", &t, &i, z,
               &end);
        ASSERT_TRUE(std::string(z) == std::string(100, 'z') && line[20 + end] == 0) << line;
        seen.insert({t, i});
    }
    // 800 distinct (thread, message) pairs means no message was lost or written twice.
    EXPECT_EQ(800u, seen.size());
}

TEST_F(Log_Test, FileLock) {
    // A lock file in a directory that does not exist makes both lock() and unlock() return -1.
    File_Lock bad((_home + "/missing/dir/lock").c_str());
    EXPECT_EQ(-1, bad.lock());
    EXPECT_EQ(-1, bad.unlock());

    File_Lock lock((_home + "/lock").c_str());
    EXPECT_EQ(0, lock.lock());
    EXPECT_EQ(0, lock.unlock());
    struct stat st;
    ASSERT_EQ(0, stat((_home + "/lock").c_str(), &st));
    // The lock file is created readable and writable by its owner only.
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST(Assert, PrintsTheConditionAndAborts) {
    // The "threadsafe" style runs the dying statement in a fresh run of the test binary instead of
    // a plain fork, because earlier tests in this process started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression, so dots and parentheses are escaped; the expected
    // output is "file(line): func(): assert: condition".
    EXPECT_DEATH(__cimple_assert("file.cpp", 7, "func", "x == 1"),
                 "file\\.cpp\\(7\\): func\\(\\): assert: x == 1");
    int x = 2;
    // The macro passes the condition's source text, so the message shows "x == 1" and not its
    // value.
    EXPECT_DEATH(CPTA_ASSERT(x == 1), "assert: x == 1");
}
