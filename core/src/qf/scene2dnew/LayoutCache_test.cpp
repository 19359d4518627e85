// The layout cache: registration and on-demand loading of layouts, the
// default size of GetLayout, layouts that reach themselves, the font passes,
// and the texture pack lists with the images sprites take from them.
#include "qf/scene2dnew/LayoutCache.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/FontDescription.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/Widget.h"

#include "TexturePackWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::Symbol;
using qf::scene2d_new::layouts::FontDescription;
using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::LayoutTestDatabase;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::LayoutTestSave;
using qf::scene2d_new::layouts::SubLayoutEntity;
using qf::scene2d_new::layouts::Widget;
using qf::serialization::Object;

// Writes the database built so far to a file and returns the path a cache can load. Each caller
// passes a name of its own, so no database in these tests overwrites another's file.
CString CacheTestSave(LayoutTestDatabase& db, const std::string& name)
{
    return LayoutTestSave(db.GetDatabase(), name + ".sb");
}

// Reads the shared instance rather than a local cache, so the expected values hold only while
// nothing else in the process has changed its public fields.
TEST(LayoutCache, ProcessCacheHoldsTheScrollingSettings)
{
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(LayoutCache::GetLayoutCache(), cache);
    EXPECT_FLOAT_EQ(cache->m_ScrollPause, 2.0f);
    EXPECT_FLOAT_EQ(cache->m_FirstPingPongPause, 3.0f);
    EXPECT_FLOAT_EQ(cache->m_ScrollSpeed, 40.0f);
    // The gap is the one scrolling setting without an initializer in the class, so its text has to
    // be filled in before the cache is handed out.
    EXPECT_EQ(cache->m_ScrollGap, qf::String(L"MM"));
}

// Each side is replaced on its own: only a side given as -1 takes the default, and the other keeps
// the requested value.
TEST(LayoutCache, GetLayoutReplacesMinusOneByTheDefaultSize)
{
    LayoutTestLayouts db;
    db.AddLayout("sized").Set("default_size", db.MakeSize(320, 480));
    db.AddLayout("unsized");
    LayoutCache cache;
    cache.LoadLayouts(CacheTestSave(db, "sizes"), false);
    struct Case {
        const char* m_Name;
        float m_Width, m_Height;
        float m_Right, m_Bottom;
    };
    // The right and bottom edges equal the size because the box starts at (0, 0). For example,
    // "sized" asked for -1 x 200 takes 320 from its default width and keeps 200. "unsized" has no
    // default, so the -1 is kept and becomes the edge itself.
    const Case cases[] = {
        {"sized", -1, -1, 320, 480},  {"sized", -1, 200, 320, 200}, {"sized", 100, -1, 100, 480},
        {"sized", 10, 20, 10, 20},    {"unsized", -1, -1, -1, -1},  {"unregistered", 50, 60, 50, 60},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<Widget> widget = cache.GetLayout(c.m_Name, c.m_Width, c.m_Height);
        ASSERT_TRUE(widget) << c.m_Name;
        EXPECT_FLOAT_EQ(widget->GetLeft(), 0.0f);
        EXPECT_FLOAT_EQ(widget->GetRight(), c.m_Right) << c.m_Name << " " << c.m_Width;
        EXPECT_FLOAT_EQ(widget->GetBottom(), c.m_Bottom) << c.m_Name << " " << c.m_Height;
    }
    // An unregistered name still gives a widget, so a caller need not test for null, but it has no
    // entity and no children. GetLayoutData, by contrast, returns an empty pointer for the same
    // name.
    const auto unregistered = cache.GetLayout("unregistered", 1, 1);
    EXPECT_FALSE(unregistered->GetLayoutEntity());
    EXPECT_TRUE(unregistered->GetChildren().empty());
    EXPECT_FALSE(cache.GetLayoutData("unregistered"));
}

