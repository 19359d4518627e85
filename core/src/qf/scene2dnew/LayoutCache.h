// The process-wide owner of what the interface is built from: the layout
// databases and, per layout name, the way to load its entities on demand;
// the font descriptions; the loaded and fallback texture packs; the widget
// factories; and the fixed settings of scrolling text. It turns a layout
// name into a ready widget tree of a requested size.
#pragma once

#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/serialization/Object.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf {
class TextureImage;
class TexturePack;
}

namespace qf::serialization {
class Database;
}

namespace qf::scene2d_new::layouts {

class FontDescription;
class FontSerializationContext;
class LayoutEntity;
class LayoutSerializationContext;
class SubLayoutEntity;
class Widget;

class LayoutCache {
public:
    using SerializationContext = LayoutSerializationContext;
    using WidgetFactory = std::function<std::shared_ptr<Widget>(const std::shared_ptr<LayoutEntity>&)>;
    using TexturePackEntry = std::pair<CString, std::shared_ptr<TexturePack>>;
    using TexturePackList = std::vector<TexturePackEntry>;

    // Layouts referencing layouts are expanded this many levels deep at most;
    // a deeper reference is an empty sub-layout.
    static constexpr int kMaxLayoutNesting = 32;
    // One load copies at most this many entities of referenced layouts; a
    // reference that would copy more is an empty sub-layout, so that layouts
    // that reference others many times over cannot exhaust memory.
    static constexpr size_t kMaxCopiedEntities = 1 << 16;

    // 32-bit FNV-1 over the text's bytes.
    struct TextHash {
        size_t operator()(const CString& text) const noexcept;
    };
    struct SymbolHash {
        size_t operator()(const Symbol& symbol) const noexcept;
    };

    // One registered layout.
    struct LayoutTag {
        // Owned by the database's DatabaseTag.
        SerializationContext* m_Context = nullptr;
        serialization::Object m_Layout;
        // Set for layouts of databases registered with preloading.
        std::shared_ptr<SubLayoutEntity> m_PreloadedRoot;
        // The last loaded root, while anyone holds it.
        std::weak_ptr<SubLayoutEntity> m_CachedRoot;
    };

    // Keeps one opened layout database and its bound layouts alive.
    class DatabaseTag {
    public:
        explicit DatabaseTag(std::shared_ptr<serialization::Database> database);
        ~DatabaseTag();
        DatabaseTag(const DatabaseTag&) = delete;
        DatabaseTag& operator=(const DatabaseTag&) = delete;

        SerializationContext& GetContext() { return *m_Context; }

    private:
        std::unique_ptr<SerializationContext> m_Context;
    };

    LayoutCache();
    ~LayoutCache();
    LayoutCache(const LayoutCache&) = delete;
    LayoutCache& operator=(const LayoutCache&) = delete;

    // The process's cache, made on first use and deleted by the ordered
    // shutdown; null after that.
    static LayoutCache* GetLayoutCache();

    // Registers every layout of the layout database at `path`, a later name
    // replacing an earlier one; `preload` loads them all now and keeps them.
    // A database that does not open registers nothing.
    void LoadLayouts(const CString& path, bool preload);
    // Reads the font database at `path` and makes each font from the files
    // in `fontFolder` (or the platform), then attaches the fallbacks.
    void LoadFonts(const CString& path, const CString& fontFolder);
    // Null for a name the font database did not have. The cache owns it.
    FontDescription* GetFont(const Symbol& name) const;
    // The root entity of a registered layout, loaded when nobody holds it;
    // empty for a name that is not registered.
    std::shared_ptr<SubLayoutEntity> GetLayoutData(const CString& name);
    // A new widget tree of the layout with the box (0, 0, width, height),
    // its sprites' images taken from the loaded packs and its boxes laid
    // out. -1 asks for the layout's default size, unless that is 0 x 0. An
    // unregistered name gives a plain widget of that box.
    std::shared_ptr<Widget> GetLayout(const CString& name, float width, float height);
    // The default factory's widget; a plain Widget when there is no factory
    // or it gives none.
    std::shared_ptr<Widget> CreateDefaultWidget(const std::shared_ptr<LayoutEntity>& entity);

