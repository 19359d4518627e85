// The humanoid tool on a small rig: the model it writes loads with one skin
// whose vertices' weights make a whole and that is white with texture
// coordinates for the parts' textures, the locators and part submeshes the
// model assembly looks for, and clips of their frames' length; broken sources
// stop it with the file and the place, writing nothing.
#include "Humanoid.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/Symbol.h"
#include "qf/m3g/ObjectCache.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Four small JSON texts form one consistent set of humanoid sources, and the tests use them as
// they stand or with a piece of text replaced. Tests of the finished model write them to a
// temporary folder, run the tool's binary there and load what it wrote; tests of bands and of
// derived clips call MakeRecipe in process and read the numbers from the recipe's JSON. Expected
// values are worked out from these texts, and some tests find their place by exact text, so a
// change of number or spacing here has to be carried through to the checks below.
const char kRig[] = R"({"fps": 25, "blendRadius": 3,
  "bones": [{"name": "J_pelvis", "at": [0, 10, 0]}, {"name": "J_head", "parent": "J_pelvis", "at": [0, 10, 0]},
            {"name": "J_left_wrist", "parent": "J_pelvis", "at": [4, 0, 0]},
            {"name": "J_right_wrist", "parent": "J_pelvis", "at": [-4, 0, 0]}],
  "locators": [{"name": "USERID_CAMERA_FOLLOW_TARGET", "at": [0, 12, 0]},
               {"name": "USERID_MOOD_GEM_ANCHOR", "joint": "J_head", "at": [0, 6, 0]},
               {"name": "USERID_FOOD_NODE", "joint": "J_right_wrist", "at": [0, -1, 0]}],
  "shadow": {"size": [8, 8], "colour": "#60000000"},
  "baseModels": [{"name": "small_a", "height": 1, "width": 1}, {"name": "small_b", "height": 2, "width": 1}]})";

// Three bands of 2 rows take 6 of the texture's 8 rows. The left hand's "mirror" also makes the
// right hand's piece, the head's pieces name no band, and "only" is given once as a single name
// and once as a list. The list holds small_c, which the rig does not have, so a list may name a
// base model that is not there.
const char kParts[] = R"({"bands": {"textureRows": 8, "bandRows": 2, "names": ["chest", "hand", "face"]},
 "parts": [
  {"submesh": "USERID_SM_BODY", "pieces": [{"joint": "J_pelvis", "band": "chest", "box": [6, 12, 4], "at": [0, 5, 0]},
      {"joint": "J_left_wrist", "band": "hand", "box": [2, 2, 2], "mirror": true}]},
  {"submesh": "USERID_SM_HEAD", "pieces": [{"joint": "J_head", "box": [4, 4, 4], "at": [0, 2, 0]}]},
  {"submesh": "USERID_SM_HAT", "only": "small_b",
   "pieces": [{"joint": "J_head", "cylinder": [5, 1, 5], "at": [0, 4.5, 0]}]},
  {"submesh": "USERID_SM_BOW", "only": ["small_c", "small_a"],
   "pieces": [{"joint": "J_head", "box": [2, 1, 1], "at": [0, 2, -2.5]}]}]})";

// The last key of each clip stands on its frame count. Only the right wrist is turned by "wave",
// and only "sit" moves the body, so a change of side or of height in a derived clip can be traced
// to one number.
const char kClips[] = R"({"poses": {"stand": {}, "nod": {"turn": {"J_head": [20, 1, 0, 0]}},
    "wave": {"base": "stand", "turn": {"J_right_wrist": [30, 0, 0, 1]}},
    "sit": {"move": [0, -4, 0], "turn": {"J_pelvis": [10, 1, 0, 0]}}},
  "clips": [{"name": "ANIM_IDLE", "frames": 50, "loop": true, "keys": [[0, "stand"], [25, "nod"], [50, "stand"]]},
            {"name": "ANIM_WAVE_RIGHT", "frames": 10, "triggers": [{"id": "TRIGGER_X", "frame": 5}],
             "keys": [[0, "stand"], [10, "wave"]]}]})";

