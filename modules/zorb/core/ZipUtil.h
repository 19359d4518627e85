// Takes one named file out of a zip archive held in memory: the store screens
// read the pictures of downloaded item packs this way, without writing the
// pack to disk first.
#pragma once

#include "zorb/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorb {

class ZipUtil {
public:
    // An entry larger than this is refused: a pack's pictures are far
    // smaller, and a hostile pack must not make us allocate without bound.
    static constexpr uint64_t kLargestEntry = uint64_t(64) << 20;

    ZipUtil() = default;
    ~ZipUtil();
    ZipUtil(const ZipUtil&) = delete;
    ZipUtil& operator=(const ZipUtil&) = delete;

    // Closes any open archive and opens `data` as one; true when it opened.
    // The bytes are copied, so the caller's buffer may go at once.
    bool CreateAndOpenFile(const Value::Bytes& data);
    // The entry named `name` (compared without regard to case) of the zip
    // archive `data`; nothing when the data is no archive, has no such
    // entry, or the entry is damaged or larger than kLargestEntry. An empty
    // entry gives empty bytes.
    std::optional<Value::Bytes> GetFileData(const Value::Bytes& data, std::string_view name);
    void CloseAndDeleteFile();

    bool IsOpen() const { return m_Archive != nullptr; }

private:
    std::optional<Value::Bytes> ReadCurrentEntry();

    // The open archive (`zipArchive`): minizip's handle with the bytes it
    // reads, kept opaque so that minizip's header stays out of ours.
    struct OpenArchive;
    OpenArchive* m_Archive = nullptr;
};

} // namespace zorb
