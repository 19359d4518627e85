// Every file of the published tree opens through the reader the game opens
// it with: databases through the database loader, interface packs through
// the pack reader, fonts through the character-map reader, layouts through
// the layout cache, string tables through the text manager in each
// language, and the new-game template through the save file's validation.
#include "ContractFiles.h"
#include "savegame/generic/MarkInvalidContentFilesForEachHandler.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "qf/IFFCodec.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/particles/CachedParticleEffect.h"
#include "qf/particles/ParticleEffect.h"
#include "qf/particles/ParticleLoader.h"
#include "qf/particles/ParticleMode.h"
#include "qf/serialization/DeserializationEngine.h"
#include "qf/serialization/Deserializer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IFileSystem.h"
#include "qf/IInputStream.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TTFInfo.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/Widget.h"
#include "qf/scene2dnew/strings/StringTable.h"
#include "qf/scene2dnew/strings/TextManager.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zt::content {
namespace {

namespace fs = std::filesystem;

// The published tree mounted at "/published", with a language's strings over
// it when one is given, as the game mounts them.
class ContentLoadTest : public ::testing::Test {
protected:
    // Each test begins with the plain published tree and no language over it. A test that needs
    // strings or a fixture mounts it itself.
    void SetUp() override { Mount(""); }
    // GetVFS hands every test the same file system, so mounts left here would still be visible to
    // the next test in the process. This also tidies up after an ASSERT that ends a test before it
    // can remount.
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    // Replaces whatever is mounted rather than adding to it, so calling it in a loop leaves one
    // language in place at a time. An empty language gives the published root alone.
    static void Mount(const std::string& language)
    {
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto files = std::make_shared<qf::PosixFileSystem>();
        vfs->Clear();
        vfs->Mount(files, ZT_PUBLISHED_DIR, "/published");
        // The language folder shares the mount point of the root, so with "en" the file
        // strings/en/a.sb on disk also opens as "/published/a.sb".
        if (!language.empty())
            vfs->Mount(files, qf::CString((std::string(ZT_PUBLISHED_DIR) + "/strings/" + language).c_str()),
                       "/published");
    }

