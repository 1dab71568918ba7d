// Large SANs end to end: what tvrncli costs in time and peak memory on the
// simulator's generated hosts, the large SAN (8 FC HBAs and 4 CNAs, 2 ports
// each, 64 targets per port of which 60 disks with 16 LUNs: 23,040 LUNs) and
// the same with 160 LUNs per target (230,400 LUNs).
//
// Each request runs in a tvrncli process of its own, as a user runs it: the
// module loaded into the embedded host, the answer read from a pipe and
// counted, the process's peak resident set taken when it ends (so it holds
// the simulator's host, the module's instances and the host's copies, and
// whatever of the answer tvrncli keeps). The requests:
//
// - ein and ei of TAVRIN_StorageExtent;
// - crawl: from each FC port's initiator endpoint, the LUNs of its LUN
//   paths (ain over TAVRIN_SCSIInitiatorTargetLogicalUnitPath, result role
//   LogicalUnit), all in one process (tvrncli script), as a client walks
//   the SAN port by port. The endpoints are looked up beforehand.
//
// Prints a table at the end: lines and megabytes written, seconds (wall,
// and CPU of the process), peak RSS.
//
//   build/bin/large_san_bench [--tvrncli=PATH] [--hosts=large-san,large-san-x10]
//       [benchmark options]
//
// --tvrncli picks another build's tvrncli (its simulator is taken from
// ../lib/sim beside it), to compare before and after a change.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Bench_Session.h"

extern char** environ;

namespace {

std::string gTvrncli;

// What one tvrncli process did.
struct Run {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system: less sensitive to a busy machine
    double peakMB = 0;      // ru_maxrss
    size_t bytes = 0, lines = 0;
    std::string output;  // when asked to keep it
};

std::string dirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Runs tvrncli with `args` on `fixture`, `input` on its standard input.
Run runTvrncli(const std::string& fixture, const std::vector<std::string>& args,
               const std::string& input = "", bool keep = false) {
    Run run;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TVRN_SIM_FIXTURE=", 17) != 0 &&
            std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("TVRN_SIM_FIXTURE=" + fixture);
    env.push_back("LD_LIBRARY_PATH=" + dirOf(gTvrncli) + "/../lib/sim");
    std::vector<char*> envp, argv{const_cast<char*>(gTvrncli.c_str())};
    for (auto& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]})
        posix_spawn_file_actions_addclose(&fa, fd);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    if (spawned == 0 && !input.empty() &&
        write(in[1], input.data(), input.size()) != ssize_t(input.size()))
        std::fprintf(stderr, "large_san_bench: could not write the script\n");
    close(in[1]);
    char buf[1 << 16];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        run.bytes += size_t(n);
        run.lines += size_t(std::count(buf, buf + n, '\n'));
        if (keep)
            run.output.append(buf, size_t(n));
    }
    close(out[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.peakMB = double(usage.ru_maxrss) / 1024;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The crawl's script: one ain per FC port's initiator endpoint.
std::string crawlScript(const std::string& fixture) {
    const Run ports = runTvrncli(fixture, {"ein", "TAVRIN_FCPort"}, "", true);
    std::string lookup;
    for (const std::string& port : linesOf(ports.output))
        lookup += "ain '" + port +
                  "' --assoc TAVRIN_DeviceSAPImplementation --result-class "
                  "TAVRIN_SCSIProtocolEndpoint\n";
    const Run endpoints = runTvrncli(fixture, {"script", "-"}, lookup, true);
    std::string script;
    for (const std::string& endpoint : linesOf(endpoints.output))
        script += "ain '" + endpoint +
                  "' --assoc TAVRIN_SCSIInitiatorTargetLogicalUnitPath --result-role "
                  "LogicalUnit\n";
    return script;
}

struct Request {
    const char* name;
    std::vector<std::string> args;
    bool crawl;
};

const Request kRequests[] = {
    {"ein", {"ein", "TAVRIN_StorageExtent"}, false},
    {"ei", {"ei", "TAVRIN_StorageExtent"}, false},
    {"crawl", {"script", "-"}, true},
};

// By host, then request.
std::map<std::string, std::map<std::string, Run>> gRuns;

void measure(benchmark::State& state, const std::string& fixture, const Request* request) {
    const std::string script = request->crawl ? crawlScript(fixture) : "";
    if (request->crawl && script.empty()) {
        state.SkipWithError("no FC port endpoint to crawl from");
        return;
    }
    Run run;
    for (auto _ : state) {
        run = runTvrncli(fixture, request->args, script);
        if (!run.ok) {
            state.SkipWithError("tvrncli failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["cpu_s"] = run.cpuSeconds;
    state.counters["peak_rss_MB"] = run.peakMB;
    state.counters["output_MB"] = double(run.bytes) / 1e6;
    gRuns[fixture][request->name] = run;
}

void printTable() {
    std::printf("\n%-16s %-7s %10s %10s %9s %9s %13s\n", "host", "request", "lines", "output MB",
                "seconds", "cpu s", "peak RSS MB");
    for (const auto& host : gRuns)
        for (const Request& r : kRequests) {
            auto it = host.second.find(r.name);
            if (it == host.second.end())
                continue;
            const Run& run = it->second;
            std::printf("%-16s %-7s %10zu %10.1f %9.2f %9.2f %13.0f\n", host.first.c_str(), r.name,
                        run.lines, double(run.bytes) / 1e6, run.seconds, run.cpuSeconds,
                        run.peakMB);
        }
}

}  // namespace

int main(int argc, char** argv) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    std::map<std::string, std::string> options = {
        {"--tvrncli=", dirOf(self) + "/tvrncli"},
        {"--hosts=", "large-san,large-san-x10"},
    };
    std::vector<char*> rest = tvrnbench::takeOptions(argc, argv, options);
    gTvrncli = options["--tvrncli="];
    std::istringstream hosts(options["--hosts="]);
    for (std::string host; std::getline(hosts, host, ',');)
        for (const Request& r : kRequests)
            benchmark::RegisterBenchmark((std::string(r.name) + "/" + host).c_str(), measure, host,
                                         &r)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
    int restc = int(rest.size());
    benchmark::Initialize(&restc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