// The frame counts set the lengths of the derived clips: at the rig's 25 frames a second, 20
// transition frames last 800 ms and 30 loop frames last 1200 ms.
const char kAliases[] = R"({"standing": "stand", "transitionFrames": 20, "loopFrames": 30,
  "postures": [{"pose": "sit", "intro": "ANIM_STAND_TO_SIT", "loop": "ANIM_SIT_IDLE", "outro": "ANIM_SIT_TO_STAND"}],
  "mirrors": [{"name": "ANIM_WAVE_LEFT", "of": "ANIM_WAVE_RIGHT"}],
  "names": [{"name": "ANIM_TALK", "as": "ANIM_IDLE"}]})";

// Fills the struct by position, so the order has to follow the members of Sources. Each call gives
// a new copy, which a test can edit without touching the others.
zhumanoid::Sources SmallSources()
{
    return {kRig, kParts, kClips, kAliases};
}

// The ASSERT macros need a function that returns void, and a failed one leaves this helper only;
// the calling test goes on.
void WriteSources(const std::string& dir, const zhumanoid::Sources& sources)
{
    ASSERT_TRUE(zt::WriteFile(dir + "/rig.json", sources.m_Rig));
    ASSERT_TRUE(zt::WriteFile(dir + "/parts.json", sources.m_Parts));
    ASSERT_TRUE(zt::WriteFile(dir + "/clips.json", sources.m_Clips));
    ASSERT_TRUE(zt::WriteFile(dir + "/aliases.json", sources.m_Aliases));
}

// The folder and the output path are quoted for the shell and may hold spaces; the base model goes
// in bare and has to be a single word.
zt::CommandResult RunTool(const std::string& dir, const std::string& baseModel, const std::string& out)
{
    return zt::RunCommandCapturingOutput(std::string(ZHUMANOID_BINARY) + " '" + dir + "' " + baseModel + " '" + out + "'",
                                         "zhumanoid");
}

// Looks at the root's direct children only and gives the first skin, or null when there is none.
// The pointer is borrowed: it is good only while the loaded model is held.
m3g::SkinnedMesh* FindSkin(m3g::Group& root)
{
    for (int i = 0; i < root.GetChildCount(); ++i)
        if (auto* skin = m3g::m3g_cast<m3g::SkinnedMesh>(static_cast<m3g::Object3D*>(root.GetChild(i))))
            return skin;
    return nullptr;
}