    // Published files below `folder` whose names end in `extension`, as
    // paths below the published tree, sorted.
    static std::vector<std::string> Files(const std::string& folder, const std::string& extension)
    {
        // The listing walks the disk and not the mounted file system, so it doesn't change with
        // the language or fixture mounted. The extension is compared with its dot and its case.
        std::vector<std::string> found;
        const fs::path root = fs::path(ZT_PUBLISHED_DIR) / folder;
        // With an error code, a missing folder answers false instead of throwing, and the caller
        // gets an empty list. That is why callers check that the list isn't empty before they
        // trust a loop over it.
        std::error_code error;
        if (!fs::is_directory(root, error))
            return found;
        // The paths handed back start below the published directory and use forward slashes on
        // every platform, such as "fonts/a.ttf", so they can be appended to "/published/" as they
        // are.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == extension)
                found.push_back(fs::relative(entry.path(), ZT_PUBLISHED_DIR).generic_string());
        // Directory iteration has no guaranteed order; sorting makes the order of checks and of
        // failure messages the same on every machine.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Turns a path from Files into the path the mounted file system knows: "fonts/a.ttf" becomes
    // "/published/fonts/a.ttf".
    static qf::CString Published(const std::string& relative)
    {
        return qf::CString(("/published/" + relative).c_str());
    }
};

TEST_F(ContentLoadTest, EveryDatabaseLoadsWithARoot)
{
    // An empty folder name means the whole tree, so the string tables of each language and the
    // save template are opened here too, by their full paths.
    const std::vector<std::string> databases = Files("", ".sb");
    // Without this, an empty or misplaced tree would pass, since the loop below would have nothing
    // to check.
    EXPECT_FALSE(databases.empty());
    for (const std::string& path : databases) {
        qf::serialization::Database database(Published(path));
        // These are EXPECTs, so one bad database doesn't keep the ones after it in the list from
        // being checked.
        EXPECT_TRUE(database.IsValid()) << path;
        EXPECT_TRUE(database.GetRoot().IsValid()) << path;
    }
}

TEST_F(ContentLoadTest, EveryInterfacePackHoldsAnImage)
{
    std::vector<std::string> packs = Files("texturepacks_ui", ".m3g");
    const std::vector<std::string> thumbnails = Files("texturepacks_thumbnails", ".m3g");
    packs.insert(packs.end(), thumbnails.begin(), thumbnails.end());
    // Checked after the two lists are joined, so one of the folders may be empty as long as the
    // other holds a pack.
    EXPECT_FALSE(packs.empty());
    for (const std::string& path : packs) {
        const std::shared_ptr<qf::TexturePack> pack = qf::TexturePack::Load(Published(path));
        // Load's result is dereferenced on the next lines, so a null pack has to end the test
        // here.
        ASSERT_TRUE(pack) << path;
        EXPECT_TRUE(pack->IsValid()) << path;
        EXPECT_GE(pack->GetImages().size(), 1u) << path;
    }
}

TEST_F(ContentLoadTest, EveryFontReadsThroughTheCharacterMap)
{
    const std::vector<std::string> fonts = Files("fonts", ".ttf");
    EXPECT_FALSE(fonts.empty());
    for (const std::string& path : fonts) {
        std::unique_ptr<qf::IInputStream> stream = qf::VFS::GetVFS()->OpenInputStream(Published(path));
        // The stream is passed on by reference below, so a font that doesn't open must stop the
        // test first.
        ASSERT_TRUE(stream) << path;
        const std::shared_ptr<qf::TTFInfo> info = qf::TTFInfo::CreateFromStream(*stream);
        ASSERT_TRUE(info) << path;
        EXPECT_GT(info->GetGlyphCount(), 0u) << path;
        // A font can parse and report glyphs and still map no ordinary letters; looking up one
        // Latin capital catches that.
        EXPECT_TRUE(info->HasGlyph(L'A')) << path;
    }
}

TEST_F(ContentLoadTest, EveryLayoutInstantiatesThroughTheLayoutCache)
{
    // Opened directly only to collect the layout names. The cache further down loads the same file
    // for itself.
    qf::serialization::Database layouts(Published("layouts/layouts.sb"));
    ASSERT_TRUE(layouts.IsValid());
    std::vector<std::string> names;
    const qf::serialization::Array list = layouts.GetRoot().GetArray("Layouts");
    for (int index = 0; index < list.Size(); ++index)
        names.push_back(list.GetObject(index).Get("name", ""));
    EXPECT_FALSE(names.empty());

    using qf::scene2d_new::layouts::LayoutCache;
    // Fonts, layouts and texture packs all go in before the first GetLayout, so that instantiation
    // finds everything loaded whatever order the names come in.
    LayoutCache cache;
    cache.LoadFonts("/published/fonts/fonts.sb", "/published/fonts");
    cache.LoadLayouts("/published/layouts/layouts.sb", false);
    for (const std::string& pack : Files("texturepacks_ui", ".m3g"))
        cache.LoadTexturePack(Published(pack));
    // The data lookup comes first so that a name the cache doesn't know fails differently from a
    // layout that is known but can't be instantiated.
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cache.GetLayoutData(qf::CString(name.c_str())));
        EXPECT_TRUE(cache.GetLayout(qf::CString(name.c_str()), -1.0f, -1.0f));
    }
}

