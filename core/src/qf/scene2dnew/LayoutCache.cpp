// Registering and loading layouts, reading fonts, the texture pack lists and
// making widget trees.
#include "qf/scene2dnew/LayoutCache.h"

#include "qf/SystemShutdownItem.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/scene2dnew/FontDescription.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/LayoutSerializationContext.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/Widget.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Field.h"

#include <algorithm>
#include <unordered_set>

namespace qf::scene2d_new::layouts {

namespace {

// The entities a copy of `root` makes: its children and theirs.
size_t LayoutCacheCountEntities(const SubLayoutEntity& root)
{
    // Counts recursively and leaves out the root itself: three children, one of them a sub-layout
    // with four plain children, give 3 + 4 = 7.
    size_t count = 0;
    for (const std::shared_ptr<LayoutEntity>& child : root.GetChildren()) {
        ++count;
        if (const auto* subLayout = dynamic_cast<const SubLayoutEntity*>(child.get()))
            count += LayoutCacheCountEntities(*subLayout);
    }
    return count;
}

// Scans in list order and gives the end of the list passed in when no key matches, so callers must
// compare with that same list's end.
LayoutCache::TexturePackList::iterator LayoutCacheFindPack(LayoutCache::TexturePackList& list, const CString& key)
{
    return std::find_if(list.begin(), list.end(),
                        [&key](const LayoutCache::TexturePackEntry& entry) { return entry.first == key; });
}

} // namespace

// The 32-bit FNV-1 hash: multiply first, then mix in the byte, with unsigned wrap-around. The cast
// to uint8_t keeps bytes from 0x80 up from being sign-extended into the upper bits.
size_t LayoutCache::TextHash::operator()(const CString& text) const noexcept
{
    uint32_t hash = 2166136261u;
    for (char byte : text) {
        hash *= 16777619u;
        hash ^= static_cast<uint8_t>(byte);
    }
    return hash;
}

// Hashes the symbol's text rather than its address; equal symbols share one text, so they land in
// the same bucket.
size_t LayoutCache::SymbolHash::operator()(const Symbol& symbol) const noexcept
{
    return Symbol::Hash(symbol.c_str());
}

LayoutCache::DatabaseTag::DatabaseTag(std::shared_ptr<serialization::Database> database)
    : m_Context(std::make_unique<SerializationContext>(std::move(database)))
{
}

// Defined here, where SerializationContext is a complete type, because the unique_ptr member needs
// that to delete it.
LayoutCache::DatabaseTag::~DatabaseTag() = default;

LayoutCache::LayoutCache()
    : m_ScrollGap(L"MM")
{
}

LayoutCache::~LayoutCache()
{
    Clear();
}

LayoutCache* LayoutCache::GetLayoutCache()
{
    // The item is never deleted, so a late caller finds it and gets null
    // once shutdown has run.
    static SystemShutdownPointer<LayoutCache>* s_Item = new SystemShutdownPointer<LayoutCache>(new LayoutCache);
    return s_Item->Get();
}

// Registers each entry of the file's "Layouts" array by name. A database that is not valid changes
// nothing, and without `preload` no entity is built until a layout is first asked for.
void LayoutCache::LoadLayouts(const CString& path, bool preload)
{
    auto database = std::make_shared<serialization::Database>(path);
    if (!database->IsValid())
        return;
    database->EnableIndexing(true);
    auto tag = std::make_shared<DatabaseTag>(database);
    // Each LayoutTag below keeps a plain pointer to this tag's context, so the tag has to stay in
    // the list for as long as any layout refers to it.
    m_LayoutDatabases.push_back(tag);
    SerializationContext& context = tag->GetContext();

    const serialization::Array layouts = database->GetRoot().GetArray("Layouts");
    const int count = layouts.Size();
    for (int i = 0; i < count; ++i) {
        LayoutTag layoutTag;
        layoutTag.m_Context = &context;
        layoutTag.m_Layout = layouts.GetObject(i);
        if (preload) {
            // The strong pointer keeps a preloaded layout for as long as its tag exists, while
            // layouts loaded on demand are held only weakly through m_CachedRoot.
            layoutTag.m_PreloadedRoot = LoadLayout(context, layoutTag.m_Layout);
            layoutTag.m_CachedRoot = layoutTag.m_PreloadedRoot;
            // LoadLayout is called directly here, and the GetLayoutData calls nested in it run at
            // a depth above 0 and clear nothing, so the references gathered in this context are
            // dropped here.
            context.m_LoadedSubLayouts.clear();
        }
        const char* name = layoutTag.m_Layout.Get("name", "");
        // A layout without a name goes under the empty string. A name already registered has its
        // tag replaced, so the layout loaded last wins.
        m_Layouts[CString(name != nullptr ? name : "")] = std::move(layoutTag);
    }
    // Loaded entities copy what they read, so a database whose layouts have
    // all been replaced serves nothing more; kept, every reload of a layout
    // file would hold one more database.
    if (m_LoadDepth == 0)
        ReleaseUnusedLayoutDatabases();
}

// Collects the contexts that registered layouts still point to and drops the databases whose
// context is not among them. It must not run in the middle of a load, because LoadLayout and its
// helpers hold references to a context, which is why the caller checks the depth.
void LayoutCache::ReleaseUnusedLayoutDatabases()
{
    std::unordered_set<const SerializationContext*> used;
    for (const auto& [name, tag] : m_Layouts)
        used.insert(tag.m_Context);
    m_LayoutDatabases.remove_if(
        [&used](const std::shared_ptr<DatabaseTag>& database) { return used.count(&database->GetContext()) == 0; });
}

// Tries the preloaded root, then a cached one that somebody still uses, and loads from the
// database only when both are missing. The result is empty for an unknown name and for a refused
// reference, so callers must check it.
std::shared_ptr<SubLayoutEntity> LayoutCache::GetLayoutData(const CString& name)
{
    auto found = m_Layouts.find(name);
    if (found == m_Layouts.end())
        return {};
    // This reference is used again after the load to store the cached root, so the entry must not
    // be removed from m_Layouts in the meantime.
    LayoutTag& tag = found->second;
    if (tag.m_PreloadedRoot)
        return tag.m_PreloadedRoot;
    // The cache holds the root weakly: once the last user lets go of it, the next request reads
    // the layout again.
    if (std::shared_ptr<SubLayoutEntity> cached = tag.m_CachedRoot.lock())
        return cached;
    // A layout that reaches itself through its references, or nesting past
    // the limit, would load without end: such a reference stays empty.
    if (m_LoadDepth >= kMaxLayoutNesting ||
        std::find(m_LoadingLayouts.begin(), m_LoadingLayouts.end(), &tag) != m_LoadingLayouts.end())
        return {};
    // Marks the layout as being loaded. If A refers to B and B back to A, the second request for A
    // finds its tag in this list and returns empty, which ends the circle.
    m_LoadingLayouts.push_back(&tag);
    std::shared_ptr<SubLayoutEntity> root = LoadLayout(*tag.m_Context, tag.m_Layout);
    m_LoadingLayouts.pop_back();
    tag.m_CachedRoot = root;
    // Referenced layouts stay alive until the outermost load ends, so that
    // each loads once however often the layouts of that load use it.
    if (m_LoadDepth == 0) {
        // Referenced layouts can come from several files and each context gathers its own, so the
        // contexts of all databases are cleared.
        for (const std::shared_ptr<DatabaseTag>& database : m_LayoutDatabases)
            database->GetContext().m_LoadedSubLayouts.clear();
    }
    return root;
}

// Builds the root and its entities in file order. Entities that refer to other layouts lead back
// here through GetLayoutData, so this method is re-entered and m_LoadDepth tells the outermost
// call from the nested ones.
std::shared_ptr<SubLayoutEntity> LayoutCache::LoadLayout(SerializationContext& context,
                                                         const serialization::Object& layout)
{
    // Only the outermost load resets the count, so the limit on copied entities covers a layout
    // together with everything it pulls in.
    if (m_LoadDepth == 0)
        m_CopiedEntities = 0;
    ++m_LoadDepth;
    // The clips of this layout have to be on top of the stack while its entities are read. Nested
    // layouts push and pop their own, so each push needs its matching pop below.
    context.m_ClipStack.push_back(layout.GetArray("clips"));
    auto root = std::make_shared<SubLayoutEntity>(context, layout);
    root->SetCache(this);
    const serialization::Array entities = layout.GetArray("entities");
    const int count = entities.Size();
    for (int i = 0; i < count; ++i)
        root->AddChild(LoadEntity(context, entities.GetObject(i)));
    context.m_ClipStack.pop_back();
    --m_LoadDepth;
    return root;
}

// The entity's kind is decided by which known struct its "content" object uses, compared by struct
// index within this database.
std::shared_ptr<LayoutEntity> LayoutCache::LoadEntity(SerializationContext& context,
                                                      const serialization::Object& entity)
{
    const serialization::Object content = entity.GetObject("content");
    // Without content the index is -1, which matches no kind, so the entity ends up as a plain
    // group at the bottom.
    const int structIndex = content.IsValid() ? content.GetStructIndex() : -1;
    // Both sides must be valid: a kind this database does not define never matches, even when the
    // entity has no struct either.
    const auto isKind = [structIndex](const serialization::Struct& kind) {
        return structIndex >= 0 && kind.IsValid() && kind.GetIndex() == structIndex;
    };
    if (isKind(context.m_ImageStruct))
        return std::make_shared<ImageEntity>(context, entity, content);
    if (isKind(context.m_TextStruct))
        return std::make_shared<TextEntity>(*this, context, entity, content);
    if (isKind(context.m_FillRectStruct))
        return std::make_shared<LayoutEntity>(BaseLayoutEntity::EntityFillRect, context, entity);
    if (isKind(context.m_SubLayoutStruct)) {
        auto subLayout = std::make_shared<SubLayoutEntity>(context, entity, content);
        subLayout->SetCache(this);
        LoadSubLayout(*subLayout, context, content);
        return subLayout;
    }
    if (isKind(context.m_GradientStruct))
        return std::make_shared<GradientEntity>(context, entity, content);
    // Also reached by content of a kind not listed above: it becomes a plain group rather than a
    // failed load.
    return std::make_shared<LayoutEntity>(BaseLayoutEntity::EntityGroup, context, entity);
}

// Copies the referenced layout into `entity` first, then applies the reference's own properties
// and sub-properties on top. In the other order the copying could overwrite what the reference
// sets.
void LayoutCache::LoadSubLayout(SubLayoutEntity& entity, SerializationContext& context,
                                const serialization::Object& content)
{
    // A reference to no registered layout (or one refused above) is an empty
    // sub-layout that still takes its own properties.
    std::shared_ptr<SubLayoutEntity> data = GetLayoutData(entity.m_LayoutName);
    if (data) {
        // The tag holds the loaded root only weakly, so without this reference a second use of the
        // same layout within this load would read it again.
        context.m_LoadedSubLayouts.push_front(data);
        // Counted before copying, so a copy that would exceed the limit is never begun.
        const size_t copies = LayoutCacheCountEntities(*data);
        // The std::min keeps the unsigned subtraction from wrapping below zero. With a limit of
        // 100 and 90 entities copied so far, 10 more still fit and 11 do not; a reference that
        // does not fit stays without copied children but still takes its properties.
        if (copies <= kMaxCopiedEntities - std::min(m_CopiedEntities, kMaxCopiedEntities)) {
            m_CopiedEntities += copies;
            entity.Clone(*data);
        }
    }
    entity.LoadProperties(context, content);
    entity.ApplySubProperties(context, content.GetArray("subproperties"));
}

// Makes a new widget tree from the named layout. An unknown name gives an empty widget of the
// requested size, so the caller gets a widget either way.
std::shared_ptr<Widget> LayoutCache::GetLayout(const CString& name, float width, float height)
{
    std::shared_ptr<SubLayoutEntity> data = GetLayoutData(name);
    if (!data) {
        auto widget = std::make_shared<Widget>();
        widget->SetBox(0.0f, 0.0f, width, height, true);
        return widget;
    }
    const SubLayoutEntity::Size& defaultSize = data->m_DefaultSize;
    // A size of -1 asks for the layout's default, separately for each direction: with a default of
    // 320 by 480, a request of -1 by 200 gives 320 by 200.
    if (defaultSize.m_Width != 0 || defaultSize.m_Height != 0) {
        if (width == -1.0f)
            width = static_cast<float>(defaultSize.m_Width);
        if (height == -1.0f)
            height = static_cast<float>(defaultSize.m_Height);
    }
    // The instance may be of a type that is not a Widget; the cast then gives null and a default
    // widget is made from the same data.
    std::shared_ptr<Widget> widget = std::dynamic_pointer_cast<Widget>(data->Instance(data));
    if (!widget)
        widget = CreateDefaultWidget(data);
    widget->SetBox(0.0f, 0.0f, width, height, true);
    // Sprites without an image take theirs from the loaded packs; the
    // fallback packs take no part.
    widget->SendEvent(TexturePackChangedLayoutEvent(GetLoadedPacks(), false));
    // Evaluated last, once the box is set and the sprites have been offered their images.
    widget->EvaluateLayout(true);
    return widget;
}

std::shared_ptr<Widget> LayoutCache::CreateDefaultWidget(const std::shared_ptr<LayoutEntity>& entity)
{
    std::shared_ptr<Widget> widget;
    // The factory is optional and may also return nothing; both cases end in a plain Widget.
    if (m_DefaultWidgetFactory)
        widget = m_DefaultWidgetFactory(entity);
    // The children need a widget to go into.
    if (!widget)
        widget = std::make_shared<Widget>(entity);
    return widget;
}

// Each named field of the root describes one font in its "font" object. Descriptions from earlier
// files stay, and ResolveFonts then goes over all of them, so a new font can serve as fallback for
// an older one.
void LayoutCache::LoadFonts(const CString& path, const CString& fontFolder)
{
    auto database = std::make_shared<serialization::Database>(path);
    if (!database->IsValid())
        return;
    const FontSerializationContext context(database);
    const serialization::Object root = database->GetRoot();
    const int count = root.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const char* name = root.GetField(i).GetName();
        if (name == nullptr)
            continue;
        const serialization::Object description = root.GetObject(name).GetObject("font");
        // A repeated name destroys the earlier description, so pointers got from GetFont must not
        // be kept across a call to LoadFonts.
        m_Fonts[Symbol(name)] = std::make_unique<FontDescription>(context, description);
    }
    ResolveFonts(fontFolder);
}

