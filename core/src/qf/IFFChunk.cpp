// The recursive chunk reader. Every size is checked against the group that
// holds the chunk and against what the file still holds before anything is
// allocated, and a parent advances past a child by the bytes the child
// really took, so a damaged file fails the load instead of derailing it.
#include "qf/IFFChunk.h"

#include "qf/DataInputStreamSwapEndian.h"
#include "qf/MemoryInputStream.h"

#include <algorithm>
#include <cstring>

namespace qf {

namespace {

// A data chunk's bytes are read in pieces of this size at most, so that a
// stream that cannot tell its size never makes the reader allocate more
// than has arrived.
constexpr uint32_t kReadPiece = 1u << 16;

bool IsId(const char* id, const char* text)
{
    return std::memcmp(id, text, 4) == 0;
}

bool IsReserved(const char* id)
{
    return (std::memcmp(id, "FOR", 3) == 0 || std::memcmp(id, "LIS", 3) == 0 ||
            std::memcmp(id, "CAT", 3) == 0) &&
           id[3] >= '1' && id[3] <= '9';
}

String NameOf(const char* id)
{
    String name(4, L' ');
    for (int i = 0; i < 4; ++i)
        name[size_t(i)] = wchar_t(uint8_t(id[i]));
    return name;
}

// Reads and drops up to `count` bytes; the number that arrived.
uint64_t Skip(DataInputStreamSwapEndian& stream, uint64_t count)
{
    uint8_t scratch[4096];
    uint64_t skipped = 0;
    while (skipped < count) {
        const int want = int(std::min<uint64_t>(sizeof(scratch), count - skipped));
        const int got = stream.Read(scratch, want);
        if (got <= 0)
            break;
        skipped += uint64_t(got);
    }
    return skipped;
}

// False when the stream can tell that fewer than `count` bytes are left.
bool StreamHolds(const DataInputStreamSwapEndian& stream, uint64_t count)
{
    const int size = stream.GetSize();
    const int position = stream.GetPosition();
    if (size < 0 || position < 0)
        return true;
    return position <= size && count <= uint64_t(size - position);
}

} // namespace

IFFChunk::IFFChunk(const String& name, uint32_t size, IFFChunk* parent, Kind kind)
    : m_Name(name), m_Size(size), m_Parent(parent), m_Kind(kind)
{
}

std::shared_ptr<IFFChunk> IFFChunk::Load(DataInputStreamSwapEndian& stream, IFFChunk* parent, bool& failed)
{
    int depth = 0;
    for (const IFFChunk* up = parent; up; up = up->m_Parent)
        ++depth;
    uint64_t consumed = 0;
    return LoadChunk(stream, parent, depth, UINT64_MAX, consumed, failed);
}

std::shared_ptr<IFFChunk> IFFChunk::LoadChunk(DataInputStreamSwapEndian& stream, IFFChunk* parent, int depth,
                                              uint64_t limit, uint64_t& consumed, bool& failed)
{
    consumed = 0;
    if (depth > kMaxDepth) {
        failed = true;
        return nullptr;
    }
    char id[4];
    if (stream.Read(id, 4) != 4) {
        failed = true;
        return nullptr;
    }
    consumed = 4;
    Kind kind = KIND_DATA;
    if (IsId(id, "FORM")) {
        kind = KIND_FORM;
    } else if (IsId(id, "CAT ")) {
        kind = KIND_CAT;
    } else if (IsId(id, "LIST")) {
        kind = KIND_LIST;
    } else if (IsId(id, "PROP")) {
        // The type identifier stands before the size and names the chunk.
        if (stream.Read(id, 4) != 4) {
            failed = true;
            return nullptr;
        }
        consumed += 4;
        kind = KIND_PROP;
    } else if (IsId(id, "    ")) {
        kind = KIND_FILLER;
    } else if (IsReserved(id)) {
        failed = true;
        return nullptr;
    }

    uint32_t size = 0;
    if (!stream.Read(size)) {
        failed = true;
        return nullptr;
    }
    consumed += 4;

    const bool misplaced = (kind == KIND_DATA && !parent) ||
                           (kind == KIND_PROP && (!parent || parent->m_Kind != KIND_LIST || size < 8));
    // The content must lie inside the enclosing group and inside the file.
    if (misplaced || consumed > limit || size > limit - consumed) {
        failed = true;
        return nullptr;
    }

    if (kind == KIND_FILLER) {
        if (Skip(stream, size) != size) {
            failed = true;
            return nullptr;
        }
        consumed += size;
        if (size & 1)
            consumed += Skip(stream, 1);
        return std::make_shared<IFFChunk>(NameOf(id), size, parent, kind);
    }

    std::shared_ptr<IFFChunk> chunk = std::make_shared<IFFChunk>(NameOf(id), size, parent, kind);
    uint64_t content = 0;
    const bool loaded =
        kind == KIND_DATA ? chunk->LoadData(stream, content) : chunk->LoadChildren(stream, depth, content, failed);
    consumed += content;
    if (!loaded) {
        failed = true;
        return nullptr;
    }
    return chunk;
}

bool IFFChunk::LoadChildren(DataInputStreamSwapEndian& stream, int depth, uint64_t& consumed, bool& failed)
{
    // The bytes each child really took are what is subtracted: a group's
    // chunk size counts its children a second time and cannot be used.
    int64_t remaining = m_Size;
    while (remaining > 7) {
        uint64_t taken = 0;
        std::shared_ptr<IFFChunk> child = LoadChunk(stream, this, depth + 1, uint64_t(remaining), taken, failed);
        consumed += taken;
        if (!child || failed)
            return false;
        remaining -= int64_t(taken);
        if (child->m_Kind != KIND_FILLER)
            m_Children.push_back(std::move(child));
    }
    // A few bytes too small to hold a chunk are passed over, so that the
    // next sibling is read from its own start.
    if (remaining > 0)
        consumed += Skip(stream, uint64_t(remaining));
    return true;
}

bool IFFChunk::LoadData(DataInputStreamSwapEndian& stream, uint64_t& consumed)
{
    if (!StreamHolds(stream, m_Size))
        return false;
    while (m_Data.size() < m_Size) {
        const size_t done = m_Data.size();
        const size_t piece = std::min<size_t>(kReadPiece, m_Size - done);
        m_Data.resize(done + piece);
        const int got = stream.Read(m_Data.data() + done, int(piece));
        if (got != int(piece))
            return false;
        consumed += piece;
    }
    // A missing pad byte after the last chunk of a file is forgiven.
    if (m_Size & 1)
        consumed += Skip(stream, 1);
    return true;
}

const uint8_t* IFFChunk::GetChunkData() const
{
    return m_Kind == KIND_DATA && !m_Data.empty() ? m_Data.data() : nullptr;
}

uint64_t IFFChunk::GetChunkSize() const
{
    uint64_t size = m_Size;
    if (m_Kind == KIND_DATA)
        return size;
    for (const std::shared_ptr<IFFChunk>& child : m_Children) {
        const uint64_t childSize = child->GetChunkSize();
        size += childSize + (childSize & 1) + child->GetHeaderLength();
    }
    return size;
}

std::shared_ptr<IFFChunk> IFFChunk::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_Children[size_t(index)];
}