TEST(Humanoid, SmallRigGivesOneWeightedSkinItsLocatorsPartSubmeshesAndClips)
{
    const std::string dir = zt::MakeTempDir("zhumanoid");
    WriteSources(dir, SmallSources());
    for (const char* baseModel : {"small_a", "small_b"}) {
        SCOPED_TRACE(baseModel);
        const std::string out = dir + "/" + baseModel + ".m3g";
        const zt::CommandResult result = RunTool(dir, baseModel, out);
        ASSERT_EQ(result.m_Status, 0) << result.m_Output;
        EXPECT_GT(zt::ReadFile(dir + "/" + baseModel + ".bin").size(), 0u);

        // The cache and the roots keep the loaded objects alive; root, skin and the arrays below
        // are plain pointers into them, so they stay within this pass of the loop.
        qf::m3g::ObjectCache cache;
        qf::m3g::Object3DVector roots = cache.GetObjects(("@" + out).c_str());
        ASSERT_EQ(roots.size(), 1u);
        auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
        ASSERT_NE(root, nullptr);
        m3g::SkinnedMesh* skin = FindSkin(*root);
        ASSERT_NE(skin, nullptr);

        // 16-bit positions; four bones a vertex whose byte weights make 255,
        // and vertices near where two bones meet follow both.
        const m3g::VertexBuffer* vertices = skin->GetVertexBuffer();
        float scaleBias[4];
        EXPECT_EQ(vertices->GetPositions(scaleBias)->GetComponentType(), m3g::VertexArray::SHORT);
        const m3g::VertexArray* weights = vertices->GetSkinWeights();
        ASSERT_NE(weights, nullptr);
        ASSERT_EQ(weights->GetComponentType(), m3g::VertexArray::BYTE);
        ASSERT_EQ(weights->GetComponentCount(), 4);
        const int count = vertices->GetVertexCount();
        std::vector<signed char> bytes(size_t(count) * 4);
        weights->Get(0, count, bytes.data());
        int shared = 0;
        for (int v = 0; v < count; ++v) {
            int sum = 0;
            int used = 0;
            for (int k = 0; k < 4; ++k) {
                // The array hands out signed bytes, so a weight above 127 arrives negative: a full
                // weight of 255 reads as -1. The cast brings back 0 to 255 before the weights are
                // summed and compared.
                const int weight = static_cast<uint8_t>(bytes[size_t(v) * 4 + size_t(k)]);
                sum += weight;
                used += weight > 0;
                if (k > 0) {
                    // Each weight is compared with the one before it, so unused slots, whose
                    // weight is 0, can only stand at the end.
                    EXPECT_LE(weight, static_cast<uint8_t>(bytes[size_t(v) * 4 + size_t(k) - 1])) << "largest first";
                }
            }
            EXPECT_EQ(sum, 255) << "vertex " << v;
            shared += used > 1;
        }
        // One vertex that follows two bones is enough: this shows that blending took place, not
        // where or how strongly.
        EXPECT_GT(shared, 0);

        // White under the textures the parts put on at run time, and every
        // vertex with texture coordinates for them to be drawn with, none
        // of them textured by the model itself.
        EXPECT_EQ(vertices->GetColors(), nullptr);
        // With no colour array a vertex buffer falls back on its default colour, here opaque
        // white, which leaves a texture's own colours unchanged when multiplied with it.
        EXPECT_EQ(vertices->GetDefaultColor(), 0xFFFFFFFFu);
        const m3g::VertexArray* texCoords = vertices->GetTexCoords(0, scaleBias);
        ASSERT_NE(texCoords, nullptr);
        EXPECT_EQ(texCoords->GetVertexCount(), count);
        EXPECT_EQ(texCoords->GetComponentCount(), 2);
        for (int i = 0; i < skin->GetSubmeshCount(); ++i) {
            // A submesh passes with no appearance at all or with one whose first texture slot is
            // empty.
            const auto* look = m3g::m3g_cast<m3g::Appearance>(skin->GetSubmesh(i)->GetAppearance());
            EXPECT_TRUE(!look || !look->GetTexture(0)) << i;
        }

        // A submesh per part variant that the base model wears, named by
        // its mesh user id.
        std::set<std::string> submeshes;
        for (int i = 0; i < skin->GetSubmeshCount(); ++i)
            submeshes.insert(skin->GetSubmesh(i)->GetName().c_str());
        // small_a gets the bow through the list in its "only" and small_b the hat through the
        // single name. Comparing whole sets also catches a part that should have been left out.
        std::set<std::string> expected = {"USERID_SM_BODY", "USERID_SM_HEAD"};
        if (std::string(baseModel) == "small_b")
            expected.insert("USERID_SM_HAT");
        else
            expected.insert("USERID_SM_BOW");
        EXPECT_EQ(submeshes, expected);

        // The locators, where the game looks for them, and user ids left
        // for the loader to give from the names.
        for (const char* name : {"USERID_MESH_SHADOW_FLOOR", "USERID_CAMERA_FOLLOW_TARGET", "USERID_MOOD_GEM_ANCHOR",
                                 "USERID_FOOD_NODE", "J_right_wrist"}) {
            // Found by name, while the user id is still 0: the two are checked together because
            // the names are what the ids are later made from.
            m3g::Object3D* node = root->Find(qf::CString(name));
            ASSERT_NE(node, nullptr) << name;
            EXPECT_EQ(node->GetUserID(), 0) << name;
        }
        auto* gem = m3g::m3g_cast<m3g::Node>(root->Find(qf::CString("USERID_MOOD_GEM_ANCHOR")));
        // A locator with a "joint" has to hang under that bone, so that it follows the bone when a
        // clip turns it.
        EXPECT_EQ(gem->GetParent()->GetName(), "J_head");
        EXPECT_EQ(root->GetUserID(), 0);
        EXPECT_EQ(skin->GetUserID(), 0);

        // The base model's proportions place the bones.
        float head[3];
        // The translation is relative to the parent bone: the head's 10 above the pelvis times the
        // height factor, so 10 for small_a and 20 for small_b.
        m3g::m3g_cast<m3g::Node>(root->Find(qf::CString("J_head")))->GetTranslation(head);
        EXPECT_FLOAT_EQ(head[1], std::string(baseModel) == "small_b" ? 20.0f : 10.0f);

        // Authored, posture, mirrored and renamed clips last their frames at
        // 25 a second.
        const struct {
            const char* m_Clip;
            float m_Milliseconds;
        } clips[] = {{"ANIM_IDLE", 2000}, {"ANIM_WAVE_RIGHT", 400}, {"ANIM_STAND_TO_SIT", 800},
                     {"ANIM_SIT_IDLE", 1200}, {"ANIM_SIT_TO_STAND", 800}, {"ANIM_WAVE_LEFT", 400}, {"ANIM_TALK", 2000}};
        for (const auto& clip : clips)
            EXPECT_EQ(root->GetAnimationDuration(qf::Symbol(clip.m_Clip)), clip.m_Milliseconds) << clip.m_Clip;
    }
    // The same sources give the same bytes.
    ASSERT_EQ(RunTool(dir, "small_a", dir + "/again.m3g").m_Status, 0);
    // The second run writes under another name, so equal bytes also show that neither file depends
    // on the name of the output.
    EXPECT_EQ(zt::ReadFile(dir + "/again.m3g"), zt::ReadFile(dir + "/small_a.m3g"));
    EXPECT_EQ(zt::ReadFile(dir + "/again.bin"), zt::ReadFile(dir + "/small_a.bin"));
}