TEST(LayoutCache, LaterNameWinsAndLayoutsLoadWhileHeld)
{
    LayoutTestLayouts first;
    // Two elements of one database share a name here. They are registered in array order, so the
    // second replaces the first, just as a later database replaces an earlier one.
    first.AddEntity(first.AddLayout("twice"), "from_first_element");
    first.AddEntity(first.AddLayout("twice"), "from_second_element");
    first.AddEntity(first.AddLayout("only_first"), "first_database");
    LayoutTestLayouts second;
    second.AddEntity(second.AddLayout("only_first"), "second_database");
    LayoutCache cache;
    cache.LoadLayouts(CacheTestSave(first, "first"), false);
    // The returned root is a temporary that nobody keeps, so it is gone at the end of the
    // statement and the next request has to load the layout again.
    EXPECT_EQ(cache.GetLayoutData("twice")->GetChildren()[0]->GetIdentifier(), Symbol("from_second_element"));
    EXPECT_EQ(cache.GetLayoutData("only_first")->GetChildren()[0]->GetIdentifier(), Symbol("first_database"));
    cache.LoadLayouts(CacheTestSave(second, "second"), false);
    EXPECT_EQ(cache.GetLayoutData("only_first")->GetChildren()[0]->GetIdentifier(), Symbol("second_database"));
    // A database that does not open registers nothing and changes nothing.
    cache.LoadLayouts("/layouttest/missing.sb", false);
    EXPECT_TRUE(cache.GetLayoutData("twice"));

    // Held, the root is shared; let go, it is read again from the database,
    // so a change to the first copy is not seen.
    std::shared_ptr<SubLayoutEntity> held = cache.GetLayoutData("twice");
    // The property marks this one copy of the root. Finding it later means the same object came
    // back, and missing it means the layout was read anew.
    held->SetProperty("changed", "yes");
    EXPECT_EQ(cache.GetLayoutData("twice"), held);
    const std::shared_ptr<Widget> widget = cache.GetLayout("twice", 10, 10);
    EXPECT_EQ(widget->GetLayoutEntity(), held);
    held.reset();
    EXPECT_TRUE(cache.GetLayoutData("twice")->GetProperties().count("changed")); // the widget holds it
    const LayoutEntity* before = widget->GetLayoutEntity().get();
    const_cast<std::shared_ptr<Widget>&>(widget).reset();
    const auto reloaded = cache.GetLayoutData("twice");
    EXPECT_EQ(reloaded->GetProperties().count("changed"), 0u);
    (void)before;

    // Preloaded layouts stay loaded while nobody holds them.
    LayoutCache preloading;
    preloading.LoadLayouts(CacheTestSave(first, "preload"), true);
    // Only a raw pointer is kept, so the test itself does not hold the root alive; the cache's own
    // reference to the preloaded root has to do that.
    const LayoutEntity* preloaded = preloading.GetLayoutData("twice").get();
    EXPECT_EQ(preloading.GetLayoutData("twice").get(), preloaded);
    preloading.Clear();
    // Clearing removes the registration together with the preloaded root, so the name is now as
    // unknown as one that was never loaded.
    EXPECT_FALSE(preloading.GetLayoutData("twice"));
}

// Follows the number of databases held through a series of loads. A database stays while at least
// one registered layout still comes from it, and a load lets go of those that have none left.
TEST(LayoutCache, ReloadingLetsGoOfDatabasesWhoseLayoutsWereAllReplaced)
{
    LayoutTestLayouts both;
    both.AddEntity(both.AddLayout("kept_a"), "from_both");
    both.AddEntity(both.AddLayout("kept_b"), "from_both");
    LayoutTestLayouts onlyB;
    onlyB.AddEntity(onlyB.AddLayout("kept_b"), "from_only_b");
    const CString bothPath = CacheTestSave(both, "kept_both");
    const CString onlyBPath = CacheTestSave(onlyB, "kept_only_b");
    struct Step {
        CString m_Path;
        bool m_ClearFirst;
        size_t m_Databases;
        const char* m_BFrom;
    };
    // The rows run in order on one cache, so each count depends on the rows before it. In the
    // third, only "kept_b" is replaced and both databases are needed: 2. In the fourth, both names
    // come from the new copy, so the two older databases go: 1. In the last, clearing empties the
    // names, and the load that follows drops the database left over: 1.
    const Step steps[] = {
        {bothPath, false, 1, "from_both"},
        // The same file again replaces every layout of its first copy.
        {bothPath, false, 1, "from_both"},
        // "kept_a" still comes from the first database.
        {onlyBPath, false, 2, "from_only_b"},
        {bothPath, false, 1, "from_both"},
        {onlyBPath, true, 1, "from_only_b"},
    };
    LayoutCache cache;
    // A tree made before its database goes stays whole.
    std::shared_ptr<Widget> early;
    for (const Step& step : steps) {
        if (step.m_ClearFirst)
            cache.Clear();
        cache.LoadLayouts(step.m_Path, false);
        EXPECT_EQ(cache.GetLayoutDatabaseCount(), step.m_Databases) << step.m_Path.c_str();
        const auto b = cache.GetLayoutData("kept_b");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetChildren()[0]->GetIdentifier(), Symbol(step.m_BFrom));
        // Built once, in the first step, from "kept_a" of the first database. That database is
        // already replaced in the second step, while the tree lives on to the end.
        if (!early)
            early = cache.GetLayout("kept_a", 20, 20);
        // Updating after every load makes the tree run when its database is gone, so it must not
        // depend on anything the database owned.
        early->OnUpdate(qf::Timestep(16));
    }
    EXPECT_EQ(early->GetChildren().size(), 1u);
}