    // Loads the pack at `path` and puts it first, unless it is listed already
    // or does not load (a file that gives no images counts as not loading).
    void LoadTexturePack(const CString& path);
    void ReleaseTexturePack(const CString& path);
    // Loads the pack again: a listed one keeps its place, an unlisted one is
    // appended. A pack that does not load leaves the list as it was.
    void ReloadTexturePack(const CString& path);
    std::shared_ptr<TexturePack> FindTexturePack(const CString& path) const;
    // Fallback packs are searched after the loaded ones; an empty pack or a
    // name already listed changes nothing.
    void AddFallbackTexturePack(const CString& name, const std::shared_ptr<TexturePack>& pack);
    void RemoveFallbackTexturePack(const CString& name);
    // The first image of that name in the loaded packs, then the fallbacks.
    std::shared_ptr<TextureImage> FindTextureImage(const CString& name) const;
    const TexturePackList& GetTexturePacks() const { return m_TexturePacks; }
    const TexturePackList& GetFallbackTexturePacks() const { return m_FallbackTexturePacks; }

    // A released pack is kept, unlisted (no look-up finds its images), so
    // that loading its path again takes it back instead of reading the file:
    // a catalogue switching between two tabs reads each tab's pack once.
    // Kept packs go, the longest kept first, while the loaded and the kept
    // packs together hold more than the limit; a reload of a path, Clear
    // and DropKeptTexturePacks drop them too.
    static constexpr size_t kDefaultTexturePackMemoryLimit = size_t(32) << 20;
    void SetTexturePackMemoryLimit(size_t bytes);
    size_t GetTexturePackMemoryLimit() const { return m_TexturePackMemoryLimit; }
    // The bytes of the loaded and the kept packs (GetMemorySize).
    size_t GetTexturePackMemory() const;
    // The kept packs, the most recently released first.
    const TexturePackList& GetKeptTexturePacks() const { return m_KeptTexturePacks; }
    void DropKeptTexturePacks() { m_KeptTexturePacks.clear(); }

    // Drops the layouts, the font descriptions and the loaded and kept packs; the
    // fallback packs and the factories stay, and the databases until the
    // next load finds them unused.
    void Clear();
    // The layout databases held: those with a layout still registered.
    size_t GetLayoutDatabaseCount() const { return m_LayoutDatabases.size(); }

    // The loader's steps, for the entity readers.
    std::shared_ptr<SubLayoutEntity> LoadLayout(SerializationContext& context, const serialization::Object& layout);
    std::shared_ptr<LayoutEntity> LoadEntity(SerializationContext& context, const serialization::Object& entity);
    void LoadSubLayout(SubLayoutEntity& entity, SerializationContext& context, const serialization::Object& content);

    // Makes the widget of a layout or sub-layout without a widget class.
    WidgetFactory m_DefaultWidgetFactory;
    // Makes the widget of a layout or sub-layout with a widget class other
    // than "Button".
    WidgetFactory m_WidgetClassFactory;

    // Scrolling text: seconds before it moves, seconds before a back-and-
    // forth text first moves, points per second, and the text whose width
    // separates a repeating text from its repetition.
    float m_ScrollPause = 2.0f;
    float m_FirstPingPongPause = 3.0f;
    float m_ScrollSpeed = 40.0f;
    String m_ScrollGap;

private:
    // Drops kept packs, the longest kept first, until the packs fit the limit.
    void TrimKeptTexturePacks();
    // Attaches the fallbacks, in passes while a pass resolves something new.
    void ResolveFonts(const CString& fontFolder);
    std::vector<std::shared_ptr<TexturePack>> GetLoadedPacks() const;
    // Lets go of the databases none of whose layouts is registered any more.
    void ReleaseUnusedLayoutDatabases();

    std::unordered_map<CString, LayoutTag, TextHash> m_Layouts;
    TexturePackList m_TexturePacks;
    TexturePackList m_FallbackTexturePacks;
    TexturePackList m_KeptTexturePacks;
    size_t m_TexturePackMemoryLimit = kDefaultTexturePackMemoryLimit;
    std::unordered_map<Symbol, std::unique_ptr<FontDescription>, SymbolHash> m_Fonts;
    std::list<std::shared_ptr<DatabaseTag>> m_LayoutDatabases;

    // Layouts whose load is running, innermost last: a reference to one of
    // them (a layout that reaches itself) expands to an empty sub-layout.
    std::vector<const LayoutTag*> m_LoadingLayouts;
    // Loads running inside each other, and the entities of referenced
    // layouts copied since the outermost one began.
    int m_LoadDepth = 0;
    size_t m_CopiedEntities = 0;
};

} // namespace qf::scene2d_new::layouts