void LayoutCache::ResolveFonts(const CString& fontFolder)
{
    // Every description gets its font in the first pass, so a fallback
    // defined after its user is attached in the second. A fallback that no
    // pass can attach (a name without a font, a font that did not load)
    // would keep the passes going for ever: they end when a pass attaches
    // nothing new, and what is left gets the default fallback.
    std::vector<FontDescription*> unresolved;
    bool progress = true;
    while (progress) {
        progress = false;
        // Rebuilt in each pass, so after the loop it holds only what the last pass could not
        // attach.
        unresolved.clear();
        for (auto& [name, description] : m_Fonts) {
            FontDescription& font = *description;
            // A font that did not load is tried again in each pass; only a successful load counts
            // as progress, so failures alone cannot prolong the loop.
            if (!font.m_Font) {
                font.LoadFont(fontFolder);
                progress = progress || font.m_Font != nullptr;
            }
            if (font.m_Fallback.empty()) {
                font.CreateDefaultFallback();
                continue;
            }
            // Skips fonts that did not load and those given their fallback in an earlier pass; the
            // latter is how the unresolved list shrinks.
            if (!font.m_Font || font.m_Font->GetFallback())
                continue;
            const FontDescription* fallback = GetFont(Symbol(font.m_Fallback.c_str()));
            // SetFallback refuses a chain that leads back to the font. If A names B and B names A,
            // the first is attached and the second refused; the second stays unresolved and gets
            // the default fallback.
            if (fallback != nullptr && fallback->m_Font && font.m_Font->SetFallback(fallback->m_Font)) {
                progress = true;
                continue;
            }
            unresolved.push_back(&font);
        }
        if (unresolved.empty())
            break;
    }
    for (FontDescription* font : unresolved)
        font->CreateDefaultFallback();
}