// The depth of sub-layouts below `root`, following the first child.
int CacheTestNesting(const SubLayoutEntity& root)
{
    int depth = 0;
    const SubLayoutEntity* current = &root;
    while (!current->GetChildren().empty()) {
        // A first child of another kind ends the walk without being counted, since the cast gives
        // null.
        current = dynamic_cast<const SubLayoutEntity*>(current->GetChildren()[0].get());
        if (current == nullptr)
            break;
        // Counted before its children are looked at, so an empty sub-layout at the end adds one
        // level too. A root whose only child is an empty sub-layout has depth 1.
        ++depth;
    }
    return depth;
}

// A reference to a layout whose load is still running must not start that load again, or the
// recursion would not end. These cases cover a layout naming itself and two layouts naming each
// other.
TEST(LayoutCache, LayoutsThatReachThemselvesExpandToEmptySubLayouts)
{
    LayoutTestLayouts db;
    db.AddEntity(db.AddLayout("self"), "again", db.MakeSubLayout("self"));
    db.AddEntity(db.AddLayout("ping"), "to_pong", db.MakeSubLayout("pong"));
    db.AddEntity(db.AddLayout("pong"), "to_ping", db.MakeSubLayout("ping"));
    LayoutCache cache;
    cache.LoadLayouts(CacheTestSave(db, "cycles"), false);

    const auto self = cache.GetLayoutData("self");
    ASSERT_TRUE(self);
    // While "self" loads, its own reference finds it among the running loads and stays empty,
    // which leaves the root with one sub-layout below it.
    EXPECT_EQ(CacheTestNesting(*self), 1);
    // ping -> pong -> ping: the inner ping is empty.
    const auto ping = cache.GetLayoutData("ping");
    ASSERT_TRUE(ping);
    EXPECT_EQ(CacheTestNesting(*ping), 2);
    const auto pong = cache.GetLayoutData("pong");
    // The value depends on `ping` still being held: its finished tree of depth 2 is copied below
    // pong, giving 1 + 2 = 3. Were it let go first, pong would be loaded afresh and end at depth
    // 2, like ping.
    EXPECT_EQ(CacheTestNesting(*pong), 3); // pong -> (copy of held ping -> pong -> empty)
    EXPECT_TRUE(cache.GetLayout("self", 10, 10));

    // Preloading reads each layout before its name is registered.
    LayoutCache preloading;
    preloading.LoadLayouts(CacheTestSave(db, "cycles-preload"), true);
    EXPECT_TRUE(preloading.GetLayout("pong", 10, 10));
}

TEST(LayoutCache, NestingPastTheLimitIsEmpty)
{
    struct Case {
        int m_Chain;
        int m_Nesting;
    };
    // A chain of 10 layouts has 9 references, all of them expanded. A chain of 40 has 39, but the
    // walk ends at 32: the sub-layout at that depth is empty, although its layout refers to a
    // further one.
    const Case cases[] = {{10, 9}, {LayoutCache::kMaxLayoutNesting + 8, LayoutCache::kMaxLayoutNesting}};
    for (const Case& c : cases) {
        LayoutTestLayouts db;
        for (int i = 0; i < c.m_Chain; ++i) {
            Object layout = db.AddLayout(("level" + std::to_string(i)).c_str());
            // The last level gets no entity, so the short chain ends at a layout that is truly
            // empty and not at a reference to an unregistered name.
            if (i + 1 < c.m_Chain)
                db.AddEntity(layout, "next", db.MakeSubLayout(("level" + std::to_string(i + 1)).c_str()));
        }
        LayoutCache cache;
        // The chain's length is part of the file name, so the two cases do not share a file.
        cache.LoadLayouts(CacheTestSave(db, "chain" + std::to_string(c.m_Chain)), false);
        const auto top = cache.GetLayoutData("level0");
        ASSERT_TRUE(top);
        EXPECT_EQ(CacheTestNesting(*top), c.m_Nesting) << c.m_Chain;
    }
}

