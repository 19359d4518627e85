// Turns an animation request into the animation that fits the person and
// the situation (action, age and gender, object and side, posture object),
// picks a variation, and starts it with what goes with it: props on support
// models, baths, the plate, the privacy censor, effects and the speed.
#include "people/live/ZebAnimation.h"

#include "people/live/ZebObject.h"

#include "data/MealFactory.h"
#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Texture2D.h"
#include "people/live/ActionData.h"
#include "people/live/PostureData.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "notifications/ui/GameLayer.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ResourceManager.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <cstring>
#include <string>

namespace qf::app {

namespace {

// The action flag of actions whose animations are hidden behind a censor.
constexpr uint32_t kActionFlagCensor = 0x4000;
// The plate of the eating loops and its texture when nothing names one.
const char* const kPlateModel = "object_food_plate.m3g";
const char* const kDefaultPlateTexture = "texture_object_food_cheeseburgers.m3g";
// The longest texture name an action's saved argument may give.
constexpr size_t kMaxPlateTextureName = 64;

// Case-insensitive prefix test on a symbol's text.
bool AnimStartsWith(const std::string& name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return name.size() >= length && strncasecmp(name.c_str(), prefix, length) == 0;
}

// A symbol is the name when its text is: comparing the text spares
// interning the name at every animation a person starts.
bool AnimIs(const Symbol& anim, const char* name)
{
    return std::strcmp(anim.c_str(), name) == 0;
}

bool AnimIn(const Symbol& anim, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (AnimIs(anim, name))
            return true;
    return false;
}

// The renaming of one symbol by a table of pairs; unchanged when absent.
Symbol AnimMap(const Symbol& anim, std::initializer_list<std::pair<const char*, const char*>> table)
{
    for (const auto& [from, to] : table)
        if (anim == Symbol(from))
            return Symbol(to);
    return anim;
}

IconLayer* AnimIcons()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetIconLayer() : nullptr;
}

bool AnimTownMapShown(const ZebObject& person)
{
    const IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return scene && scene->IsTownMapView();
}

const ObjectType* AnimObjectType(const Symbol& id)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory && int(id) != 0 ? factory->GetObjectType(id) : nullptr;
}

Symbol AnimPlayingOn(const MapObject* object)
{
    const Model* model = object ? object->GetModel() : nullptr;
    const AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
    return player ? player->m_CurrentAnim : Symbol();
}

// Puts the texture into texture unit 0 of the mesh's first appearance.
void ApplyTextures(::m3g::Texture2D* texture, ::m3g::Mesh* mesh)
{
    if (!mesh)
        return;
    auto* appearance = dynamic_cast<::m3g::Appearance*>(mesh->GetAppearance(0));
    if (appearance)
        appearance->SetTexture(0, texture);
}

} // namespace

// ---- Free helpers ----

Symbol GetAnimationVariation(const Symbol& anim)
{
    // Drawn for every animation, so that the sequence of draws does not
    // depend on which animations have variations.
    const int p = Random::GetPercent();
    if (AnimIs(anim, "ANIM_CHAT")) {
        if (p <= 34)
            return Symbol("ANIM_CHAT_01");
        if (p <= 64)
            return Symbol("ANIM_CHAT_02");
        if (p == 65)
            return anim;
        return Symbol("ANIM_CHAT_03");
    }
    if (AnimIs(anim, "ANIM_ANNOYED")) {
        static const char* const annoyed[] = {"ANIM_ANNOYED_01", "ANIM_ANNOYED_02", "ANIM_CHAT_ANNOYED_01",
                                              "ANIM_CHAT_ANNOYED_02"};
        return Symbol(annoyed[p / 25]);
    }
    if (AnimIs(anim, "ANIM_LAUGH"))
        return Symbol(p < 50 ? "ANIM_LAUGH_01" : "ANIM_LAUGH_02");
    if (AnimIs(anim, "ANIM_LISTEN"))
        return Symbol(p <= 32 ? "ANIM_LISTEN_01" : p <= 65 ? "ANIM_LISTEN_02" : "ANIM_LISTEN_03");
    if (AnimIs(anim, "ANIM_SEATED_LISTEN"))
        return Symbol(p < 50 ? "ANIM_SEATED_LISTENING_INTERESTED" : "ANIM_SEATED_LISTENING_UNINTERESTED");
    return anim;
}

