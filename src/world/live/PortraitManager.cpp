// The people's portraits: the portrait files, the cache, the waiting list and
// the offscreen rendering of each waiting person's portraits.
#include "world/live/PortraitManager.h"

#include "game/TextureUtil.h"
#include "maz/MAZDescription.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/World.h"
#include "qf/Log.h"
#include "qf/Path.h"
#include "qf/SystemShutdownItem.h"
#include "qf/VFS.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/model/RenderToImage.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldview/ui/gamecamera/GameCameraLookAt.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace qf::app {

// Serves portraits from three places in turn: textures in memory, files in this folder, and
// rendering for people who have neither. A request that finds nothing queues the person and
// returns empty; a later OnDraw with a renderer assembles the person, draws each portrait type
// offscreen and writes the files, which the next request then loads. The cameras and types from
// LoadData must be in place first, since a person whose type has no camera is not drawn. One scene
// is shared by all renderings, so each puts its nodes in and takes them out again.
const char* const PortraitManager::kPortraitFolder = "/tmp/portraits";

namespace {

// Set and read without the mutex below, which guards only the game's own manager.
PortraitManager* s_InstalledPortraits = nullptr;
// The game's own manager, made on first use; the shutdown deletes the
// manager, not its item, so a caller after the shutdown gets a new one.
struct GamePortraitManager final : PortraitManager {};
std::mutex s_GameManagerMutex;
SystemShutdownPointer<PortraitManager>* s_GameManager = nullptr;

constexpr const char* kPortraitDataPath = "/published/data/portraits.sb";
constexpr size_t kPortraitNameLimit = 64;
// Portraits are drawn at four times their size and halved twice, which
// smooths their edges.
constexpr int32_t kPortraitOversample = 4;
// The look-at camera's field of view.
constexpr float kPortraitFieldOfView = 1.0f;

// Writes the lowest byte first whatever the machine's own order: 256 becomes the bytes 0, 1, 0, 0.
// The shifts work on an unsigned copy, so negative values keep their bit pattern.
void PortraitPutInt32(uint8_t* out, int32_t value)
{
    const uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(bits >> (8 * i));
}

int32_t PortraitGetInt32(const uint8_t* in)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(in[i]) << (8 * i);
    return int32_t(bits);
}

// Reads until `count` bytes arrived or the stream ends.
int PortraitReadFully(IInputStream& stream, void* buffer, int count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    int total = 0;
    while (total < count) {
        const int got = stream.Read(bytes + total, count - total);
        // The end of the stream and an error both stop the loop; the caller sees either as a total
        // smaller than it asked for.
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

} // namespace

PortraitManager::PortraitManager() = default;
PortraitManager::~PortraitManager() = default;

PortraitManager* PortraitManager::GetInstance()
{
    if (s_InstalledPortraits)
        return s_InstalledPortraits;
    // Held while the manager is made and loaded, so two first callers cannot make two. The mutex
    // is not recursive: nothing called from LoadData may come back to GetInstance while no manager
    // is installed.
    std::lock_guard<std::mutex> lock(s_GameManagerMutex);
    if (s_GameManager == nullptr || s_GameManager->Get() == nullptr) {
        auto* manager = new GamePortraitManager();
        // Loaded before it is handed on as the portrait source, so the widgets do not meet a
        // manager without cameras and types.
        manager->LoadData();
        s_GameManager = new SystemShutdownPointer<PortraitManager>(manager);
        // The widgets' portraits come from here from now on (an installed
        // manager keeps its place until it is removed).
        IPortraitSource::Install(manager);
    }
    return s_GameManager->Get();
}

void PortraitManager::Install(PortraitManager* manager)
{
    s_InstalledPortraits = manager;
    PortraitManager* source = manager;
    if (!source) {
        std::lock_guard<std::mutex> lock(s_GameManagerMutex);
        // Null when the game's manager has not been made yet; the source is then empty until
        // GetInstance makes one and registers it.
        source = s_GameManager ? s_GameManager->Get() : nullptr;
    }
    IPortraitSource::Install(source);
}

void PortraitManager::LoadData()
{
    serialization::Database database{CString(kPortraitDataPath)};
    if (!database.IsValid())
        return;
    const serialization::Object root = database.GetRoot();
    // Both lists are filled as locals and moved into the members at the end, so a reload replaces
    // the old rows as a whole instead of mixing with them.
    std::unordered_map<Symbol, CameraData> cameras;
    const serialization::Array cameraRows = root.GetArray("cameras");
    for (int index = 0; index < cameraRows.Size(); ++index) {
        const serialization::Object row = cameraRows.GetObject(index);
        CameraData data;
        data.m_Anim = row.Get<Symbol>("anim", Symbol());
        data.m_Model = new Model();
        data.m_Model->AssembleObject(CString(row.Get("camera_filename", "")), CString(), Symbol(), false, false);
        data.m_LookAt = std::make_shared<gamecamera::GameCameraLookAt>(data.m_Model->GetNode(), kPortraitFieldOfView);
        // A later row with the same typeid replaces the earlier camera.
        cameras[row.Get<Symbol>("typeid", Symbol())] = data;
    }
    std::vector<std::pair<Symbol, int32_t>> types;
    const serialization::Array typeRows = root.GetArray("portraits");
    for (int index = 0; index < typeRows.Size(); ++index) {
        const serialization::Object row = typeRows.GetObject(index);
        const Symbol type = row.Get<Symbol>("typeid", Symbol());
        const int32_t size = row.Get<int32_t>("size", 0);
        const auto same = [&type](const std::pair<Symbol, int32_t>& entry) { return entry.first == type; };
        const auto found = std::find_if(types.begin(), types.end(), same);
        // A repeated type keeps its first place but takes the last size: rows A 32, B 64, A 48
        // give A 48, B 64. A row without a size gets 0, which CreatePortrait skips.
        if (found != types.end())
            found->second = size;
        else
            types.emplace_back(type, size);
    }
    m_Cameras = std::move(cameras);
    m_PortraitTypes = std::move(types);
}

// Only the files go. Textures already in m_Cache are still handed out until UnloadPortraits or a
// refresh drops them.
void PortraitManager::DeleteAllPortraitFiles()
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    // Collected first: deleting while the folder is walked could skip names.
    std::vector<CString> names;
    vfs->ForEach(CString(kPortraitFolder), [&names](const CString& name) { names.push_back(name); });
    for (const CString& name : names)
        vfs->DeleteFile(Path::Join(CString(kPortraitFolder), name));
}