// A mirrored clip turns the other side's bones the other way; a posture's
// intro goes from standing into the pose and its outro back.
TEST(Humanoid, MirrorsSwapSidesAndPosturesBlendFromStanding)
{
    std::string recipe;
    std::string error;
    // The recipe still holds angles and offsets as the sources' plain numbers, so they can be
    // compared without the rounding of the model's stored formats.
    ASSERT_TRUE(zhumanoid::Humanoid::MakeRecipe(SmallSources(), "small_a", recipe, error)) << error;
    rapidjson::Document document;
    document.Parse(recipe.c_str());
    ASSERT_FALSE(document.HasParseError());
    // Gives the key list of one property of one node in a clip, or null when the clip, its keys or
    // that track is not there. The result points into the document, which has to outlive it.
    auto keysOf = [&](const char* clip, const char* node, const char* property) -> const rapidjson::Value* {
        for (const auto& each : document["clips"].GetArray()) {
            if (std::string(each["name"].GetString()) != clip || !each.HasMember("keys"))
                continue;
            for (const auto& keys : each["keys"].GetArray())
                if (std::string(keys["node"].GetString()) == node && std::string(keys["property"].GetString()) == property)
                    return &keys["frames"];
        }
        return nullptr;
    };
    const rapidjson::Value* left = keysOf("ANIM_WAVE_LEFT", "J_left_wrist", "rotate");
    ASSERT_NE(left, nullptr);
    // A rotation key is the frame, the angle and then the axis x, y, z, so [1] is the angle and
    // [4] the axis's z. The right wrist's 30 degrees about +z become the left wrist's 30 about -z,
    // with the angle itself unchanged.
    const rapidjson::Value& last = (*left)[left->Size() - 1];
    EXPECT_DOUBLE_EQ(last[1].GetDouble(), 30.0);
    EXPECT_DOUBLE_EQ(last[4].GetDouble(), -1.0) << "about -z, the mirror of +z";
    // The right wrist still needs a track in the mirrored clip, ending at angle 0: it takes the
    // place of the left wrist, which "wave" does not turn.
    const rapidjson::Value* right = keysOf("ANIM_WAVE_LEFT", "J_right_wrist", "rotate");
    ASSERT_NE(right, nullptr);
    EXPECT_DOUBLE_EQ((*right)[right->Size() - 1][1].GetDouble(), 0.0);

    // A translation key is the frame and then x, y, z, so [2] is the height. The pelvis rests at
    // 10 and "sit" moves it by -4: the intro has to run from 10 to 6 and the outro from 6 to 10.
    const rapidjson::Value* intro = keysOf("ANIM_STAND_TO_SIT", "J_pelvis", "translate");
    const rapidjson::Value* outro = keysOf("ANIM_SIT_TO_STAND", "J_pelvis", "translate");
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(outro, nullptr);
    EXPECT_DOUBLE_EQ((*intro)[0][2].GetDouble(), 10.0);
    EXPECT_DOUBLE_EQ((*intro)[intro->Size() - 1][2].GetDouble(), 6.0);
    EXPECT_DOUBLE_EQ((*outro)[0][2].GetDouble(), 6.0);
    EXPECT_DOUBLE_EQ((*outro)[outro->Size() - 1][2].GetDouble(), 10.0);
    // ANIM_IDLE does turn the head, through "nod", so a copy of its keys would be found here. A
    // clip that was not made at all would give null too; the durations checked in the test above
    // cover that.
    EXPECT_EQ(keysOf("ANIM_TALK", "J_head", "rotate"), nullptr) << "a second name has no keys of its own";
}