ZebAnimation::ZebAnimation(ZebObject& person) : m_Person(person) {}

// ---- Plate texture ----

bool ZebAnimation::IsPlainTextureFileName(const char* name)
{
    if (!name)
        return false;
    const size_t length = std::strlen(name);
    if (length == 0 || length > kMaxPlateTextureName || std::strstr(name, "..") != nullptr)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '.' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

CString ZebAnimation::ResolvePlateTexture(ActionData& data)
{
    const MealFactory* meals = MealFactory::m_Instance;
    if (data.m_Arg4.IsEmpty()) {
        CString texture;
        if (meals && data.m_Action)
            texture = meals->GetPlateTextureForAction(data.m_Action->GetID());
        if (texture.empty() || !IsPlainTextureFileName(texture.c_str()))
            texture = kDefaultPlateTexture;
        data.m_Arg4 = Symbol(texture);
        return texture;
    }
    if (const Meal* meal = meals ? meals->GetMeal(data.m_Arg4) : nullptr)
        return meal->m_PlateTexture.empty() ? CString(kDefaultPlateTexture) : meal->m_PlateTexture;
    // The argument is saved, and a save can come from elsewhere: a name that
    // is no meal is loaded only when it cannot leave the textures folder.
    if (IsPlainTextureFileName(data.m_Arg4.c_str()))
        return CString(data.m_Arg4.c_str());
    return CString(kDefaultPlateTexture);
}

void ZebAnimation::SetupPlate()
{
    midp::ReferenceCountedPointer<Model> plate =
        m_Person.SetSupportModel(CString(kPlateModel), Symbol(), Model::SUPPORT_END_START, Model::SupportAnimOnEnd(0));
    Model* model = m_Person.GetModel();
    Model* support = model ? model->GetSupportModel() : nullptr;
    if (!support)
        return;
    if (::m3g::Node* food = model->GetLocator(int(Symbol("USERID_FOOD_NODE")))) {
        const Point3 at = Model::GetLocatorPos(food, false);
        if (::m3g::Node* node = support->GetNode())
            node->SetTranslation(at.getX(), at.getY(), at.getZ());
    }
    ActionData* data = m_Person.GetCurrentActionData();
    if (!data)
        return;
    const CString name = ResolvePlateTexture(*data);
    const midp::ReferenceCountedPointer<::m3g::Texture2D> texture = ResourceManager::LoadM3GTexture2D(name);
    if (!texture)
        return;
    for (::m3g::Mesh* mesh : support->GetMeshes())
        ApplyTextures(texture.get(), mesh);
}

// ---- Renaming ----

int ZebAnimation::GetSlotHeldOn(const MapObject* object) const
{
    if (!object)
        return -1;
    for (const OccupiedLock& lock : m_Person.GetOccupiedObjects())
        if (lock.m_Valid && lock.m_Object == object)
            return lock.m_Slot;
    const OccupiedLock& posture = m_Person.GetPostureLock();
    if (posture.m_Valid && posture.m_Object == object)
        return posture.m_Slot;
    return -1;
}

Symbol ZebAnimation::RenameAnimationForVanity(const Symbol& anim, int slot) const
{
    const std::string name = anim.c_str();
    if (slot < 0 || !AnimStartsWith(name, "ANIM_USE_PRESENT_VANITY_"))
        return anim;
    if (name.find("INTRO") == std::string::npos && name.find("OUTRO") == std::string::npos)
        return anim;
    if (slot == 1)
        return Symbol((name + "_RIGHT").c_str());
    if (slot == 0)
        return Symbol((name + "_LEFT").c_str());
    return anim;
}

Symbol ZebAnimation::RenameAnimationForRecliner(const Symbol& anim) const
{
    return AnimMap(anim, {{"ANIM_SIT_CHAIR_IDLE", "ANIM_RECLINER_CHAIR_LOOP"},
                          {"ANIM_STAND_TO_SIT_CHAIR", "ANIM_RECLINER_CHAIR_INTRO"},
                          {"ANIM_SIT_CHAIR_TO_STAND", "ANIM_RECLINER_CHAIR_OUTRO"},
                          {"ANIM_STAND_TO_SIT_FROM_LEFT", "ANIM_RECLINER_CHAIR_LEFT_INTRO"},
                          {"ANIM_SIT_TO_STAND_FROM_LEFT", "ANIM_RECLINER_CHAIR_LEFT_OUTRO"},
                          {"ANIM_STAND_TO_SIT_FROM_RIGHT", "ANIM_RECLINER_CHAIR_RIGHT_INTRO"},
                          {"ANIM_SIT_TO_STAND_FROM_RIGHT", "ANIM_RECLINER_CHAIR_RIGHT_OUTRO"}});
}

bool ZebAnimation::RenameByAction(const Symbol& anim, Symbol& renamed) const
{
    const Action* action = m_Person.GetAction();
    if (!action)
        return false;
    if (action->IsType(Symbol("ACTION_WATCHTV")) && m_Person.IsAdult()) {
        renamed = IsMaleForAnimation() ? anim
                       : AnimMap(anim, {{"ANIM_WATCH_TV_FLOOR_LOOP", "ANIM_WATCH_TV_FLOOR_FEMALE_LOOP"},
                                        {"ANIM_SIT_TO_STAND", "ANIM_WATCH_TV_FLOOR_FEMALE_OUTRO"},
                                        {"ANIM_STAND_TO_SIT", "ANIM_WATCH_TV_FLOOR_FEMALE_INTRO"}});
        return true;
    }
    if (action->GetID() == Symbol("ACTION_PROPOSEMARRIAGE")) {
        renamed = anim;
        const ObjectType* ring = AnimObjectType(m_Person.GetZebActionArg4());
        const CString bit = ring ? ring->GetExtraData<CString>("anim_bit", CString()) : CString();
        if (bit.empty())
            return true;
        static const char* const kinds[] = {"PROPOSE", "PROPOSE_LOOP", "PROPOSE_SUCCESS", "PROPOSE_FAILURE"};
        for (const char* kind : kinds) {
            if (anim == Symbol((std::string("ANIM_SOCIAL_RING1_") + kind).c_str())) {
                renamed = Symbol((std::string("ANIM_SOCIAL_") + bit.c_str() + "_" + kind).c_str());
                break;
            }
        }
        return true;
    }
    if (action->GetID() == Symbol("ACTION_GIVE_TODDLER_BATH")) {
        renamed = anim;
        if (m_Person.IsToddlerFacingLeftInBath())
            renamed = AnimMap(anim, {{"ANIM_WATCH_TODDLER_BATH_INTRO", "ANIM_WATCH_TODDLER_BATH_LEFT_INTRO"},
                                     {"ANIM_WATCH_TODDLER_BATH_LOOP", "ANIM_WATCH_TODDLER_BATH_LEFT_LOOP"},
                                     {"ANIM_WATCH_TODDLER_BATH_OUTRO", "ANIM_WATCH_TODDLER_BATH_LEFT_OUTRO"}});
        return true;
    }
    return false;
}

// The renames by the clip itself and the objects it is played at, the first that applies
// deciding; false when that rename is final (no recliner rename follows it).
bool ZebAnimation::RenameByAnimation(const Symbol& anim, Symbol& renamed) const
{
    renamed = anim;
    MapObject* target = m_Person.GetZebActionArg1();
    MapObject* posture = m_Person.GetPostureObject();
    const auto isDesk = [&]() {
        const Symbol desk("OBJECT_ABSTRACT_DESK");
        return (target && target->IsType(desk)) || (posture && posture->IsType(desk));
    };
    const auto underTarget = [&]() -> MapObject* {
        ZebWorld* world = target ? target->GetZebWorld() : nullptr;
        return world ? world->GetBenchtopSupplierAt(target->GetPos()) : nullptr;
    };
    const std::string name = anim.c_str();

    // Rocked from the side the horse does not face, the rocking horse's clips are mirrored.
    if (AnimIn(anim, {"ANIM_ROCKING_HORSE_INTRO", "ANIM_ROCKING_HORSE_LOOP", "ANIM_ROCKING_HORSE_OUTRO"})) {
        if (target && Facing::GetDifference(int(m_Person.GetFacingAngle()), int(target->GetFacingAngle())) > 0)
            renamed = Symbol(("ANIM_ROCKING_HORSE_MIRROR_" + name.substr(std::strlen("ANIM_ROCKING_HORSE_"))).c_str());
        return true;
    }
    // The chair idle: a toddler on a couch or a living-room chair relaxes on it, and a person at a
    // desk studies.
    if (AnimIs(anim, "ANIM_SIT_CHAIR_IDLE")) {
        if (m_Person.IsType(Symbol("OBJECT_TODDLER")) && posture &&
            (posture->IsType(Symbol("OBJECT_ABSTRACT_COUCH")) || posture->IsType(Symbol("OBJECT_ABSTRACT_LIVINGCHAIR"))))
            renamed = Symbol("ANIM_RELAX_COUCH_IDLE");
        if (isDesk())
            renamed = Symbol("ANIM_SIT_CHAIR_IDLE_STUDY");
        return true;
    }
    // Sitting down at a desk and standing up from one play the study clips.
    if (AnimIn(anim, {"ANIM_SIT_TO_STAND_FROM_LEFT", "ANIM_SIT_TO_STAND_FROM_RIGHT", "ANIM_STAND_TO_SIT_FROM_LEFT",
                      "ANIM_STAND_TO_SIT_FROM_RIGHT"})) {
        if (isDesk())
            renamed = Symbol((name + "_STUDY").c_str());
        return true;
    }
    // At the table football's first slot the person plays the other side's clips.
    if (AnimIn(anim, {"ANIM_FOOSEBALL_1_INTRO", "ANIM_FOOSEBALL_1_LOOP", "ANIM_FOOSEBALL_1_OUTRO"})) {
        if (target && GetSlotHeldOn(target) == 0)
            renamed = Symbol(("ANIM_FOOSEBALL_2_" + name.substr(std::strlen("ANIM_FOOSEBALL_1_"))).c_str());
        return true;
    }
    // A music device taken from a coffee table or a bench is taken low or high; these names are
    // final.
    if (AnimIn(anim, {"ANIM_MUSICDEVICE_INTRO", "ANIM_MUSICDEVICE_OUTRO"})) {
        const bool intro = AnimIs(anim, "ANIM_MUSICDEVICE_INTRO");
        if (MapObject* under = underTarget()) {
            if (under->IsType(Symbol("OBJECT_ABSTRACT_COFFEETABLE"))) {
                renamed = Symbol(intro ? "ANIM_MUSICDEVICE_LOW_INTRO" : "ANIM_MUSICDEVICE_LOW_OUTRO");
                return false;
            }
            if (under->IsType(Symbol("OBJECT_ABSTRACT_BENCH"))) {
                renamed = Symbol(intro ? "ANIM_MUSICDEVICE_HIGH_INTRO" : "ANIM_MUSICDEVICE_HIGH_OUTRO");
                return false;
            }
        }
        return true;
    }
    // A magazine taken from a coffee table has a clip of its own, final too.
    if (AnimIs(anim, "ANIM_SELECT_MAGAZINE_TABLE")) {
        MapObject* under = underTarget();
        if (under && under->IsType(Symbol("OBJECT_ABSTRACT_COFFEETABLE"))) {
            renamed = Symbol("ANIM_SELECT_MAGAZINE_COFFEETABLE");
            return false;
        }
        return true;
    }
    // A diary held at its first slot is written in from the other side.
    if (target && AnimStartsWith(name, "ANIM_WRITE_IN_DIARY_") && name.find("OTHER_SIDE") == std::string::npos) {
        if (GetSlotHeldOn(target) == 0) {
            const size_t prefix = std::strlen("ANIM_WRITE_IN_DIARY_");
            renamed = Symbol((name.substr(0, prefix) + "OTHER_SIDE_" + name.substr(prefix)).c_str());
        }
        return true;
    }
    // Spraying or fighting a plant from an even slot turns the clip's left into right.
    if (target && (AnimStartsWith(name, "ANIM_HERBICIDE") || AnimStartsWith(name, "ANIM_FIGHTPLANT")) &&
        name.find("FROM_RIGHT") == std::string::npos) {
        const int slot = GetSlotHeldOn(target);
        const size_t left = name.find("LEFT");
        if (slot >= 0 && slot % 2 == 0 && left != std::string::npos)
            renamed = Symbol((name.substr(0, left) + "RIGHT" + name.substr(left + 4)).c_str());
        return true;
    }
    // A vanity's present clips take the side of the slot held.
    if (target && target->IsType(Symbol("OBJECT_ABSTRACT_VANITY"))) {
        renamed = RenameAnimationForVanity(anim, GetSlotHeldOn(target));
        return true;
    }
    // In a toddler pool the bath's clips become the wading pool's, the right-hand ones
    // mirrored.
    if (target && target->IsType(Symbol("OBJECT_ABSTRACT_TODDLER_POOL"))) {
        renamed = AnimMap(anim, {{"ANIM_BATH_INTRO", "ANIM_WADING_POOL_MIRROR_INTRO"},
                                 {"ANIM_BATH_OUTRO", "ANIM_WADING_POOL_MIRROR_OUTRO"},
                                 {"ANIM_BATH_LEFT_INTRO", "ANIM_WADING_POOL_INTRO"},
                                 {"ANIM_BATH_LEFT_OUTRO", "ANIM_WADING_POOL_OUTRO"}});
        return true;
    }
    // In the pool, a refusal and the idle are the pool's own.
    if (m_Person.IsInPool())
        renamed = AnimMap(anim, {{"ANIM_ACTION_FAILED", "ANIM_POOL_REFUSE_ACTION"}, {"ANIM_IDLE", "ANIM_POOL_IDLE"}});
    return true;
}

Symbol ZebAnimation::RenameAnimation(const Symbol& anim) const
{
    Symbol renamed = anim;
    if (!RenameByAction(anim, renamed) && !RenameByAnimation(anim, renamed))
        return renamed;
    MapObject* posture = m_Person.GetPostureObject();
    if (posture && posture->IsType(Symbol("OBJECT_ABSTRACT_RECLINER")))
        renamed = RenameAnimationForRecliner(renamed);
    return renamed;
}

// ---- Flags and chat ----

bool ZebAnimation::IsMaleForAnimation() const
{
    const ZebRecord* record = m_Person.GetZebRecord();
    return record ? record->IsMale() : true;
}

uint32_t ZebAnimation::GetAnimationVariationFlags(bool otherGender) const
{
    bool male = IsMaleForAnimation();
    if (otherGender)
        male = !male;
    if (m_Person.IsAdult())
        return male ? 0x1600 : 0x2A00;
    if (m_Person.IsType(Symbol("OBJECT_TWEEN")))
        return male ? 0x10C0 : 0x2140;
    if (m_Person.IsType(Symbol("OBJECT_TODDLER")))
        return male ? 0x1018 : 0x2028;
    if (m_Person.IsType(Symbol("OBJECT_INFANT")))
        return male ? 0x1003 : 0x2005;
    return male ? 0x1000 : 0x2000;
}

namespace {

// The idle animation of a posture, before the posture data is asked.
Symbol IdlePostureAnim(const Symbol& posture, bool leftSide)
{
    switch (int(posture)) {
    case POSTURE_LYING_BED:
        return Symbol(leftSide ? ANIM_LIE_IDLE_LEFTSIDE : ANIM_LIE_IDLE_RIGHTSIDE);
    case POSTURE_BATH:
        return Symbol(leftSide ? ANIM_BATH_LEFT_LOOP : ANIM_BATH_LOOP);
    case POSTURE_LYING_COUCH:
        return Symbol(ANIM_SLEEPCOUCH_IDLE);
    case POSTURE_RELAXING:
        return Symbol(ANIM_RELAX_COUCH_IDLE);
    case POSTURE_SITTING_BED:
        return Symbol(ANIM_SIT_BED_IDLE);
    case POSTURE_SITTING_CHAIR:
    case POSTURE_SITTING_TOILET:
        return Symbol(ANIM_SIT_CHAIR_IDLE);
    case POSTURE_CROUCHING:
        return Symbol(ANIM_CROUCH_WORKING);
    case POSTURE_SHOWER:
        return Symbol(ANIM_SHOWER_IDLE);
    case POSTURE_LYING_FLOOR:
        return Symbol(ANIM_IDLE_LYING);
    case POSTURE_SITTING_FLOOR:
        return Symbol(ANIM_IDLE_SITTING);
    default:
        return Symbol(ANIM_IDLE);
    }
}

} // namespace

Symbol ZebAnimation::ChooseIdleAnimation() const
{
    Symbol anim = IdlePostureAnim(m_Person.GetPosture(), m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide));
    if (anim == Symbol(ANIM_IDLE)) {
        const Symbol fromData = PostureData::GetInstance()->GetIdleAnimForPosture(
            m_Person.GetPosture(), int(m_Person.GetAnimationVariationFlags(false)));
        if (!fromData.IsEmpty())
            anim = fromData;
    }
    if (m_Person.IsInPool())
        anim = Symbol(ANIM_POOL_IDLE);
    return anim;
}

