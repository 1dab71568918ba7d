// The fuzz targets in the ordinary build: runs LLVMFuzzerTestOneInput once on
// every file of the directories (or files) named on the command line, or of
// the target's own regressions and seeds when none is, as the fuzzer would,
// so that the suite replays every seed and every input that once made a
// target fail. A failure shows as a crash or a sanitizer report of that
// input; the program prints the name of each input before running it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    // Without arguments: the target's regressions and seed corpus.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::istringstream own(argc > 1 ? "" : TVRN_REPLAY_INPUTS);
    for (std::string dir; std::getline(own, dir, ':');)
        args.push_back(dir);
    std::vector<std::filesystem::path> inputs;
    for (const std::string& name : args) {
        const std::filesystem::path arg(name);
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    inputs.push_back(entry.path());
        } else if (std::filesystem::exists(arg, error)) {
            inputs.push_back(arg);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
