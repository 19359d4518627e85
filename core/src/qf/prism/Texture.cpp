// The framework's textures: their reflected types, uploads recorded as
// resource commands and the storage rules applied once an upload ran.
#include "qf/prism/Texture.h"

#include "qf/BaseRectangle.h"
#include "qf/prism/ContextRestoreList.h"
#include "qf/prism/PrismFields.h"
#include "qf/prism/RenderCommand.h"
#include "qf/prism/Renderer.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

namespace qf::prism {

ContextRestoreList BaseTexture::s_ContextRestoreList;

namespace {

reflect::Type* MakeBaseTextureType()
{
    using namespace serialization;
    // The type has no factory because BaseTexture has pure virtual methods and cannot be created
    // on its own.
    auto* type = new reflect::Type("BaseTexture", IAsset::GetStaticType(), nullptr);
    type->AddRef();
    type->SetAbstract(true);
    // Measuring member offsets needs a live object, and a Texture stands in for the abstract base.
    // Its destructor records no deletion, since its GL name is still 0.
    const Texture probe;
    const BaseTexture& base = probe;
    // Offsets count from the start of the BaseTexture part, so the fields registered here serve
    // Texture and TextureCube alike.
    const auto offset = [&base](const auto& member) {
        return unsigned(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&base));
    };
    internal::AddEnumField(*type, "m_FilterMin", "filter_min", TextureFilter::GetEnum(), offset(base.m_FilterMin));
    internal::AddEnumField(*type, "m_FilterMag", "filter_mag", TextureFilter::GetEnum(), offset(base.m_FilterMag));
    internal::AddEnumField(*type, "m_WrapS", "wrap_s", TextureWrap::GetEnum(), offset(base.m_WrapS));
    internal::AddEnumField(*type, "m_WrapT", "wrap_t", TextureWrap::GetEnum(), offset(base.m_WrapT));
    internal::AddStoredField<int>(*type, "m_Width", "width", TYPE_INT32, offset(base.m_Width));
    internal::AddStoredField<int>(*type, "m_Height", "height", TYPE_INT32, offset(base.m_Height));
    return type;
}

reflect::Type* MakeTextureType()
{
    auto* type = new reflect::Type("Texture", BaseTexture::GetStaticType(), &Constructor_Texture);
    type->AddRef();
    const Texture probe;
    // The list is stored as plain objects, so reading can put something other than an image into
    // it. Texture::OnDeserialized filters the list afterwards.
    internal::AddStoredField<reflect::ObjectRefVector>(*type, "m_Mipmaps", "mipmaps", serialization::TYPE_OBJECT,
                                                       internal::OffsetOf(probe, &Texture::m_Mipmaps));
    return type;
}

reflect::Type* MakeTextureCubeFaceType()
{
    auto* type =
        new reflect::Type("TextureCubeFace", reflect::Object::GetStaticType(), &Constructor_TextureCubeFace);
    type->AddRef();
    const TextureCubeFace probe;
    internal::AddEnumField(*type, "m_Face", "face", TextureCubeFaceIndex::GetEnum(),
                           internal::OffsetOf(probe, &TextureCubeFace::m_Face));
    internal::AddStoredField<reflect::ObjectRefVector>(*type, "m_Mipmaps", "mipmaps", serialization::TYPE_OBJECT,
                                                       internal::OffsetOf(probe, &TextureCubeFace::m_Mipmaps));
    return type;
}

// Registers no fields of its own: the faces are read by hand in TextureCube::OnDeserialized, which
// checks each face index before using it.
reflect::Type* MakeTextureCubeType()
{
    auto* type = new reflect::Type("TextureCube", BaseTexture::GetStaticType(), &Constructor_TextureCube);
    type->AddRef();
    return type;
}

// constinit has the slots ready before any dynamic initializer runs, so the register nodes below
// and code in other files can rely on them during start-up.
constinit reflect::internal::StaticTypeSlot s_BaseTextureType(&MakeBaseTextureType);
constinit reflect::internal::StaticTypeSlot s_TextureType(&MakeTextureType);
constinit reflect::internal::StaticTypeSlot s_TextureCubeFaceType(&MakeTextureCubeFaceType);
constinit reflect::internal::StaticTypeSlot s_TextureCubeType(&MakeTextureCubeType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_BaseTexture(&InitType_BaseTexture,
                                                                           &ShutdownType_BaseTexture);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_Texture(&InitType_Texture, &ShutdownType_Texture);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_TextureCubeFace(&InitType_TextureCubeFace,
                                                                               &ShutdownType_TextureCubeFace);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_TextureCube(&InitType_TextureCube,
                                                                           &ShutdownType_TextureCube);

// An empty slot and an object of another type both give null, as does an index outside the list,
// so callers need only one check.
Image* AsImage(const reflect::ObjectRefVector& images, int32_t level)
{
    if (level < 0 || size_t(level) >= images.size())
        return nullptr;
    return dynamic_cast<Image*>(images[size_t(level)].get());
}

// A level that is not an image is a missing level; dropping the reference
// also breaks a cycle through a list that names its own texture.
void KeepOnlyImages(reflect::ObjectRefVector& images)
{
    for (Ref<reflect::Object>& object : images) {
        // The slot stays in the list as null, so the levels after it keep their numbers: image,
        // other, image becomes image, null, image.
        if (object && dynamic_cast<Image*>(object.get()) == nullptr)
            object.reset();
    }
}

// The upload's payload: the texture held by a count the command gives back,
// and its rectangles, one per level, which the command frees.
struct TextureUpload {
    Texture* m_Texture;
    BaseRectangle<int32_t>* m_Rectangles;
};

// Carries no rectangles, unlike TextureUpload. The count on the cube is taken in
// TextureCube::Invalidate and given back by RunCubeUpload.
struct CubeUpload {
    TextureCube* m_Cube;
};

// Holds plain values and no pointer to the texture, because it is recorded from the destructor and
// the object is gone by the time the command runs.
struct TextureDeletion {
    uint32_t m_Name;
    int32_t m_ByteSize;
};

// Keeps, strips or drops the images once they reached the GPU.
void ApplyStorage(int32_t flags, reflect::ObjectRefVector& images)
{
    // kKeepImages is tested first and wins over kDropPixelsOnly. With the default flags, kUpload
    // alone, neither test matches and the list is emptied.
    if (flags & BaseTexture::kKeepImages)
        return;
    if (flags & BaseTexture::kDropPixelsOnly) {
        for (const Ref<reflect::Object>& object : images) {
            // Only the pixel data goes. The image objects stay in the list, so the level count is
            // unchanged.
            if (auto* image = dynamic_cast<Image*>(object.get()))
                image->m_Data.Clear();
        }
        return;
    }
    // From here on the texture reports no levels, and another upload has nothing to send until the
    // list is filled again.
    images.clear();
}

void RunTextureUpload(void* payload)
{
    const TextureUpload upload = Renderer::ReadPayload<TextureUpload>(payload);
    Texture& texture = *upload.m_Texture;
    // Cleared before the images are read, so an Invalidate that comes in during the update can
    // claim and record a new upload. Clearing it afterwards would lose that change.
    texture.m_UploadPending.store(0);
    RenderCommand::UpdateTexture(texture, upload.m_Rectangles);
    ApplyStorage(texture.m_StorageFlags, texture.m_Mipmaps);
    delete[] upload.m_Rectangles;
    // Must come last: this may be the final reference, and then the destructor runs and records
    // the deletion of the GL texture.
    texture.Release();
}

void RunCubeUpload(void* payload)
{
    const CubeUpload upload = Renderer::ReadPayload<CubeUpload>(payload);
    TextureCube& cube = *upload.m_Cube;
    // The same order as in RunTextureUpload: clear the flag, update, apply storage, release last.
    cube.m_UploadPending.store(0);
    RenderCommand::UpdateTextureCube(cube);
    for (const Ref<TextureCubeFace>& face : cube.m_Faces) {
        // The rules apply to each face's own list. The face objects stay in the cube, but with
        // default storage their lists end up empty, and GetMipmapCount then returns 0.
        if (face)
            ApplyStorage(cube.m_StorageFlags, face->m_Mipmaps);
    }
    cube.Release();
}

void RunTextureDeletion(void* payload)
{
    const TextureDeletion deletion = Renderer::ReadPayload<TextureDeletion>(payload);
    RenderCommand::DeleteTexture(deletion.m_Name, deletion.m_ByteSize);
}

} // namespace

// --- BaseTexture ----------------------------------------------------------------

BaseTexture::BaseTexture() = default;

BaseTexture::~BaseTexture() = default;

const reflect::Type* BaseTexture::GetType() const
{
    return GetStaticType();
}

const reflect::Type* BaseTexture::GetStaticType()
{
    return s_BaseTextureType.Get();
}

void BaseTexture::OnDeserialized(const reflect::DeserializationContext&, const serialization::Object&)
{
    // This is a virtual call that reaches the derived class, so an override must have its images
    // in order before it calls this method.
    Invalidate();
}

// Restores the same values the member initializers in the header give. The overrides set m_HasMips
// and then call this.
void BaseTexture::DeserializeDefaults()
{
    m_RestoreLinks[0] = m_RestoreLinks[1] = nullptr;
    m_Width = 0;
    m_Height = 0;
    m_FilterMin = TextureFilter::LinearMipmapNearest;
    m_FilterMag = TextureFilter::Linear;
    m_WrapS = TextureWrap::Repeat;
    m_WrapT = TextureWrap::Repeat;
    m_UploadPending.store(0);
    m_StorageFlags = kUpload;
    m_GLName = 0;
    m_ByteSize = 0;
}

bool BaseTexture::ClaimUpload()
{
    if ((m_StorageFlags & kUpload) == 0)
        return false;
    int32_t idle = 0;
    // The exchange from 0 to 1 is atomic, so of several threads calling at once exactly one gets
    // true and records the upload. The others leave it to the command already on its way. Whoever
    // gets true must see the flag cleared again, by the command or on a failed submit.
    return m_UploadPending.compare_exchange_strong(idle, 1);
}

void BaseTexture::RecordDeletion()
{
    // Name 0 means no GL texture was made, as for a texture that was never uploaded or for the
    // probes used to build the types.
    if (m_GLName != 0 && Renderer::IsInit())
        Renderer::SubmitResource(&RunTextureDeletion, TextureDeletion{m_GLName, m_ByteSize});
}

// --- Texture --------------------------------------------------------------------

Texture::Texture() = default;

// Cannot run while an upload is recorded, since the command holds a reference until it is done.
Texture::~Texture()
{
    RecordDeletion();
}

const reflect::Type* Texture::GetType() const
{
    return GetStaticType();
}

const reflect::Type* Texture::GetStaticType()
{
    return s_TextureType.Get();
}

void Texture::OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored)
{
    // The filter has to run before the base class sends the texture. Dropped levels still count
    // for m_HasMips: three entries with one of them not an image leave a size of 3 and the flag
    // true.
    KeepOnlyImages(m_Mipmaps);
    m_HasMips = m_Mipmaps.size() > 1;
    BaseTexture::OnDeserialized(context, stored);
}