// Every entity below `root`.
size_t CacheTestCount(const SubLayoutEntity& root)
{
    // Children are counted by their parent, so each call adds only what lies below its argument
    // and the root itself is left out.
    size_t count = root.GetChildren().size();
    for (const auto& child : root.GetChildren()) {
        if (const auto* subLayout = dynamic_cast<const SubLayoutEntity*>(child.get()))
            count += CacheTestCount(*subLayout);
    }
    return count;
}

// The nesting limit does not help here, as the tree is only 10 references deep. It is the number
// of copies that grows, so the load has to stop at kMaxCopiedEntities instead.
TEST(LayoutCache, ReferencesThatMultiplyStopAtTheCopyLimit)
{
    // Each level references the next four times: about 4^10 entities in full.
    LayoutTestLayouts db;
    // Levels 0 to 10 with four references each except the last give 4 + 16 + ... + 4^10 =
    // 1,398,100 entities in full, far above the limit of 65,536.
    const int levels = 11;
    for (int i = 0; i < levels; ++i) {
        Object layout = db.AddLayout(("fan" + std::to_string(i)).c_str());
        for (int k = 0; k < 4 && i + 1 < levels; ++k)
            db.AddEntity(layout, "next", db.MakeSubLayout(("fan" + std::to_string(i + 1)).c_str()));
    }
    LayoutCache cache;
    cache.LoadLayouts(CacheTestSave(db, "fan"), false);
    const auto top = cache.GetLayoutData("fan0");
    ASSERT_TRUE(top);
    // The limit empties references but does not remove the entities that hold them, so the root
    // keeps all four children.
    EXPECT_EQ(top->GetChildren().size(), 4u);
    // The 4 added to the limit are the root's own entities, which are read from its layout and not
    // copied from a referenced one.
    EXPECT_LE(CacheTestCount(*top), LayoutCache::kMaxCopiedEntities + 4);
}

// A font database: each field names a font whose "font" object describes it.
class CacheTestFonts : public LayoutTestDatabase {
public:
    // Stores the font as a root field called `name`, whose value is an object holding the
    // description under "font". The description is returned so that a caller can set more fields
    // before saving.
    Object AddFont(const char* name, const char* face, const char* fallback)
    {
        Object description = m_Database.CreateObject();
        description.Set("face", face);
        description.Set("size", 12.0f);
        // A null fallback leaves the field out altogether, which is the case of a font that names
        // none.
        if (fallback != nullptr)
            description.Set("fallback", fallback);
        Object holder = m_Database.CreateObject();
        holder.Set("font", description);
        m_Root.Set(name, holder);
        return description;
    }
};

// The font the description's font falls back to, by its platform name or
// its identity.
std::string CacheTestFallbackOf(const LayoutCache& cache, const char* name)
{
    const FontDescription* description = cache.GetFont(Symbol(name));
    if (description == nullptr || !description->m_Font || !description->m_Font->GetFallback())
        return "";
    const auto fallback = description->m_Font->GetFallback();
    // Compares the font objects and not their names, because several of the test's fonts share the
    // face "ZtTest" and could not be told apart by it. A font added to the test has to be added to
    // this list as well.
    for (const char* other : {"early", "late", "plain", "lost", "ring_a", "ring_b"}) {
        const FontDescription* candidate = cache.GetFont(Symbol(other));
        if (candidate != nullptr && candidate->m_Font == fallback)
            return other;
    }
    // A fallback that is none of the cache's own fonts is named by its platform font, and a font
    // of any other kind gives "?".
    const auto* platform = dynamic_cast<const qf::FontUIFont*>(fallback.get());
    return platform != nullptr ? std::string(platform->GetName().c_str()) : "?";
}