TEST_F(ContentLoadTest, StringTablesLoadThroughTheTextManagerInEachLanguage)
{
    std::vector<std::string> languages;
    // The languages are taken from the folder names, so a newly published language is tested
    // without a change here. Only English and French are required by name.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ZT_PUBLISHED_DIR) / "strings"))
        if (entry.is_directory())
            languages.push_back(entry.path().filename().string());
    std::sort(languages.begin(), languages.end());
    EXPECT_TRUE(std::find(languages.begin(), languages.end(), "en") != languages.end());
    EXPECT_TRUE(std::find(languages.begin(), languages.end(), "fr") != languages.end());
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        // Mount clears the previous language first, so a table missing from this one can't be
        // answered by the folder mounted in the turn before.
        Mount(language);
        // A new manager for each language keeps tables loaded under the same path in an earlier
        // turn from being found again.
        qf::TextManager texts;
        const std::vector<std::string> tables = Files("strings/" + language, ".sb");
        EXPECT_FALSE(tables.empty());
        for (const std::string& table : tables) {
            // The language's folder is mounted over the published root.
            const std::string path = fs::path(table).filename().string();
            // The path serves both to load the table and to look it up, so the two calls must be
            // given the same one. With "fr", strings/fr/a.sb is asked for as "/published/a.sb".
            texts.LoadStringTable(Published(path));
            const std::shared_ptr<const qf::StringTable> loaded = texts.GetStringTable(Published(path));
            ASSERT_TRUE(loaded) << table;
            EXPECT_GT(loaded->GetStringCount(), 0u) << table;
        }
    }
}

TEST_F(ContentLoadTest, SaveTemplatePassesTheSaveFilesValidation)
{
    // This gives only a yes or no on the template; the next test opens the same file and checks
    // what it contains.
    EXPECT_TRUE(qf::app::generic::MarkInvalidContentFilesForEachHandler::IsValidSave("/published/savegames/default.sb"));
}

// The save template (the starter household) validates, every object it places is a
// concrete type that ships, and the other household's lot has its empty house.
TEST_F(ContentLoadTest, StarterHouseholdSaveValidatesAndPlacesShippedTypes)
{
    EXPECT_TRUE(qf::app::generic::MarkInvalidContentFilesForEachHandler::IsValidSave("/published/savegames/default.sb"));
    qf::serialization::Database objects(Published("data/objects.sb"));
    ASSERT_TRUE(objects.IsValid());
    // Collects the ids of the types that can be placed. A type without an "abstract" field counts
    // as concrete, because the lookup falls back to false.
    std::set<std::string> concrete;
    const qf::serialization::Array types = objects.GetRoot().GetArray("object_types");
    for (int index = 0; index < types.Size(); ++index)
        if (!types.GetObject(index).Get<bool>("abstract", false))
            concrete.insert(types.GetObject(index).GetSymbol("typeid").c_str());
    qf::serialization::Database save(Published("savegames/default.sb"));
    ASSERT_TRUE(save.IsValid());
    // The starter household's home, then the other household's lot, empty
    // until a design is chosen for it.
    const qf::serialization::Array houses = save.GetRoot().GetArray("houses");
    // Both houses are read by index below, so any other count must end the test here. Their order
    // matters as well: index 0 is the furnished home and index 1 the empty lot.
    ASSERT_EQ(houses.Size(), 2);
    EXPECT_STREQ(houses.GetObject(1).GetSymbol("town_object_type").c_str(), "OBJECT_MM_BRC_NPC_HOUSE_01");
    EXPECT_EQ(houses.GetObject(1).GetArray("objects").Size(), 0);
    const qf::serialization::Array placed = houses.GetObject(0).GetArray("objects");
    // The count is exact, so adding or removing an object in the template means changing this
    // number too.
    EXPECT_EQ(placed.Size(), 21);
    // Membership is tested against the concrete set, so a placed object fails both when its type
    // is unknown and when the type exists but is abstract.
    for (int index = 0; index < placed.Size(); ++index)
        EXPECT_TRUE(concrete.count(placed.GetObject(index).GetSymbol("type").c_str()))
            << placed.GetObject(index).GetSymbol("type").c_str();
    EXPECT_EQ(houses.GetObject(0).GetObject("extra").GetArray("rooms").Size(), 2);
}