int32_t Texture::GetWidth() const
{
    return m_Width;
}

int32_t Texture::GetHeight() const
{
    return m_Height;
}

Image* Texture::GetMipmap(int32_t level) const
{
    return AsImage(m_Mipmaps, level);
}

void Texture::Invalidate()
{
    if (!ClaimUpload())
        return;
    // Allocates at least one rectangle, so the command gets a real element even for a texture
    // without levels. A missing level keeps its value-initialized rectangle.
    auto* rectangles = new BaseRectangle<int32_t>[m_Mipmaps.size() > 0 ? m_Mipmaps.size() : 1]();
    for (size_t level = 0; level < m_Mipmaps.size(); ++level) {
        // The region is copied when the upload is recorded, so later changes to the image's
        // m_DirtyRegion do not alter this command.
        if (const Image* image = GetMipmap(int32_t(level)))
            rectangles[level] = image->m_DirtyRegion;
    }
    // The count is taken before submitting because the command gives it back whenever it runs.
    // Taken afterwards, the release could come first and destroy the texture.
    AddRef();
    if (!Renderer::SubmitResource(&RunTextureUpload, TextureUpload{this, rectangles})) {
        // Nothing will run the upload: give back what it would have.
        delete[] rectangles;
        // The flag is cleared before Release, which may destroy this object. Left at 1, it would
        // make ClaimUpload refuse every later upload.
        m_UploadPending.store(0);
        Release();
    }
}

