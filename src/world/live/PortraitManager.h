// The people's portraits: pictures of each person's head in the sizes the
// interface shows, rendered on demand from the person's appearance through a
// portrait camera, kept as portrait files so that later runs load instead of
// render, and cached as textures per person and portrait type.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "worldview/ui/IPortraitSource.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace m3g {
class Image2D;
class Renderer;
class World;
} // namespace m3g

namespace qf {
class TextureImage;
}

namespace qf::app {

class Model;
class ZebRecord;

namespace gamecamera {
class GameCameraLookAt;
}

// The world view's widgets find it as their portrait source: the game's own
// manager registers itself when it is made, an installed one while installed.
class PortraitManager : public IPortraitSource {
public:
    // The camera of one person type: the animation it and the person play
    // while the portrait is taken, its scene and the look-at camera over it.
    // Copies share the model and the camera.
    struct CameraData {
        Symbol m_Anim;
        midp::ReferenceCountedPointer<Model> m_Model;
        std::shared_ptr<gamecamera::GameCameraLookAt> m_LookAt;
    };

    // The header of a portrait file: width, height, version and image
    // format, each a signed 32-bit little-endian value.
    static constexpr int kFileHeaderSize = 16;
    static constexpr int32_t kFileVersion = 1;
    // The only image format a portrait file holds: RGBA of one level.
    static constexpr int32_t kFileFormat = 32868;
    // Where the portrait files live.
    static const char* const kPortraitFolder;

    ~PortraitManager() override;
    PortraitManager(const PortraitManager&) = delete;
    PortraitManager& operator=(const PortraitManager&) = delete;

    // The installed manager, else the game's own, made and loaded on first
    // use and deleted by the ordered shutdown.
    static PortraitManager* GetInstance();
    // Puts `manager` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    static void Install(PortraitManager* manager);

    // Reads the cameras and the portrait types from the published data; a
    // missing file leaves both as they were.
    void LoadData();

    // Deletes every file in the portrait folder.
    virtual void DeleteAllPortraitFiles();
    // Drops the cached portrait textures.
    virtual void UnloadPortraits();
    // Renders the portraits of every waiting person, in request order, and
    // forgets the waiting list; without a renderer the people keep waiting.
    virtual void OnDraw(::m3g::Renderer* renderer);
    // The person's portrait of the type: from the cache, else from its file;
    // empty while it waits to be rendered, and then the person is queued.
    std::shared_ptr<TextureImage> GetPortrait(const Symbol& zebId, const Symbol& portraitType) override;
    // Drops the person's cached portraits and queues the person for
    // rendering, unless it waits already.
    void RefreshZebPortraits(const Symbol& zebId) override;

    // "/tmp/portraits/{zeb}_{type}.portrait"; empty when the person's id or
    // the type is not a plain symbol name (1 to 64 letters, digits and
    // underscores): an id a replaced save set could otherwise point anywhere.
    CString GetPortraitFilename(const Symbol& zebId, const Symbol& portraitType) const;
    // Writes the header and the image's level-0 pixels; nothing when the
    // file cannot be opened or the image holds fewer pixels than its size.
    void SavePortrait(const CString& path, ::m3g::Image2D* image) const;
    // The texture of a portrait file of `size` x `size` pixels; empty when
    // the file is missing, short, of another version, size or format.
    std::shared_ptr<TextureImage> LoadPortrait(const CString& path, int32_t size) const;

    // Whether the text is a plain symbol name, as portrait paths need.
    static bool IsPlainName(const char* text);

    // The portrait types and their sizes, in the data's order.
    const std::vector<std::pair<Symbol, int32_t>>& GetPortraitTypes() const { return m_PortraitTypes; }
    // The size of a portrait type; 0 for one the data lacks.
    int32_t GetPortraitSize(const Symbol& portraitType) const;
    const std::unordered_map<Symbol, CameraData>& GetCameras() const { return m_Cameras; }
    const std::vector<Symbol>& GetPending() const { return m_Pending; }
    bool IsPending(const Symbol& zebId) const;
    // How many portraits were rendered since the manager was made.
    int GetRenderedCount() const { return m_RenderedCount; }

protected:
    PortraitManager();

    // Renders every portrait type of the person and saves each to its file
    // (or, for a person whose portraits get no file, caches it).
    void CreatePortraitsForZeb(::m3g::Renderer* renderer, const Symbol& zebId);
    void CreatePortrait(::m3g::Renderer* renderer, const ZebRecord& record, Model& model, const Symbol& portraitType,
                        const CameraData& camera, int32_t size);

private:
    using TypeCache = std::unordered_map<Symbol, std::shared_ptr<TextureImage>>;

    std::unordered_map<Symbol, CameraData> m_Cameras;
    // A vector, not a map: rendering walks the types in the data's order.
    std::vector<std::pair<Symbol, int32_t>> m_PortraitTypes;
    std::unordered_map<Symbol, TypeCache> m_Cache;
    std::vector<Symbol> m_Pending;
    midp::ReferenceCountedPointer<::m3g::World> m_World;
    int m_RenderedCount = 0;
};

} // namespace qf::app