TEST(LayoutCache, FontPassesAttachFallbacksAndEnd)
{
    // The folders have to be mounted before LoadFonts, which is given the font folder by its
    // mounted path.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_TEST_FONT_DIR, "/cachefonts");
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_DIR, "/published");
    CacheTestFonts db;
    db.AddFont("early", "ZtTest", "late");   // its fallback comes after it
    db.AddFont("late", "ZtTest", nullptr);
    db.AddFont("plain", "Helvetica Neue", ""); // a platform font
    db.AddFont("lost", "ZtTest", "no_such_font");
    db.AddFont("ring_a", "ZtTest", "ring_b");
    db.AddFont("ring_b", "ZtTest", "ring_a");
    LayoutCache cache;
    cache.LoadFonts(CacheTestSave(db, "fonts"), "/cachefonts");

    // Each font must exist even when its fallback cannot be found or is refused; a bad fallback
    // does not cost the font itself.
    for (const char* name : {"early", "late", "plain", "lost", "ring_a", "ring_b"})
        ASSERT_NE(cache.GetFont(Symbol(name)), nullptr) << name;
    EXPECT_EQ(cache.GetFont(Symbol("nothing")), nullptr);
    EXPECT_EQ(CacheTestFallbackOf(cache, "early"), "late");
    EXPECT_EQ(CacheTestFallbackOf(cache, "late"), FontDescription::kDefaultFallbackName);
    EXPECT_EQ(CacheTestFallbackOf(cache, "plain"), FontDescription::kDefaultFallbackName);
    // A fallback that names no font would keep the passes going for ever:
    // it gets the default one.
    EXPECT_EQ(CacheTestFallbackOf(cache, "lost"), FontDescription::kDefaultFallbackName);
    // Two fonts falling back to each other: one takes the other, and the one
    // refused (its chain would loop) gets the default.
    const std::string a = CacheTestFallbackOf(cache, "ring_a");
    const std::string b = CacheTestFallbackOf(cache, "ring_b");
    // Either font of the ring may be attached first, so both outcomes are accepted. What is ruled
    // out is that both take each other, which would make a chain without an end, or that both get
    // the default.
    EXPECT_TRUE((a == "ring_b" && b == FontDescription::kDefaultFallbackName) ||
                (b == "ring_a" && a == FontDescription::kDefaultFallbackName))
        << a << " / " << b;

    // A text entity finds its description through the cache.
    LayoutTestLayouts layouts;
    layouts.AddEntity(layouts.AddLayout("label"), "text", layouts.MakeText("early", "ID"));
    cache.LoadLayouts(CacheTestSave(layouts, "label"), false);
    const auto label = cache.GetLayoutData("label");
    ASSERT_TRUE(label);
    // The cast is to a reference, so an entity of another type throws and fails the test instead
    // of giving a null to check.
    const auto& text = dynamic_cast<const qf::scene2d_new::layouts::TextEntity&>(*label->GetChildren()[0]);
    // The entity points at the description the cache owns and makes no copy. Such a pointer must
    // not be used after the cache is cleared or destroyed.
    EXPECT_EQ(text.m_FontDescription, cache.GetFont(Symbol("early")));
}

// Packs of one-texel pictures under the given names, written once.
CString CacheTestPack(const std::string& file, const std::vector<std::string>& names)
{
    ztexpack::PackOptions options;
    // The page size is kept small and fixed because the memory test counts in whole pages: 64 x 64
    // pixels of 4 bytes are 16,384 bytes.
    options.m_PageWidth = 64;
    options.m_PageHeight = 64;
    ztexpack::TexturePackWriter writer(options);
    for (const std::string& name : names) {
        ztexpack::RgbaPicture picture;
        picture.m_Width = 2;
        picture.m_Height = 2;
        // Two by two pixels of four bytes each are 16 bytes; with all of them 255 the picture is
        // opaque white.
        picture.m_Pixels.assign(16, 255);
        EXPECT_TRUE(writer.AddPicture(name, name, picture, 1)) << writer.GetError();
    }
    const std::vector<uint8_t> bytes = writer.Write();
    EXPECT_FALSE(bytes.empty()) << writer.GetError();
    // The file is written through its real folder, but the path returned is the mounted one under
    // "/layouttest", which is what the cache reads through.
    const std::string folder = qf::scene2d_new::layouts::LayoutTestFolder();
    zt::WriteFile(folder + "/" + file, std::string(bytes.begin(), bytes.end()));
    return CString(("/layouttest/" + file).c_str());
}

// Gives the names in list order, so that one comparison checks which packs are listed and the
// order in which they are searched.
std::vector<std::string> CacheTestListed(const LayoutCache::TexturePackList& list)
{
    std::vector<std::string> paths;
    for (const auto& entry : list)
        paths.emplace_back(entry.first.c_str());
    return paths;
}