// Textures that a widget still holds live on through their shared pointers. Portraits with a file
// are read again on the next request, and the waiting list is untouched.
void PortraitManager::UnloadPortraits()
{
    m_Cache.clear();
}

void PortraitManager::OnDraw(::m3g::Renderer* renderer)
{
    // The loading step draws without a renderer before each person it asks
    // for: the people asked for so far wait for a draw that can render them.
    if (!renderer)
        return;
    // Taken first: a refresh asked for while drawing waits for the next draw.
    std::vector<Symbol> pending;
    pending.swap(m_Pending);
    // Each person is off the list after this, including one who could not be drawn for lack of a
    // record or a camera; another request queues that person again.
    for (const Symbol& zebId : pending)
        CreatePortraitsForZeb(renderer, zebId);
}

std::shared_ptr<TextureImage> PortraitManager::GetPortrait(const Symbol& zebId, const Symbol& portraitType)
{
    const auto cached = m_Cache.find(zebId);
    if (cached != m_Cache.end()) {
        // Indexing adds an empty entry for a type not cached so far, which is why the pointer is
        // tested: an empty entry means the same as none.
        const std::shared_ptr<TextureImage>& texture = cached->second[portraitType];
        if (texture)
            return texture;
    }
    // Asked before the file is, because a waiting person's file may still show the look from
    // before the refresh.
    if (IsPending(zebId))
        return nullptr;
    const CString path = GetPortraitFilename(zebId, portraitType);
    if (!path.empty()) {
        if (std::shared_ptr<TextureImage> texture = LoadPortrait(path, GetPortraitSize(portraitType))) {
            m_Cache[zebId][portraitType] = texture;
            return texture;
        }
    }
    // One missing type queues the whole person: the other cached types are dropped as well and all
    // types are drawn again.
    RefreshZebPortraits(zebId);
    return nullptr;
}

// The old files stay on disk until the new pictures overwrite them; until then IsPending keeps
// GetPortrait from loading them. A person already waiting keeps the earlier place in the queue.
void PortraitManager::RefreshZebPortraits(const Symbol& zebId)
{
    if (IsPending(zebId))
        return;
    m_Cache.erase(zebId);
    m_Pending.push_back(zebId);
}

bool PortraitManager::IsPending(const Symbol& zebId) const
{
    return std::find(m_Pending.begin(), m_Pending.end(), zebId) != m_Pending.end();
}

int32_t PortraitManager::GetPortraitSize(const Symbol& portraitType) const
{
    for (const auto& [type, size] : m_PortraitTypes) {
        if (type == portraitType)
            return size;
    }
    // LoadPortrait and CreatePortrait both refuse a size of 0, so an unknown type gets no picture.
    return 0;
}