// The cache keeps ownership of the description; the result is null for an unknown name.
FontDescription* LayoutCache::GetFont(const Symbol& name) const
{
    auto found = m_Fonts.find(name);
    return found == m_Fonts.end() ? nullptr : found->second.get();
}

void LayoutCache::LoadTexturePack(const CString& path)
{
    // A pack already loaded keeps its place in the search order; loading it again does not move it
    // to the front.
    if (LayoutCacheFindPack(m_TexturePacks, path) != m_TexturePacks.end())
        return;
    std::shared_ptr<TexturePack> pack;
    auto kept = LayoutCacheFindPack(m_KeptTexturePacks, path);
    if (kept != m_KeptTexturePacks.end()) {
        // A pack released earlier but still in memory is taken back without reading its file. The
        // moved-from entry is erased at once, because the memory count calls into every listed
        // pack.
        pack = std::move(kept->second);
        m_KeptTexturePacks.erase(kept);
    } else {
        pack = TexturePack::Load(path);
    }
    if (pack && pack->IsValid()) {
        // Put at the front, so FindTextureImage asks the pack loaded last first and its images
        // hide those of the same name in older packs.
        m_TexturePacks.insert(m_TexturePacks.begin(), TexturePackEntry(path, std::move(pack)));
        TrimKeptTexturePacks();
    }
}

