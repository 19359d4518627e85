// A sequential source of bytes for native decoders: four callbacks over an
// opaque info pointer, the last of which lets the info go when the provider
// is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf {

struct DataProviderSequentialCallbacks {
    // Copies up to `count` bytes and returns how many arrived; 0 at the end.
    size_t (*m_GetBytes)(void* info, void* buffer, size_t count) = nullptr;
    // Moves forward by `count` bytes; returns how many were skipped.
    int64_t (*m_SkipForward)(void* info, int64_t count) = nullptr;
    // Back to the first byte.
    void (*m_Rewind)(void* info) = nullptr;
    void (*m_ReleaseInfo)(void* info) = nullptr;
};

class DataProvider {
public:
    DataProvider(void* info, const DataProviderSequentialCallbacks& callbacks);
    ~DataProvider();
    DataProvider(const DataProvider&) = delete;
    DataProvider& operator=(const DataProvider&) = delete;

    // Each does nothing (and reports nothing read or skipped) when its
    // callback is missing.
    size_t GetBytes(void* buffer, size_t count);
    int64_t SkipForward(int64_t count);
    void Rewind();

private:
    void* m_Info;
    DataProviderSequentialCallbacks m_Callbacks;
};

} // namespace qf
