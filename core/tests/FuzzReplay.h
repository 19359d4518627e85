// The fuzz targets one replay program holds: each target's entry point under
// a name of its own, so that the test build compiles and links every fuzz
// source once into a single program instead of one program per target.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzReplayTarget {
    const char* name;
    int (*entry)(const uint8_t* data, size_t size);
};

// Made by the build from the fuzz sources the program compiles.
extern const FuzzReplayTarget kFuzzReplayTargets[];
extern const size_t kFuzzReplayTargetCount;