// The first node named `name` at or below `node`, the skinned mesh's skeleton included.
m3g::Node* FindNamedNode(m3g::Node* node, const std::string& name)
{
    // Null is accepted so that the recursive calls can pass a skeleton or child on without
    // checking it.
    if (!node)
        return nullptr;
    // The node itself is compared before anything below it, so when a name occurs twice on one
    // branch the one nearer the root is returned.
    if (name == node->GetName().c_str())
        return node;
    // A skinned mesh is searched through its skeleton, which the group branch below would not
    // reach.
    if (auto* skin = m3g::m3g_cast<m3g::SkinnedMesh>(node))
        return FindNamedNode(skin->GetSkeleton(), name);
    auto* group = m3g::m3g_cast<m3g::Group>(node);
    // The cast gives null for a node that isn't a group; the test in the loop condition then skips
    // the loop and the search of this branch ends with null.
    for (int i = 0; group && i < group->GetChildCount(); ++i)
        if (m3g::Node* found = FindNamedNode(group->GetChild(i), name))
            return found;
    return nullptr;
}

// Every model loads as a group and assembles as the game assembles it; one
// with clips has its animation data beside it with a channel for each clip,
// which the assembled model's player plays; the model of each type holds
// what the models contract asks of its kind, found as the game finds it.
TEST_F(ContentLoadTest, EveryModelLoadsWithItsAnimationDataAndItsKindsNodesAndClips)
{
    qf::m3g::ObjectCache cache;
    // Declared after the cache it points to, so it is destroyed before the cache is.
    qf::app::test::CacheApplication application(&cache);
    // Clears animation data kept from earlier in the process, so that what assembly finds below
    // comes from the files under test.
    qf::app::AnimData3D::ClearCache();
    // The three maps are keyed by the published path, such as "models/a.m3g". They are filled in
    // this first pass over the files and read in the second pass over the object types. The
    // counted pointers keep the groups alive once each turn's roots are gone.
    std::map<std::string, midp::ReferenceCountedPointer<m3g::Group>> models;
    std::map<std::string, midp::ReferenceCountedPointer<qf::app::Model>> assembled;
    std::map<std::string, std::shared_ptr<qf::app::AnimData3D>> animData;
    const std::vector<std::string> files = Files("models", ".m3g");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const qf::m3g::Object3DVector roots = cache.GetObjects(Published(file));
        ASSERT_EQ(roots.size(), 1u);
        midp::ReferenceCountedPointer<m3g::Group> root(m3g::m3g_cast<m3g::Group>(roots[0].get()));
        ASSERT_TRUE(root);
        models[file] = root;
        midp::ReferenceCountedPointer<qf::app::Model> model(new qf::app::Model());
        // AssembleObject gets the name without its leading folder, so "models/a.m3g" is passed as
        // "a.m3g". The "mesh" field of an object type has the same form, and the second pass adds
        // the folder back.
        model->AssembleObject(qf::CString(file.substr(std::string("models/").size()).c_str()), "", qf::app::Symbol(),
                              false, false);
        ASSERT_EQ(model->GetAssemblyKind(), qf::app::Model::KIND_OBJECT);
        ASSERT_EQ(model->GetNode()->AsGroup()->GetChildCount(), 1);
        assembled[file] = model;
        // The group, its map and the map's contents are tested in that order because each may be
        // absent. A model without clips needs no animation file and gets no entry in animData.
        const m3g::AnimationGroup* clips = root->GetAnimationGroup();
        if (!clips || !clips->GetAnimationMap() || clips->GetAnimationMap()->empty())
            continue;
        ASSERT_TRUE(model->GetAnimData());
        auto data = std::make_shared<qf::app::AnimData3D>();
        // The data file has the model's path with the last extension replaced: "models/a.m3g" is
        // read from "/published/models/a.bin".
        ASSERT_TRUE(data->Load("/published/" + file.substr(0, file.rfind('.')) + ".bin"));
        for (const auto& [clip, animation] : *clips->GetAnimationMap()) {
            // A camera clip's channel goes by its name without "AC_", as
            // the cameras look its triggers up; any other clip's by its name.
            const std::string name = clip.c_str();
            // rfind with position 0 can match only at the start, so this is a prefix test.
            // "AC_INTRO" looks up the channel "INTRO", while "ANIM_WALK" is looked up unchanged.
            const qf::app::Symbol channel(name.rfind("AC_", 0) == 0 ? name.substr(3).c_str() : name.c_str());
            // The channel is fetched and read on the next line, so a missing one must stop the
            // test before that.
            ASSERT_TRUE(data->GetChannelIsValid(channel)) << clip.c_str();
            EXPECT_GT(data->GetChannel(channel).m_EndFrame, 0u) << clip.c_str();
            EXPECT_GT(animation.m_Duration, 0) << clip.c_str();
            // The assembled model's player plays the clip, and its data
            // (read by assembly from the same file) has the channel.
            EXPECT_TRUE(model->GetAnimData()->GetChannelIsValid(channel)) << clip.c_str();
            qf::app::AnimPlayer3D* player = model->GetAnimPlayer();
            ASSERT_TRUE(player->HasAnim(clip)) << clip.c_str();
            // One player runs through the model's clips in turn. Blending is switched off so the
            // clip before has no part in this one, and the model is updated once before the
            // current clip is checked.
            player->StartAnim(clip, qf::app::AnimPlayer3D::OPTION_NO_BLENDING);
            model->UpdateAnim(40, false);
            EXPECT_EQ(player->m_CurrentAnim, qf::app::Symbol(clip)) << clip.c_str();
            EXPECT_GT(player->GetAnimDuration(), 0) << clip.c_str();
        }
        animData[file] = data;
    }

    std::vector<ModelContract> contracts;
    std::string error;
    ASSERT_TRUE(ReadModelsContract(std::string(ZT_CONTRACTS_DIR) + "/models.json", contracts, error)) << error;
    qf::serialization::Database objects(Published("data/objects.sb"));
    ASSERT_TRUE(objects.IsValid());
    // Supertypes are kept for every type, abstract ones included, because a concrete type may
    // reach its kind only through abstract parents. Meshes are kept only for concrete types that
    // name one.
    std::map<std::string, std::string> supertypes;
    std::map<std::string, std::string> meshes;
    const qf::serialization::Array types = objects.GetRoot().GetArray("object_types");
    for (int index = 0; index < types.Size(); ++index) {
        const qf::serialization::Object type = types.GetObject(index);
        const std::string id = type.GetSymbol("typeid").c_str();
        supertypes[id] = type.GetSymbol("supertype").c_str();
        if (!type.Get<bool>("abstract", false) && type.HasField("mesh"))
            meshes[id] = type.Get("mesh", "");
    }
    std::set<std::string> kindsSeen;
    for (const auto& [id, mesh] : meshes) {
        SCOPED_TRACE(id);
        // Checked with count first, because operator[] on a missing key would insert a null
        // pointer and return it.
        ASSERT_TRUE(models.count("models/" + mesh)) << mesh;
        m3g::Group* root = models["models/" + mesh].get();
        for (const ModelContract& contract : contracts) {
            bool ofKind = false;
            // Climbs from the type itself through its supertypes until the kind matches or the
            // name is empty. If "chair" has the supertype "seat", a contract for "seat" matches on
            // the second step. A parent that isn't in the map reads as an empty name and ends the
            // climb.
            for (std::string at = id; !at.empty() && !ofKind; at = supertypes[at])
                ofKind = at == contract.m_Kind;
            if (!ofKind)
                continue;
            // The loop goes on after a match, so a type that falls under several kinds has to meet
            // the contract of each.
            kindsSeen.insert(contract.m_Kind);
            // An entry is certain to exist here: the first pass fills this map for every file it
            // puts in models, and a failure in between ends the test.
            const qf::app::Model& model = *assembled["models/" + mesh];
            for (const std::string& node : contract.m_Nodes) {
                // Each node is looked for twice, in the file's own tree and through the assembled
                // model's locators, so a node that is lost during assembly shows up separately.
                EXPECT_NE(FindNamedNode(root, node), nullptr) << node;
                EXPECT_NE(model.GetLocator(int(qf::app::Symbol(node.c_str()))), nullptr) << node;
            }
            for (const std::string& clip : contract.m_Clips) {
                EXPECT_TRUE(root->HasAnimation(qf::Symbol(clip.c_str()))) << clip;
                EXPECT_TRUE(model.GetAnimPlayer()->HasAnim(qf::app::Symbol(clip.c_str()))) << clip;
                // A model without clips was left out of animData, so a contract that asks for a
                // clip fails here instead of dereferencing a null pointer below.
                ASSERT_TRUE(animData.count("models/" + mesh)) << mesh;
                EXPECT_TRUE(animData["models/" + mesh]->GetChannelIsValid(qf::Symbol(clip.c_str()))) << clip;
            }
        }
    }
    // Every kind of the contract has a type that ships.
    EXPECT_EQ(kindsSeen.size(), contracts.size());
}