void LayoutCache::ReleaseTexturePack(const CString& path)
{
    auto found = LayoutCacheFindPack(m_TexturePacks, path);
    if (found == m_TexturePacks.end())
        return;
    // The front of the kept list is the pack released last, and trimming takes from the back, so
    // the longest unused goes first.
    m_KeptTexturePacks.insert(m_KeptTexturePacks.begin(), std::move(*found));
    // The entry was moved from and holds an empty pointer, so it has to go before
    // TrimKeptTexturePacks adds up the memory of all entries.
    m_TexturePacks.erase(found);
    TrimKeptTexturePacks();
    if (::qf::m3g::ObjectCache* cache = ::m3g::Loader::GetDefaultObjectCache())
        cache->ReleaseObjects(path);
}

void LayoutCache::SetTexturePackMemoryLimit(size_t bytes)
{
    m_TexturePackMemoryLimit = bytes;
    TrimKeptTexturePacks();
}

// Loaded and kept packs count; fallback packs do not.
size_t LayoutCache::GetTexturePackMemory() const
{
    size_t bytes = 0;
    for (const TexturePackList* list : {&m_TexturePacks, &m_KeptTexturePacks})
        for (const TexturePackEntry& entry : *list)
            bytes += entry.second->GetMemorySize();
    return bytes;
}