TEST(LayoutCache, PackListsKeepTheirOrder)
{
    const CString a = CacheTestPack("a.m3g", {"shared", "only_a"});
    const CString b = CacheTestPack("b.m3g", {"shared"});
    const CString c = CacheTestPack("c.m3g", {"only_c"});
    LayoutCache cache;
    cache.LoadTexturePack(a);
    cache.LoadTexturePack(b);
    cache.LoadTexturePack(a);
    cache.LoadTexturePack("/layouttest/missing.m3g");
    // Loading b puts it before a. The second load of a does not move it to the front, and the
    // missing file adds nothing.
    EXPECT_EQ(CacheTestListed(cache.GetTexturePacks()), (std::vector<std::string>{b.c_str(), a.c_str()}));
    // The pack loaded last is searched first.
    EXPECT_EQ(cache.FindTextureImage("shared"), cache.FindTexturePack(b)->GetImage("shared"));
    EXPECT_TRUE(cache.FindTextureImage("only_a"));

    // Holding the old pack keeps its address in use, so the comparison after the reload cannot be
    // fooled by a new pack placed at the same address.
    const auto oldA = cache.FindTexturePack(a);
    cache.ReloadTexturePack(a);
    cache.ReloadTexturePack(c);
    cache.ReloadTexturePack("/layouttest/missing.m3g");
    // Reloading a leaves it second. The unlisted c goes to the end, where LoadTexturePack would
    // have put it first.
    EXPECT_EQ(CacheTestListed(cache.GetTexturePacks()), (std::vector<std::string>{b.c_str(), a.c_str(), c.c_str()}));
    EXPECT_NE(cache.FindTexturePack(a), oldA);

    // A fresh load that fails keeps the listed pack: no list holds an empty one.
    const std::string folder = qf::scene2d_new::layouts::LayoutTestFolder();
    // The file still exists but no longer holds a pack, which is a different failure from the
    // missing path tried above.
    zt::WriteFile(folder + "/c.m3g", "damaged");
    const auto oldC = cache.FindTexturePack(c);
    cache.ReloadTexturePack(c);
    EXPECT_EQ(cache.FindTexturePack(c), oldC);

    cache.ReleaseTexturePack(b);
    cache.ReleaseTexturePack("/layouttest/unlisted.m3g");
    EXPECT_EQ(CacheTestListed(cache.GetTexturePacks()), (std::vector<std::string>{a.c_str(), c.c_str()}));
    EXPECT_FALSE(cache.FindTexturePack(b));

    // Loaded directly and not through the cache, so the pack is in no list until it is added as a
    // fallback. It shares the name "only_a" with a loaded pack to test which of the two wins.
    const auto fallback = qf::TexturePack::Load(CacheTestPack("fallback.m3g", {"only_fallback", "only_a"}));
    cache.AddFallbackTexturePack("scene", fallback);
    cache.AddFallbackTexturePack("scene", std::make_shared<qf::TexturePack>());
    cache.AddFallbackTexturePack("empty", nullptr);
    // The second pack offered as "scene" does not replace the first, and the null one is not
    // listed at all.
    EXPECT_EQ(CacheTestListed(cache.GetFallbackTexturePacks()), (std::vector<std::string>{"scene"}));
    EXPECT_EQ(cache.FindTextureImage("only_fallback"), fallback->GetImage("only_fallback"));
    // Both a and the fallback have this name, and the loaded pack is searched first.
    EXPECT_NE(cache.FindTextureImage("only_a"), fallback->GetImage("only_a"));
    cache.RemoveFallbackTexturePack("scene");
    EXPECT_FALSE(cache.FindTextureImage("only_fallback"));
}