Symbol ZebAnimation::GetChatAnimation(const ObjectType* partnerType) const
{
    Symbol anim("ANIM_CHAT");
    if (m_Person.IsType(Symbol("OBJECT_TODDLER"))) {
        const bool partnerToddler = partnerType && partnerType->IsType(Symbol("OBJECT_TODDLER"));
        anim = Symbol(partnerToddler ? "ANIM_TODDLER_TALK_TO_TODDLER" : "ANIM_TODDLER_TALK");
    }
    if (AnimIs(m_Person.m_Posture, "POSTURE_SITTING_CHAIR"))
        anim = Symbol("ANIM_SEATED_TALKING");
    return anim;
}

// ---- Starting an animation ----

bool ZebAnimation::CensorForSeatedAnim() const
{
    const Symbol toilet("OBJECT_ABSTRACT_TOILET");
    if (MapObject* posture = m_Person.GetPostureObject())
        return posture->IsType(toilet);
    MapObject* target = m_Person.GetZebActionArg1();
    const Action* action = m_Person.GetAction();
    return target && target->IsType(toilet) && action && (action->GetFlags() & kActionFlagCensor) != 0;
}

bool ZebAnimation::SetupAnimationSpecialCases(const Symbol& anim)
{
    MapObject* posture = m_Person.GetPostureObject();
    MapObject* target = m_Person.GetZebActionArg1();
    const auto support = [this](MapObject* from, const Symbol& play, int endState, int onEnd) {
        if (from && from->GetModel())
            m_Person.SetSupportModel(from->GetModel(), play, Model::SupportAnimEndState(endState),
                            Model::SupportAnimOnEnd(onEnd));
    };
    const auto supportFile = [this](const char* file, const char* play) {
        m_Person.SetSupportModel(CString(file), Symbol(play), Model::SUPPORT_END_START, Model::SupportAnimOnEnd(0));
    };
    const std::string name = anim.c_str();

    if (AnimIn(anim, {"ANIM_BATH_LOOP", "ANIM_BATH_LEFT_LOOP", "ANIM_TODDLER_TAKE_BATH_LOOP"})) {
        if (posture)
            posture->BathIdle(&m_Person);
    } else if (AnimIn(anim, {"ANIM_BATH_INTRO", "ANIM_BATH_LEFT_INTRO", "ANIM_TODDLER_TAKE_BATH_INTRO"})) {
        const Symbol playing = AnimPlayingOn(posture);
        if (posture && (AnimIs(playing, "ANIM_IDLE") || AnimIs(playing, "ANIM_BATH_OUTRO")))
            posture->BathFill(&m_Person);
    } else if (AnimIn(anim, {"ANIM_BATH_OUTRO", "ANIM_BATH_LEFT_OUTRO", "ANIM_TODDLER_TAKE_BATH_OUTRO"})) {
        if (posture && !AnyoneStillBathingIn(posture))
            posture->BathDrain(&m_Person);
    } else if (AnimIn(anim, {"ANIM_DANCE", "ANIM_DEVIANTDANCE"})) {
        if (AnimPlayer3D* player = m_Person.GetModel() ? m_Person.GetModel()->GetAnimPlayer() : nullptr)
            player->m_Speed = Random::GetInt(100, 140);
        else
            (void)Random::GetInt(100, 140);
    } else if (AnimIn(anim, {"ANIM_EAT_STANDING_LOOP", "ANIM_SIT_CHAIR_EAT_LOOP"})) {
        SetupPlate();
    } else if (AnimIs(anim, "ANIM_FRIDGE_CLOSE")) {
        support(posture, anim, 1, 1);
    } else if (AnimIs(anim, "ANIM_FRIDGE_OPEN")) {
        support(target, anim, 1, 1);
    } else if (AnimIs(anim, "ANIM_GARDENING_WATERCAN")) {
        supportFile("support_watering_can.m3g", "ANIM_WATERING_CAN_GARDENING_WATERCAN");
    } else if (AnimIs(anim, "ANIM_MOPFLOOR")) {
        supportFile("support_mop.m3g", "ANIM_MOP_MOPFLOOR");
    } else if (AnimIn(anim, {"ANIM_SANDPIT_INTRO", "ANIM_SANDPIT_LOOP", "ANIM_SANDPIT_OUTRO"})) {
        support(target, Symbol(("ANIM_TODDLER_" + name.substr(std::strlen("ANIM_"))).c_str()), 0, 1);
    } else if (AnimIn(anim, {"ANIM_TELESCOPE_DISCOVERY", "ANIM_TELESCOPE_INTRO", "ANIM_TELESCOPE_LOOP",
                             "ANIM_TELESCOPE_OUTRO"})) {
        support(target, Symbol(("ANIM_OBJECT_" + name.substr(std::strlen("ANIM_"))).c_str()), 0, 1);
    } else if (AnimIn(anim, {"ANIM_TODDLER_CHAIR_EAT_INTRO", "ANIM_TODDLER_CHAIR_EAT_LOOP",
                             "ANIM_TODDLER_CHAIR_EAT_OUTRO"})) {
        const std::string stage = name.substr(std::strlen("ANIM_TODDLER_CHAIR_EAT_"));
        m_Person.SetSupportModel(CString("support_dp_toddler_foodbowl.m3g"),
                        Symbol(("ANIM_FOODBOWL_CHAIR_EAT_" + stage).c_str()), Model::SUPPORT_END_START,
                        Model::SupportAnimOnEnd(0));
    } else if (AnimIn(anim, {"ANIM_SWING_INTRO", "ANIM_SWING_LOOP", "ANIM_SWING_OUTRO"})) {
        const Action* action = m_Person.GetAction();
        const Symbol reverse((name + "_REVERSE").c_str());
        if (action && !action->IsType(Symbol("ACTION_PLAY_SWING_SINGLE"))) {
            m_Person.SetupSwingSupportModels(anim, reverse);
        } else if (target) {
            const std::string chosen = GetSlotHeldOn(target) == 0 ? std::string(reverse.c_str()) : name;
            support(target, Symbol(("ANIM_GROWNUP_" + chosen.substr(std::strlen("ANIM_"))).c_str()), 0, 1);
        }
    } else if (AnimIn(anim, {"ANIM_SIT_CHAIR_IDLE", "ANIM_SIT_CHAIR_TO_STAND", "ANIM_SPINCHANGE",
                             "ANIM_STAND_TOILET_IDLE", "ANIM_STAND_TO_SIT_CHAIR", "ANIM_STAND_TO_SIT_TOILET",
                             "ANIM_TOILET_LOOP"})) {
        return CensorForSeatedAnim();
    }
    return false;
}