std::shared_ptr<IFFChunk> IFFChunk::GetNamedChild(const String& name) const
{
    for (const std::shared_ptr<IFFChunk>& child : m_Children)
        if (child->m_Name == name)
            return child;
    return nullptr;
}

const IFFChunk* IFFChunk::GetNamedProperty(const String& name, const String& type, bool useDefault) const
{
    if (m_Kind == KIND_LIST) {
        const IFFChunk* fallback = nullptr;
        for (const std::shared_ptr<IFFChunk>& child : m_Children) {
            if (child->m_Kind != KIND_PROP || child->m_Children.empty() || child->m_Children.front()->m_Name != name)
                continue;
            if (child->m_Name == type)
                return child.get();
            if (child->m_Name == L"    ")
                fallback = child.get();
        }
        if (useDefault && fallback)
            return fallback;
    }
    return m_Parent ? m_Parent->GetNamedProperty(name, m_Name, useDefault) : nullptr;
}

std::unique_ptr<IInputStream> IFFChunk::GetDataStream() const
{
    if (m_Kind == KIND_DATA)
        return std::make_unique<MemoryInputStream>(m_Data.data(), uint32_t(m_Data.size()));
    if (m_Kind == KIND_FORM && m_Children.size() == 1 && m_Children.front()->m_Kind == KIND_DATA)
        return m_Children.front()->GetDataStream();
    return nullptr;
}

} // namespace qf