// Each piece is drawn from its band of the appearance textures, half a row
// inside the band's edges, a mirrored piece from its original's band; a
// piece without one is drawn from the whole texture.
TEST(Humanoid, PiecesAreDrawnFromTheirTextureBands)
{
    std::string recipe;
    std::string error;
    ASSERT_TRUE(zhumanoid::Humanoid::MakeRecipe(SmallSources(), "small_a", recipe, error)) << error;
    rapidjson::Document document;
    document.Parse(recipe.c_str());
    ASSERT_FALSE(document.HasParseError());
    // A list instead of a map, so that a piece made twice is kept twice and upsets the count
    // below.
    std::vector<std::pair<std::string, std::vector<double>>> found;
    // Bones still to be visited, starting at the root joint. They come off the end of the list,
    // and the order does not matter because the pieces are looked up by name afterwards.
    std::vector<const rapidjson::Value*> bones = {&document["joints"][0]};
    while (!bones.empty()) {
        const rapidjson::Value& bone = *bones.back();
        bones.pop_back();
        if (bone.HasMember("primitives"))
            for (const auto& primitive : bone["primitives"].GetArray()) {
                std::vector<double> uv;
                // A piece without "uv" is recorded with an empty list, which is what the expected
                // table holds for pieces that name no band.
                if (primitive.HasMember("uv"))
                    for (const auto& value : primitive["uv"].GetArray())
                        uv.push_back(value.GetDouble());
                found.emplace_back(std::string(bone["name"].GetString()) + " " + primitive["submesh"].GetString(), uv);
            }
        // Only children with a translation and a name that begins with "J_" are followed, so the
        // locators that hang on a bone are passed over.
        if (bone.HasMember("children"))
            for (const auto& child : bone["children"].GetArray())
                if (child.HasMember("translate") && std::string(child["name"].GetString()).rfind("J_", 0) == 0)
                    bones.push_back(&child);
    }
    // Rows 0-1 the chest, 2-3 the hands of an 8-row texture.
    const std::vector<double> chest = {0.0, 0.5 / 8, 1.0, 1.5 / 8};
    // The second band spans the edges 2/8 to 4/8; half a row in from each gives 2.5/8 = 0.3125 and
    // 3.5/8 = 0.4375, the centres of its first and last row. Smooth sampling there takes in
    // nothing of the neighbouring bands. Across, the piece uses the full width from 0 to 1.
    const std::vector<double> hand = {0.0, 2.5 / 8, 1.0, 3.5 / 8};
    // The right hand appears though no source piece names its joint, since the mirror makes it.
    // The hat is absent because the recipe is for small_a.
    const std::map<std::string, std::vector<double>> expected = {{"J_pelvis USERID_SM_BODY", chest},
                                                                 {"J_left_wrist USERID_SM_BODY", hand},
                                                                 {"J_right_wrist USERID_SM_BODY", hand},
                                                                 {"J_head USERID_SM_HEAD", {}},
                                                                 {"J_head USERID_SM_BOW", {}}};
    ASSERT_EQ(found.size(), expected.size());
    for (const auto& [piece, uv] : found) {
        SCOPED_TRACE(piece);
        ASSERT_EQ(expected.count(piece), 1u);
        // The sizes have to agree before the loop, which indexes both lists by the same number.
        ASSERT_EQ(uv.size(), expected.at(piece).size());
        for (size_t i = 0; i < uv.size(); ++i)
            EXPECT_DOUBLE_EQ(uv[i], expected.at(piece)[i]) << i;
    }
}