// Loaded packs add to the total but are never dropped, so the total can stay above the limit once
// no kept pack is left. With a limit of 100, 70 loaded, and 20 and an older 30 kept, the total of
// 120 falls to 90 when the older one goes, and the loop stops.
void LayoutCache::TrimKeptTexturePacks()
{
    size_t bytes = GetTexturePackMemory();
    while (!m_KeptTexturePacks.empty() && bytes > m_TexturePackMemoryLimit) {
        bytes -= m_KeptTexturePacks.back().second->GetMemorySize();
        m_KeptTexturePacks.pop_back();
    }
}

void LayoutCache::ReloadTexturePack(const CString& path)
{
    // A kept pack would be the file as it was: the reload reads it anew.
    auto kept = LayoutCacheFindPack(m_KeptTexturePacks, path);
    if (kept != m_KeptTexturePacks.end())
        m_KeptTexturePacks.erase(kept);
    std::shared_ptr<TexturePack> pack = TexturePack::Load(path);
    // A pack that did not load (a file that gives no images) leaves the
    // list as it was: every look-up asks each listed pack.
    if (!pack || !pack->IsValid())
        return;
    // A listed pack is replaced in place and keeps its search position; a path not listed yet goes
    // to the back and is asked after the others.
    auto found = LayoutCacheFindPack(m_TexturePacks, path);
    if (found != m_TexturePacks.end())
        found->second = std::move(pack);
    else
        m_TexturePacks.emplace_back(path, std::move(pack));
    TrimKeptTexturePacks();
}

