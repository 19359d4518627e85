// Scene files assembled byte by byte for the loader's tests: the engine's
// record layouts, sections, identifiers, the size prefix and gzip wrapper.
#pragma once

#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Object3D.h"
#include "qf/GZipOutputStream.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace m3gfiles {

using m3g::m3g_cast;
using qf::m3g::Loader;
using qf::m3g::Object3DVector;

// Little-endian bytes of a scene file.
class Bytes {
public:
    // Each writer copies the first bytes of the value as it lies in memory, so the output is
    // little-endian only on a little-endian host, and higher bytes are dropped: U8(0x1FE) appends
    // FE.
    Bytes& U8(uint32_t v) { return Raw(&v, 1); }
    Bytes& U16(uint32_t v) { return Raw(&v, 2); }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& I16(int32_t v) { return Raw(&v, 2); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    // Adds neither a length nor a terminator; a caller whose field needs a length writes it first.
    Bytes& Text(const std::string& s)
    {
        m_Bytes += s;
        return *this;
    }
    Bytes& Raw(const void* p, size_t n)
    {
        m_Bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    const std::string& Get() const { return m_Bytes; }
    // Lets a finished chain go straight to Record or Text. The reference points into this object,
    // so one taken from a temporary must be used before the full expression ends.
    operator const std::string&() const { return m_Bytes; }

private:
    std::string m_Bytes;
};

using Params = std::vector<std::pair<uint32_t, std::string>>;

// The Object3D part.
inline Bytes Obj(uint32_t userID = 0, const Params& params = {}, const std::vector<uint32_t>& tracks = {})
{
    Bytes b;
    // Each count precedes its items: user ID, tracks, then parameters as ID, length and bytes.
    // With the defaults this is 12 zero bytes.
    b.U32(userID).U32(static_cast<uint32_t>(tracks.size()));
    for (uint32_t t : tracks)
        b.U32(t);
    b.U32(static_cast<uint32_t>(params.size()));
    for (const auto& [id, value] : params)
        b.U32(id).U32(static_cast<uint32_t>(value.size())).Text(value);
    return b;
}

// The Object3D, Transformable and Node parts without transforms; the
// animation group block, when given, follows the flag.
inline Bytes NodeParts(uint32_t userID = 0, const std::string* group = nullptr, const Params& params = {})
{
    Bytes b;
    // The flag byte depends on the pointer, not on the text: a pointer to an empty string writes 1
    // and no block, as AnimatedFile does. Without parameters and group the parts take 12 + 10 = 22
    // bytes.
    b.Text(Obj(userID, params)).U8(0).U8(0).U8(1).U8(1).U8(255).U32(0).U8(group ? 1 : 0);
    if (group)
        b.Text(*group);
    return b;
}

inline std::string Record(int type, const std::string& data)
{
    return Bytes().U8(static_cast<uint32_t>(type)).U32(static_cast<uint32_t>(data.size())).Text(data);
}

inline std::string Section(const std::vector<std::string>& records, int compression = 0)
{
    std::string body;
    for (const std::string& r : records)
        body += r;
    // The 13 added bytes are the compression byte, the two lengths and the closing zero word: 1 +
    // 4 + 4 + 4. The body is stored as it is even when compression is not 0.
    return Bytes()
        .U8(static_cast<uint32_t>(compression))
        .U32(static_cast<uint32_t>(body.size() + 13))
        .U32(static_cast<uint32_t>(body.size()))
        .Text(body)
        .U32(0);
}

inline std::string Identifier(int version)
{
    static const char* const kNames[] = {"\xAB" "JSR184", "\xAB" "QF-M3G", "\xAB" "QF2M3G", "\xAB" "QF3M3G"};
    // The version indexes the table directly and must be 0 to 3. A name has 7 bytes and the tail
    // 5, so the first section starts at offset 12.
    return std::string(kNames[version]) + "\xBB\r\n\x1A\n";
}

inline std::string HeaderRecord()
{
    // The explicit length 2 keeps the zero byte that ends the text; built from the literal alone,
    // the string would stop before it.
    return Record(0, Bytes().U8(1).U8(0).U8(0).U32(0).U32(0).Text(std::string("t\0", 2)));
}

// A file of one section: the header record, then `records` (numbered from 2).
inline std::string File(const std::vector<std::string>& records, int version = 3)
{
    std::vector<std::string> all{HeaderRecord()};
    all.insert(all.end(), records.begin(), records.end());
    return Identifier(version) + Section(all);
}

inline std::string Gzip(const std::string& plain)
{
    qf::MemoryBuffer buffer;
    {
        // The inner scope destroys both streams, the gzip one first, so that anything they still
        // write on destruction is in the buffer before it is copied below.
        qf::MemoryBufferStream out(buffer);
        qf::GZipOutputStream gzip(out, 4096);
        gzip.Write(plain.data(), static_cast<int>(plain.size()));
        gzip.Flush();
    }
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

inline std::string SizePrefix(uint32_t size)
{
    // Six bytes in all. The second byte tells the prefix from a gzip header, which starts 1F 8B.
    return Bytes().U8(0x1F).U8(0x8C).U32(size);
}

// Records used by many tests.
inline std::string GroupRecord(const std::vector<uint32_t>& children, uint32_t userID = 0, const std::string* group = nullptr)
{
    Bytes b;
    b.Text(NodeParts(userID, group)).U32(static_cast<uint32_t>(children.size()));
    for (uint32_t c : children)
        b.U32(c);
    return Record(9, b);
}

inline std::string ImageRecord(int format, uint32_t width, uint32_t height, const std::string& pixels,
                        const std::string& palette = "", const Params& params = {})
{
    // Both lengths come from the strings and not from width x height, so a test can declare a size
    // that its pixels do not fill. With a palette, the pixels are one-byte indices into it.
    return Record(10, Bytes()
                          .Text(Obj(0, params))
                          .U8(static_cast<uint32_t>(format))
                          .U8(0)
                          .U32(width)
                          .U32(height)
                          .U32(static_cast<uint32_t>(palette.size()))
                          .Text(palette)
                          .U32(static_cast<uint32_t>(pixels.size()))
                          .Text(pixels));
}

inline std::string VertexArrayRecord(int vertices, int components = 3, const std::string& values = "")
{
    std::string data = values.empty() ? std::string(static_cast<size_t>(vertices * components), '\0') : values;
    return Record(20, Bytes()
                          .Text(Obj())
                          .U8(1)
                          .U8(static_cast<uint32_t>(components))
                          .U8(0)
                          .U16(static_cast<uint32_t>(vertices))
                          .Text(data));
}

inline std::string VertexBufferRecord(uint32_t positions, int32_t texCount = 0, uint32_t tangents = 0, uint32_t binormals = 0)
{
    Bytes b;
    b.Text(Obj()).U8(1).U8(2).U8(3).U8(4).U32(positions).F32(0).F32(0).F32(0).F32(1).U32(0).U32(0).I32(texCount);
    // The sign of the count only tells whether tangents are to be read; the number of 20-byte
    // entries is its magnitude. The two indices after the entries are written for either sign.
    for (int32_t i = 0; i < (texCount < 0 ? -texCount : texCount); ++i)
        b.U32(0).F32(0).F32(0).F32(0).F32(1);
    b.U32(tangents).U32(binormals);
    return Record(21, b);
}

// Triangle list: implicit (encoding 1) or explicit bytes (encoding 129).
inline std::string TriangleListImplicit(uint32_t first, uint32_t triangles)
{
    // The first index is a single byte here, so it must not exceed 255. Starting at 4, two
    // triangles stand for the indices 4 to 9.
    return Record(101, Bytes().Text(Obj()).U8(1).U8(first).U32(triangles));
}

inline std::string TriangleListExplicit(const std::vector<uint8_t>& indices, uint32_t triangles)
{
    Bytes b;
    b.Text(Obj()).U8(129).U32(static_cast<uint32_t>(indices.size()));
    for (uint8_t i : indices)
        b.U8(i);
    b.U32(triangles);
    return Record(101, b);
}

inline std::string SubmeshRecord(uint32_t indexBuffer, uint32_t appearance = 0)
{
    return Record(100, Bytes().Text(Obj()).U32(indexBuffer).U32(appearance));
}

inline std::string MeshRecord(uint32_t vertexBuffer, const std::vector<uint32_t>& submeshes, uint32_t userID = 0)
{
    Bytes b;
    b.Text(NodeParts(userID)).U32(vertexBuffer).U32(static_cast<uint32_t>(submeshes.size()));
    for (uint32_t s : submeshes)
        b.U32(s);
    return Record(14, b);
}

// A keyframe sequence of `components` floats per keyframe (encoding 0).
inline std::string SequenceRecord(const std::vector<std::pair<int, std::vector<float>>>& keys, uint32_t components,
                           uint32_t validFirst = 0, uint32_t validLast = UINT32_MAX)
{
    Bytes b;
    b.Text(Obj()).U8(m3g::KeyframeSequence::LINEAR).U8(m3g::KeyframeSequence::CONSTANT).U8(0).U32(100);
    // UINT32_MAX stands for the last keyframe, which needs at least one key: with two keys the
    // range is 0 to 1. Another value is written unchecked, so a test can point past the keys.
    b.U32(validFirst).U32(validLast == UINT32_MAX ? static_cast<uint32_t>(keys.size() - 1) : validLast);
    b.U32(components).U32(static_cast<uint32_t>(keys.size()));
    for (const auto& [time, values] : keys) {
        b.I32(time);
        for (float v : values)
            b.F32(v);
    }
    return Record(19, b);
}

// A file under the test's temporary root, reachable through the virtual
// file system as a platform path.
inline std::string WriteScene(const std::string& name, const std::string& bytes)
{
    const std::string path = zt::TempRoot() + "/" + name;
    EXPECT_TRUE(zt::WriteFile(path, bytes));
    return "@" + path;
}

inline Object3DVector LoadBytes(const std::string& bytes, qf::m3g::ObjectCache* cache = nullptr, bool externals = true)
{
    qf::m3g::ObjectCache own;
    Loader loader(cache ? *cache : own);
    return loader.Load(std::make_unique<qf::MemoryInputStream>(bytes.data(), static_cast<uint32_t>(bytes.size())),
                       "", externals);
}

// Returns a pointer still owned by `roots`, so the caller must keep the vector in a variable while
// using it. A wrong count gives null, and the caller's own assertion then stops the test.
template <class T>
inline T* Only(const Object3DVector& roots)
{
    EXPECT_EQ(roots.size(), 1u);
    return roots.size() == 1 ? m3g_cast<T>(roots[0].get()) : nullptr;
}

} // namespace m3gfiles