// Dots and slashes are refused, so a name that passes cannot lead out of the portrait folder:
// "ZEB_1" passes, "../x" does not.
bool PortraitManager::IsPlainName(const char* text)
{
    if (!text)
        return false;
    const size_t length = std::strlen(text);
    if (length == 0 || length > kPortraitNameLimit)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Spelled out as ranges because isalnum depends on the locale and could let in other
        // bytes.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

// Both parts must pass before the path is built: "ZEB_1" and "BIG" give
// "/tmp/portraits/ZEB_1_BIG.portrait". The empty result tells GetPortrait to skip the file and
// CreatePortrait to keep the picture in memory.
CString PortraitManager::GetPortraitFilename(const Symbol& zebId, const Symbol& portraitType) const
{
    if (!IsPlainName(zebId.c_str()) || !IsPlainName(portraitType.c_str()))
        return CString();
    return CString(kPortraitFolder) + "/" + zebId.c_str() + "_" + portraitType.c_str() + ".portrait";
}

void PortraitManager::SavePortrait(const CString& path, ::m3g::Image2D* image) const
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs || path.empty() || !image)
        return;
    const int32_t width = image->GetWidth();
    const int32_t height = image->GetHeight();
    // Computed in 64 bits, since the product of two large 32-bit sizes could overflow before it is
    // compared with the data's real size.
    const int64_t bytes = int64_t(width) * int64_t(height) * 4;
    const signed char* pixels = image->GetMipMapData(0);
    // A file shorter than its header says would only be rendered again.
    if (!pixels || bytes <= 0 || bytes > image->GetMipMapDataSize(0))
        return;
    std::unique_ptr<IOutputStream> out = vfs->OpenOutputStream(path);
    if (!out)
        return;
    // The order of the four values must match the reads in LoadPortrait, and a change of layout
    // needs a new kFileVersion so that old files are refused and drawn again.
    uint8_t header[kFileHeaderSize];
    PortraitPutInt32(header, width);
    PortraitPutInt32(header + 4, height);
    PortraitPutInt32(header + 8, kFileVersion);
    PortraitPutInt32(header + 12, image->GetFormat());
    out->Write(header, kFileHeaderSize);
    out->Write(pixels, int(bytes));
    out->Close();
}

std::shared_ptr<TextureImage> PortraitManager::LoadPortrait(const CString& path, int32_t size) const
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs || path.empty() || size <= 0)
        return nullptr;
    std::unique_ptr<IInputStream> in = vfs->OpenInputStream(path);
    if (!in)
        return nullptr;
    uint8_t header[kFileHeaderSize];
    // A file shorter than the header is treated like a missing one, and GetPortrait then queues
    // the person.
    if (PortraitReadFully(*in, header, kFileHeaderSize) != kFileHeaderSize)
        return nullptr;
    const int32_t width = PortraitGetInt32(header);
    const int32_t height = PortraitGetInt32(header + 4);
    const int32_t version = PortraitGetInt32(header + 8);
    const int32_t format = PortraitGetInt32(header + 12);
    // The header is trusted no further than the type's own size and the one
    // format portraits are saved in: nothing larger is ever allocated.
    if (version != kFileVersion || width != size || height != size || format != kFileFormat)
        return nullptr;
    midp::ReferenceCountedPointer<::m3g::Image2D> image(new ::m3g::Image2D(format, width, height));
    // Four bytes per pixel: a portrait of 64 x 64 takes 16384 bytes after the 16 of the header.
    const int bytes = width * height * 4;
    signed char* pixels = image->GetMipMapData(0);
    if (!pixels || image->GetMipMapDataSize(0) < bytes)
        return nullptr;
    // Read straight into the image's own pixels. If the file ends early the half-filled image is
    // dropped with its pointer.
    if (PortraitReadFully(*in, pixels, bytes) != bytes)
        return nullptr;
    image->SetName(path);
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture(new ::m3g::Texture2D(image.get()));
    // Only level 0 is stored, so the texture must not ask for smaller levels.
    texture->SetFiltering(::m3g::Texture2D::FILTER_BASE_LEVEL, ::m3g::Texture2D::FILTER_LINEAR);
    // With linear filtering, a repeating texture would blend the opposite edge into the border
    // pixels.
    texture->SetWrapping(::m3g::Texture2D::WRAP_CLAMP, ::m3g::Texture2D::WRAP_CLAMP);
    const BaseRectangle<int> whole{0, 0, width, height};
    return std::make_shared<TextureImage>(texture, width, height, whole, whole, false, 1);
}