TEST_F(ContentLoadTest, EveryTextureAndParticleFileLoads)
{
    qf::m3g::ObjectCache cache;
    std::vector<std::string> pictures = Files("textures", ".m3g");
    const std::vector<std::string> sprites = Files("ParticleBaseTextures", ".m3g");
    // Each folder is checked before the lists are joined; afterwards one full folder would hide
    // that the other is empty.
    ASSERT_FALSE(pictures.empty());
    ASSERT_FALSE(sprites.empty());
    pictures.insert(pictures.end(), sprites.begin(), sprites.end());
    for (const std::string& file : pictures) {
        const qf::m3g::Object3DVector roots = cache.GetObjects(Published(file));
        ASSERT_EQ(roots.size(), 1u) << file;
        // The image is a plain pointer into an object held by roots, so it is good only while
        // roots is in scope.
        const auto* image = m3g::m3g_cast<m3g::Image2D>(roots[0].get());
        ASSERT_NE(image, nullptr) << file;
        EXPECT_GT(image->GetWidth(), 0) << file;
    }
    const std::vector<std::string> effects = Files("particles", ".bin");
    ASSERT_FALSE(effects.empty());
    for (const std::string& file : effects) {
        SCOPED_TRACE(file);
        const auto engine =
            qf::serialization_old::DeserializationEngine::Create(qf::IFFCodec::Load(Published(file)));
        ASSERT_TRUE(engine);
        auto children = engine->GetRoot().GetStructArray(L"Children");
        ASSERT_FALSE(children.empty());
        // The first child is what the particle loader is given below, so its type is settled
        // before that call.
        ASSERT_EQ(children.front().GetTypeName(), qf::String(L"Effect"));
        std::unique_ptr<particles::CachedParticleEffect> effect(
            particles::ParticleLoader::DeserializeCachedEffect(children.front(), 1.0f, &cache));
        ASSERT_TRUE(effect);
        ASSERT_FALSE(effect->m_Emitters.empty());
        for (const auto& emitter : effect->m_Emitters) {
            // The mode is dereferenced on the way to its texture, so an emitter without one must
            // end the test first.
            ASSERT_TRUE(emitter.m_ParticleMode);
            // The sprite the effect names is published and loads.
            EXPECT_NE(emitter.m_ParticleMode->m_Appearance->GetTexture(0), nullptr);
        }
        // Built from the cached effect and declared after it, so it is released first.
        midp::ReferenceCountedPointer<particles::ParticleEffect> made(
            particles::ParticleLoader::CreateParticleEffect(effect.get()));
        EXPECT_TRUE(made);
    }
}

