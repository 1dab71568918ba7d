/*
 * Tests of the TFTP client and of ProviderUtil's TftpGetFile wrapper against TftpTestServer, a
 * server in the test process whose faults can be chosen per test. The TftpClient fixture runs each
 * transfer into a freshly truncated scratch file and keeps the error text. The TftpGetFile fixture
 * points the wrapper at a scratch download directory with short time-outs, then puts the shared
 * settings back to "." and the defaults. Between them the tests cover parsing the server text,
 * block numbers that wrap past 65535, retries, stray packets, the two kinds of time-out, the size
 * limit, and refusing names that would leave the download directory.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "gateway/ProviderUtil.h"
#include "gateway/TftpClient.h"
#include "tests/gateway/TestSupport.h"
#include "tests/gateway/TftpTestServer.h"

using namespace CPTA;
using gwtest::LogCapture;
using gwtest::readFile;
using gwtest::ScratchDir;
using gwtest::TftpTestServer;

namespace {

// A 150 ms wait per packet with 3 retries, so a silent server fails in well under a second.
TftpOptions quick() {
    TftpOptions options;
    options.timeoutMs = 150;
    options.retries = 3;
    return options;
}

// Each byte depends on both its index and the total size, so a file received cut short or from the
// wrong offset cannot match.
std::string content(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; i++)
        s[i] = char(i * 13 + i / 7 + size);
    return s;
}

class TftpClient : public ::testing::Test {
protected:
    // Runs the client into a scratch file; its result (error text in `error`).
    int fetch(const char* name, const TftpOptions& options = quick()) {
        // O_TRUNC makes every fetch start from an empty file; the descriptor is handed to
        // tftpReceive and closed here once it returns.
        int fd = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int rc = tftpReceive(server.address().c_str(), name, fd, options, error);
        close(fd);
        return rc;
    }
    std::string received() { return readFile(dir / "out"); }

    TftpTestServer server;
    ScratchDir dir;
    std::string error;
};

TEST(TftpServerText, Forms) {
    std::string host, port;
    // A bracketed address keeps its zone suffix and takes the port after the colon.
    EXPECT_TRUE(parseTftpServer("[fe80::1%eth0]:70", host, port));
    EXPECT_EQ(host + "|" + port, "fe80::1%eth0|70");
    // A bare IPv6 address is taken whole as the host, with the default port 69.
    EXPECT_TRUE(parseTftpServer("::1", host, port));
    EXPECT_EQ(host + "|" + port, "::1|69");
    // Refused: an empty string or empty host, ports 0 and 65536, unclosed brackets or text after
    // them, shell metacharacters and spaces, a leading dash and a slash.
    for (const char* bad : {"", ":69", "host:0", "host:65536", "[::1", "[::1]x", "a;b", "$(reboot)",
                            "`id`", "a b", "a'b", "-x", "a/b"})
        EXPECT_FALSE(parseTftpServer(bad, host, port)) << bad;
}

// Ordinary transfers from a real server are tests/update/update_test.cpp's;
// here what only a server of our own can provoke.
TEST_F(TftpClient, BlockNumbersWrapBeyond65535Blocks) {
    // 65536 full 512-byte blocks plus one of 700 bytes makes 65,537 blocks, so the 16-bit block
    // number has to wrap past 65535.
    const std::string data = content(65536 * 512 + 700);
    server.addFile("big.bin", data);
    // 65,537 blocks: the short time-outs of the other cases would fail on a busy machine.
    ASSERT_EQ(fetch("big.bin", TftpOptions()), 0) << error;
    EXPECT_TRUE(received() == data);
}

TEST_F(TftpClient, LostPacketsAreRetriedAndAnotherPortIsRefused) {
    server.addFile("fw.bin", content(2000));
    TftpTestServer::Faults faults;
    // The first two requests go unanswered and block 2 is dropped once; a packet from another port
    // is also sent, and the client must refuse it.
    faults.ignoreRequests = 2;
    faults.dropBlockOnce = 2;
    faults.strayPacket = true;
    server.setFaults(faults);
    ASSERT_EQ(fetch("fw.bin"), 0) << error;
    EXPECT_TRUE(received() == content(2000));
    EXPECT_EQ(server.requests().size(), 3u);  // the request went out three times
    // TFTP error code 5, the one sent to a packet from an unknown port.
    EXPECT_EQ(server.strayAnswer(), 5);       // "Unknown transfer ID"
}

TEST_F(TftpClient, SilentServerTimesOutAfterTheRetries) {
    TftpTestServer::Faults faults;
    faults.ignoreRequests = 100;
    server.setFaults(faults);
    auto start = std::chrono::steady_clock::now();
    // The server never answers, so the client sends the request and then 3 retries: 4 sends in
    // all.
    EXPECT_EQ(fetch("fw.bin"), -1);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error, "timed out waiting for block 1");
    // The 4 sends each wait 150 ms, so the failure can come no sooner than 600 ms.
    EXPECT_GE(elapsed, std::chrono::milliseconds(150 * 4));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(TftpClient, SlowServerIsCutOffAfterTheTotalTime) {
    // Each block comes well within its time-out, the whole file far too late.
    server.addFile("slow.bin", content(20 * 512));
    TftpTestServer::Faults faults;
    // 20 full blocks plus the empty closing block make 21 blocks. At 100 ms each that is about 2.1
    // s, well past the 500 ms total, while each block still beats the 150 ms per-packet wait.
    faults.blockDelayMs = 100;
    server.setFaults(faults);
    TftpOptions options = quick();
    options.totalMs = 500;
    EXPECT_EQ(fetch("slow.bin", options), -1);
    EXPECT_EQ(error, "not complete after 500 ms");
}

TEST_F(TftpClient, SizeLimit) {
    server.addFile("large.bin", content(3000));
    TftpOptions options = quick();
    options.maxBytes = 1024;
    // The 3000-byte file is over the 1024-byte limit, so the client stops and reports an error.
    EXPECT_EQ(fetch("large.bin", options), -1);
    EXPECT_EQ(error, "file larger than 1024 bytes");
    // The error packet reaches the server asynchronously, so this waits up to 100 × 10 ms for it.
    for (int i = 0; i < 100 && server.clientErrors().empty(); i++)
        usleep(10000);
    // TFTP error code 3 is the standard's "disk full or allocation exceeded".
    EXPECT_EQ(server.clientErrors(), std::vector<int>{3});  // the server was told
}

// ---- TftpGetFile: download directory, names, shell safety ----------------------------------

class TftpGetFile : public ::testing::Test {
protected:
    void SetUp() override {
        // These setters change settings that other tests also see, which is why TearDown puts both
        // back.
        ProviderUtil::setTftpDownloadDir(downloads.path().c_str());
        ProviderUtil::setTftpOptions(quick());
        LogCapture::get().mark();
    }
    void TearDown() override {
        ProviderUtil::setTftpDownloadDir(".");
        ProviderUtil::setTftpOptions(TftpOptions());
    }
    int get(const std::string& server, const char* file) {
        return ProviderUtil::TftpGetFile(server.c_str(), file);
    }

    ScratchDir downloads, outside;
    TftpTestServer server;
};

// Downloads that succeed are tests/update/update_test.cpp's.
TEST_F(TftpGetFile, FailureRemovesTheOldCopyAndIsLogged) {
    // The local copy keeps only the last component of the remote name, placed in the download
    // directory.
    EXPECT_STREQ(ProviderUtil::tftpLocalPath("images/fw.bin").c_str(),
                 (downloads / "fw.bin").c_str());
    gwtest::writeFile(downloads / "fw.bin", "old copy");
    // The server has no such file, so the request fails. The old local copy must be gone
    // afterwards, not left looking like a fresh download.
    EXPECT_EQ(get(server.address(), "images/fw.bin"), -1);
    // One request, recorded as name and transfer mode.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"images/fw.bin|octet"});
    EXPECT_TRUE(downloads.entries().empty());
    EXPECT_TRUE(LogCapture::get().has("ERR", "TFTP get of images/fw.bin from " + server.address() +
                                                 " failed: server error 1: File not found"));
    ProviderUtil::setTftpDownloadDir(".");
    // With the download directory ".", the local path is just the bare file name.
    EXPECT_STREQ(ProviderUtil::tftpLocalPath("sub/fw.bin").c_str(), "fw.bin");
}

TEST_F(TftpGetFile, NamesThatLeaveTheDirectoryAreRefusedBeforeAnythingHappens) {
    gwtest::writeFile(outside / "victim", "keep me");
    // Builds "../<outside's last component>/victim", a relative name that climbs out of the
    // download directory.
    const std::string up = "../" + outside.path().substr(outside.path().rfind('/') + 1) + "/victim";
    for (const std::string& name :
         {up, outside / "victim", std::string("a/../../victim"), std::string(".."),
          std::string("dir/"), std::string(""), std::string("line\nbreak")}) {
        EXPECT_STREQ(ProviderUtil::tftpLocalPath(name.c_str()).c_str(), "") << name;
        // Each refused name fails at once, before any request is sent, as the checks after the
        // loop confirm.
        EXPECT_EQ(get(server.address(), name.c_str()), -1) << name;
    }
    EXPECT_EQ(get(server.address(), nullptr), -1);
    EXPECT_EQ(readFile(outside / "victim"), "keep me");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(downloads.entries().empty());
    // The newline in the refused name is logged as '?', so the name cannot start a log line of its
    // own.
    EXPECT_TRUE(LogCapture::get().has("ERR", "TFTP file name refused: line?break"));
}

}  // namespace