// Follows packs of one page each between the loaded and the kept list, with limits chosen in pages
// so that each step lands exactly on the limit or passes it.
TEST(LayoutCache, AReleasedPackIsKeptUnlistedUntilThePacksPassTheirLimit)
{
    const std::string folder = qf::scene2d_new::layouts::LayoutTestFolder();
    const CString a = CacheTestPack("kept-a.m3g", {"only_a"});
    const CString b = CacheTestPack("kept-b.m3g", {"only_b"});
    const CString c = CacheTestPack("kept-c.m3g", {"only_c"});
    LayoutCache cache;
    cache.LoadTexturePack(a);
    const auto packA = cache.FindTexturePack(a);
    ASSERT_TRUE(packA);
    const size_t page = packA->GetMemorySize();
    EXPECT_EQ(page, 64u * 64u * 4u) << "one 64 x 64 RGBA page";

    cache.ReleaseTexturePack(a);
    EXPECT_TRUE(cache.GetTexturePacks().empty());
    EXPECT_FALSE(cache.FindTextureImage("only_a")) << "a kept pack is no loaded pack";
    EXPECT_EQ(CacheTestListed(cache.GetKeptTexturePacks()), (std::vector<std::string>{a.c_str()}));
    // Loaded again, it comes back without its file being read.
    zt::WriteFile(folder + "/kept-a.m3g", "damaged");
    // With the file damaged, only the kept pack can satisfy this load; the same object coming back
    // proves that it did.
    cache.LoadTexturePack(a);
    EXPECT_EQ(cache.FindTexturePack(a), packA);
    EXPECT_TRUE(cache.GetKeptTexturePacks().empty());

    // Room for two pages: a third pack loaded pushes the kept one out.
    cache.SetTexturePackMemoryLimit(2 * page);
    cache.LoadTexturePack(b);
    // Releasing moves a to the kept list without changing the total. Two pages against a limit of
    // two pages is not over it, so nothing is dropped.
    cache.ReleaseTexturePack(a);
    EXPECT_EQ(cache.GetTexturePackMemory(), 2 * page);
    EXPECT_EQ(CacheTestListed(cache.GetKeptTexturePacks()), (std::vector<std::string>{a.c_str()}));
    // Loaded b and c with kept a would be three pages, 49,152 bytes against 32,768, so a goes and
    // the total is back at two.
    cache.LoadTexturePack(c);
    EXPECT_TRUE(cache.GetKeptTexturePacks().empty());
    EXPECT_EQ(cache.GetTexturePackMemory(), 2 * page);
    cache.LoadTexturePack(a);
    EXPECT_FALSE(cache.FindTexturePack(a)) << "dropped, so its damaged file was read";

    // Loaded packs never go for the limit; kept ones go when it shrinks.
    cache.ReleaseTexturePack(c);
    EXPECT_EQ(CacheTestListed(cache.GetKeptTexturePacks()), (std::vector<std::string>{c.c_str()}));
    // At half a page even b alone is over the limit. Trimming drops the kept c and then stops,
    // since only kept packs may go, and the total stays above the limit.
    cache.SetTexturePackMemoryLimit(page / 2);
    EXPECT_TRUE(cache.GetKeptTexturePacks().empty());
    EXPECT_EQ(CacheTestListed(cache.GetTexturePacks()), (std::vector<std::string>{b.c_str()}));
}

TEST(LayoutCache, NewTreesTakeImagesFromLoadedPacksOnly)
{
    LayoutTestLayouts db;
    Object layout = db.AddLayout("pictures");
    db.AddEntity(layout, "loaded", db.MakeImage("shared"));
    db.AddEntity(layout, "fallback", db.MakeImage("only_fallback"));
    LayoutCache cache;
    cache.LoadLayouts(CacheTestSave(db, "pictures"), false);
    // The packs have to be in place before GetLayout, because sprites take their images when the
    // tree is made.
    cache.LoadTexturePack(CacheTestPack("pictures-a.m3g", {"shared"}));
    cache.AddFallbackTexturePack("scene", qf::TexturePack::Load(CacheTestPack("pictures-f.m3g", {"only_fallback"})));

    const auto widget = cache.GetLayout("pictures", 100, 100);
    ASSERT_EQ(widget->GetChildren().size(), 2u);
    const auto loaded = std::dynamic_pointer_cast<qf::scene2d_new::Sprite>(widget->GetChildren()[0]);
    const auto fallback = std::dynamic_pointer_cast<qf::scene2d_new::Sprite>(widget->GetChildren()[1]);
    // Checked before use, since the casts give null for a child that is not a sprite.
    ASSERT_TRUE(loaded && fallback);
    EXPECT_EQ(loaded->GetImage(), cache.FindTextureImage("shared"));
    // The sprite exists but has no image, although the look-up below finds one by the same name:
    // that search includes the fallback packs, while building a tree does not.
    EXPECT_FALSE(fallback->GetImage());
    EXPECT_TRUE(cache.FindTextureImage("only_fallback"));
}

} // namespace
