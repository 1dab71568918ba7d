// tvrncli: its commands run in-process against the binding's test module
// (output compared verbatim), and the built program run as a child process.
// The module's instances, failed requests and method outputs as tvrncli
// prints them are in the golden files; here what those do not use: writes,
// principals, seeds, scripts and misuse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/cli.h"

namespace {

using namespace tvrnhost;

struct Output {
    int status;
    std::string out, err;
};

Output runCli(std::vector<std::string> args) {
    args.insert(args.begin(),
                {"--module", TVRN_TEST_MODULE, "--reg", TVRN_TEST_REG, "-n", "root/test"});
    std::ostringstream out, err;
    const int st = cli::run(args, out, err, {});
    return Output{st, out.str(), err.str()};
}

// A temporary file holding text.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& text) {
        char name[] = "/tmp/tvrncli_test_XXXXXX";
        close(mkstemp(name));
        path = name;
        std::ofstream(path) << text;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

const std::string kG9 = "TVRNTEST_Gadget.Index=5,Name=\"g9\",Port=80";

TEST(Cli, AModuleThatCannotBeLoadedIsOneFailureLine) {
    std::ostringstream out, err;
    EXPECT_EQ(cli::run({"--module", "/nonexistent/libtvrnprovider.so", "--reg", TVRN_TEST_REG,
                        "ein", "TVRNTEST_Gadget"},
                       out, err, {}),
              1);
    const std::string line = err.str();
    EXPECT_EQ(line.rfind("tvrncli: CMPI_RC_ERR_FAILED (1): cannot load "
                         "/nonexistent/libtvrnprovider.so",
                         0),
              0u)
        << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

TEST(Cli, MisuseExitsWithTwoAndTheCommandsUsage) {
    const std::string pathNote = "PATH: [//host/][namespace:]Class.Key=";
    struct Case {
        std::vector<std::string> args;
        const char* message;
        const char* usage;  // the usage line that follows, if any
    } cases[] = {
        {{"gi", "1bad"}, "tvrncli: malformed object path '1bad': bad class name", "gi PATH"},
        {{"cm", "TVRNTEST_Gadget.Name=", "Configure"},
         "tvrncli: malformed object path",
         "cm PATH METHOD"},
        {{"gi"}, "tvrncli: wrong number of arguments for gi", "gi PATH"},
        {{"classes", "extra"}, "tvrncli: wrong number of arguments for classes", "classes\n"},
        {{"ci", kG9, "Port=uint8:300"}, "tvrncli: Port: ", "ci PATH"},
        {{"cm", kG9, "Configure", "noequals"}, "tvrncli: expected NAME=VALUE: noequals", "cm PATH"},
        {{"ri", kG9, "--result-role", "X"}, "tvrncli: unknown option --result-role", "ri PATH"},
        {{"frobnicate"}, "tvrncli: unknown command 'frobnicate'", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Output o = runCli(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.find(c.message), 0u) << o.err;
        if (c.usage) {
            EXPECT_NE(o.err.find(c.usage), std::string::npos) << o.err;
            const bool takesPath = std::string(c.usage).find("PATH") != std::string::npos;
            EXPECT_EQ(o.err.find(pathNote) != std::string::npos, takesPath) << o.err;
        }
    }
    // A misused global option: the message and the whole help text.
    Output o = runCli({"--seed"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "tvrncli: --seed needs a value\n" + cli::usage());
}

// One process: what one line writes the next sees; quotes and backslashes
// as in a shell; per-line options; a failing line does not stop the rest.
// The seed and the principal hold for every line.
TEST(Cli, AScriptRunsItsLinesInOneProcessWithTheSeedAndPrincipal) {
    TempFile seed(
        "# an owner the server keeps\n"
        "instance TVRNTEST_Owner.Id=\"o1\" {\n"
        "    string Id = \"o1\";\n"
        "}\n");
    TempFile script(
        "# a gadget made, changed, read back and deleted\n"
        "\n"
        "ci '" +
        kG9 +
        "' Port=uint16:80 Index=uint32:5 'Label=two words' Ratio=real64:0.5\n"
        "mi '" +
        kG9 +
        "' Port=uint16:80 Index=uint32:5 Label=NULL Flag=TRUE\n"
        "--props Label,Flag,Ratio gi '" +
        kG9 +
        "'\n"
        "cm '" +
        kG9 +
        "' Configure Level=uint32:3\n"
        "ein TVRNTEST_Owner\n"
        "di '" +
        kG9 +
        "'\n"
        "di '" +
        kG9 +
        "'\n"
        "gi 'unclosed\n"
        "--seed x ein TVRNTEST_Gadget\n");
    Output o = runCli({"--seed", seed.path, "--principal", "alice", "script", script.path});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "root/test:" + kG9 +
                         "\n"
                         "// root/test:" +
                         kG9 +
                         "\n"
                         "instance of TVRNTEST_Gadget {\n"
                         "    Name = \"g9\";\n"
                         "    Port = 80;\n"
                         "    Index = 5;\n"
                         "    Ratio = 0.5;\n"
                         "    Flag = true;\n"
                         "};\n"
                         "ReturnValue = 7;\n"
                         "Report = \"level=3 targets=0 null=1 user=alice\";\n"
                         "Result = \"root/test:TVRNTEST_Owner.Id=\\\"result\\\"\";\n"
                         "root/test:TVRNTEST_Owner.Id=\"o1\"\n");
    EXPECT_NE(o.err.find("tvrncli: CMPI_RC_ERR_NOT_FOUND (6)"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(script.path + ":10: unclosed '"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(script.path +
                         ":11: --module, --reg, --seed, --principal and --no-class-defaults"),
              std::string::npos)
        << o.err;
}

Output runProgram(const std::string& args) {
    const std::string cmd = std::string(TVRN_TEST_BUILD_DIR) + "/bin/tvrncli " + args + " 2>&1";
    Output o{-1, "", ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return o;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        o.out.append(buf, n);
    const int st = pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
}

size_t lineCount(const std::string& s) {
    return std::count(s.begin(), s.end(), '\n');
}

TEST(CliProgram, RunsAsAChildProcessAndDescribesTheModulesClasses) {
    Output o = runProgram("help");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.rfind("usage: tvrncli", 0), 0u) << o.out;
    EXPECT_EQ(o.out.find("\n  im "), std::string::npos) << "the alias is not listed";

    // Libraries are looked for in the lib/ directory beside the program's
    // bin/ (the default module, or with it the test module's location),
    // where the test module is not.
    o = runProgram(std::string("--reg ") + TVRN_TEST_REG + " -n root/test ein TVRNTEST_Gadget");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("cannot load " TVRN_TEST_BUILD_DIR "/bin/../lib/lib"), std::string::npos)
        << o.out;

    o = runProgram("--module /nonexistent/lib.so classes");
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(lineCount(o.out), 178u);
    EXPECT_NE(o.out.find("\nTAVRIN_FCPort\n"), std::string::npos);
    o = runProgram("--module /nonexistent/lib.so gc tavrin_fcport");
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.rfind("class TAVRIN_FCPort : CIM_FCPort {\n", 0), 0u) << o.out;
    EXPECT_EQ(lineCount(o.out), 73u + 2);
    o = runProgram("gc TAVRIN_NoSuchClass");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "tvrncli: CMPI_RC_ERR_INVALID_CLASS (5): no class TAVRIN_NoSuchClass\n");
}

}  // namespace