// The fixture scenes that tests load hold the nodes the world and the person
// code look for.
TEST_F(ContentLoadTest, FixtureScenesHoldTheirNodes)
{
    // A row names a fixture folder, a model path inside it and the names to look for. An empty
    // clip list means the scene needs no animation file.
    struct Case {
        const char* m_Fixture;
        const char* m_Model;
        std::vector<const char*> m_Nodes;
        std::vector<const char*> m_Clips;
    };
    const Case cases[] = {
        {"person-stub", "models/person_stub.m3g",
         {"J_head", "J_right_knee", "J_pelvis", "USERID_MESH_SHADOW_FLOOR", "USERID_NODE_WALK_SPEED"},
         {"ANIM_IDLE", "ANIM_WALK"}},
        {"lot-scene", "models/lot_scene.m3g",
         {"USERID_NODE_MESHES_ALL", "USERID_NODE_BOUNDING_WALKABLE", "USERID_NODE_BOUNDING_NOT_WALKABLE",
          "USERID_NODE_BOUNDING_PATH", "USERID_CAMERA_ALIGNED", "USERID_ADDITIVE_FX", "USERID_LOCATOR_PLACEABLE_01",
          "USERID_LOCATOR_PLACEABLE_02"},
         {}},
        {"town-small", "models/town_small.m3g",
         {"USERID_NODE_BOUNDING_DRIVING", "USERID_LOCATOR_TRAFFIC_LIGHT_00", "USERID_LOCATOR_TRAFFIC_LIGHT_03",
          "USERID_NODE_FRIEND_HOUSE", "USERID_NODE_FRIEND_HOUSE_EMPTY", "USERID_NODE_FRIEND_HOUSE_CONSTRUCTION"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Fixture);
        // The fixture goes over the published tree at the same mount point, so its model opens
        // through the same kind of path as a published one.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                                 qf::CString((std::string(ZT_FIXTURES_DIR) + "/" + c.m_Fixture).c_str()), "/published");
        // The cache lives for one turn only, so each scene is read with its own fixture mounted.
        qf::m3g::ObjectCache cache;
        const qf::m3g::Object3DVector roots = cache.GetObjects(Published(c.m_Model));
        ASSERT_EQ(roots.size(), 1u);
        auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
        ASSERT_NE(root, nullptr);
        for (const char* node : c.m_Nodes)
            EXPECT_NE(FindNamedNode(root, node), nullptr) << node;
        qf::app::AnimData3D data;
        const std::string model = c.m_Model;
        // Animation data is loaded only when clips are listed. With an empty list the loop below
        // doesn't run, so the unloaded data is never asked for a channel.
        if (!c.m_Clips.empty()) {
            ASSERT_TRUE(data.Load("/published/" + model.substr(0, model.rfind('.')) + ".bin"));
        }
        for (const char* clip : c.m_Clips) {
            EXPECT_TRUE(root->HasAnimation(qf::Symbol(clip))) << clip;
            EXPECT_TRUE(data.GetChannelIsValid(qf::Symbol(clip))) << clip;
        }
        // Takes this fixture away again, so the next scene can't find its files in the folder
        // before it.
        Mount("");
    }
    // The small town's traffic database: cars by population, rising.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                             qf::CString((std::string(ZT_FIXTURES_DIR) + "/town-small").c_str()), "/published");
    qf::serialization::Database traffic(Published("data/traffic.sb"));
    ASSERT_TRUE(traffic.IsValid());
    const qf::serialization::Array rows = traffic.GetRoot().GetArray("traffic");
    ASSERT_EQ(rows.Size(), 3);
    // Starts at the second row and compares it with the one before. The comparison is strict, so
    // two rows with equal values fail too.
    for (int index = 1; index < rows.Size(); ++index)
        EXPECT_GT(rows.GetObject(index).Get<int32_t>("zebs", 0), rows.GetObject(index - 1).Get<int32_t>("zebs", 0));
    Mount("");
}

} // namespace
} // namespace zt::content
