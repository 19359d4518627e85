// Replays kept fuzz inputs once through one fuzz target's entry point, so that
// the plain test build checks every input that once found a fault. The first
// argument names the target; the others are inputs or folders of them.
#include "FuzzReplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

bool ReplayFile(FuzzEntry entry, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

FuzzEntry FindTarget(const char* name)
{
    for (size_t i = 0; i < kFuzzReplayTargetCount; ++i)
        if (std::strcmp(kFuzzReplayTargets[i].name, name) == 0)
            return kFuzzReplayTargets[i].entry;
    return nullptr;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s TARGET [INPUT_OR_FOLDER...]\ntargets:", program);
    for (size_t i = 0; i < kFuzzReplayTargetCount; ++i)
        std::fprintf(stderr, " %s", kFuzzReplayTargets[i].name);
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage(argv[0]);
    const FuzzEntry entry = FindTarget(argv[1]);
    if (!entry) {
        std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
        return Usage(argv[0]);
    }
    int replayed = 0;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> files;
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& item : std::filesystem::directory_iterator(path, error))
                if (item.is_regular_file())
                    files.push_back(item.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const auto& file : files) {
            if (!ReplayFile(entry, file)) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            ++replayed;
        }
    }
    // An empty input also runs once, so the target is exercised at least once.
    entry(nullptr, 0);
    std::printf("replayed %d inputs through %s\n", replayed, argv[1]);
    return 0;
}
