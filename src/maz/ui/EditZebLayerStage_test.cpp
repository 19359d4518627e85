// The edit-Zeb stage over the published content: how each change of the
// appearance reaches the model (in place, rebuilt at the preview, into the
// cot and out of it), the infant on a cot without its bed group, the fling
// slowing down after the finger lets go, and the Zeb's voice triggers.
#include "maz/ui/EditZebStageTestSupport.h"

#include "RecordingSoundManager.h"
#include "qf/PointerEvent.h"
#include "sound/AudioData.h"
#include "world/model/AnimPlayer3D.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

#include <cmath>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

class EditZebStage : public EditZebShopFixture {
protected:
    // The salon with the household's first Zeb made an adult woman.
    std::shared_ptr<MAZSalonLayer> OpenWithZeb()
    {
        m_Zeb = Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
        const std::shared_ptr<MAZSalonLayer> salon = Open("SHOP_SALON");
        salon->SetZebRecord(m_Zeb);
        return salon;
    }
    // Gives the Zeb another age or sex; the editor starts over and the stage
    // follows.
    void Become(MAZSalonLayer& salon, const Symbol& age, const Symbol& sex)
    {
        Zeb("ZEB_PLAYER_CREATED", age, sex);
        salon.SetZebRecord(m_Zeb);
    }
    static ::m3g::Node* ZebRoot(const EditZebLayer& salon) { return salon.GetZebModel()->GetNode(); }

    std::shared_ptr<ZebRecord> m_Zeb;
};