bool ZebAnimation::AnyoneStillBathingIn(const MapObject* bath) const
{
    const IPlacedObjectScene* scene = m_Person.GetPlacedObjectScene();
    if (!scene)
        return false;
    for (IZebObject* other : scene->GetActiveZebObjects()) {
        const ZebObject* person = dynamic_cast<const ZebObject*>(other);
        if (!person || !person->HasOccupied(bath))
            continue;
        if (AnimIn(person->m_CurrentAnim,
                   {"ANIM_BATH_INTRO", "ANIM_BATH_LOOP", "ANIM_BATH_LEFT_INTRO", "ANIM_BATH_LEFT_LOOP"}))
            return true;
    }
    return false;
}

void ZebAnimation::ShowCensor(bool on)
{
    if (on == m_CensorShown)
        return;
    m_CensorShown = on;
    IconLayer* icons = AnimIcons();
    if (!icons)
        return;
    if (!on || AnimTownMapShown(m_Person))
        icons->RemoveCensor(&m_Person);
    else
        icons->AddCensor(&m_Person);
}

void ZebAnimation::SetAnimation(const Symbol& requested, bool blend, bool force)
{
    // The clip asked for, renamed for the action and the objects in use, then varied.
    const Symbol anim = GetAnimationVariation(RenameAnimation(requested));
    const Symbol previous = m_Person.m_CurrentAnim;
    m_Person.m_CurrentAnim = anim;
    // The model starts the recorded animation when it is built.
    if (!m_Person.IsActive())
        return;
    // A clip that already plays and is not near its end plays on, unless forced.
    Model* model = m_Person.GetModel();
    const AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
    if (!force && anim == previous && player && player->m_CurrentAnim == anim && m_Person.IsAnimating3D() &&
        !m_Person.IsNearEndOfAnim())
        return;
    // No blending in a catch-up, nor where the request asks for none.
    m_Person.SetAnim3D(anim, m_Person.IsAbstractUpdate() || !blend);
    // Clips with special cases set them up; some of them need the censor.
    bool censor = SetupAnimationSpecialCases(anim);
    // A censored snuggle while kissing or hugging, and a wedding, show their effects.
    const Action* action = m_Person.GetAction();
    if (action && (action->GetFlags() & kActionFlagCensor) != 0 && action->GetID() == Symbol("ACTION_SNUGGLE") &&
        (AnimIs(m_Person.m_Posture, "POSTURE_KISSING") || AnimIs(m_Person.m_Posture, "POSTURE_HUGGING"))) {
        m_Person.AddSnuggleFX();
        censor = true;
    }
    if (AnimIs(anim, "ANIM_SOCIAL_WEDDING"))
        m_Person.AddWeddingFX();
    // The phase's support model; otherwise the target's own model plays the phase's support
    // clip (a vanity's by the side held), and a target person becomes the supporter.
    const Phase& phase = m_Person.GetZebPhase();
    MapObject* target = m_Person.GetZebActionArg1();
    if (!phase.GetSupportModel().empty()) {
        m_Person.SetSupportModel(phase.GetSupportModel(), phase.GetSupportAnim(), Model::SUPPORT_END_START,
                        Model::SupportAnimOnEnd(0));
    } else if (target && !phase.GetSupportAnim().IsEmpty()) {
        const Symbol supportAnim = RenameAnimationForVanity(phase.GetSupportAnim(), GetSlotHeldOn(target));
        if (target->GetModel())
            m_Person.SetSupportModel(target->GetModel(), supportAnim,
                                     Model::SupportAnimEndState(phase.GetSupportAnimEndState()),
                                     Model::SUPPORT_ON_END_APART);
        if (ZebObject* person = target->ToZebObject()) {
            person->m_SupportController = &m_Person;
            person->ZebStateTransition(Symbol(ZEB_STATE_SUPPORT));
        }
    }
    // The support model hangs under the node of the person's model that the phase names.
    m_Person.SetSupportNode(phase.LookupExtra<Symbol>("support_node_id", Symbol()));
    ShowCensor(censor);
    // A phase may play its clips at a speed of its own.
    const int speed = phase.LookupExtra<int32_t>("anim_playback_speed", 0);
    if (speed != 0 && model && model->GetAnimPlayer())
        model->GetAnimPlayer()->m_Speed = speed;
}

// ---- The person's animation operations ----

void ZebObject::SetAnimation(const Animation& request, bool force)
{
    m_Animation->SetAnimation(request.m_Anim, request.m_Blend, force);
}
Symbol ZebObject::RenameAnimation(const Symbol& anim) const { return m_Animation->RenameAnimation(anim); }
Symbol ZebObject::RenameAnimationForVanity(const Symbol& anim, int slot) const
{
    return m_Animation->RenameAnimationForVanity(anim, slot);
}
uint32_t ZebObject::GetAnimationVariationFlags(bool otherGender) const
{
    return m_Animation->GetAnimationVariationFlags(otherGender);
}
Symbol ZebObject::GetChatAnimation(const ObjectType* partnerType) const
{
    return m_Animation->GetChatAnimation(partnerType);
}
int ZebObject::GetSlotHeldOn(const MapObject* object) const { return m_Animation->GetSlotHeldOn(object); }
bool ZebObject::IsMaleForAnimation() const { return m_Animation->IsMaleForAnimation(); }

} // namespace qf::app
