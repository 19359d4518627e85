// A zip archive read from any input stream, presented as a read-only file
// system. The central directory is read once into a tree of entries; opening
// an entry unpacks it whole into memory.
#pragma once

#include "qf/IFileSystem.h"
#include "qf/LogBuffer.h"

#include <cstdint>
#include <memory>

namespace qf {

class ZipFileSystem : public IFileSystem {
public:
    struct Node {
        CString m_Name;
        // Where the entry sits in the central directory; -1 for a directory.
        int64_t m_DirectoryOffset = -1;
        int64_t m_EntryNumber = -1;
        // The central directory's sizes, read once with the entry's place.
        uint64_t m_UncompressedSize = 0;
        uint64_t m_CompressedSize = 0;
        // In the order first met in the central directory.
        vnstl::vector<std::unique_ptr<Node>> m_Children;

        bool HasEntry() const { return m_DirectoryOffset >= 0; }
    };

    // Takes the stream over. An archive that cannot be read leaves only the
    // root directory.
    explicit ZipFileSystem(std::unique_ptr<IInputStream> source);
    ~ZipFileSystem() override;
    ZipFileSystem(const ZipFileSystem&) = delete;
    ZipFileSystem& operator=(const ZipFileSystem&) = delete;

    // Null unless the whole entry unpacks and matches its checksum.
    std::unique_ptr<IInputStream> OpenInputStream(const CString& path) override;
    // The archive is read-only: these give null, and DeleteFile does nothing.
    std::unique_ptr<IOutputStream> OpenOutputStream(const CString& path) override;
    std::unique_ptr<IOutputStream> OpenOutputStreamAppend(const CString& path) override;
    std::unique_ptr<IOutputStream> OpenOutputStreamReserved(const CString& path) override;
    Ref<MemoryMap> OpenMemoryMap(const CString& path) override;
    void ForEach(const CString& path, const ForEachFunction& function) override;
    bool GetFileInfo(const CString& path, FileInfo& info) override;
    void DeleteFile(const CString& path) override;
    // The archive is read-only: false.
    bool Rename(const CString& from, const CString& to) override;
    // Nothing is ever written to the archive: false.
    bool Sync(const CString& path) override;

    // The node of a path (components matched exactly); with `create`, missing
    // components are added as directories. An empty path or "/" is the root.
    Node* Find(const CString& path, bool create);

    // Entries larger than this are refused before anything is allocated.
    static constexpr uint64_t kLargestEntry = uint64_t(512) << 20;
    // Deflate cannot expand data more than about 1032 times; a declared size
    // beyond that is a lie.
    static constexpr uint64_t kLargestRatio = 1032;

private:
    log::LogBuffer m_Log;
    std::unique_ptr<IInputStream> m_Source;
    Node m_Root;
    // The unzip interface's archive handle; null when the archive was not read.
    void* m_Archive;
};

} // namespace qf
