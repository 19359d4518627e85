// Reads scene files (the standard's 3D file layout with the engine's
// identifiers, record widths, object types, size prefix and gzip wrapper)
// into scene objects, and returns the objects no other record references.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Object3D.h"
#include "qf/IInputStream.h"
#include "qf/LogBuffer.h"
#include "qf/MemoryMap.h"
#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace m3g {
class Node;
class Image2D;
class Mesh;
class Group;
class IndexBuffer;
} // namespace m3g

namespace qf {
namespace m3g {

class RecordReader;

// The loader's channels; it writes what it drops or refuses, and why, to
// `warning` (LoaderLog.h).
extern log::LogBuffer trace;
extern log::LogBuffer warning;
extern log::LogBuffer error;

class Loader {
public:
    // One entry of the object table, indexed by record number.
    struct FileObject {
        bool m_Root;
        midp::ReferenceCountedPointer<::m3g::Object3D> m_Object;
    };

    explicit Loader(ObjectCache& cache);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // The root objects of the file at `path` (memory-mapped when the file
    // system allows); roots without a name are named with `path` as passed.
    // Empty when the file cannot be opened, is not a scene file or stacks
    // its nodes deeper than kMaxNodeDepth. A file that is there but gives
    // nothing, or stops before its end (keeping what came before), is named
    // with the reason in the warning channel, once per file.
    Object3DVector Load(const CString& path, bool loadExternals);
    // The same from an open stream; relative external image names are
    // joined to `baseDirectory`.
    Object3DVector Load(std::unique_ptr<IInputStream> stream, const CString& baseDirectory, bool loadExternals);

    // When true, every image record without an external name is replaced by
    // the cache's placeholder image. Set between construction and Load.
    bool m_UseExternalImagePlaceholder;

    // The most levels of nodes a file may stack (a lone node is one level):
    // deeper hierarchies would exhaust the stack of the scene graph's walks,
    // so such a file is refused whole.
    static constexpr int32_t kMaxNodeDepth = 4096;

    // The largest width and height kept for uncompressed images (0: any).
    static int32_t s_MaxUncompressedTextureSize;
    // Halves uncompressed images once while loading (when no maximum is set).
    static bool s_HalveUncompressedTextureSize;

private:
    // The file's content after the size prefix and the gzip wrapper.
    Object3DVector LoadContent(const uint8_t* data, size_t size, bool mapped, const CString& baseDirectory);
    // Inflates one gzip stream into m_ContentBuffer; false for damaged data
    // or content over the limit.
    bool Inflate(IInputStream& source, int64_t compressedLength, uint32_t sizeHint);
    // Appends what is left of a stream to m_ContentBuffer, up to the content
    // limit; false beyond it or when storage cannot be had.
    bool ReadRest(IInputStream& stream);
    // Makes room for `capacity` bytes, keeping those filled; false when
    // storage cannot be had.
    bool ReserveContent(size_t capacity);
    // Frees the content storage.
    void ReleaseContent();
    bool LoadSection(RecordReader& content);
    bool LoadObject(RecordReader& content);
    void DropUnreachableAnimationTargets();
    // Removes the object's tracks whose sequences hold fewer values than
    // the object reads for the track's property.
    void DropTracksTheObjectCannotFeed(::m3g::Object3D& object);

    // Releases the table from its last entry to its first, so that every
    // object is freed by the table and not by a parent it outlived: nothing
    // is released through a chain of parents.
    void ReleaseTable();
    // The levels of nodes under the record at `index`, itself included.
    int32_t NodeDepth(uint32_t index) const;
    // Notes that the record being read holds a node whose hierarchy has
    // `depth` levels.
    void NoteNodeDepth(int64_t depth);

    // Object references: the entry's object when it is of class T (root
    // flag cleared either way), else null.
    ::m3g::Object3D* ResolveAny(uint32_t index);
    template <class T>
    T* Resolve(RecordReader& reader);

