// One chunk of a file in the engine's IFF variant, with its children: the
// tree that IFFCodec loads, read by name, by index, through inherited
// properties or as a stream of a chunk's bytes.
#pragma once

#include "qf/IInputStream.h"
#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <memory>

namespace qf {

class DataInputStreamSwapEndian;

class IFFChunk {
public:
    enum Kind { KIND_FORM = 0, KIND_LIST = 1, KIND_CAT = 2, KIND_PROP = 3, KIND_FILLER = 4, KIND_DATA = 5 };

    // Nesting deeper than this is taken for a damaged file: the files the
    // engine reads nest a few levels at most, and the reader recurses.
    static constexpr int kMaxDepth = 64;

    IFFChunk(const String& name, uint32_t size, IFFChunk* parent, Kind kind);
    IFFChunk(const IFFChunk&) = delete;
    IFFChunk& operator=(const IFFChunk&) = delete;

    // Reads one chunk, and for a group everything inside it, from `stream`.
    // Null with `failed` set for a short read, a reserved identifier, a
    // misplaced chunk, a size that overruns its group or the file, or
    // nesting deeper than kMaxDepth. A filler chunk comes back as a chunk of
    // kind KIND_FILLER for the caller to drop.
    static std::shared_ptr<IFFChunk> Load(DataInputStreamSwapEndian& stream, IFFChunk* parent, bool& failed);

    const String& GetName() const { return m_Name; }
    Kind GetKind() const { return m_Kind; }
    // The size field as stored.
    uint32_t GetSize() const { return m_Size; }
    IFFChunk* GetParent() const { return m_Parent; }
    bool IsGroup() const { return m_Kind <= KIND_PROP; }

    // A data chunk's bytes; null for every other chunk (and for an empty
    // data chunk, which has no bytes).
    const uint8_t* GetChunkData() const;
    // For a data chunk its stored size; for a group its stored size plus,
    // per child, the child's chunk size rounded up to even and its header.
    uint64_t GetChunkSize() const;

    int GetChildCount() const { return int(m_Children.size()); }
    // Null unless 0 <= index < GetChildCount().
    std::shared_ptr<IFFChunk> GetChild(int index) const;
    // The first child of exactly that name, or null.
    std::shared_ptr<IFFChunk> GetNamedChild(const String& name) const;
    // The property chunk of `type` holding a chunk named `name`, searched in
    // this LIST and then up through the parents (each asking for its own
    // child's name as the type); with `useDefault`, a LIST's property of
    // type "    " answers when no property of the exact type does.
    const IFFChunk* GetNamedProperty(const String& name, const String& type, bool useDefault) const;
    // A stream over a data chunk's bytes, or over the only child of a FORM
    // when that child is a data chunk; null otherwise. The chunk must
    // outlive the stream.
    std::unique_ptr<IInputStream> GetDataStream() const;

    // The bytes of a chunk's header: 12 for a property chunk, else 8.
    uint32_t GetHeaderLength() const { return m_Kind == KIND_PROP ? 12 : 8; }

private:
    static std::shared_ptr<IFFChunk> LoadChunk(DataInputStreamSwapEndian& stream, IFFChunk* parent, int depth,
                                               uint64_t limit, uint64_t& consumed, bool& failed);
    bool LoadChildren(DataInputStreamSwapEndian& stream, int depth, uint64_t& consumed, bool& failed);
    bool LoadData(DataInputStreamSwapEndian& stream, uint64_t& consumed);

    String m_Name;
    ByteVector m_Data;
    uint32_t m_Size;
    IFFChunk* m_Parent;
    Kind m_Kind;
    vnstl::vector<std::shared_ptr<IFFChunk>> m_Children;
};

} // namespace qf
