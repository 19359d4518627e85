// The published people assembled as the game assembles a model and drawn on
// Mesa by the renderer, dressed in one outfit (the other part variants'
// submeshes hidden, as the appearance does): a woman standing, a man midway
// through a step and a woman seated, checked at probe pixels and against a
// kept reference frame. The skin's four weighted bones and 16-bit positions
// go through the renderer's own skinning.
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/PublishedModelsFrameTestSupport.h"

#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/FramePixels.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr int kPeopleWidth = 192;
constexpr int kPeopleHeight = 128;
constexpr float kPeopleSpacing = 40.0f;

using PeopleOnMesa = test::PublishedModelsFrameTest;

TEST_F(PeopleOnMesa, AWomanStandingAManWalkingAndAWomanSeated)
{
    const struct {
        const char* m_File;
        const char* m_Clip;
        int m_Frames;
        const char* m_Hair;
        const char* m_Legs;
    } people[] = {{"adult_female.m3g", "ANIM_IDLE", 0, "USERID_SM_HAIR_LONG", "USERID_SM_LEGS_SKIRT"},
                  {"adult_male.m3g", "ANIM_WALK", 3, "USERID_SM_HAIR_SHORT", "USERID_SM_LEGS_JEANS"},
                  {"adult_female.m3g", "ANIM_SIT_CHAIR_IDLE", 0, "USERID_SM_HAIR_SHORT", "USERID_SM_LEGS_JEANS"}};
    std::vector<midp::ReferenceCountedPointer<Model>> models;
    midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
    for (size_t i = 0; i < std::size(people); ++i) {
        SCOPED_TRACE(people[i].m_File);
        midp::ReferenceCountedPointer<Model> model(new Model());
        model->AssembleObject(people[i].m_File, "", Symbol(), false, false);
        ASSERT_EQ(model->GetAssemblyKind(), Model::KIND_OBJECT);
        const std::set<std::string> worn = {"USERID_SM_HEAD", "USERID_SM_EYE_LEFT", "USERID_SM_EYE_RIGHT",
                                            people[i].m_Hair, "USERID_SM_TORSO_TEE", people[i].m_Legs,
                                            "USERID_SM_FEET_SNEAKERS"};
        int shown = 0;
        for (::m3g::Mesh* mesh : model->GetMeshes())
            for (int s = 0; s < mesh->GetSubmeshCount(); ++s) {
                ::m3g::Submesh* submesh = mesh->GetSubmesh(s);
                const std::string name = submesh->GetName().c_str();
                if (name.rfind("USERID_SM_", 0) != 0)
                    continue;
                submesh->SetVisible(worn.count(name) > 0);
                shown += worn.count(name) > 0;
            }
        EXPECT_EQ(shown, 7);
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
}

} // namespace
} // namespace qf::app
