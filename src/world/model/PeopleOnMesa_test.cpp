// The published people assembled as the game assembles a Zeb, from records
// over the published appearance databases (the model side showing one
// outfit's submeshes and laying the parts' textures on them), and drawn on
// Mesa by the renderer: a woman standing, a man midway through a step and a
// woman seated, checked against a kept reference frame. The skin's four
// weighted bones and 16-bit positions go through the renderer's own
// skinning. Where the clothes leave the body bare, the skin shows.
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MAZModelAssembly.h"
#include "world/model/Model.h"
#include "world/model/PublishedModelsFrameTestSupport.h"

#include "maz/MAZDescription.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/FramePixels.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

constexpr int kPeopleWidth = 192;
constexpr int kPeopleHeight = 128;
constexpr float kPeopleSpacing = 40.0f;

using PeopleOnMesa = test::PublishedModelsFrameTest;

TEST_F(PeopleOnMesa, AWomanStandingAManWalkingAndAWomanSeated)
{
    MAZModelFactory factory(&m_Cache);
    InstallPublishedAppearances(factory);

    const struct {
        const char* m_Sex;
        const char* m_Clip;
        int m_Frames;
        const char* m_Hair;
        const char* m_HairColour;
        const char* m_TorsoColour;
        const char* m_Legs;
        const char* m_LegsColour;
    } people[] = {{"female", "ANIM_IDLE", 0, "hair_long", "hair_red", "torso_white", "skirt", "legs_black"},
                  {"male", "ANIM_WALK", 3, "hair_short", "hair_black", "torso_blue", "jeans", "legs_blue"},
                  {"female", "ANIM_SIT_CHAIR_IDLE", 0, "hair_short", "hair_brown", "torso_white", "jeans",
                   "legs_blue"}};
    std::vector<midp::ReferenceCountedPointer<Model>> models;
    midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
    for (size_t i = 0; i < std::size(people); ++i) {
        SCOPED_TRACE(people[i].m_Clip);
        MAZDescription record;
        record.m_Age = MAZDescription::AgeAdult;
        record.m_Sex = Symbol(people[i].m_Sex);
        record.m_LeftEye = record.m_RightEye = Symbol("eye_brown");
        record.m_Skin = Symbol("skin_light");
        record.m_Hair = Symbol(people[i].m_Hair);
        record.m_HairColor = Symbol(people[i].m_HairColour);
        record.m_Head = Symbol("defaulthead");
        record.m_HeadColor = Symbol("head_plain");
        record.m_Torso = Symbol("tee");
        record.m_TorsoColor = Symbol(people[i].m_TorsoColour);
        record.m_Legs = Symbol(people[i].m_Legs);
        record.m_LegsColor = Symbol(people[i].m_LegsColour);
        record.m_Feet = Symbol("sneakers");
        record.m_FeetColor = Symbol("feet_white");
        midp::ReferenceCountedPointer<Model> model(new Model());
        model->AssembleZeb(record, 0);
        ASSERT_EQ(model->GetAssemblyKind(), Model::KIND_ZEB);
        ASSERT_TRUE(model->GetNode());
        model->GetNode()->SetTranslation((float(i) - 1.0f) * kPeopleSpacing, 0.0f, 0.0f);
        ASSERT_TRUE(model->GetAnimPlayer()->HasAnim(Symbol(people[i].m_Clip)));
        model->GetAnimPlayer()->StartAnim(Symbol(people[i].m_Clip), AnimPlayer3D::OPTION_NO_BLENDING);
        model->UpdateAnim(0, false);
        for (int frame = 0; frame < people[i].m_Frames; ++frame)
            model->UpdateAnim(40, false);
        world->AddChild(model->GetNode());
        models.push_back(model);
    }

    // In front of the row, a little above and to its right, looking at the
    // people's middle.
    const qf::m3g::FramePixels pixels = RenderRow(*world, kPeopleWidth, kPeopleHeight, 15.0f, 32.0f, 90.0f);
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/world/model/testdata/gl-references/PeopleOnMesa.png"));

    // The skin shows where the clothes leave it bare: the tees' textures
    // are transparent over the arms and hands, the skirt's over the legs,
    // and the skin under them is drawn there; the clothes keep their own
    // colours. Skin is warm (red well above blue); the white and blue tees
    // and the black skirt are not.
    const struct {
        const char* m_What;
        int m_X, m_Y;
        bool m_Skin;
    } probes[] = {{"the woman's hand below her sleeve", 29, 63, true},
                  {"the woman's leg below her skirt", 37, 90, true},
                  {"the woman's tee", 40, 45, false},
                  {"the woman's skirt", 40, 70, false},
                  {"the man's forearm", 108, 62, true},
                  {"the man's tee", 90, 46, false}};
    for (const auto& probe : probes) {
        const uint32_t pixel = pixels.GetPixel(probe.m_X, probe.m_Y);
        const int red = int((pixel >> 24) & 0xFFu);
        const int blue = int((pixel >> 8) & 0xFFu);
        EXPECT_EQ(red > 150 && red - blue > 60, probe.m_Skin) << probe.m_What << ": " << std::hex << pixel;
    }
}

} // namespace
} // namespace qf::app
