// "mot To kvr file" on a generated 4 MiB S2 file: the conversion of the program against srec_cat converting
// the same file to binary, in one run. Prints both times (median of five) and how many times faster the
// program is; the goal is at least 5.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/srec_convert.h"

namespace {

constexpr std::size_t kFileBytes = 4u * 1024 * 1024;
constexpr int kRuns = 5;

// S2 records of 32 data bytes from 0xA0000 on until the text reaches 4 MiB, then S8.
std::string generate() {
    std::string text = "S00600004844521B\r\n";
    std::uint32_t address = 0xA0000;
    char line[96];
    unsigned seed = 12345;
    while (text.size() < kFileBytes - 96) {
        unsigned sum = 36 + (address >> 16) + ((address >> 8) & 0xFF) + (address & 0xFF);
        int n = std::snprintf(line, sizeof line, "S224%06X", address);
        for (int i = 0; i < 32; ++i) {
            seed = seed * 1103515245u + 12345u;
            const unsigned b = (seed >> 16) & 0xFF;
            sum += b;
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%02X", b);
        }
        std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%02X\r\n", (~sum) & 0xFF);
        text += line;
        address += 32;
    }
    return text + "S804000000FB\r\n";
}

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double timeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("avz-convert-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path mot = dir / "fw.mot";
    const fs::path kvr = dir / "fw.kvr";
    const fs::path bin = dir / "fw.bin";
    std::ofstream(mot, std::ios::binary) << generate();
    std::printf("input: %s, %ju bytes\n", mot.c_str(), static_cast<std::uintmax_t>(fs::file_size(mot)));

    std::vector<double> core, srec;
    for (int i = 0; i < kRuns; ++i) {
        fs::remove(kvr);
        std::string message;
        core.push_back(timeMs([&] { message = avz::convertMotFile(mot.string()); }));
        if (message != avz::kMotConverted) {
            std::fprintf(stderr, "conversion failed: %s\n", message.c_str());
            fs::remove_all(dir);
            return 1;
        }
    }
    const std::string command = "srec_cat '" + mot.string() + "' -o '" + bin.string() + "' -binary";
    for (int i = 0; i < kRuns; ++i) {
        fs::remove(bin);
        int rc = 0;
        srec.push_back(timeMs([&] { rc = std::system(command.c_str()); }));
        if (rc != 0) {
            std::fprintf(stderr, "srec_cat failed (is srecord installed?)\n");
            fs::remove_all(dir);
            return 1;
        }
    }
    const double coreMs = medianMs(core), srecMs = medianMs(srec);
    std::printf("image: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(kvr)));
    std::printf("program: %.1f ms, srec_cat: %.1f ms, %.1fx faster (goal >= 5x)\n", coreMs, srecMs,
                srecMs / coreMs);
    fs::remove_all(dir);
    return 0;
}