// The highest and lowest rest positions of a skin's vertices on each axis.
void SkinBounds(m3g::SkinnedMesh& skin, float low[3], float high[3])
{
    // GetPositions fills in the scale first and then one bias for each axis; the stored shorts
    // mean nothing without them.
    float scaleBias[4];
    const m3g::VertexArray* positions = skin.GetVertexBuffer()->GetPositions(scaleBias);
    const int count = positions->GetVertexCount();
    std::vector<short> stored(size_t(count) * 3);
    positions->Get(0, count, stored.data());
    for (int axis = 0; axis < 3; ++axis) {
        // Starts beyond any real position, so the first vertex replaces both limits. A skin
        // without vertices would leave them as they are.
        low[axis] = 1e9f;
        high[axis] = -1e9f;
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        // The shorts lie as x, y, z, x, y, z, so i % 3 is the axis and its bias sits one place
        // after the scale.
        const float value = float(stored[i]) * scaleBias[0] + scaleBias[1 + i % 3];
        low[i % 3] = std::min(low[i % 3], value);
        high[i % 3] = std::max(high[i % 3], value);
    }
}

// A base model's head factor draws the head's pieces and locators larger
// about the head bone and leaves the bones and the rest of the body alone.
TEST(Humanoid, AHeadFactorEnlargesOnlyWhatHangsOnTheHead)
{
    zhumanoid::Sources sources = SmallSources();
    const std::string plain = R"({"name": "small_a", "height": 1, "width": 1})";
    // The second base model is put in by editing the rig's text; the ASSERT stops the test when
    // the text is no longer there word for word.
    const size_t at = sources.m_Rig.find(plain);
    ASSERT_NE(at, std::string::npos);
    sources.m_Rig.replace(at, plain.size(), plain + R"(, {"name": "young", "height": 1, "width": 1, "head": 2})");
    const std::string dir = zt::MakeTempDir("zhumanoid-head");
    WriteSources(dir, sources);
    // Plain copies of the numbers, because each model goes away with its cache at the end of its
    // pass while the comparison needs both.
    struct Drawn {
        float m_Low[3];
        float m_High[3];
        float m_Head[3];
        float m_Gem[3];
        float m_Food[3];
    };
    std::map<std::string, Drawn> drawn;
    for (const char* baseModel : {"small_a", "young"}) {
        SCOPED_TRACE(baseModel);
        const std::string out = dir + "/" + baseModel + ".m3g";
        const zt::CommandResult result = RunTool(dir, baseModel, out);
        ASSERT_EQ(result.m_Status, 0) << result.m_Output;
        qf::m3g::ObjectCache cache;
        qf::m3g::Object3DVector roots = cache.GetObjects(("@" + out).c_str());
        ASSERT_EQ(roots.size(), 1u);
        auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
        ASSERT_NE(root, nullptr);
        m3g::SkinnedMesh* skin = FindSkin(*root);
        ASSERT_NE(skin, nullptr);
        Drawn& each = drawn[baseModel];
        SkinBounds(*skin, each.m_Low, each.m_High);
        m3g::m3g_cast<m3g::Node>(root->Find(qf::CString("J_head")))->GetTranslation(each.m_Head);
        // Relative to the head bone, so the factor shows directly: 6 becomes 12 without the bone's
        // own height in it.
        m3g::m3g_cast<m3g::Node>(root->Find(qf::CString("USERID_MOOD_GEM_ANCHOR")))->GetTranslation(each.m_Gem);
        m3g::m3g_cast<m3g::Node>(root->Find(qf::CString("USERID_FOOD_NODE")))->GetTranslation(each.m_Food);
    }
    const Drawn& adult = drawn["small_a"];
    const Drawn& young = drawn["young"];
    // The head box, 4 high at 2 over the head bone (20), reaches 24; twice
    // as large it reaches 28 and the gem over it stands twice as high.
    EXPECT_NEAR(adult.m_High[1], 24.0f, 0.05f);
    // The tolerance leaves room for positions rounded to 16-bit steps; translations, below, are
    // compared as floats.
    EXPECT_NEAR(young.m_High[1], 28.0f, 0.05f);
    EXPECT_FLOAT_EQ(young.m_Gem[1], 2 * adult.m_Gem[1]);
    // The body, its bones and a hand's locator do not change.
    EXPECT_NEAR(young.m_Low[1], adult.m_Low[1], 0.05f);
    // The right hand's box reaches x = -5, while the doubled head box only reaches -4, so the
    // lowest x still belongs to a part that must not grow.
    EXPECT_NEAR(young.m_Low[0], adult.m_Low[0], 0.05f);
    EXPECT_FLOAT_EQ(young.m_Head[1], adult.m_Head[1]);
    EXPECT_FLOAT_EQ(young.m_Food[1], adult.m_Food[1]);
}