TEST_F(EditZebStage, EachChangeOfTheLooksReachesTheModel)
{
    const std::shared_ptr<MAZSalonLayer> salon = OpenWithZeb();
    MAZEditor_New& editor = *salon->GetEditor();
    ASSERT_EQ(salon->GetZebModel()->GetAssemblyKind(), Model::KIND_ZEB);
    ASSERT_NE(salon->GetLocator(Symbol(USERID_ZEB_SELECTION_COT_LOCATOR)), nullptr);

    // A new hair keeps the model where it stands: changed in place.
    salon->MoveZebToLocator(Symbol(USERID_LOCATOR_ZEB_ORIGIN), 1.0f);
    const MAZDescription before = editor.GetMAZDescription();
    const vnstl::vector<MAZItem>* hair =
        m_Application.m_Factory.GetItems(before.GetBaseModel(), MAZDescription::HairType);
    ASSERT_NE(hair, nullptr);
    const MAZItem* other = nullptr;
    for (const MAZItem& item : *hair) {
        if (item.m_Name != before.GetPart(MAZDescription::HairType) ||
            item.m_Color != before.GetPartColor(MAZDescription::HairType)) {
            other = &item;
            break;
        }
    }
    ASSERT_NE(other, nullptr);
    editor.ApplyItem(MAZDescription::HairType, other);
    ASSERT_NE(editor.GetMAZDescription(), before);
    EXPECT_EQ(salon->GetLayerData().GetMAZDescription(), editor.GetMAZDescription()) << "the data sees the new looks";
    EXPECT_EQ(salon->GetZebModel()->GetAssemblyKind(), Model::KIND_ZEB);
    EXPECT_TRUE(StageAt(*salon, Symbol(USERID_LOCATOR_ZEB_ORIGIN)));
    EXPECT_FLOAT_EQ(salon->GetZebRotation(), 1.0f);
    EXPECT_EQ(salon->GetCotModel(), nullptr);

    struct Case {
        const char* m_Name;
        const Symbol& m_Age;
        const Symbol& m_Sex;
        bool m_InCot;
        SymbolConstant m_Locator;
        bool m_TurnedFirst;
    };
    const Case cases[] = {
        // An infant lies in the cot, never turned.
        { "to an infant", MAZDescription::AgeInfant, MAZDescription::SexFemale, true, USERID_ZEB_SELECTION_COT_LOCATOR,
          true },
        // Out of the cot at the preview with the rotation the cot gave.
        { "back to an adult", MAZDescription::AgeAdult, MAZDescription::SexFemale, false,
          USERID_LOCATOR_ZEB_SELECTIONPREVIEW, false },
        { "another sex", MAZDescription::AgeAdult, MAZDescription::SexMale, false, USERID_LOCATOR_ZEB_SELECTIONPREVIEW,
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Turned at the origin first: a rebuild moves it, keeping the turn.
        if (c.m_TurnedFirst)
            salon->MoveZebToLocator(Symbol(USERID_LOCATOR_ZEB_ORIGIN), 0.7f);
        Become(*salon, c.m_Age, c.m_Sex);
        EXPECT_EQ(salon->GetZebModel()->GetAssemblyKind(), Model::KIND_ZEB);
        EXPECT_TRUE(StageAt(*salon, Symbol(c.m_Locator)));
        if (c.m_InCot) {
            ASSERT_NE(salon->GetCotModel(), nullptr);
            ::m3g::Node* cotRoot = salon->GetCotModel()->GetNode();
            EXPECT_EQ(cotRoot->GetParent(), salon->GetStageGroup());
            ::m3g::Node* bed = salon->GetCotModel()->GetLocator(int32_t(Symbol(USERID_NODE_BENCHTOP_01)));
            ASSERT_NE(bed, nullptr);
            EXPECT_EQ(ZebRoot(*salon)->GetParent(), bed);
            EXPECT_FLOAT_EQ(salon->GetZebRotation(), 0.0f);
        } else {
            EXPECT_EQ(ZebRoot(*salon)->GetParent(), salon->GetStageGroup());
            if (salon->GetCotModel()) {
                EXPECT_EQ(salon->GetCotModel()->GetNode()->GetParent(), nullptr) << "the cot left the stage";
            }
            EXPECT_FLOAT_EQ(salon->GetZebRotation(), c.m_TurnedFirst ? 0.7f : 0.0f);
        }
    }

    // Without an age the model is let go.
    Become(*salon, Symbol(), MAZDescription::SexMale);
    EXPECT_NE(salon->GetZebModel()->GetAssemblyKind(), Model::KIND_ZEB);
}

// A cot without its bed group takes the infant at its own root, where the
// literal form left the infant off the stage.
TEST_F(EditZebStage, AnInfantLiesInACotWithoutItsBedGroup)
{
    struct Case {
        const char* m_Name;
        bool m_FixtureCot;
    };
    const Case cases[] = { { "the published cot", false }, { "a cot without its bed group", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        if (c.m_FixtureCot) {
            // A later mount overrides the published file.
            VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_EDIT_ZEB_COT_DIR "/models/object_maz_cot.m3g",
                                 "/published/models/object_maz_cot.m3g");
            m_Application.m_Cache.ClearObjects();
        }
        const std::shared_ptr<MAZSalonLayer> salon = OpenWithZeb();
        Become(*salon, MAZDescription::AgeInfant, MAZDescription::SexFemale);
        ASSERT_NE(salon->GetCotModel(), nullptr);
        ::m3g::Node* cotRoot = salon->GetCotModel()->GetNode();
        ::m3g::Node* bed = salon->GetCotModel()->GetLocator(int32_t(Symbol(USERID_NODE_BENCHTOP_01)));
        EXPECT_EQ(bed == nullptr, c.m_FixtureCot);
        EXPECT_EQ(ZebRoot(*salon)->GetParent(), c.m_FixtureCot ? cotRoot : bed) << "the infant is on the stage";
        EXPECT_EQ(cotRoot->GetParent(), salon->GetStageGroup());
        m_Stack.Clear();
        m_Stack.Push(m_Application.m_Notifications);
        m_Stack.Push(m_Application.m_Fade);
    }
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
}

TEST_F(EditZebStage, AFlungZebKeepsTurningAndSlowsDownByTheFriction)
{
    const float sensitivity = Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY;
    const float friction = Tweaks::MAZ_ZEB_ROTATION_FRICTION;
    Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY = 1.5f;
    Tweaks::MAZ_ZEB_ROTATION_FRICTION = 0.9f;
    const std::shared_ptr<MAZSalonLayer> salon = OpenWithZeb();
    ASSERT_TRUE(UpdateUntil([&] { return salon->GetTopWidget() == salon->GetPreviousWidget(); }));
    const float start = salon->GetZebRotation();

    // The finger drags 24.4 pixels to the right, taken as 24, in one frame.
    EXPECT_TRUE(salon->OnEvent(PointerPressEvent(400.0f, 300.0f, 3)));
    EXPECT_FALSE(salon->OnEvent(PointerMoveEvent(424.4f, 300.0f, 3)));
    const float dragged = 24.0f / 480.0f * 1.5f;
    EXPECT_FLOAT_EQ(salon->GetZebRotation(), start + dragged);
    salon->OnUpdate(Timestep(20));
    const float speed = 24.0f / (480.0f * 0.02f) * 1.5f;
    EXPECT_FLOAT_EQ(salon->GetRotationSpeed(), speed);
    salon->OnUpdate(Timestep(0));
    EXPECT_FLOAT_EQ(salon->GetRotationSpeed(), speed) << "a step of 0 ms measures nothing";
    EXPECT_FALSE(salon->OnEvent(PointerReleaseEvent(424.0f, 300.0f, 3)));

    // Let go, each frame turns by the speed and takes the friction's share off it.
    float expectedRotation = start + dragged;
    float expectedSpeed = speed;
    for (int frame = 0; frame < 3; ++frame) {
        salon->OnUpdate(Timestep(100));
        // Steps are clamped to 33 ms.
        expectedRotation += expectedSpeed * 0.033f;
        expectedSpeed -= 0.033f * expectedSpeed * 0.9f;
        EXPECT_NEAR(salon->GetZebRotation(), expectedRotation, 1e-4f);
        EXPECT_NEAR(salon->GetRotationSpeed(), expectedSpeed, 1e-4f);
    }
    // A cancel stops the turn at once.
    salon->OnEvent(PointerPressEvent(400.0f, 300.0f, 5));
    salon->OnEvent(PointerMoveEvent(440.0f, 300.0f, 5));
    salon->OnUpdate(Timestep(16));
    EXPECT_NE(salon->GetRotationSpeed(), 0.0f);
    salon->OnEvent(PointerCancelEvent(440.0f, 300.0f, 5));
    EXPECT_EQ(salon->GetRotationSpeed(), 0.0f);
    Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY = sensitivity;
    Tweaks::MAZ_ZEB_ROTATION_FRICTION = friction;
}

// A voice trigger says the published vocalisation's sample for the Zeb's age
// and sex at voice 0, quiets the music while it lasts and brings it back
// after; other triggers say nothing.
TEST_F(EditZebStage, AVoiceTriggerSaysTheSampleForTheZebsAgeAndSex)
{
    AudioData audio;
    audio.AddDatabase("/published/data/audio.sb");
    AudioData* const before = AudioData::m_Instance;
    AudioData::m_Instance = &audio;
    struct Case {
        const Symbol& m_Sex;
        const char* m_Trigger;
        const char* m_Said;
    };
    const Case cases[] = {
        { MAZDescription::SexMale, "SOUND_ZEBBISH_SWITCHTO:MAZ_GREET", "sound/zebbish/switchto/male/1" },
        { MAZDescription::SexFemale, "SOUND_ZEBBISH_SWITCHTO:MAZ", "sound/zebbish/switchto/female/1" },
        { MAZDescription::SexMale, "SOUND_ZEBBISH_SWITCHTO", "" },
        { MAZDescription::SexMale, "ANIM_ZEBBISH_SWITCHTO:MAZ", "" },
        { MAZDescription::SexMale, "SOUND_NOT_IN_THE_TABLES:MAZ", "" },
    };
    const std::shared_ptr<MAZSalonLayer> salon = OpenWithZeb();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Trigger);
        Become(*salon, MAZDescription::AgeAdult, c.m_Sex);
        sound::RecordingSoundManager sounds;
        sound::RecordingMusicManager music;
        salon->OnModelAnimTrigger(Symbol(c.m_Trigger));
        std::vector<std::string> said;
        for (const auto& played : sounds.m_Played)
            said.emplace_back(played.m_Event.c_str());
        if (*c.m_Said == '\0') {
            EXPECT_TRUE(said.empty());
            EXPECT_TRUE(music.m_VolumeCalls.empty());
            continue;
        }
        EXPECT_EQ(said, std::vector<std::string> { c.m_Said });
        EXPECT_EQ(music.m_VolumeCalls, std::vector<std::string> { "quiet" });
        sounds.FinishSounds();
        ASSERT_EQ(music.m_VolumeCalls.size(), 2u) << "the music did not come back";
        EXPECT_NE(music.m_VolumeCalls[1], "quiet");
    }
    AudioData::m_Instance = before;
}

TEST_F(EditZebStage, AnAdultManIdlesWithHisClipAndAChildWithTheCommonOne)
{
    const std::shared_ptr<MAZSalonLayer> salon = OpenWithZeb();
    struct Case {
        const Symbol& m_Age;
        const Symbol& m_Sex;
        SymbolConstant m_Clip;
    };
    const Case cases[] = {
        { MAZDescription::AgeAdult, MAZDescription::SexMale, ANIM_MALE_MAZ_IDLE },
        { MAZDescription::AgeAdult, MAZDescription::SexFemale, ANIM_FEMALE_MAZ_IDLE },
        { MAZDescription::AgeTween, MAZDescription::SexMale, ANIM_IDLE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Symbol(c.m_Clip).c_str());
        Become(*salon, c.m_Age, c.m_Sex);
        AnimPlayer3D* player = salon->GetZebModel()->GetAnimPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->m_CurrentAnim, Symbol(c.m_Clip));
    }
}

} // namespace
} // namespace qf::app::test