void PortraitManager::CreatePortraitsForZeb(::m3g::Renderer* renderer, const Symbol& zebId)
{
    // Nothing is drawn without a renderer, so nothing is assembled either.
    if (!renderer)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<ZebRecord> record = save ? save->GetZebRecord(zebId) : nullptr;
    // Dead people and ids without a record are passed over; they get neither a file nor a cache
    // entry.
    if (!record || record->IsDead())
        return;
    const auto camera = m_Cameras.find(record->GetObjectType());
    if (camera == m_Cameras.end())
        return;
    // Made for the first person drawn and kept for the rest. Its background clears the depth on
    // each render, so what was drawn before cannot hide the next portrait, and leaves the colour
    // as the target has it.
    if (!m_World) {
        m_World = new ::m3g::World();
        midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
        background->SetColorClearEnable(false);
        background->SetDepthClearEnable(true);
        m_World->SetBackground(background.get());
    }
    midp::ReferenceCountedPointer<Model> model(new Model());
    model->AssembleZeb(record->GetMAZDescription(MAZDescription::Default), 0);
    ::m3g::Node* node = model->GetNode();
    if (node)
        m_World->AddChild(node);
    // Copied: the types' list is not walked while a portrait may reload it.
    const std::vector<std::pair<Symbol, int32_t>> types = m_PortraitTypes;
    for (const auto& [type, size] : types)
        CreatePortrait(renderer, *record, *model, type, camera->second, size);
    // Taken out again because the scene is shared; otherwise this person would appear in the next
    // one's portraits.
    if (node)
        m_World->RemoveChild(node);
}

void PortraitManager::CreatePortrait(::m3g::Renderer* renderer, const ZebRecord& record, Model& model,
                                     const Symbol& portraitType, const CameraData& camera, int32_t size)
{
    if (!renderer || size <= 0 || !camera.m_LookAt)
        return;
    // The person and the camera's model both restart the same animation for each portrait, so
    // every size shows the same pose from the same camera frame.
    if (AnimPlayer3D* player = model.GetAnimPlayer())
        player->StartAnim(camera.m_Anim, AnimPlayer3D::OPTION_RESTART);
    int32_t frame = 0;
    if (camera.m_Model) {
        if (AnimPlayer3D* player = camera.m_Model->GetAnimPlayer()) {
            player->StartAnim(camera.m_Anim, AnimPlayer3D::OPTION_RESTART);
            // Whole frames, rounded down: a time of 120 with frames of 40 gives frame 3. The test
            // keeps a player without a frame length from dividing by zero.
            frame = player->m_FrameLength > 0 ? player->GetAnimTime() / player->m_FrameLength : 0;
        }
    }
    ::m3g::Camera* cameraNode = camera.m_LookAt->GetCameraNode();
    // The camera has to be part of the scene it looks at before the scene can be rendered through
    // it.
    m_World->AddChild(cameraNode);
    m_World->SetActiveCamera(cameraNode);
    const Symbol position("LOOKATCAM_PORTRAIT");
    camera.m_LookAt->AddPosition(position, frame);
    camera.m_LookAt->SetNextCamera(position);

    // For a size of 64 the picture is 256 x 256; the two halvings below bring it to 128 and then
    // to 64.
    RenderToImage picture(kPortraitOversample * size, kPortraitOversample * size, true, renderer, true);
    int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    // Remembered before the offscreen picture takes over the renderer and put back afterwards, so
    // the frame being drawn goes on with its own viewport.
    renderer->GetViewport(viewX, viewY, viewWidth, viewHeight);
    const bool drawn = picture.BeginRender();
    if (drawn)
        renderer->Render(m_World.get());
    picture.EndRender();
    renderer->SetViewport(viewX, viewY, viewWidth, viewHeight);
    // The camera belongs to the person type and is used again for the next portrait. A node can
    // have only one parent, so it must leave the scene before it is added again.
    m_World->RemoveChild(cameraNode);
    m_World->SetActiveCamera(nullptr);
    // Checked only after the viewport and the scene are restored, so a failed portrait does not
    // disturb the next one.
    if (!drawn) {
        qf::log::error.GetStream() << "PortraitManager: the portrait frame cannot be drawn into\n";
        return;
    }

    const midp::ReferenceCountedPointer<::m3g::Image2D> full = picture.CreateImage();
    const midp::ReferenceCountedPointer<::m3g::Image2D> half = TextureUtil::BilinearDownsample(full.get());
    const midp::ReferenceCountedPointer<::m3g::Image2D> image = TextureUtil::BilinearDownsample(half.get());
    if (!image)
        return;
    // Counts finished pictures only: a failed render or an empty image returns before this.
    ++m_RenderedCount;
    const CString path = GetPortraitFilename(record.GetID(), portraitType);
    if (!path.empty()) {
        // Not cached here: the next GetPortrait loads the file and puts the texture into the
        // cache.
        SavePortrait(path, image.get());
        return;
    }
    // No file may be named after this person: the picture lives in memory.
    const BaseRectangle<int> whole{0, 0, image->GetWidth(), image->GetHeight()};
    // With no file to fall back on, this entry is the only copy; once the cache is dropped the
    // next request has the person drawn again.
    m_Cache[record.GetID()][portraitType] = std::make_shared<TextureImage>(
        TextureUtil::CreateTexture(image.get()), image->GetWidth(), image->GetHeight(), whole, whole, false, 1);
}

} // namespace qf::app