// Each case spoils one place in otherwise good sources and runs the real tool, so it covers the
// message, the exit status and the absence of output together.
TEST(Humanoid, BrokenSourcesStopItNamingTheFileAndWriteNothing)
{
    // m_From has to occur in the named file, and its first occurrence is replaced. m_Expected is
    // only the start of the message after the folder; the tool may say more behind it.
    struct Case {
        const char* m_File;
        const char* m_From;
        const char* m_To;
        const char* m_Expected;
    };
    // Some cases turn on a number: 3 bands of 3 rows need 9 of 8 rows, and a last key at 49 still
    // rises above 25 but misses the clip's end at 50. A pose based on itself is caught by the
    // depth limit of 8. The head factor of small_b is refused although small_a is being made, so
    // the check is not limited to the base model asked for.
    const Case cases[] = {
        {"rig.json", R"("parent": "J_pelvis", "at": [0, 10, 0])", R"("parent": "J_nose", "at": [0, 10, 0])",
         "rig.json: bones[1].parent: must name an earlier bone"},
        {"rig.json", R"("blendRadius": 3)", R"("blendRadius": 0)", "rig.json: blendRadius"},
        {"rig.json", R"("height": 2, "width": 1})", R"("height": 2, "width": 1, "head": 0})",
         "rig.json: baseModels[1].head: must be a number above 0"},
        {"parts.json", R"("joint": "J_head", "box")", R"("joint": "J_hat", "box")", "parts.json: parts[1].pieces[0].joint"},
        {"parts.json", R"("at": [0, 2, 0]})", R"("at": [0, 2, 0], "mirror": true})",
         "parts.json: parts[1].pieces[0].mirror: the joint has no other side"},
        {"parts.json", R"("at": [0, 2, 0]})", R"("at": [0, 2, 0], "colour": "#E0B090"})",
         "parts.json: parts[1].pieces[0].colour: a piece takes its colour from its part's appearance textures"},
        {"parts.json", R"("only": ["small_c", "small_a"])", R"("only": ["small_c", 3])",
         "parts.json: parts[3].only: must name base models"},
        {"parts.json", R"("only": ["small_c", "small_a"])", R"("only": [])",
         "parts.json: parts[3].only: must name a base model or a list of them"},
        {"parts.json", R"("band": "hand")", R"("band": "foot")",
         "parts.json: parts[0].pieces[1].band: must name a band of \"bands\""},
        {"parts.json", R"("textureRows": 8)", R"("textureRows": 12)",
         "parts.json: bands.textureRows: must be a power of two"},
        {"parts.json", R"("bandRows": 2)", R"("bandRows": 3)", "parts.json: bands.bandRows: the bands must fit"},
        {"parts.json", R"("hand", "face"])", R"("hand", "hand"])", "parts.json: bands.names[2]: \"hand\" is named twice"},
        {"parts.json", R"("names": ["chest")", R"("rows": ["chest")", "parts.json: bands: needs"},
        {"clips.json", R"([25, "nod"])", R"([25, "shrug"])", "clips.json: clips[0].keys[1]: names no pose \"shrug\""},
        {"clips.json", R"([50, "stand"])", R"([49, "stand"])", "clips.json: clips[0].keys[2]: frames must rise"},
        {"clips.json", R"("nod": {"turn")", R"("nod": {"base": "nod", "turn")",
         "clips.json: poses.nod.base: poses build on each other deeper than 8"},
        {"clips.json", R"({"poses")", R"({poses)", "clips.json: byte"},
        {"aliases.json", R"("of": "ANIM_WAVE_RIGHT")", R"("of": "ANIM_WAVE_UP")", "aliases.json: mirrors[0].of"},
        {"aliases.json", R"("name": "ANIM_TALK")", R"("name": "ANIM_IDLE")",
         "aliases.json: names[0]: the clip \"ANIM_IDLE\" is made twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Expected);
        zhumanoid::Sources sources = SmallSources();
        // A reference to the member itself, so the edit below changes what WriteSources writes. A
        // file name that matches none of the first three means the aliases.
        std::string& text = std::string(c.m_File) == "rig.json"     ? sources.m_Rig
                            : std::string(c.m_File) == "parts.json" ? sources.m_Parts
                            : std::string(c.m_File) == "clips.json" ? sources.m_Clips
                                                                    : sources.m_Aliases;
        const size_t at = text.find(c.m_From);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.m_From).size(), c.m_To);
        // A new folder for each case, so a file left by an earlier run cannot be taken for this
        // one's output.
        const std::string dir = zt::MakeTempDir("zhumanoid-broken");
        WriteSources(dir, sources);
        const zt::CommandResult result = RunTool(dir, "small_a", dir + "/out.m3g");
        // Status 1 is for sources or files that cannot be used; a wrong command line gives 2.
        EXPECT_EQ(result.m_Status, 1);
        EXPECT_NE(result.m_Output.find(dir + "/" + c.m_Expected), std::string::npos) << result.m_Output;
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.m3g"));
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.bin"));
    }
    const std::string dir = zt::MakeTempDir("zhumanoid-base");
    WriteSources(dir, SmallSources());
    // small_c is accepted in a part's "only" list but has no entry in the rig, so it cannot be
    // built.
    const zt::CommandResult unknown = RunTool(dir, "small_c", dir + "/out.m3g");
    EXPECT_EQ(unknown.m_Status, 1);
    EXPECT_NE(unknown.m_Output.find(dir + "/rig.json: baseModels: has no base model \"small_c\""), std::string::npos)
        << unknown.m_Output;
    // With a file gone the tool stops while reading, before anything is built, and names the path
    // it could not read.
    std::filesystem::remove(dir + "/clips.json");
    const zt::CommandResult missing = RunTool(dir, "small_a", dir + "/out.m3g");
    EXPECT_EQ(missing.m_Status, 1);
    EXPECT_NE(missing.m_Output.find(dir + "/clips.json: cannot be read"), std::string::npos) << missing.m_Output;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.m3g"));
}

} // namespace