void Texture::DeserializeDefaults()
{
    m_HasMips = true;
    BaseTexture::DeserializeDefaults();
}

// --- TextureCubeFace ------------------------------------------------------------

const reflect::Type* TextureCubeFace::GetType() const
{
    return GetStaticType();
}

const reflect::Type* TextureCubeFace::GetStaticType()
{
    return s_TextureCubeFaceType.Get();
}

void TextureCubeFace::OnDeserialized(const reflect::DeserializationContext&, const serialization::Object&)
{
    // Sends nothing by itself: a face has no GL texture, and the cube that owns it uploads all
    // faces together.
    KeepOnlyImages(m_Mipmaps);
}

Image* TextureCubeFace::GetMipmap(int32_t level) const
{
    return AsImage(m_Mipmaps, level);
}

// --- TextureCube ----------------------------------------------------------------

TextureCube::TextureCube() = default;

TextureCube::~TextureCube()
{
    RecordDeletion();
}

const reflect::Type* TextureCube::GetType() const
{
    return GetStaticType();
}

const reflect::Type* TextureCube::GetStaticType()
{
    return s_TextureCubeType.Get();
}

void TextureCube::OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored)
{
    // Each face is read on its own, so a face that names a cube would read
    // that cube's faces again: a damaged database could nest without end.
    static thread_local int s_Depth = 0;
    // Depths 0 to 3 read their faces. A cube nested one level deeper gets an empty array, so the
    // loop does not run and the recursion ends. The counter is kept per thread, so loads running
    // in parallel do not use up each other's depth.
    const serialization::Array faces = s_Depth < 4 ? stored.GetArray("faces") : serialization::Array();
    ++s_Depth;
    for (int i = 0; i < faces.Size(); ++i) {
        const serialization::Object element = faces.GetObject(i);
        if (!element.IsValid())
            continue;
        const Ref<reflect::Object> object = reflect::Deserialize(context.GetDatabase(), element);
        auto* face = dynamic_cast<TextureCubeFace*>(object.get());
        // The face index comes from stored data and is used as an array index below, so values
        // outside 0 to 5 are skipped, as are elements that are not faces.
        if (face == nullptr || face->m_Face < 0 || face->m_Face > 5)
            continue;
        // The cube takes its own reference here. The local one ends with this pass of the loop.
        m_Faces[face->m_Face] = face;
    }
    // Balances the increment above. The loop leaves elements with continue only, and a return
    // added between the two would use up a depth for good on this thread.
    --s_Depth;
    // PositiveX speaks for the whole cube, as in GetMipmapCount. Without that face the cube counts
    // as having no mips, whatever the other faces hold.
    m_HasMips = m_Faces[TextureCubeFaceIndex::PositiveX] && m_Faces[TextureCubeFaceIndex::PositiveX]->m_Mipmaps.size() > 1;
    // Set after the fields were read, so it overrides any wrapping stored with the cube, and
    // before Invalidate, so the upload sees it.
    m_WrapS = TextureWrap::ClampToEdge;
    m_WrapT = TextureWrap::ClampToEdge;
    Invalidate();
}