    using ObjectRef = midp::ReferenceCountedPointer<::m3g::Object3D>;

    // Record readers; each returns the object for the table or null.
    void ReadObject3D(RecordReader& reader, ::m3g::Object3D& object);
    void ReadTransformable(RecordReader& reader, ::m3g::Object3D& object);
    void ReadNode(RecordReader& reader, ::m3g::Node& node);
    void ReadAnimationGroup(RecordReader& reader, ::m3g::Node& node);
    void ReadGroup(RecordReader& reader, ::m3g::Group& group);
    bool ReadMesh(RecordReader& reader, ::m3g::Mesh& mesh);
    // Reads the first index or the explicit indices, working out their
    // index range only when `computeRanges` is set.
    void ReadIndexPart(RecordReader& reader, ::m3g::IndexBuffer& buffer, bool computeRanges);
    ObjectRef ReadAnimationController(RecordReader& reader);
    ObjectRef ReadAnimationTrack(RecordReader& reader);
    ObjectRef ReadAppearance(RecordReader& reader);
    ObjectRef ReadCamera(RecordReader& reader);
    ObjectRef ReadCompositingMode(RecordReader& reader);
    ObjectRef ReadPolygonMode(RecordReader& reader);
    ObjectRef ReadGroupRecord(RecordReader& reader);
    ObjectRef ReadImage2D(RecordReader& reader);
    ObjectRef ReadTriangleStripArray(RecordReader& reader);
    ObjectRef ReadMeshRecord(RecordReader& reader);
    ObjectRef ReadSkinnedMesh(RecordReader& reader);
    ObjectRef ReadTexture2D(RecordReader& reader);
    ObjectRef ReadKeyframeSequence(RecordReader& reader);
    ObjectRef ReadVertexArray(RecordReader& reader);
    ObjectRef ReadVertexBuffer(RecordReader& reader);
    ObjectRef ReadWorld(RecordReader& reader);
    ObjectRef ReadSubmesh(RecordReader& reader, int type);
    ObjectRef ReadTriangleList(RecordReader& reader);

    // The replacement of an image record (external image or placeholder), or null.
    midp::ReferenceCountedPointer<::m3g::Image2D> ChooseImageReplacement();
    // Reads the pixels of an immutable image into `image`; false when the
    // data does not hold what the format needs.
    bool ReadImagePixels(RecordReader& reader, ::m3g::Image2D& image, int format, int width, int height,
                         uint64_t skip);

    vnstl::vector<FileObject> m_Objects;
    // Per table entry, the levels of the node hierarchy it heads (0 for
    // objects that are not nodes).
    vnstl::vector<int32_t> m_NodeDepths;
    ObjectCache& m_Cache;
    Ref<MemoryMap> m_MemoryMap;
    CString m_BaseDirectory;
    bool m_LoadExternals;
    int32_t m_Version;
    CString m_ExternalImageName;
    bool m_HasLODBias;
    float m_LODBias;
    bool m_HasColor;
    float m_Color[4];
    bool m_TintLocked;

    // The content being read and whether it lies inside m_MemoryMap (a
    // file that is not gzip-wrapped), so that data can be used in place.
    const uint8_t* m_Content;
    bool m_ContentMapped;
    // The content when it is not read in place from the map: m_ContentSize
    // bytes filled of m_ContentCapacity. Storage grows without being cleared
    // first, since the stream fills it.
    std::unique_ptr<uint8_t[]> m_ContentBuffer;
    size_t m_ContentSize;
    size_t m_ContentCapacity;
    // Bytes the file made the loader allocate without supplying them
    // (mutable images); bounded per load.
    int64_t m_UnbackedBytes;
    // The depth of the record being read, and whether the file was refused.
    int32_t m_RecordDepth;
    bool m_Refused;
    // Why the last load gave nothing or stopped before the end, or null; a
    // load from a path names the file and this in the warning channel.
    const char* m_LoadFault;
};

} // namespace m3g
} // namespace qf
