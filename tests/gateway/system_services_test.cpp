/*
 * Tests of ProviderUtil's system services: how the log callback maps levels and handles its text,
 * a UTF-8 lead-byte check, finding a running process by name in a /proc-shaped table, and looking
 * up an Ethernet device name through an inventory hook. The process tests use two tables: one
 * built in a scratch directory by fakeProcess, and the machine's own table with a spawned child.
 * The log tests call mark() on LogCapture before logging and then check what it has. The hook test
 * installs its hook and clears it at the end, so later tests start without one.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "gateway/ProviderUtil.h"
#include "tests/gateway/TestSupport.h"

// Passed to posix_spawn so the child gets this process's environment.
extern char** environ;

using namespace CPTA;
using gwtest::LogCapture;
using gwtest::ScratchDir;
using gwtest::writeFile;

namespace {

TEST(LogCallback, LevelsMapAndTheTextIsNotAFormat) {
    LogCapture& log = LogCapture::get();
    log.mark();
    // The label expected for levels 0 to 6, indexed by level.
    const char* const levels[] = {"DBG", "DBG", "INFO", "WARN", "ERR", "INFO", "DBG"};
    for (int level = 0; level <= 6; level++)
        ProviderUtil::logMsg(level, "lib.c", level, "text %s %n");
    for (int level = 0; level <= 6; level++)
        EXPECT_TRUE(log.has(levels[level], "lib.c:" + std::to_string(level) + " text %s %n"))
            << level;

    // The 40-character location is cut to 31 characters, so even ":123456 " is lost and the
    // message follows the f's directly.
    ProviderUtil::logMsg(4, std::string(40, 'f').c_str(), 123456, "message");  // location cut to 31
    EXPECT_TRUE(log.has("ERR", std::string(31, 'f') + "message"));
    // A null file prints as empty and a null message adds nothing, leaving just ":7 ".
    ProviderUtil::logMsg(4, nullptr, 7, nullptr);
    EXPECT_TRUE(log.has("ERR", ":7 "));
}

TEST(SmallHelpers, Utf8Lead) {
    // Only the lead byte is judged: "\xf4" alone passes although no continuation bytes follow.
    for (const char* good : {"\x7f", "\xc2\xa9", "\xf4"})
        EXPECT_TRUE(ProviderUtil::valid_UTF_string(good)) << good;
    // A bare continuation byte (0x80), 0xc1 and anything above 0xf4 are refused, and so is a null
    // pointer.
    for (const char* bad : {"\x80", "\xc1", "\xf5", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(ProviderUtil::valid_UTF_string(bad));
}

// Lays out <root>/<pid>/comm and a stat line whose third field is the state letter, which is what
// the detection reads.
void fakeProcess(const ScratchDir& root, const std::string& pid, const std::string& comm,
                 char state) {
    std::filesystem::create_directories(root / pid);
    writeFile(root / pid + "/comm", comm + "\n");
    writeFile(root / pid + "/stat", pid + " (" + comm + ") " + state + " 1 1 1 0 -1\n");
}

TEST(AgentDetection, ProcessTableRules) {
    ScratchDir proc;
    // Names that only contain "mdcagent" or have it as a prefix do not count; the match is on the
    // whole name.
    fakeProcess(proc, "20", "notmdcagent", 'S');
    fakeProcess(proc, "21", "mdcagentd", 'S');
    fakeProcess(proc, "22", "mdcagent", 'Z');    // a zombie is not running
    // A non-numeric directory is skipped even though its comm matches.
    fakeProcess(proc, "self", "mdcagent", 'S');  // not a process directory
    EXPECT_FALSE(ProviderUtil::isProcessRunning("mdcagent", proc.path().c_str()));
    fakeProcess(proc, "23", "mdcagent", 'S');
    EXPECT_TRUE(ProviderUtil::isProcessRunning("mdcagent", proc.path().c_str()));
    // A missing table root gives false rather than an error.
    EXPECT_FALSE(ProviderUtil::isProcessRunning("mdcagent", (proc / "absent").c_str()));
}

// The detection on the machine's own table, shown with a process of a name no
// other program uses (longer than the 15 characters the kernel keeps), running
// and then a zombie.
TEST(AgentDetection, MachineProcessTable) {
    ScratchDir dir;
    // Prefixing the pid keeps the name unique per test run.
    const std::string name = std::to_string(getpid()) + "-detected-by-name";
    std::filesystem::copy_file("/bin/sleep", dir / name);
    chmod((dir / name).c_str(), 0755);
    // argv[0] is "sleep", so the long name appears only as the executable file's name, not in the
    // arguments.
    char arg0[] = "sleep", arg1[] = "30";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, (dir / name).c_str(), nullptr, nullptr, argv, environ), 0);
    bool seen = false;
    // Polls for up to 200 × 10 ms = 2 s while the spawned child starts.
    for (int i = 0; i < 200 && !(seen = ProviderUtil::isProcessRunning(name.c_str())); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(seen);
    kill(pid, SIGKILL);
    siginfo_t info;
    // WNOWAIT leaves the killed child unreaped, so it stays a zombie with state Z while the check
    // runs; waitpid below reaps it.
    waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
    EXPECT_FALSE(ProviderUtil::isProcessRunning(name.c_str()));
    waitpid(pid, nullptr, 0);
}

// Stands in for the inventory. "throw" throws, "num" gives a numeric ethDev, "missing" fills the
// record but returns -1, and any other key gets ethDev "eth4".
int portRecord(const String& key, Json::Value& port) {
    if (key.equal("throw"))
        throw std::runtime_error("inventory broke");
    port = gwtest::parseJson(key.equal("num") ? R"({"ethData": {"ethDev": 4}})"
                                              : R"({"ethData": {"ethDev": "eth4"}})");
    return key.equal("missing") ? -1 : 0;
}

TEST(EthDeviceName, ThroughTheInventoryHook) {
    LogCapture& log = LogCapture::get();
    log.mark();
    EXPECT_STREQ(ProviderUtil::getEthDeviceNameByMAC("00:05:33:aa:bb:cc").c_str(),
                 "");  // no hook yet
    EXPECT_TRUE(log.has("ERR", "Unable to get Eth Device Name for 00:05:33:aa:bb:cc"));

    // With the hook set, a plain MAC gets "eth4"; each failing key must still give an empty name.
    ProviderUtil::setEthPortDetailsHook(portRecord);
    EXPECT_STREQ(ProviderUtil::getEthDeviceNameByMAC("00:05:33:aa:bb:cc").c_str(), "eth4");
    for (const char* failing : {"missing", "num", "throw"})
        EXPECT_STREQ(ProviderUtil::getEthDeviceNameByMAC(failing).c_str(), "") << failing;
    EXPECT_TRUE(log.has("ERR", "throw - getEthPortDetails got std exception: inventory broke"));
    // Clears the hook so tests run later find none, as the first lookup above expects.
    ProviderUtil::setEthPortDetailsHook(nullptr);
}

}  // namespace