// Looks only among the loaded packs: a released pack gives null even while it is still kept in
// memory.
std::shared_ptr<TexturePack> LayoutCache::FindTexturePack(const CString& path) const
{
    auto found = std::find_if(m_TexturePacks.begin(), m_TexturePacks.end(),
                              [&path](const TexturePackEntry& entry) { return entry.first == path; });
    return found == m_TexturePacks.end() ? nullptr : found->second;
}

void LayoutCache::AddFallbackTexturePack(const CString& name, const std::shared_ptr<TexturePack>& pack)
{
    // The first pack added under a name stays; a later one with the same name is ignored until the
    // first is removed.
    if (!pack || LayoutCacheFindPack(m_FallbackTexturePacks, name) != m_FallbackTexturePacks.end())
        return;
    m_FallbackTexturePacks.insert(m_FallbackTexturePacks.begin(), TexturePackEntry(name, pack));
}

void LayoutCache::RemoveFallbackTexturePack(const CString& name)
{
    auto found = LayoutCacheFindPack(m_FallbackTexturePacks, name);
    if (found != m_FallbackTexturePacks.end())
        m_FallbackTexturePacks.erase(found);
}

std::shared_ptr<TextureImage> LayoutCache::FindTextureImage(const CString& name) const
{
    // Every loaded pack is asked before any fallback pack, and the first image found wins.
    // Warnings are kept quiet because a miss in one pack is normal during this search.
    for (const TexturePackList* list : {&m_TexturePacks, &m_FallbackTexturePacks}) {
        for (const TexturePackEntry& entry : *list) {
            if (std::shared_ptr<TextureImage> image = entry.second->GetImage(name, TexturePack::kImageWarningsQuiet))
                return image;
        }
    }
    return {};
}

// The result shares ownership of the packs, so they stay alive for its holder even if the cache
// releases them meanwhile.
std::vector<std::shared_ptr<TexturePack>> LayoutCache::GetLoadedPacks() const
{
    std::vector<std::shared_ptr<TexturePack>> packs;
    packs.reserve(m_TexturePacks.size());
    for (const TexturePackEntry& entry : m_TexturePacks)
        packs.push_back(entry.second);
    return packs;
}

// Fallback packs stay registered. Databases stay listed too, until a later LoadLayouts finds that
// no layout uses them.
void LayoutCache::Clear()
{
    m_Layouts.clear();
    m_Fonts.clear();
    m_TexturePacks.clear();
    m_KeptTexturePacks.clear();
}

} // namespace qf::scene2d_new::layouts