Image* TextureCube::GetMipmap(TextureCubeFaceIndex::Type face, int32_t level) const
{
    // The range is checked before the array is touched. The level is left to the face, which
    // returns null when it is out of range.
    if (face < 0 || face > 5 || !m_Faces[face])
        return nullptr;
    return m_Faces[face]->GetMipmap(level);
}

int32_t TextureCube::GetMipmapCount() const
{
    const Ref<TextureCubeFace>& face = m_Faces[TextureCubeFaceIndex::PositiveX];
    return face ? int32_t(face->m_Mipmaps.size()) : 0;
}

void TextureCube::Invalidate()
{
    if (!ClaimUpload())
        return;
    AddRef();
    // No dirty regions are recorded: the command gets only the cube and reads its faces when it
    // runs. If it is refused, the claim and the reference are given back here, with Release last.
    if (!Renderer::SubmitResource(&RunCubeUpload, CubeUpload{this})) {
        m_UploadPending.store(0);
        Release();
    }
}

void TextureCube::DeserializeDefaults()
{
    m_HasMips = true;
    BaseTexture::DeserializeDefaults();
}

// --- factories and types --------------------------------------------------------

Ref<reflect::Object> Constructor_Texture(reflect::DeserializationContext*)
{
    // The new object has the header's defaults and no images. Nothing is sent until OnDeserialized
    // has run on it.
    return Ref<reflect::Object>(new Texture());
}

Ref<reflect::Object> Constructor_TextureCube(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new TextureCube());
}

Ref<reflect::Object> Constructor_TextureCubeFace(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new TextureCubeFace());
}

// These pairs are what the register nodes above are given, one pair for each type slot.
void InitType_BaseTexture() { s_BaseTextureType.Init(); }
void ShutdownType_BaseTexture() { s_BaseTextureType.Shutdown(); }
void InitType_Texture() { s_TextureType.Init(); }
void ShutdownType_Texture() { s_TextureType.Shutdown(); }
void InitType_TextureCube() { s_TextureCubeType.Init(); }
void ShutdownType_TextureCube() { s_TextureCubeType.Shutdown(); }
void InitType_TextureCubeFace() { s_TextureCubeFaceType.Init(); }
void ShutdownType_TextureCubeFace() { s_TextureCubeFaceType.Shutdown(); }

} // namespace qf::prism
