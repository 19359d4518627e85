// The content lint's rules, each reading the published files through the
// engine's own readers: the database loader, the texture pack reader, the
// layout cache and the string tables.
#include "ContentLint.h"

#include "ContractFiles.h"
#include "DatabaseTexts.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IFFCodec.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/DeserializationEngine.h"
#include "qf/serialization/Deserializer.h"
#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/strings/StringTable.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "qf/sound/kit/ProjectFile.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <type_traits>

namespace zt::content {

namespace {

namespace fs = std::filesystem;
using qf::scene2d_new::layouts::BaseLayoutEntity;
using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::SubLayoutEntity;
using qf::scene2d_new::layouts::TextEntity;

// These paths are relative to the published folder and have no leading slash. IsPublished joins
// them to m_Published on disk, where an absolute path would replace the folder, and OpenDatabase
// puts "/published/" in front for the VFS. The same text also names the file in a failure.
constexpr const char* kLintLocationsPath = "data/locations.sb";
constexpr const char* kLintHousesPath = "data/houses.sb";
constexpr const char* kLintTweaksPath = "data/tweaks.sb";
constexpr const char* kLintMeshGroupsPath = "data/maz_mesh_groups.sb";
constexpr const char* kLintActionsPath = "data/actions.sb";
constexpr const char* kLintPhaseTimingsPath = "data/phase_timings.sb";
// ---- competitions: every competition pays its places, and the place draw
// has a hobby range from 0 ----
constexpr const char* kLintCompetitionsPath = "data/competitions.sb";
// ---- live events: references name library keys, events have an id and
// whole dates, status triggers are never consumed ----
constexpr const char* kLintTimedEventsPath = "data/timed_events.sb";
// Each kind of library reference with the root array it looks in.
constexpr std::pair<const char*, const char*> kLintLibraryReferences[] = {
    {"UILibraryRef", "ui_library"},
    {"NotificationLibraryRef", "notification_library"},
    {"EffectLibraryRef", "effect_library"},
};
// The notices the live events make from a layout of their "layout" field,
// holding the pack of their "texture_pack" field; a paged reward notice also
// makes its pages from the one page layout.
constexpr const char* kLintEventNoticeKinds[] = {"CustomNotification", "PagedRewardNotification"};
// CheckEventNotice adds this name to the one in a PagedRewardNotification's "layout" field, so
// such a notice fails if either layout is not in the layout database.
constexpr const char* kLintEventPageLayout = "christmas_ultimate_prize_content";
// The databases name packs by their mounted path, while IsPublished wants a path below the
// published folder. The checks therefore test for this prefix and cut it off: "/published/a/b.m3g"
// becomes "a/b.m3g". A pack path without the prefix counts as not published.
constexpr const char* kLintPublishedPrefix = "/published/";
// ---- collections: every item is an object type, a reward group pays each
// amount type once (its dialogs show one entry of a type), and the layouts
// and pictures a collection names exist ----
constexpr const char* kLintCollectiblesPath = "data/collectibles.sb";
// A collection may leave any of these empty, and CheckCollectibles then skips the key. A name that
// is given must be in the layout database.
constexpr const char* kLintCollectionLayoutKeys[] = {"collection_dialog", "collection_reward_dialog",
                                                     "set_item_layout", "final_reward_layout"};
// The reward types that pay an amount (an Unlock may come more than once).
constexpr const char* kLintAmountRewards[] = {"XP", "Zebcoins", "LP", "TownValue", "Currency3"};
// ---- postures: the animations of the posture table ----
constexpr const char* kLintPosturesPath = "data/postures.sb";
// The same relative path is used below the published folder and below the phones' folder, so one
// constant serves CheckLayouts and CheckPhoneLayouts.
constexpr const char* kLintLayoutsPath = "layouts/layouts.sb";
// The phones' folder beside the published one, and its layouts contract.
constexpr const char* kLintPhoneFolder = "published_iphone";
// This file is read from the contracts folder in the same form as layouts.json. A layout listed
// here is checked on the phone by this entry instead of the common one of that name.
constexpr const char* kLintPhoneLayoutsContract = "layouts_iphone.json";
// CheckPacks requires this pack to be published and to hold the glyphs image. The other packs only
// have to hold some image.
constexpr const char* kLintCommonPackPath = "texturepacks_ui/common.m3g";
constexpr const char* kLintStringsFolder = "strings";
// The comparison is with the text of a location's "locationid" symbol, so the case has to match
// exactly.
constexpr const char* kLintLoadingLocation = "LOCATION_BRIARCOMBE";
// CheckEmptyLot looks for a record with exactly this "houseid". Nothing else about the record is
// tested.
constexpr const char* kLintEmptyLot = "HOUSE_EMPTY_LOT";
// The file that a developer's build reads its start-up arguments from; the
// game reads it in every build, so a shipped copy would act on players.
constexpr const char* kLintDeveloperFile = "arguments.ini";
// The files that events and cues name are looked up in the folder of this project, so an entry
// "a.bin" has to exist as "sound/a.bin" in the published folder.
constexpr const char* kLintSoundProjectPath = "sound/sound.fev";
// The tables that name sounds for the game to play by their names.
constexpr const char* kLintSoundTablePaths[] = {"data/audio.sb", "data/ambient_sounds.sb"};
// The folders whose packs the interface draws from.
constexpr const char* kLintPackFolders[] = {"texturepacks_ui", "texturepacks_thumbnails"};

// Every tuning key that the game reads, from the game's own table.
constexpr const char* kLintTweakKeys[] = {
#define ZT_TWEAK(type, key, label) #key,
#include "symbols/Tweaks.def"
#undef ZT_TWEAK
};
// The highlight effects whose blocks of tuning values give a fade cycle.
constexpr const char* kLintHighlightBlocks[] = {"SUCCESSFUL_TAP", "IGNORED_TAP", "EN_ROUTE", "INVALID_POSITION",
                                                "BM_BLOCKING"};
// CheckHighlights joins "HIGHLIGHT_", a block and one of these names with underscores, as in
// "HIGHLIGHT_EN_ROUTE_FADE_IN_TIME", and adds the four values of each block.
constexpr const char* kLintHighlightTimes[] = {"FADE_IN_TIME", "HOLD_IN_TIME", "FADE_OUT_TIME", "HOLD_OUT_TIME"};
// Several checks open this database, each under its own rule, so a missing file is reported once
// for each check that needs it.
constexpr const char* kLintObjectsPath = "data/objects.sb";
// ---- the shops: the screens' database, and the model shops' buildings with
// the kind of model each builds for what it sells ----
constexpr const char* kLintShopsPath = "data/shop_ui.sb";
// CheckShopScreens looks both names up for each shop without passing over empty ones, so a field
// left out is looked up as the empty name. The collections' layout keys differ in this, since an
// empty one is skipped there.
constexpr const char* kLintShopLayoutKeys[] = {"store_layout", "store_layout_ipad"};
// These are required of each tab in the same way as the two layouts of the shop itself.
constexpr const char* kLintShopTabLayoutKeys[] = {"tab_layout", "list_item_layout"};
// The stock of this building is found by comparing its sell categories with the buy categories of
// the object types. Each car found must have a mesh of its own or an inherited one.
constexpr const char* kLintCarYard = "OBJECT_MM_CARYARD";
// Its stock is found as the car yard's is, but what is tested is the look in "extra" and the base
// model of that look, not the mesh.
constexpr const char* kLintPetShop = "OBJECT_MM_PETSTORE";
// The kinds the pet shop's toggles offer ("PetType" of "store_petshop"): the
// shop lists only the pets of the kind chosen, so a pet of another kind (the
// household's own cat and dog types) is never on sale there.
constexpr const char* kLintPetKinds[] = {"OBJECT_ABSTRACT_CAT", "OBJECT_ABSTRACT_DOG"};
// ---- the tutorial help: its dialogs' layouts and its entries' events ----
constexpr const char* kLintHelpPath = "data/help.sb";
// Both the name and the widget class count: CheckHelp wants a child with this name that is also a
// UIButton.
constexpr const char* kLintHelpContinue = "BTN_CONTINUE";
// CheckCareers reads this file first and keeps the number of levels by career id. The goal
// databases are compared with those numbers afterwards.
constexpr const char* kLintCareersPath = "data/careers.sb";
// The fields of a career that name the layouts of its promotion and demotion.
constexpr const char* kLintCareerLayoutFields[] = {"promotion_no_unlocks", "promotion_new_unlock",
                                                   "promotion_next_unlock", "promotion_new_unlock_and_next",
                                                   "demotion"};
// The kind of the people a live event brings.
constexpr const char* kLintEventActorKind = "OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR";
// ---- build mode's catalogue ----
constexpr const char* kLintCataloguePath = "data/build_mode.sb";
// CheckCatalogue takes three things from this file: the ids a display type may name, the concrete
// surfaces a tab lists, and the textures that have to be published.
constexpr const char* kLintSurfacesPath = "data/surfaces.sb";
// This file is optional. If it is published, OfferedTypes adds and removes categories by it before
// the tabs are matched.
constexpr const char* kLintObjectChangesPath = "data/objects_modifications.sb";
// The tabs of both lists get the same picture check. Failures are kept apart by pack and picture,
// so a tab that stands in both lists is reported once.
constexpr const char* kLintCatalogueTabLists[] = {"category_tabs_ipad", "category_tabs_iphone"};
// CheckPhoneInventoryButton reads this list alone, because the inventory button is a matter of the
// phone's panel.
constexpr const char* kLintPhoneTabList = "category_tabs_iphone";
// The catalogue list loads "objects" + a tab's "thumbnails" + ".m3g" from here.
constexpr const char* kLintThumbnailPackPrefix = "texturepacks_thumbnails/objects";
// A house surface draws "texture_" + its "texture" + ".m3g" of this folder.
constexpr const char* kLintSurfaceTexturePrefix = "textures/texture_";
// The surface category of a tab (a name of "BuyCategoryExt") and the type of
// the surfaces it lists (a name of "SurfaceType").
constexpr std::pair<const char*, const char*> kLintSurfaceTabs[] = {
    {"Floors", "Floor"},           {"WallsExterior", "WallExterior"}, {"WallsInterior", "WallInterior"},
    {"Roof", "Roof"},              {"PoolInterior", "PoolInterior"},  {"PoolPaving", "PoolPaving"},
    {"PaverWidth", "PaverWidth"}};
// The floor and wall surfaces that the room tool gives every new room: a
// missing one would fall back to the file's first surface, which is abstract,
// free and has no texture.
constexpr std::pair<const char*, const char*> kLintNewRoomSurfaces[] = {{"FLOOR_WOOD_01", "Floor"},
                                                                       {"WALL_PLAIN_01", "WallInterior"}};
// The three goal databases, each with its "goalsets" and "goals".
constexpr const char* kLintGoalPaths[] = {"data/goals.sb", "data/achievements.sb", "data/parallel_goals.sb"};
// Object types and mesh groups name a model by its file name below this folder. The animation data
// has the same path with ".bin" as its extension.
constexpr const char* kLintModelsFolder = "models";
// The part and colour records give a file name with its extension, so CheckMAZTextures only puts
// this folder and a slash before it.
constexpr const char* kLintMAZTextureFolder = "textures_maz";
// No record names this texture, so it is tested directly, provided that at least one appearance
// database is published.
constexpr const char* kLintMAZShadowTexture = "textures/texture_shadows_multi.m3g";
// One tile of the grid in model units.
constexpr float kLintTileUnits = 32.0f;
// Nodes that the model's bounds leave out: shadows reach past the object.
constexpr const char* kLintIgnoredForBounds[] = {
    "USERID_MESH_HALO_SHADOW",     "USERID_MESH_SHADOW_FLOOR",    "USERID_MESH_SHADOW_SOUTHWALL",
    "USERID_MESH_SHADOW_NORTHWALL", "USERID_MESH_SHADOW_WESTWALL", "USERID_MESH_SHADOW_EASTWALL"};

// The tuning values the game divides by: zero would divide by zero.
constexpr const char* kLintTweakDivisors[] = {"MAX_HAUNTED_CAP", "HAUNTED_LIGHT_FLICKER_FREQ",
                                              "POOL_DIRTY_BASE_DAYS", "POOL_DIRTY_PERZEB_HOURS",
                                              // build mode's blocking highlight pulses over it
                                              "HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_FADE_TIME"};
// Tuning values the game needs within [minimum, limit): build mode's edge
// pan divides by 1 minus its scroll threshold.
struct LintTweakRange {
    // A key the tweaks file does not hold is passed over by the range check. Its absence is a
    // matter for the check of missing values.
    const char* m_Key;
    // The minimum itself is allowed: with the range [0, 1) a threshold of 0 passes.
    double m_Minimum;
    // The limit itself is refused. For the scroll threshold a value of 1 would make the divisor 1
    // - 1 = 0, so 0.99 passes and 1 fails.
    double m_Limit;
};
// Each further entry is tested by the loop in CheckTweaks without other changes. The bounds are
// printed in the failure as they stand here.
constexpr LintTweakRange kLintTweakRanges[] = {{"BUILDMODE_CAMERA_SCROLL_THRESHOLD", 0.0, 1.0}};

// ---- the game camera's file ----
constexpr const char* kLintCameraPath = "data/camera.sb";
// The controllers that the world's camera modes look up by name, with the
// class each is used as (the struct type of its object).
struct LintCameraController {
    // This is compared with the controller's "name" field, case included.
    const char* m_Name;
    // This is compared with the name of the struct that the controller object has in the database,
    // not with a field of the object.
    const char* m_Class;
};
// Controllers beyond this list are allowed in the file. They are still tested by
// CheckCameraController for their kind, and a profile may name them.
constexpr LintCameraController kLintCameraControllers[] = {
    {"dollyHouse", "DollyController"},           {"yawHouse", "YawController"},
    {"yawTown", "YawController"},                {"yawBuild", "YawController"},
    {"boomSplineHouse", "BoomSplineController"}, {"oldStyleZoom", "BoomSplineController"},
    {"boomSplineTown", "BoomSplineController"},  {"offset", "OffsetController"},
    {"buildOffset", "OffsetController"},         {"zebTalkFraming", "FramingController"},
    {"pitchHouse", "PitchController"},           {"oldStylePitch", "PitchController"},
    {"pitchTown", "PitchController"},            {"perspectiveHouse", "PerspectiveController"},
    {"perspectiveTown", "PerspectiveController"},
};
// A profile counts as present only if its "ControllerList" has at least one entry, so a profile
// that exists but is empty fails like a missing one.
constexpr const char* kLintCameraProfiles[] = {"houseMode",     "oldHouseMode", "townMode", "houseFocusMode",
                                               "townFocusMode", "zebsTalking",  "buildMode"};
// The zoom tuning: spline times of the booms, so within [0, 1].
constexpr const char* kLintCameraZoomTweaks[] = {
    "CAMERA_MIN_ZOOM_IPAD",   "CAMERA_MAX_ZOOM_IPAD",   "CAMERA_MIN_ZOOM_MAP_IPAD",         "CAMERA_MAX_ZOOM_MAP_IPAD",
    "CAMERA_MIN_ZOOM_IPHONE", "CAMERA_MAX_ZOOM_IPHONE", "CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE",
    "CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE", "CAMERA_MIN_ZOOM_MAP_IPHONE", "CAMERA_MAX_ZOOM_MAP_IPHONE"};

// One run over one published folder. The checks share the failure list and the sets that
// CheckLayouts and CheckLanguages collect, and read files through the VFS that Run mounts. Since
// mounting clears that VFS, two runs must not overlap. Run hands its failures out by moving them,
// so an object is meant for one run.
class LintRun {
public:
    // The folders are only stored. Nothing is opened or mounted before Run, so a folder that does
    // not exist shows up as failures of the checks that need its files.
    LintRun(std::string publishedDir, std::string contractsDir)
        : m_Published(std::move(publishedDir)), m_Contracts(std::move(contractsDir))
    {
    }

    // One check and the rules it can report, in the order the checks run.
    struct Check {
        // A pointer to a member function, so the table can be static while each check still works
        // on the members of the LintRun that calls it.
        void (LintRun::*m_Run)();
        // Run selects checks by this list. A check may also carry a rule that a later check
        // reports, when that later check reads what this one collects. Without the entry, a run
        // asked for that rule alone would skip the collecting step.
        std::vector<const char*> m_Rules;
    };
    // The order is part of the contract. CheckLayouts fills m_LayoutNames and m_LayoutStrings,
    // which CheckLanguages, CheckCareers and CheckTimedEvents read, so it has to stand before
    // them. A new check must list each rule it reports, or neither IsRule nor Run will know that
    // rule.
    static const std::vector<Check>& Checks()
    {
        // The table is built at the first call and shared from then on, so the references that
        // IsRule and Run take stay valid.
        static const std::vector<Check> checks = {
            {&LintRun::CheckFiles, {kRulePublishedFile, kRuleContract}},
            {&LintRun::CheckLoadingStrings, {kRuleLoadingStrings}},
            {&LintRun::CheckEmptyLot, {kRuleEmptyLot}},
            {&LintRun::CheckCompetitions, {kRuleCompetitions}},
            {&LintRun::CheckTweaks, {kRuleTweakValue, kRuleTweakDivisor, kRuleTweakRange}},
            {&LintRun::CheckPacks, {kRulePackImages, kRuleGlyphs}},
            {&LintRun::CheckDeveloperFiles, {kRuleDeveloperFile}},
            {&LintRun::CheckSoundEvents, {kRuleContract, kRuleSoundEvent}},
            // Also for the layout-string rule: the languages' check reads
            // the string ids that this one collects.
            // And for the career-layout rule: the careers' check looks the
            // layout names it collects up.
            {&LintRun::CheckLayouts,
             {kRuleContract, kRuleContractLayout, kRuleWidgetClass, kRuleLayoutColourKey, kRuleLayoutString,
              kRuleCareerLayout}},
            {&LintRun::CheckLanguages,
             {kRuleContract, kRulePlaceholders, kRuleLayoutString, kRuleCodeString, kRuleDataString,
              kRuleStringUnique, kRuleUnfilledPlaceholder, kRuleStringPair, kRuleOverlayKeys}},
            {&LintRun::CheckHighlights, {kRuleHighlightCycle}},
            {&LintRun::CheckModels,
             {kRuleContract, kRuleModelKind, kRuleModelPublished, kRuleModelExtent, kRuleModelUserId}},
            {&LintRun::CheckPeople, {kRuleAnimData, kRuleModelPublished, kRuleModelUserId, kRuleActionAnimation}},
            {&LintRun::CheckAnimData, {kRuleAnimData}},
            {&LintRun::CheckCamera, {kRuleCameraName, kRuleCameraZoom, kRuleCameraDivisor, kRuleCameraSpline}},
            {&LintRun::CheckGoals, {kRuleContract, kRuleGoalNamed, kRuleGoalSetLoop}},
            {&LintRun::CheckCareers, {kRuleCareerNamed, kRuleCareerLayout}},
            {&LintRun::CheckCatalogue,
             {kRuleCatalogueItem, kRuleCatalogueThumbnail, kRuleSurfaceTexture, kRuleCatalogueInventory,
              kRuleRoomSurface}},
            {&LintRun::CheckTimedEvents, {kRuleTimedEvents, kRuleEventActor}},
            {&LintRun::CheckCollectibles, {kRuleCollectibles}},
            {&LintRun::CheckTownBuildings, {kRuleTownBuilding}},
            {&LintRun::CheckShopScreens, {kRuleShopScreen}},
            {&LintRun::CheckShopStock, {kRuleShopStock}},
            {&LintRun::CheckHelp, {kRuleHelpDialog, kRuleHelpTrigger}},
            {&LintRun::CheckAppearance, {kRuleAppearance}},
            {&LintRun::CheckMAZTextures, {kRuleMAZTexture}},
        };
        return checks;
    }

    // A rule exists if some check lists it, so the table in Checks is the single place where rules
    // are made known.
    static bool IsRule(const std::string& rule)
    {
        const std::vector<Check>& checks = Checks();
        return std::any_of(checks.begin(), checks.end(), [&rule](const Check& check) { return Reports(check, rule); });
    }

    // The comparison is of texts, not of pointers: a std::string is compared with a C string. A
    // name typed by a caller therefore matches the constant.
    static bool Reports(const Check& check, const std::string& rule)
    {
        return std::any_of(check.m_Rules.begin(), check.m_Rules.end(),
                           [&rule](const char* reported) { return rule == reported; });
    }

    // Every check, or only those that can report one of `rules`.
    std::vector<LintFailure> Run(const std::vector<std::string>& rules)
    {
        // The plain tree has to be mounted before the first check, since the databases, packs,
        // layouts and models are opened under "/published". Only the language check mounts
        // something else, and it puts this mount back at its end.
        MountPublished("");
        for (const Check& check : Checks()) {
            // An empty list selects every check. Selection is by check, not by failure: asking for
            // the glyph rule runs CheckPacks, and the result then also holds any pack-image
            // failures it finds. A caller that wants one rule only has to filter the result by
            // rule.
            if (rules.empty() || std::any_of(rules.begin(), rules.end(),
                                             [&check](const std::string& rule) { return Reports(check, rule); }))
                (this->*check.m_Run)();
        }
        // The list is moved out, which leaves the member without its contents. LintPublishedTree
        // calls this on a temporary object, so nobody reads the member afterwards.
        return std::move(m_Failures);
    }

private:
    // Failures are kept in the order in which they are found. The checks therefore sort what they
    // read from folders first, so that the same tree gives the same report. `file` is a path below
    // the published folder, or the name of a contract file.
    void Fail(const std::string& file, const char* rule, const std::string& message)
    {
        m_Failures.push_back(LintFailure{file, rule, message});
    }

    // ---- the game camera's file ----
    // Every name of the camera modes with its class; decelerations the
    // controllers divide by above 0 and a projection whose near and far
    // differ; booms of four points; zooms (spline times and the zoom
    // tuning) within [0, 1].
    void CheckCamera()
    {
        // A null result needs no message here: OpenDatabase has already recorded why, under the
        // rule passed to it. The other callers rely on this too.
        auto database = OpenDatabase(kLintCameraPath, kRuleCameraName);
        if (!database)
            return;
        const qf::serialization::Object root = database->GetRoot();
        // Controller name to struct name. If a name comes twice, the later record decides the
        // class, though each record has its own values checked.
        std::map<std::string, std::string> classes;
        const qf::serialization::Array controllers = root.GetArray("Controllers");
        for (int index = 0; index < controllers.Size(); ++index) {
            const qf::serialization::Object controller = controllers.GetObject(index);
            const qf::serialization::Struct type = controller.GetStruct();
            // An object without a valid struct, or whose struct has no name, gets the empty kind.
            // That matches no wanted class, and CheckCameraController has no test for it.
            const std::string kind = type.IsValid() && type.GetName() ? type.GetName() : "";
            const std::string name = controller.Get<const char*>("name", "");
            classes[name] = kind;
            CheckCameraController(name, kind, controller);
        }
        // A missing controller and one of the wrong class are separate failures. The message for
        // the second names both classes, so the record can be put right without searching the
        // code.
        for (const LintCameraController& wanted : kLintCameraControllers) {
            const auto found = classes.find(wanted.m_Name);
            if (found == classes.end())
                Fail(kLintCameraPath, kRuleCameraName, std::string("controller ") + wanted.m_Name + " is missing");
            else if (found->second != wanted.m_Class)
                Fail(kLintCameraPath, kRuleCameraName,
                     std::string("controller ") + wanted.m_Name + " is a " + found->second + ", not a " +
                         wanted.m_Class);
        }
        // Only the names of profiles with entries go in here, which makes the loop over the wanted
        // profiles report missing and empty ones alike.
        std::set<std::string> profiles;
        const qf::serialization::Array profileList = root.GetArray("Profiles");
        for (int index = 0; index < profileList.Size(); ++index) {
            const qf::serialization::Object profile = profileList.GetObject(index);
            const std::string name = profile.Get<const char*>("name", "");
            const qf::serialization::Array list = profile.GetArray("ControllerList");
            if (list.Size() > 0)
                profiles.insert(name);
            // Every entry of every profile is looked up, also in profiles the game's list does not
            // ask for. `classes` must be complete by now, because an entry may name any controller
            // of the file.
            for (int entry = 0; entry < list.Size(); ++entry) {
                const std::string controller = list.GetObject(entry).Get<const char*>("name", "");
                if (!classes.count(controller))
                    Fail(kLintCameraPath, kRuleCameraName,
                         "profile " + name + " names the missing controller " + controller);
            }
        }
        for (const char* wanted : kLintCameraProfiles)
            if (!profiles.count(wanted))
                Fail(kLintCameraPath, kRuleCameraName, std::string("profile ") + wanted + " is missing or empty");

        // The zoom values live in the tweaks file, so it is opened here under the zoom rule. If it
        // is missing, the camera file's own failures have already been recorded.
        auto tweaks = OpenDatabase(kLintTweaksPath, kRuleCameraZoom);
        if (!tweaks)
            return;
        for (const char* key : kLintCameraZoomTweaks) {
            // A key that is missing reads as 0, which lies inside the range, so only a written
            // value can fail here. Missing keys are the business of CheckTweaks.
            const double value = tweaks->GetRoot().Get<double>(key, 0.0);
            // The condition is written as "not inside" rather than "below or above", so a value
            // that is not a number fails as well: both of its comparisons are false.
            if (!(value >= 0.0 && value <= 1.0)) {
                std::ostringstream message;
                message << key << " is " << value << ", outside [0, 1]";
                Fail(kLintTweaksPath, kRuleCameraZoom, message.str());
            }
        }
    }

    // Tests the values of one controller by its class. Kinds that have no rule here, such as
    // OffsetController, pass without a test. Called for each record of the file, including those
    // the game's list does not name.
    void CheckCameraController(const std::string& name, const std::string& kind,
                               const qf::serialization::Object& controller)
    {
        // A missing number reads as 0. That makes an absent decellerationFactor fail the test for
        // being above 0.
        auto number = [&controller](const char* key) { return controller.Get<double>(key, 0.0); };
        if ((kind == "DollyController" || kind == "YawController") && !(number("decellerationFactor") > 0.0))
            Fail(kLintCameraPath, kRuleCameraDivisor, name + "'s decellerationFactor is not above 0");
        // With both distances left out, each reads as 0, they are equal, and the controller fails.
        // Either order of near and far is accepted, since only their difference is tested.
        if (kind == "PerspectiveController" && !(number("near") != number("far")))
            Fail(kLintCameraPath, kRuleCameraDivisor, name + "'s near and far distances are equal");
        if (kind == "BoomSplineController") {
            const int points = controller.GetArray("spline").Size();
            // The count must be exactly four: three and five points both fail.
            if (points != 4)
                Fail(kLintCameraPath, kRuleCameraSpline,
                     name + "'s spline has " + std::to_string(points) + " points, not 4");
            // A spline time that is not written reads as 0 and passes. The value must lie in [0,
            // 1] with both ends allowed, and one outside is reported under the zoom rule, not the
            // spline rule.
            const double time = number("splineTime");
            if (!(time >= 0.0 && time <= 1.0)) {
                std::ostringstream message;
                message << name << "'s splineTime is " << time << ", outside [0, 1]";
                Fail(kLintCameraPath, kRuleCameraZoom, message.str());
            }
        }
    }

    // Asks the disk and not the VFS, so a language's mount never changes the answer. Only regular
    // files count: a folder, or the empty path, which stands for the published folder itself,
    // gives false.
    bool IsPublished(const std::string& relative) const
    {
        // With an error code the query does not throw for a path it cannot read. The result is
        // false, and the caller reports the file as not published.
        std::error_code error;
        return fs::is_regular_file(fs::path(m_Published) / relative, error);
    }

    // The published tree at "/published", with a language's strings over it
    // when `language` is not empty, as the game mounts them.
    void MountPublished(const std::string& language)
    {
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto files = std::make_shared<qf::PosixFileSystem>();
        // Clearing first removes the mounts of the language checked before. Otherwise a table that
        // exists only in that language could still be found while the next one is checked. It also
        // drops the phones' mount.
        vfs->Clear();
        vfs->Mount(files, qf::CString(m_Published.c_str()), "/published");
        if (!language.empty()) {
            // The language folder is mounted at the same point as the tree, after it. The file
            // "strings/en/a.sb" on disk is then opened as "/published/a.sb", which is how
            // CheckLanguage and CheckOverlayKeys name their tables.
            const std::string strings = m_Published + "/" + kLintStringsFolder + "/" + language;
            vfs->Mount(files, qf::CString(strings.c_str()), "/published");
        }
    }

    // A published database, or null (with a failure under `rule`) when it
    // is missing or does not load.
    std::unique_ptr<qf::serialization::Database> OpenDatabase(const std::string& relative, const char* rule)
    {
        // The disk is asked before the loader, so that a file that is absent and one that is
        // damaged get different messages.
        if (!IsPublished(relative)) {
            Fail(relative, rule, "not published");
            return nullptr;
        }
        // The database is read through the VFS, so MountPublished has to have run. The caller owns
        // the result and has to keep it alive while it uses objects or arrays taken from it.
        auto database = std::make_unique<qf::serialization::Database>(qf::CString(("/published/" + relative).c_str()));
        if (!database->IsValid()) {
            Fail(relative, rule, "does not load as a database");
            return nullptr;
        }
        return database;
    }

    // Each row of files.txt must be a mounted path of a file that exists. The prefix is cut off
    // before the disk is asked: "/published/data/a.sb" is looked up as "data/a.sb". A row without
    // the prefix is an error of the contract, not of the tree.
    void CheckFiles()
    {
        std::vector<FilesContractRow> rows;
        std::string error;
        // Without the rows there is nothing to compare, so an unreadable contract is one failure
        // under the contract rule and ends the check.
        if (!ReadFilesContract(m_Contracts + "/files.txt", rows, error)) {
            Fail("files.txt", kRuleContract, error);
            return;
        }
        for (const FilesContractRow& row : rows) {
            const std::string prefix = "/published/";
            // rfind with position 0 can only match at the very start, which makes it a test for a
            // prefix that does not search the rest of the text.
            if (row.m_Path.rfind(prefix, 0) != 0) {
                Fail("files.txt", kRuleContract, "line " + std::to_string(row.m_Line) + ": \"" + row.m_Path +
                                                      "\" is not below /published/");
                // The remaining rows are still checked, so one bad row does not hide missing
                // files.
                continue;
            }
            const std::string relative = row.m_Path.substr(prefix.size());
            if (!IsPublished(relative))
                Fail(relative, kRulePublishedFile, "listed in files.txt but not published");
        }
    }

    // The first location with the wanted id decides: it needs at least one entry in
    // "loadingStrings". The check ends there, so the failure after the loop is reached only if no
    // record has the id.
    void CheckLoadingStrings()
    {
        auto database = OpenDatabase(kLintLocationsPath, kRuleLoadingStrings);
        if (!database)
            return;
        const qf::serialization::Array locations = database->GetRoot().GetArray("locations");
        for (int index = 0; index < locations.Size(); ++index) {
            const qf::serialization::Object location = locations.GetObject(index);
            if (std::string(location.GetSymbol("locationid").c_str()) != kLintLoadingLocation)
                continue;
            // Only the number of entries is tested. Whether the strings exist in the languages is
            // not looked at here.
            if (location.GetArray("loadingStrings").Size() < 1)
                Fail(kLintLocationsPath, kRuleLoadingStrings,
                     std::string(kLintLoadingLocation) + " has no loading string");
            return;
        }
        Fail(kLintLocationsPath, kRuleLoadingStrings, std::string(kLintLoadingLocation) + " is missing");
    }

    // Every goal the code names exists in one of the goal databases, and no
    // goal set's chain of following sets comes back to a set already in it.
    void CheckGoals()
    {
        std::vector<FilesContractRow> named;
        std::string error;
        if (!ReadFilesContract(m_Contracts + "/goals.txt", named, error)) {
            Fail("goals.txt", kRuleContract, error);
            return;
        }
        // The goal ids of all the databases are put into one set, because a goal named by the code
        // may be in any of them. The comparison therefore has to wait until the loop over the
        // files is done.
        std::set<std::string> goals;
        for (const char* path : kLintGoalPaths) {
            auto database = OpenDatabase(path, kRuleGoalNamed);
            if (!database)
                continue;
            const qf::serialization::Array records = database->GetRoot().GetArray("goals");
            for (int index = 0; index < records.Size(); ++index)
                goals.insert(records.GetObject(index).GetSymbol("goalid").c_str());
            // The sets are kept per file, so a sequence is followed only inside its own database.
            // A following set that this file does not hold ends the walk just as an empty one
            // does.
            std::map<std::string, std::string> next;
            const qf::serialization::Array sets = database->GetRoot().GetArray("goalsets");
            for (int index = 0; index < sets.Size(); ++index) {
                const qf::serialization::Object set = sets.GetObject(index);
                next[set.GetSymbol("setid").c_str()] = set.GetSymbol("sequence_next").c_str();
            }
            // The walk starts once from each set, so each start that leads into a loop gives its
            // own failure.
            for (const auto& [first, unused] : next) {
                // Take A to B, B to C, C to B. Starting from A, the set grows to A, B, C, and then
                // inserting B fails, which reports that the sequence from A comes back to B. The
                // break is what ends the walk, since the loop's own condition would never become
                // false on such data.
                std::set<std::string> seen{first};
                for (auto at = next.find(first); at != next.end() && !at->second.empty(); at = next.find(at->second)) {
                    if (!seen.insert(at->second).second) {
                        Fail(path, kRuleGoalSetLoop, "the sequence from " + first + " comes back to " + at->second);
                        break;
                    }
                }
            }
        }
        // A goal missing everywhere belongs to no particular file, so the failure is given to the
        // first goal database.
        for (const FilesContractRow& row : named) {
            if (goals.count(row.m_Path) == 0)
                Fail(kLintGoalPaths[0], kRuleGoalNamed, row.m_Path + " is named by the code but no goal database has it");
        }
    }

    // ---- careers ----
    // Every career or hobby a goal's watcher asks for exists with at least
    // two levels (a goal on a career of one level can never see a promotion),
    // and every promotion and demotion layout a career names exists.
    void CheckCareers()
    {
        auto careers = OpenDatabase(kLintCareersPath, kRuleCareerNamed);
        if (!careers)
            return;
        // The career id with its number of levels. CheckCareers fills this completely before it
        // opens a goal database, because a goal may refer to any career.
        std::map<std::string, int> levels;
        const qf::serialization::Array entries = careers->GetRoot().GetArray("careers");
        for (int index = 0; index < entries.Size(); ++index) {
            const qf::serialization::Object career = entries.GetObject(index);
            const std::string id = career.GetSymbol("careerid").c_str();
            // If an id comes more than once, the record with the most levels counts. The map
            // starts a new id at 0, so the first record simply sets its own number.
            levels[id] = std::max(levels[id], career.GetArray("levels").Size());
            for (const char* field : kLintCareerLayoutFields) {
                // An empty field means that the career names no layout there, and it is skipped.
                // Names are looked up in m_LayoutNames, which CheckLayouts must have filled.
                const std::string layout = career.Get<qf::CString>(field, qf::CString()).c_str();
                if (!layout.empty() && !m_LayoutNames.count(layout))
                    Fail(kLintCareersPath, kRuleCareerLayout,
                         id + "'s " + field + " names the layout " + layout + ", which is missing");
            }
        }
        for (const char* path : kLintGoalPaths) {
            auto goals = OpenDatabase(path, kRuleCareerNamed);
            if (!goals)
                continue;
            const qf::serialization::Array records = goals->GetRoot().GetArray("goals");
            for (int index = 0; index < records.Size(); ++index) {
                const qf::serialization::Object goal = records.GetObject(index);
                const std::string wanted = goal.GetObject("watcher").GetSymbol("conditional").c_str();
                // Only a watcher condition that begins with one of the two prefixes is taken as a
                // career. Other conditions, and goals whose condition is empty, are passed over.
                if (wanted.rfind("CAREER_", 0) != 0 && wanted.rfind("HOBBY_", 0) != 0)
                    continue;
                const auto found = levels.find(wanted);
                // A career that does not exist and one with fewer than two levels get different
                // messages. One level gives "1 level(s)", while two or more pass.
                if (found == levels.end())
                    Fail(path, kRuleCareerNamed,
                         std::string(goal.GetSymbol("goalid").c_str()) + " asks for " + wanted + ", which no career is");
                else if (found->second < 2)
                    Fail(path, kRuleCareerNamed,
                         std::string(goal.GetSymbol("goalid").c_str()) + " asks for " + wanted + ", which has " +
                             std::to_string(found->second) + " level(s), fewer than two");
            }
        }
    }

    // Succeeds at the first record with the wanted id. The failure at the end stands for a file
    // that loads but lacks it.
    void CheckEmptyLot()
    {
        auto database = OpenDatabase(kLintHousesPath, kRuleEmptyLot);
        if (!database)
            return;
        const qf::serialization::Array houses = database->GetRoot().GetArray("houses");
        for (int index = 0; index < houses.Size(); ++index)
            if (std::string(houses.GetObject(index).GetSymbol("houseid").c_str()) == kLintEmptyLot)
                return;
        Fail(kLintHousesPath, kRuleEmptyLot, std::string(kLintEmptyLot) + " is missing");
    }

    // ---- competitions ----
    void CheckCompetitions()
    {
        auto database = OpenDatabase(kLintCompetitionsPath, kRuleCompetitions);
        if (!database)
            return;
        const qf::serialization::Object root = database->GetRoot();
        const qf::serialization::Array competitions = root.GetArray("competitions");
        // An empty list does not end the check: the loop then has nothing to do, and the hobby
        // ranges are still tested.
        if (competitions.Size() <= 0)
            Fail(kLintCompetitionsPath, kRuleCompetitions, "no competition: none can ever be scheduled");
        for (int index = 0; index < competitions.Size(); ++index) {
            const qf::serialization::Object competition = competitions.GetObject(index);
            if (competition.GetArray("placings").Size() <= 0)
                Fail(kLintCompetitionsPath, kRuleCompetitions,
                     std::string(competition.GetSymbol("id").c_str()) + " has no placings");
        }
        // A hobby fraction below every range would always draw first place.
        const qf::serialization::Array ranges = root.GetArray("hobby_impact_ranges");
        // One range that begins at or below 0 is enough, wherever it stands in the list. With no
        // ranges at all this stays false and fails.
        bool fromZero = false;
        // The default of 1 matters: a range that does not write "min_hobby_level" must not count
        // as one that starts at 0.
        for (int index = 0; index < ranges.Size(); ++index)
            fromZero = fromZero || ranges.GetObject(index).Get<float>("min_hobby_level", 1.0f) <= 0.0f;
        if (!fromZero)
            Fail(kLintCompetitionsPath, kRuleCompetitions, "no hobby impact range starts at 0");
    }

    // ---- live events (only when the game ships the database) ----
    void CheckTimedEvents()
    {
        // The database is optional, so its absence is no failure. The test has to come before
        // OpenDatabase, which would report the missing file.
        if (!IsPublished(kLintTimedEventsPath))
            return;
        auto database = OpenDatabase(kLintTimedEventsPath, kRuleTimedEvents);
        if (!database)
            return;
        const qf::serialization::Object root = database->GetRoot();
        // For each library, the keys it holds. The references are compared with these sets while
        // the loop below goes through all objects of the database.
        std::map<std::string, std::set<std::string>> libraries;
        for (const auto& [unused, library] : kLintLibraryReferences) {
            const qf::serialization::Array entries = root.GetArray(library);
            for (int index = 0; index < entries.Size(); ++index)
                libraries[library].insert(entries.GetObject(index).GetSymbol("key").c_str());
        }
        // Every object of the database, wherever it hangs.
        std::set<std::string> oneshots;
        // Going through the object table reaches references at any depth without knowing which
        // fields lead to them. The same pass gathers the one-shot triggers and checks the notices.
        for (int index = 0; index < database->GetObjectCount(); ++index) {
            const qf::serialization::Object object = database->GetObject(index);
            // The struct is asked for only when the object is valid and its type is 0. Anything
            // else gets an empty struct and so an empty name, which matches neither a reference
            // kind nor a notice kind.
            const qf::serialization::Struct type = object.IsValid() && object.GetType() == 0 ? object.GetStruct()
                                                                                            : qf::serialization::Struct();
            const std::string name = type.IsValid() && type.GetName() ? type.GetName() : "";
            for (const auto& [reference, library] : kLintLibraryReferences) {
                const std::string key = object.GetSymbol("key").c_str();
                // The struct's name decides which library is searched. An object of a reference
                // type with an empty key fails too, unless the library has an entry with an empty
                // key.
                if (name == reference && libraries[library].count(key) == 0)
                    Fail(kLintTimedEventsPath, kRuleTimedEvents,
                         name + " names \"" + key + "\", which " + library + " does not hold");
            }
            // Gathered from every object with the flag set. The events below need the complete
            // set, since the trigger that a status names may be defined anywhere in the file.
            if (object.IsValid() && object.Get<bool>("oneshot", false))
                oneshots.insert(object.GetSymbol("triggerid").c_str());
            CheckEventNotice(name, object);
        }
        const qf::serialization::Array events = root.GetArray("events");
        // Three sources go in here for each event: its own id, its "unlock_event" and the ids in
        // its "triggers". CheckEventActors uses the whole set to decide whether an actor can come.
        std::set<std::string> setTriggers;
        for (int index = 0; index < events.Size(); ++index) {
            const qf::serialization::Object event = events.GetObject(index);
            const std::string id = event.GetSymbol("eventid").c_str();
            setTriggers.insert(id);
            setTriggers.insert(event.GetSymbol("unlock_event").c_str());
            const qf::serialization::Array triggers = event.GetArray("triggers");
            for (int trigger = 0; trigger < triggers.Size(); ++trigger)
                setTriggers.insert(triggers.GetObject(trigger).GetSymbol("triggerid").c_str());
            // An event without an id is called by its index, so that the failures for it can still
            // be traced to a record.
            const std::string label = id.empty() ? "event " + std::to_string(index) : id;
            if (id.empty())
                Fail(kLintTimedEventsPath, kRuleTimedEvents, label + " has no \"eventid\"");
            const qf::serialization::Object ends = event.GetObject("ends");
            // The start is required and must be whole. The end may be left out, but if the object
            // is there, it must be whole as well.
            if (!IsWholeDate(event.GetObject("starts")) || (ends.IsValid() && !IsWholeDate(ends)))
                Fail(kLintTimedEventsPath, kRuleTimedEvents, label + " has a missing or incomplete date");
            const qf::serialization::Object status = event.GetObject("event_status");
            // Each of the three status triggers may be empty. A named one must not be in the
            // one-shot set gathered above.
            for (const char* key : {"activated", "completed", "closed"}) {
                const std::string trigger = status.GetSymbol(key).c_str();
                if (!trigger.empty() && oneshots.count(trigger))
                    Fail(kLintTimedEventsPath, kRuleTimedEvents,
                         label + "'s status trigger " + trigger + " is set one-shot, so a query would consume it");
            }
        }
        // Fields that were left empty have put the empty name into the set. It is removed so that
        // the set holds real triggers only.
        setTriggers.erase("");
        CheckEventActors(setTriggers);
    }

    // Every event actor that can come (not abstract) belongs to a trigger
    // that a live event sets; any other never arrives.
    void CheckEventActors(const std::set<std::string>& setTriggers)
    {
        auto objects = OpenDatabase(kLintObjectsPath, kRuleEventActor);
        if (!objects)
            return;
        // The trigger of each type's own record, without inheritance: an actor whose supertype has
        // an "unlock_event" still needs one in its own record.
        std::map<std::string, std::string> unlocks;
        const std::map<std::string, LintType> types =
            ReadTypes(*objects, [&unlocks](const std::string& id, const qf::serialization::Object& record) {
                unlocks[id] = record.GetSymbol("unlock_event").c_str();
            });
        for (const auto& [id, type] : types) {
            const std::vector<std::string> chain = Chain(types, id);
            // The kind may stand anywhere in the chain of supertypes, so an actor derived through
            // several steps is recognised. Abstract types are skipped because they only serve as
            // supertypes.
            if (type.m_Abstract || std::find(chain.begin(), chain.end(), kLintEventActorKind) == chain.end())
                continue;
            // An actor with no trigger and one with a trigger that no event sets are told apart in
            // the report.
            const std::string& trigger = unlocks[id];
            if (trigger.empty())
                Fail(kLintObjectsPath, kRuleEventActor, id + " is an event actor without an unlock event");
            else if (!setTriggers.count(trigger))
                Fail(kLintObjectsPath, kRuleEventActor,
                     id + " is an event actor of " + trigger + ", which no live event sets");
        }
    }

    // ---- the town map's buildings ----
    // Flags are inherited as the object factory inherits them: a type
    // without its own takes its supertype's.
    // The published appearance databases ("data/maz_*.sb"), in name order.
    std::vector<std::string> AppearanceDatabases() const
    {
        // A data folder that is missing gives an empty list instead of an exception. Callers then
        // simply have no database to look at.
        std::error_code error;
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(m_Published) / "data", error)) {
            const std::string name = entry.path().filename().string();
            // Both ends of the name are tested: "maz_a.sb" is taken, while "maz_a.txt" and
            // "my_maz_a.sb" are not. The folder's subfolders are not searched.
            if (name.rfind("maz_", 0) == 0 && entry.path().extension() == ".sb")
                files.push_back("data/" + name);
        }
        // A directory iterator promises no order. Sorting makes the order of the failures the same
        // on each machine.
        std::sort(files.begin(), files.end());
        return files;
    }

    // ---- Zeb models: the appearance textures ----
    // The model side dresses a Zeb with the textures its record's parts and
    // colours name, from "textures_maz"; one that is missing leaves its unit
    // empty without a word, so the lint names it.
    void CheckMAZTextures()
    {
        // The shadow texture is demanded only of a tree that has appearance data, so a tree
        // without any passes this check.
        const std::vector<std::string> databases = AppearanceDatabases();
        if (!databases.empty() && !IsPublished(kLintMAZShadowTexture))
            Fail(kLintMAZShadowTexture, kRuleMAZTexture, "the Zebs' floor shadow texture is not published");
        // An empty or null name means that the record has no texture in that field, and nothing is
        // reported. `owner` is used for the message only.
        const auto check = [&](const std::string& file, const std::string& owner, const char* texture) {
            const std::string name = texture ? texture : "";
            if (!name.empty() && !IsPublished(std::string(kLintMAZTextureFolder) + "/" + name))
                Fail(file, kRuleMAZTexture,
                     owner + " names the texture " + kLintMAZTextureFolder + "/" + name + ", which is not published");
        };
        for (const std::string& file : databases) {
            auto database = OpenDatabase(file, kRuleMAZTexture);
            if (!database)
                continue;
            const qf::serialization::Array parts = database->GetRoot().GetArray("parts");
            for (int index = 0; index < parts.Size(); ++index) {
                const qf::serialization::Object part = parts.GetObject(index);
                if (!part.IsValid())
                    continue;
                const std::string owner = std::string(part.GetSymbol("basemodel").c_str()) + "'s part " +
                                          part.GetSymbol("name").c_str();
                // Each of the five fields may name a texture of its own, so one part can give up
                // to five failures, plus one for each of its colours.
                for (const char* field : {"texture", "head_texture", "torso_texture", "legs_texture", "feet_texture"})
                    check(file, owner, part.Get(field, ""));
                const qf::serialization::Array colors = part.GetArray("colors");
                for (int each = 0; each < colors.Size(); ++each) {
                    const qf::serialization::Object color = colors.GetObject(each);
                    // The colour's name is added to the part's, so that a failure points to the
                    // one colour whose texture is missing.
                    if (color.IsValid())
                        check(file, owner + " in " + color.GetSymbol("name").c_str(), color.Get("texture", ""));
                }
            }
        }
    }

    // The flags that count for a type are the first non-zero ones on its chain, starting with the
    // type itself. They are taken whole and never combined. If a type has flags 0 and its
    // supertype has only MacroMap, the type counts as MacroMap without Object and fails. Abstract
    // types are left out.
    void CheckTownBuildings()
    {
        auto objects = OpenDatabase(kLintObjectsPath, kRuleTownBuilding);
        if (!objects)
            return;
        // The bit of each flag is looked up by name in the database's own enum, so the check does
        // not depend on fixed numbers.
        const qf::serialization::Enum names = objects->GetEnum("ObjectFlags");
        const int32_t macroMap = names.IsValid() ? names.GetBitValue("MacroMap") : 0;
        const int32_t object = names.IsValid() ? names.GetBitValue("Object") : 0;
        // If the enum does not give both bits, the test below has no meaning: a zero mask would
        // match nothing, or make each town building fail.
        if (macroMap == 0 || object == 0)
            return;
        // Each type's own flags as written. Inheritance is worked out below, once all records have
        // been read, because a supertype may stand after the types that use it.
        std::map<std::string, int32_t> flags;
        const std::map<std::string, LintType> types =
            ReadTypes(*objects, [&flags](const std::string& id, const qf::serialization::Object& record) {
                flags[id] = record.Get<int32_t>("flags", 0);
            });
        for (const auto& [id, type] : types) {
            if (type.m_Abstract)
                continue;
            int32_t own = 0;
            for (const std::string& link : Chain(types, id)) {
                // The loop leaves with the last value read. If the whole chain has no flags, that
                // is 0, and the type is not a town-map building.
                own = flags[link];
                if (own != 0)
                    break;
            }
            if ((own & macroMap) != 0 && (own & object) == 0)
                Fail(kLintObjectsPath, kRuleTownBuilding,
                     id + " is a town-map building (MacroMap) without the Object flag, so the town map never makes it");
        }
    }

    // ---- the shops ----
    void CheckShopScreens()
    {
        // A tree without this database has no shop screens to check, and that is not a failure.
        if (!IsPublished(kLintShopsPath))
            return;
        auto database = OpenDatabase(kLintShopsPath, kRuleShopScreen);
        if (!database)
            return;
        // The names are read here and not taken from m_LayoutNames, so this check gives the same
        // result whether or not CheckLayouts ran.
        const std::set<std::string> layouts = ReadLayoutNames();
        // The empty name is looked up like any other, so a layout field that is not filled in
        // fails as well. `owner` is the label of the shop or of the tab.
        const auto layout = [&](const std::string& owner, const qf::serialization::Object& record, const char* key) {
            const std::string name = Text(record, key);
            if (!layouts.count(name))
                Fail(kLintShopsPath, kRuleShopScreen,
                     owner + "'s \"" + key + "\" names the layout \"" + name + "\", which " + kLintLayoutsPath +
                         " does not hold");
        };
        const qf::serialization::Array shops = database->GetRoot().GetArray("shops");
        for (int index = 0; index < shops.Size(); ++index) {
            const qf::serialization::Object shop = shops.GetObject(index);
            const std::string building = shop.GetSymbol("buildingid").c_str();
            // A shop or a tab without an id is called by its index, which keeps the failures
            // apart.
            const std::string label = building.empty() ? "shop " + std::to_string(index) : building;
            for (const char* key : kLintShopLayoutKeys)
                layout(label, shop, key);
            const qf::serialization::Array tabs = shop.GetArray("tabs");
            for (int tabIndex = 0; tabIndex < tabs.Size(); ++tabIndex) {
                const qf::serialization::Object tab = tabs.GetObject(tabIndex);
                const std::string tabId = tab.GetSymbol("tabid").c_str();
                const std::string tabLabel = label + "'s tab " + (tabId.empty() ? std::to_string(tabIndex) : tabId);
                for (const char* key : kLintShopTabLayoutKeys)
                    layout(tabLabel, tab, key);
                const std::string pack = Text(tab, "texture_pack");
                const bool underPublished = pack.rfind(kLintPublishedPrefix, 0) == 0;
                // The order of the two conditions matters. substr throws if its start lies past
                // the end of the text, and the prefix test rules that out for a short or empty
                // path.
                if (!underPublished || !IsPublished(pack.substr(std::string(kLintPublishedPrefix).size())))
                    Fail(kLintShopsPath, kRuleShopScreen,
                         tabLabel + " names the texture pack \"" + pack + "\", which is not published");
            }
        }
    }

    // The car yard's cars and the pet shop's pets: the types that are not
    // abstract and whose categories (inherited when their own are empty, as
    // the object factory inherits them) meet the shop building's sell
    // categories.
    void CheckShopStock()
    {
        auto objects = OpenDatabase(kLintObjectsPath, kRuleShopStock);
        if (!objects)
            return;
        // What one record says by itself, without inheritance. The lambdas below look along the
        // chain of supertypes for the first record that has the field they want.
        struct Stock {
            // The categories under which the type is listed for sale, from both category fields.
            std::set<std::string> m_Buy;
            // The categories a shop building sells. A type belongs to its stock if one name is in
            // both sets.
            std::set<std::string> m_Sell;
            // The model file as written, empty if the record names none.
            std::string m_Mesh;
            // Whether this record's own "extra" holds a "description". It is meaningful only
            // together with m_Extra.
            bool m_Look = false;
            // Whether the record has an "extra" object at all. The search along the chain stops at
            // the first type where this is true, even if that object has no look.
            bool m_Extra = false;
            // The look's base model, as the scene makes it from the
            // description: an empty age is a dog's.
            std::string m_LookModel;
        };
        std::map<std::string, Stock> stock;
        // The ids in database order. An id that comes twice is entered twice, so the stock list
        // below leaves out repeats itself.
        std::vector<std::string> order;
        const std::map<std::string, LintType> types =
            ReadTypes(*objects, [&](const std::string& id, const qf::serialization::Object& record) {
                Stock& entry = stock[id];
                entry.m_Buy = CategoryNames(*objects, record, "buy_category", "buy_category_ext");
                entry.m_Sell = CategoryNames(*objects, record, "sell_category", "sell_category_ext");
                entry.m_Mesh = Text(record, "mesh");
                const qf::serialization::Object extra = record.GetObject("extra");
                entry.m_Extra = extra.IsValid();
                entry.m_Look = extra.IsValid() && extra.GetObject("description").IsValid();
                if (entry.m_Look) {
                    const qf::serialization::Object look = extra.GetObject("description");
                    // The base model comes from the look's own age if one is written. A missing or
                    // empty age gives "dog", where AppearanceBaseModel would take a missing one as
                    // "adult".
                    entry.m_LookModel = look.HasField("age") && *look.GetSymbol("age").c_str() != '\0'
                                            ? AppearanceBaseModel(look)
                                            : std::string("dog");
                }
                order.push_back(id);
            });
        // A field of the type, or of the nearest supertype that has it.
        const auto inherited = [&](const std::string& id, auto&& has, auto&& take) {
            for (const std::string& link : Chain(types, id))
                if (has(stock[link]))
                    return take(stock[link]);
            return take(Stock());
        };
        const auto buys = [&](const std::string& id) {
            return inherited(id, [](const Stock& s) { return !s.m_Buy.empty(); },
                             [](const Stock& s) { return s.m_Buy; });
        };
        const auto sells = [&](const std::string& id) {
            return inherited(id, [](const Stock& s) { return !s.m_Sell.empty(); },
                             [](const Stock& s) { return s.m_Sell; });
        };
        // Each concrete type that shares a category with the shop, without repeats and in database
        // order. A shop building that the database does not hold sells nothing, so the loops below
        // do not run for it.
        const auto sold = [&](const std::string& shop) {
            std::vector<std::string> listed;
            if (!types.count(shop))
                return listed;
            const std::set<std::string> wanted = sells(shop);
            for (const std::string& id : order) {
                if (types.at(id).m_Abstract || std::find(listed.begin(), listed.end(), id) != listed.end())
                    continue;
                const std::set<std::string> own = buys(id);
                // One shared name is enough. The sets hold names from both category enums, so a
                // category of the extended field matches in the same way.
                if (std::any_of(own.begin(), own.end(), [&wanted](const std::string& name) { return wanted.count(name); }))
                    listed.push_back(id);
            }
            return listed;
        };
        for (const std::string& car : sold(kLintCarYard)) {
            // The mesh may come from any supertype, so a car fails only if its whole chain has
            // none.
            const std::string mesh = inherited(car, [](const Stock& s) { return !s.m_Mesh.empty(); },
                                               [](const Stock& s) { return s.m_Mesh; });
            if (mesh.empty())
                Fail(kLintObjectsPath, kRuleShopStock,
                     car + " is sold by " + kLintCarYard + " but has no mesh, so the car yard never shows it");
        }
        // The extra object is inherited whole: the nearest one decides.
        const std::set<std::string> drawn = DrawnBaseModels();
        for (const std::string& pet : sold(kLintPetShop)) {
            const std::vector<std::string> chain = Chain(types, pet);
            // A pet whose chain holds neither of the offered kinds is left out before its look is
            // tested.
            if (std::none_of(std::begin(kLintPetKinds), std::end(kLintPetKinds), [&chain](const char* kind) {
                    return std::find(chain.begin(), chain.end(), kind) != chain.end();
                }))
                continue;
            const bool look = inherited(pet, [](const Stock& s) { return s.m_Extra; },
                                        [](const Stock& s) { return s.m_Look; });
            if (!look) {
                Fail(kLintObjectsPath, kRuleShopStock,
                     pet + " is sold by " + kLintPetShop +
                         " but its \"extra\" has no \"description\" (its look), so the pet shop shows the default dog");
                // Without a look there is no base model to test, so this pet gets one failure and
                // the next is taken.
                continue;
            }
            const std::string model = inherited(pet, [](const Stock& s) { return s.m_Extra; },
                                                [](const Stock& s) { return s.m_LookModel; });
            // The base model is the one the look asks for, and it must be among those that can be
            // drawn. A look with no age asks for "dog" here.
            if (!drawn.count(model))
                Fail(kLintObjectsPath, kRuleShopStock,
                     pet + " is sold by " + kLintPetShop + " but its look's base model " + model +
                         " has no published model (a \"basemodels\" record whose mesh group names a file under "
                         "models/), so the pet shop draws no pet");
        }
    }

    // The base models the appearance databases can draw: those a
    // "basemodels" record puts on a mesh group that names at least one
    // published model file.
    std::set<std::string> DrawnBaseModels()
    {
        // Mesh groups with at least one published model. Groups and base models are gathered from
        // all files first and joined after the loop, because a base model may use a mesh group
        // from another database.
        std::set<std::string> groups;
        std::vector<std::pair<std::string, std::string>> models; // (base model, mesh group)
        for (const std::string& file : AppearanceDatabases()) {
            auto database = OpenDatabase(file, kRuleShopStock);
            if (!database)
                continue;
            const qf::serialization::Object root = database->GetRoot();
            const qf::serialization::Array meshGroups = root.GetArray("mesh_groups");
            for (int index = 0; index < meshGroups.Size(); ++index) {
                const qf::serialization::Object group = meshGroups.GetObject(index);
                const qf::serialization::Array meshes = group.GetArray("meshes");
                // One published mesh is enough for the whole group. An empty path gives "models/",
                // which is a folder and therefore does not count.
                for (int mesh = 0; mesh < meshes.Size(); ++mesh)
                    if (IsPublished("models/" + Text(meshes.GetObject(mesh), "path")))
                        groups.insert(group.GetSymbol("name").c_str());
            }
            const qf::serialization::Array baseModels = root.GetArray("basemodels");
            for (int index = 0; index < baseModels.Size(); ++index) {
                const qf::serialization::Object model = baseModels.GetObject(index);
                models.emplace_back(model.GetSymbol("name").c_str(), model.GetSymbol("mesh_group").c_str());
            }
        }
        std::set<std::string> drawn;
        // A base model may have several records. It counts as drawn as soon as one of them leads
        // to a group with a published mesh.
        for (const auto& [model, group] : models)
            if (groups.count(group))
                drawn.insert(model);
        return drawn;
    }

    // ---- the tutorial help ----
    // Each dialog's layout is published with a continue button among its
    // root's children (the only way the player closes a tutorial dialog),
    // and no two tutorial entries share an event (only the first would ever
    // run).
    void CheckHelp()
    {
        // The help is optional: a tree without the database has nothing to check.
        if (!IsPublished(kLintHelpPath))
            return;
        auto database = OpenDatabase(kLintHelpPath, kRuleHelpDialog);
        if (!database)
            return;
        const std::set<std::string> layouts = ReadLayoutNames();
        // The cache is left empty if the layout database is missing. No layout name is known then
        // either, so each dialog fails on its name and the cache is not asked.
        LayoutCache cache;
        if (IsPublished(kLintLayoutsPath))
            cache.LoadLayouts(qf::CString((std::string("/published/") + kLintLayoutsPath).c_str()), false);
        const qf::serialization::Array dialogs = database->GetRoot().GetArray("dialogs");
        for (int index = 0; index < dialogs.Size(); ++index) {
            const qf::serialization::Object dialog = dialogs.GetObject(index);
            const std::string id = dialog.GetSymbol("dialogID").c_str();
            const std::string label = "dialog " + (id.empty() ? std::to_string(index) : id);
            const std::string layout = Text(dialog, "layoutID");
            if (!layouts.count(layout)) {
                Fail(kLintHelpPath, kRuleHelpDialog,
                     label + " names the layout \"" + layout + "\", which " + kLintLayoutsPath + " does not hold");
                // The button cannot be looked for in a layout that does not exist, so the dialog
                // gets one failure and not two.
                continue;
            }
            // The dialog binds the button as its own child, so it counts
            // only there.
            const std::shared_ptr<SubLayoutEntity> root = cache.GetLayoutData(qf::CString(layout.c_str()));
            // Stays false if the layout cannot be built, so a listed layout that gives no root is
            // reported as one without a button.
            bool closes = false;
            if (root)
                for (const std::shared_ptr<LayoutEntity>& child : root->GetChildren())
                    closes = closes || (std::string(child->GetIdentifier().c_str()) == kLintHelpContinue &&
                                        IsKind(*child, "UIButton"));
            if (!closes)
                Fail(kLintHelpPath, kRuleHelpDialog,
                     label + "'s layout \"" + layout + "\" has no " + kLintHelpContinue +
                         " button among its root's children, so the player cannot close it");
        }
        const qf::serialization::Array tutorials = database->GetRoot().GetArray("tutorials");
        // The first entry with an event puts it into the set, and each later entry with the same
        // event fails. Entries with no event are never compared with each other.
        std::set<std::string> events;
        for (int index = 0; index < tutorials.Size(); ++index) {
            const std::string event = tutorials.GetObject(index).GetSymbol("triggerEvent").c_str();
            if (!event.empty() && !events.insert(event).second)
                Fail(kLintHelpPath, kRuleHelpTrigger,
                     "tutorial " + std::to_string(index) + " has the event " + event +
                         " of an earlier entry, so it never runs");
        }
    }

    // ---- appearance data ----
    // The base model that carries an outfit record, as the appearance
    // record names it: the age alone for infants, pets and aliens.
    static std::string AppearanceBaseModel(const qf::serialization::Object& outfit)
    {
        // An outfit with no age field is an adult's. For the ages not listed below, the sex is
        // added after an underscore: the age "adult" with the sex "male" gives "adult_male", while
        // "infant" stays as it is.
        const std::string age = outfit.HasField("age") ? outfit.GetSymbol("age").c_str() : "adult";
        if (age == "infant" || age == "dog" || age == "cat" || age == "alien")
            return age;
        return age + "_" + outfit.GetSymbol("sex").c_str();
    }

    // Holds three rules over the appearance data: each base model with parts has a "naked" outfit,
    // an outfit that may be picked at random leaves no part at "none", and the mesh group of each
    // base model exists. The first and the last are decided after all files are read, since the
    // records may be spread over several databases.
    void CheckAppearance()
    {
        // The ten fields of an outfit that name a part. Only outfits that may be picked at random
        // are held to them.
        static const char* const kPartKeys[] = {"leftEye", "rightEye", "skin",  "hair",      "head", "torso",
                                                "legs",    "feet",     "fx",    "accessory"};
        std::error_code error;
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(m_Published) / "data", error)) {
            const std::string name = entry.path().filename().string();
            // The same files as in AppearanceDatabases, less the two named here, which are not
            // read for this check.
            if (name.rfind("maz_", 0) == 0 && entry.path().extension() == ".sb" && name != "maz_modifications.sb" &&
                name != "maz_swatch.sb")
                files.push_back("data/" + name);
        }
        std::sort(files.begin(), files.end());
        // The group names from every file. Unlike DrawnBaseModels, this check asks only that a
        // group exists, not that its models are published.
        std::set<std::string> meshGroups;
        std::map<std::string, std::string> baseModels; // base model -> the file of its first part
        // The base models for which the special outfit has been found in any of the files.
        std::set<std::string> naked;
        std::vector<std::tuple<std::string, std::string, std::string>> records; // (file, base model, mesh group)
        for (const std::string& file : files) {
            auto database = OpenDatabase(file, kRuleAppearance);
            if (!database)
                continue;
            const qf::serialization::Object root = database->GetRoot();
            const qf::serialization::Array groups = root.GetArray("mesh_groups");
            for (int index = 0; index < groups.Size(); ++index)
                meshGroups.insert(groups.GetObject(index).GetSymbol("name").c_str());
            const qf::serialization::Array parts = root.GetArray("parts");
            // emplace keeps the first entry for a base model, so a missing outfit is reported
            // against the first file that has parts for it.
            for (int index = 0; index < parts.Size(); ++index)
                baseModels.emplace(parts.GetObject(index).GetSymbol("basemodel").c_str(), file);
            const qf::serialization::Array models = root.GetArray("basemodels");
            for (int index = 0; index < models.Size(); ++index) {
                const qf::serialization::Object model = models.GetObject(index);
                // Kept for later, because the mesh group may come from a file that has not been
                // read yet. The file is kept along so that the failure names the database with the
                // record.
                records.emplace_back(file, model.GetSymbol("name").c_str(), model.GetSymbol("mesh_group").c_str());
            }
            const qf::serialization::Array outfits = root.GetArray("outfits");
            for (int index = 0; index < outfits.Size(); ++index) {
                const qf::serialization::Object outfit = outfits.GetObject(index);
                const std::string baseModel = AppearanceBaseModel(outfit);
                const std::string id = outfit.GetSymbol("desc_id").c_str();
                // Both the id and the target description have to match. An outfit with only one of
                // them does not count as the special one.
                if (id == "naked" && std::string(outfit.GetSymbol("target_desc").c_str()) == "MAZDESC_NAKED")
                    naked.insert(baseModel);
                // The part fields matter only for outfits that the game may pick by itself. The
                // rest may leave parts out.
                if (!outfit.Get<bool>("random_pickable", false))
                    continue;
                for (const char* key : kPartKeys) {
                    // Only the written symbol "none" fails. Each such field gives its own failure,
                    // so one outfit can be reported several times.
                    if (std::string(outfit.GetSymbol(key).c_str()) == "none")
                        Fail(file, kRuleAppearance,
                             baseModel + "'s outfit " + id + " may be picked at random but leaves " + key + " \"none\"");
                }
            }
        }
        for (const auto& [baseModel, file] : baseModels) {
            if (!naked.count(baseModel))
                Fail(file, kRuleAppearance, baseModel + " has parts but no \"naked\" outfit");
        }
        for (const auto& [file, baseModel, group] : records) {
            if (!meshGroups.count(group))
                Fail(file, kRuleAppearance, "the base model " + baseModel + " names the mesh group " + group +
                                                ", which no appearance database holds");
        }
    }

    // ---- collections ----
    void CheckCollectibles()
    {
        // Collections are optional, so a tree without the database passes.
        if (!IsPublished(kLintCollectiblesPath))
            return;
        auto database = OpenDatabase(kLintCollectiblesPath, kRuleCollectibles);
        // Both databases are opened before either is tested, so that one run reports both if both
        // are missing.
        auto objects = OpenDatabase(kLintObjectsPath, kRuleCollectibles);
        if (!database || !objects)
            return;
        // Each object type's inventory picture.
        std::map<std::string, std::string> icons;
        const qf::serialization::Array types = objects->GetRoot().GetArray("object_types");
        for (int index = 0; index < types.Size(); ++index) {
            const qf::serialization::Object type = types.GetObject(index);
            icons[type.GetSymbol("typeid").c_str()] = Text(type, "inventory_icon_path");
        }
        // Read afresh from the layout database, so this check does not depend on CheckLayouts
        // having run.
        const std::set<std::string> layouts = ReadLayoutNames();
        const qf::serialization::Enum rewardTypes = database->GetEnum("RewardType");
        const qf::serialization::Array collections = database->GetRoot().GetArray("collections");
        for (int index = 0; index < collections.Size(); ++index) {
            const qf::serialization::Object collection = collections.GetObject(index);
            const std::string id = collection.GetSymbol("collectionid").c_str();
            const std::string label = id.empty() ? "collection " + std::to_string(index) : id;
            for (const char* key : kLintCollectionLayoutKeys) {
                const std::string layout = Text(collection, key);
                if (!layout.empty() && !layouts.count(layout))
                    Fail(kLintCollectiblesPath, kRuleCollectibles,
                         label + " names the layout \"" + layout + "\", which " + kLintLayoutsPath + " does not hold");
            }
            // The pictures of the collection, its items, its sets and their rewards all go into
            // this one list, because they have to be in the same pack. Empty entries may go in,
            // since CheckCollectionPictures skips them.
            std::vector<std::string> pictures = {Text(collection, "tab_icon"), Text(collection, "fb_share_icon")};
            CheckRewardGroups(label, collection, rewardTypes, pictures);
            const qf::serialization::Array items = collection.GetArray("hobby_items");
            for (int itemIndex = 0; itemIndex < items.Size(); ++itemIndex) {
                const qf::serialization::Object item = items.GetObject(itemIndex);
                const std::string itemId = item.GetSymbol("itemid").c_str();
                // A known item adds the inventory picture of its object type, and then its own
                // thumbnail in either case.
                const auto type = icons.find(itemId);
                if (type == icons.end())
                    Fail(kLintCollectiblesPath, kRuleCollectibles,
                         label + "'s item " + itemId + " is no object type of " + kLintObjectsPath);
                else
                    pictures.push_back(type->second);
                pictures.push_back(Text(item, "thumbnail"));
                // The items and the sets can have reward groups of their own, in the same form as
                // the collection. The helper is therefore called at all three levels, with a label
                // that tells them apart.
                CheckRewardGroups(itemId, item, rewardTypes, pictures);
            }
            const qf::serialization::Array sets = collection.GetArray("sets");
            for (int setIndex = 0; setIndex < sets.Size(); ++setIndex)
                CheckRewardGroups(sets.GetObject(setIndex).GetSymbol("set_id").c_str(), sets.GetObject(setIndex),
                                  rewardTypes, pictures);
            // Called last, when the list is complete, so the pack is loaded once for each
            // collection.
            CheckCollectionPictures(label, Text(collection, "texturepack"), pictures);
        }
    }

    // Each group pays an amount type at most once; the pictures its entries
    // show instead of their content's are gathered.
    void CheckRewardGroups(const std::string& owner, const qf::serialization::Object& object,
                           const qf::serialization::Enum& rewardTypes, std::vector<std::string>& pictures)
    {
        const qf::serialization::Array groups = object.GetArray("reward_groups");
        for (int index = 0; index < groups.Size(); ++index) {
            const qf::serialization::Object group = groups.GetObject(index);
            const qf::serialization::Array rewards = group.GetArray("rewards");
            // Starts empty for each group. The same amount type may therefore be paid by two
            // groups of one owner, but not twice inside one group.
            std::set<std::string> paid;
            for (int entry = 0; entry < rewards.Size(); ++entry) {
                const qf::serialization::Object reward = rewards.GetObject(entry);
                pictures.push_back(Text(reward, "thumbnail_override"));
                // The reward type is stored as a number and turned into its name through the
                // database's enum. Without a name, the type is empty and is not taken for an
                // amount.
                const char* name = rewardTypes.IsValid() ? rewardTypes.GetName(reward.Get<int32_t>("reward_type", 0))
                                                         : nullptr;
                const std::string type = name ? name : "";
                const bool amount = std::any_of(std::begin(kLintAmountRewards), std::end(kLintAmountRewards),
                                                [&type](const char* known) { return type == known; });
                // The type is inserted only if it is an amount. For the rewards XP, Unlock,
                // Unlock, XP the first XP goes in, the two Unlocks are passed over, and the second
                // XP fails.
                if (amount && !paid.insert(type).second)
                    Fail(kLintCollectiblesPath, kRuleCollectibles,
                         owner + "'s group " + group.GetSymbol("groupid").c_str() + " pays " + type + " twice");
            }
        }
    }

    // The pictures are images of the collection's pack, published below
    // "/published/".
    void CheckCollectionPictures(const std::string& label, const std::string& pack,
                                 const std::vector<std::string>& pictures)
    {
        const bool underPublished = pack.rfind(kLintPublishedPrefix, 0) == 0;
        const std::string relative = underPublished ? pack.substr(std::string(kLintPublishedPrefix).size()) : "";
        if (!underPublished || !IsPublished(relative)) {
            Fail(kLintCollectiblesPath, kRuleCollectibles,
                 label + " names the texture pack \"" + pack + "\", which is not published");
            // Without the pack, each picture would fail for the same reason, so the one failure
            // about the pack stands for them all.
            return;
        }
        const std::shared_ptr<qf::TexturePack> loaded = qf::TexturePack::Load(qf::CString(pack.c_str()));
        // Holds each picture once it has been looked at, found or not, so a name used by several
        // records gives one failure at most.
        std::set<std::string> reported;
        for (const std::string& picture : pictures) {
            if (picture.empty() || !reported.insert(picture).second)
                continue;
            // If the pack is published but cannot be loaded, each picture counts as missing. The
            // quiet flag is passed because a missing image is reported by the lint itself.
            if (!loaded || !loaded->GetImage(qf::CString(picture.c_str()), qf::TexturePack::kImageWarningsQuiet))
                Fail(kLintCollectiblesPath, kRuleCollectibles,
                     label + " shows the picture \"" + picture + "\", which " + pack + " does not hold");
        }
    }

    // The names of the published layouts.
    std::set<std::string> ReadLayoutNames() const
    {
        // A missing layout database gives the empty set and no failure here. The callers then
        // report each layout they look up.
        std::set<std::string> names;
        if (!IsPublished(kLintLayoutsPath))
            return names;
        qf::serialization::Database database(qf::CString((std::string("/published/") + kLintLayoutsPath).c_str()));
        const qf::serialization::Array layouts = database.GetRoot().GetArray("Layouts");
        for (int index = 0; index < layouts.Size(); ++index)
            names.insert(Text(layouts.GetObject(index), "name"));
        return names;
    }

    // A text field; empty when it is missing.
    static std::string Text(const qf::serialization::Object& object, const char* key)
    {
        // The reader may hand back a null pointer, and building a std::string from null is not
        // allowed, so null becomes the empty text.
        const char* text = object.Get(key, "");
        return text ? text : "";
    }

    // Whether a value stands as written: one that an override or an
    // argument fills in (a live event's "override_..." or "{0}") is known
    // only when it shows.
    static bool IsWrittenValue(const std::string& value)
    {
        // "reward_{0}" and "override_layout" are not taken as written, while "my_override" is,
        // because the second test looks only at the start. The empty text counts as written, so
        // callers that allow it have to test for it themselves.
        return value.find('{') == std::string::npos && value.rfind("override_", 0) != 0;
    }

    // A notice's layout and pack as written (a value an override or an
    // argument fills in is known only when the notice shows): the layout is
    // published, and so is the pack, below "/published/".
    void CheckEventNotice(const std::string& kind, const qf::serialization::Object& notice)
    {
        // CheckTimedEvents passes every object of its database with its struct name, so everything
        // that is not one of the two notice kinds leaves here.
        if (std::none_of(std::begin(kLintEventNoticeKinds), std::end(kLintEventNoticeKinds),
                         [&kind](const char* known) { return kind == known; }))
            return;
        // The list holds the notice's own layout, plus the fixed page layout for a paged reward.
        // An empty layout field is looked up too and is no name of a real layout.
        std::vector<std::string> layouts = {notice.Get<const char*>("layout", "")};
        if (kind == "PagedRewardNotification")
            layouts.push_back(kLintEventPageLayout);
        for (const std::string& layout : layouts)
            if (IsWrittenValue(layout) && !m_LayoutNames.count(layout))
                Fail(kLintTimedEventsPath, kRuleTimedEvents,
                     kind + " names the layout \"" + layout + "\", which " + kLintLayoutsPath + " does not hold");
        // Unlike the layout, the pack may be left out: an empty value ends the check without a
        // failure.
        const std::string pack = notice.Get<const char*>("texture_pack", "");
        if (pack.empty() || !IsWrittenValue(pack))
            return;
        const bool underPublished = pack.rfind(kLintPublishedPrefix, 0) == 0;
        if (!underPublished || !IsPublished(pack.substr(std::string(kLintPublishedPrefix).size())))
            Fail(kLintTimedEventsPath, kRuleTimedEvents,
                 kind + " names the texture pack \"" + pack + "\", which is not published");
    }

    // A missing field reads as 0 and fails its range, so year, month and day must all be written.
    // The day may be 1 to 31 whatever the month, so this is a test for completeness and not of the
    // calendar.
    static bool IsWholeDate(const qf::serialization::Object& date)
    {
        return date.IsValid() && date.Get<int32_t>("year", 0) > 0 && date.Get<int32_t>("month", 0) >= 1 &&
               date.Get<int32_t>("month", 0) <= 12 && date.Get<int32_t>("day", 0) >= 1 &&
               date.Get<int32_t>("day", 0) <= 31;
    }

    // Three rules on the same file: each key the game reads has a value, no divisor is 0, and the
    // ranged values lie within their bounds. An absent key is reported by the first rule and
    // passed over by the other two, so it gives one failure.
    void CheckTweaks()
    {
        auto database = OpenDatabase(kLintTweaksPath, kRuleTweakValue);
        if (!database)
            return;
        const qf::serialization::Object root = database->GetRoot();
        // Presence is tested with HasField and not through the value, because a key that is
        // written as 0 is a value too.
        for (const char* key : kLintTweakKeys)
            if (!root.HasField(key))
                Fail(kLintTweaksPath, kRuleTweakValue, std::string("no value for ") + key);
        for (const char* key : kLintTweakDivisors)
            if (root.HasField(key) && root.Get<double>(key, 0.0) == 0.0)
                Fail(kLintTweaksPath, kRuleTweakDivisor, std::string(key) + " is 0 and the game divides by it");
        for (const LintTweakRange& range : kLintTweakRanges) {
            if (!root.HasField(range.m_Key))
                continue;
            const double value = root.Get<double>(range.m_Key, 0.0);
            // Written as "not inside", so a value that is not a number fails too. The minimum
            // belongs to the range and the limit does not.
            if (!(value >= range.m_Minimum && value < range.m_Limit)) {
                std::ostringstream message;
                message << range.m_Key << " is " << value << ", outside [" << range.m_Minimum << ", "
                        << range.m_Limit << ")";
                Fail(kLintTweaksPath, kRuleTweakRange, message.str());
            }
        }
    }

    // Two separate rules: each pack of the interface folders has to hold an image, and the common
    // pack has to hold the glyphs.
    void CheckPacks()
    {
        for (const char* folder : kLintPackFolders) {
            std::error_code error;
            const fs::path root = fs::path(m_Published) / folder;
            // A folder that is not published is passed over, since there are no packs in it to
            // test.
            if (!fs::is_directory(root, error))
                continue;
            std::vector<std::string> packs;
            // The search goes down into subfolders. Each path is made relative to the published
            // folder, with forward slashes, so that it can be put after "/published/" to load the
            // pack and also name it in a failure.
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error))
                if (entry.is_regular_file() && entry.path().extension() == ".m3g")
                    packs.push_back(fs::relative(entry.path(), m_Published).generic_string());
            // The files come in no fixed order from the iterator. Sorted, they give the same
            // report each time.
            std::sort(packs.begin(), packs.end());
            for (const std::string& pack : packs) {
                const std::shared_ptr<qf::TexturePack> loaded =
                    qf::TexturePack::Load(qf::CString(("/published/" + pack).c_str()));
                if (!loaded || !loaded->IsValid())
                    Fail(pack, kRulePackImages, "holds no image");
            }
        }
        // This pack is tested by its own path and not through the list above, because its absence
        // is a failure even if the whole folder is missing.
        if (!IsPublished(kLintCommonPackPath)) {
            Fail(kLintCommonPackPath, kRuleGlyphs, "not published");
            return;
        }
        const std::shared_ptr<qf::TexturePack> common =
            qf::TexturePack::Load(qf::CString((std::string("/published/") + kLintCommonPackPath).c_str()));
        // A pack that does not load and one without the image give the same message. The image's
        // name is the reader's own constant, so the two cannot drift apart.
        if (!common || !common->GetImage(qf::TexturePack::kGlyphsImageName, qf::TexturePack::kImageWarningsQuiet))
            Fail(kLintCommonPackPath, kRuleGlyphs, std::string("has no image \"") +
                                                       qf::TexturePack::kGlyphsImageName + "\"");
    }

    // Looks for the file at any depth, by its exact name. The matches are collected and sorted
    // before they are reported, so the order does not depend on the file system.
    void CheckDeveloperFiles()
    {
        std::error_code error;
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_Published, error))
            if (entry.path().filename() == kLintDeveloperFile)
                found.push_back(fs::relative(entry.path(), m_Published).generic_string());
        std::sort(found.begin(), found.end());
        for (const std::string& file : found)
            Fail(file, kRuleDeveloperFile, "a developer's start-up file must not be published");
    }

    // Every sound symbol the code plays has an event in the event project, and
    // the files of every event and cue are published beside the project.
    void CheckSoundEvents()
    {
        std::vector<FilesContractRow> named;
        std::string error;
        if (!ReadFilesContract(m_Contracts + "/sounds.txt", named, error)) {
            Fail("sounds.txt", kRuleContract, error);
            return;
        }
        // The project is read from the disk straight into memory, since the reader takes the bytes
        // of a whole file and not a path in the VFS.
        const fs::path projectPath = fs::path(m_Published) / kLintSoundProjectPath;
        std::ifstream in(projectPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        qf::sound::kit::ProjectData project;
        // The stream iterators work on the buffer and leave the state of the stream alone, so a
        // false stream here means that the file could not be opened. It shares its message with a
        // file that opens but does not parse.
        if (!in || qf::sound::kit::ReadProjectFile(bytes.data(), bytes.size(), project) != qf::sound::kit::kOK) {
            Fail(kLintSoundProjectPath, kRuleSoundEvent, "is missing or does not read as an event project");
            return;
        }
        // The event paths are needed to look sounds up, the files to test what is published. As a
        // set, `files` names a sound file once even if many events share it.
        std::set<std::string> paths;
        std::set<std::string> files;
        for (const qf::sound::kit::ProjectEvent& event : project.m_Events) {
            paths.insert(event.m_Path);
            files.insert(event.m_Files.begin(), event.m_Files.end());
        }
        for (const qf::sound::kit::ProjectCue& cue : project.m_Cues)
            files.insert(cue.m_File);
        // A symbol's event: lower case, "_" becoming "/".
        auto eventPathOf = [](std::string path) {
            // For example "SOUND_UI_TAP" becomes "sound/ui/tap". The cast to unsigned char is
            // needed because std::tolower is not defined for negative values, which a plain char
            // may have.
            for (char& c : path)
                c = c == '_' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
            return path;
        };
        // The contract file serves as the list of names, one in each row. The message gives both
        // the symbol and the event path that was looked for.
        for (const FilesContractRow& row : named) {
            const std::string path = eventPathOf(row.m_Path);
            if (paths.count(path) == 0)
                Fail(kLintSoundProjectPath, kRuleSoundEvent,
                     row.m_Path + " is played by the code but has no event " + path);
        }
        // The voices, idle chat and ambience are played by the names their
        // tables give, which the code never spells out.
        for (const char* table : kLintSoundTablePaths) {
            auto database = OpenDatabase(table, kRuleSoundEvent);
            if (!database)
                continue;
            // Collected as a set, so a sound that a table names many times gives one failure for
            // that table.
            std::set<std::string> symbols;
            VisitDatabaseTexts(database->GetRoot(), "",
                               [&symbols](const std::string&, const std::string& text,
                                          qf::serialization::PrimitiveType type) {
                                   // Both the type and the prefix count: an ordinary text that
                                   // happens to begin with "SOUND_" is not taken for a sound.
                                   if (type == qf::serialization::TYPE_SYMBOL && text.rfind("SOUND_", 0) == 0)
                                       symbols.insert(text);
                               });
            for (const std::string& symbol : symbols) {
                const std::string path = eventPathOf(symbol);
                if (paths.count(path) == 0)
                    Fail(kLintSoundProjectPath, kRuleSoundEvent,
                         symbol + " is named by " + table + " but has no event " + path);
            }
        }
        // The names are resolved against the project's own folder. Each missing file gives one
        // failure, without saying which event uses it.
        for (const std::string& file : files) {
            std::error_code missing;
            if (!fs::is_regular_file(projectPath.parent_path() / file, missing))
                Fail(kLintSoundProjectPath, kRuleSoundEvent, "names " + file + ", which is not published");
        }
    }

    // `entity` and every entity below it, depth first.
    template <class Visit>
    static void WalkEntities(const std::shared_ptr<LayoutEntity>& entity, const Visit& visit)
    {
        // The entity is visited before its children. The cast below is valid only for a layout
        // root or a sub-layout, so every other type has to leave first.
        visit(*entity);
        if (entity->GetType() != BaseLayoutEntity::EntityLayoutRoot &&
            entity->GetType() != BaseLayoutEntity::EntitySubLayout)
            return;
        for (const std::shared_ptr<LayoutEntity>& child : static_cast<SubLayoutEntity&>(*entity).GetChildren())
            WalkEntities(child, visit);
    }

    // The first entity named `name` below `entity` (not `entity` itself).
    static std::shared_ptr<LayoutEntity> FindEntity(const std::shared_ptr<LayoutEntity>& entity, const std::string& name)
    {
        // Entities of other types have no children to search, and the cast below would be wrong
        // for them.
        if (entity->GetType() != BaseLayoutEntity::EntityLayoutRoot &&
            entity->GetType() != BaseLayoutEntity::EntitySubLayout)
            return nullptr;
        for (const std::shared_ptr<LayoutEntity>& child : static_cast<SubLayoutEntity&>(*entity).GetChildren()) {
            // A child's own name is tested before its subtree, and its subtree before the next
            // child. Given children X and B, where X holds another B, the inner B is found first.
            if (name == child->GetIdentifier().c_str())
                return child;
            if (std::shared_ptr<LayoutEntity> found = FindEntity(child, name))
                return found;
        }
        return nullptr;
    }

    // "text" asks for a text entity, "group" accepts any entity, and any other kind is taken as a
    // widget class, which only roots and sub-layouts have. CheckHelp uses the last form with
    // "UIButton".
    static bool IsKind(const LayoutEntity& entity, const std::string& kind)
    {
        if (kind == "text")
            return entity.GetType() == BaseLayoutEntity::EntityText;
        if (kind == "group")
            return true;
        return (entity.GetType() == BaseLayoutEntity::EntitySubLayout ||
                entity.GetType() == BaseLayoutEntity::EntityLayoutRoot) &&
               kind == static_cast<const SubLayoutEntity&>(entity).m_WidgetClass.c_str();
    }

    // A colour track keys fractions of its channel: a node keeps only the
    // low byte of the key times 255, so a key written as 0 to 255 wraps
    // round to some other colour.
    void CheckColourKeys(const std::string& file, const std::string& layout, const LayoutEntity& entity)
    {
        using Track = qf::scene2d_new::layouts::AnimationTrack;
        // Looks at the clips that the entity itself holds. Children are covered by the walk of the
        // caller, which passes each entity in turn.
        for (const auto& clip : entity.GetClips())
            for (const std::unique_ptr<Track>& track : clip->GetTracks()) {
                const Track::Target target = track->GetTarget();
                // The two groups of colour channels are tested as ranges from alpha to blue, so
                // this relies on the enumerators of each group standing next to each other. Tracks
                // with other targets may hold any number.
                if (!(target >= Track::TargetColorAlpha && target <= Track::TargetColorBlue) &&
                    !(target >= Track::TargetColor2Alpha && target <= Track::TargetColor2Blue))
                    continue;
                for (const Track::Keyframe& key : track->GetKeyframes())
                    if (key.m_Value < 0.0f || key.m_Value > 1.0f) {
                        Fail(file, kRuleLayoutColourKey,
                             "layout \"" + layout + "\": node " + entity.GetIdentifier().c_str() + " keys a colour at " +
                                 std::to_string(key.m_Value) + " in its clip " + clip->GetName().c_str() +
                                 ", outside 0 to 1");
                        // The first bad key is enough: the rest of this track is skipped, and the
                        // next track is still checked.
                        break;
                    }
            }
    }

    // Checks the layouts and also collects what later checks need: the layout names and the string
    // ids of the text entities. It therefore goes on after an unreadable contract, and ends early
    // only if the layout database itself cannot be opened.
    void CheckLayouts()
    {
        std::set<std::string> widgetClasses;
        std::string error;
        if (!ReadWidgetClasses(m_Contracts + "/widget_classes.txt", widgetClasses, error))
            Fail("widget_classes.txt", kRuleContract, error);
        std::vector<LayoutContract> contracts;
        if (!ReadLayoutsContract(m_Contracts + "/layouts.json", contracts, error))
            Fail("layouts.json", kRuleContract, error);

        auto database = OpenDatabase(kLintLayoutsPath, kRuleContractLayout);
        if (!database)
            return;
        std::vector<std::string> names;
        const qf::serialization::Array layouts = database->GetRoot().GetArray("Layouts");
        for (int index = 0; index < layouts.Size(); ++index) {
            const char* name = layouts.GetObject(index).Get("name", "");
            names.push_back(name != nullptr ? name : "");
        }
        // Filled before any layout is built, so a layout that is listed but cannot be built still
        // counts as a known name for the later checks.
        m_LayoutNames.insert(names.begin(), names.end());
        // The database above gives the names, and the cache builds the entities. Both read the
        // same file.
        LayoutCache cache;
        cache.LoadLayouts(qf::CString((std::string("/published/") + kLintLayoutsPath).c_str()), false);
        // The cache keeps a layout only while someone holds it: held here,
        // each is built once, for its own walk, for the layouts that use it
        // and for the contracts.
        std::vector<std::shared_ptr<SubLayoutEntity>> held;
        for (const std::string& name : names) {
            const std::shared_ptr<SubLayoutEntity> root = cache.GetLayoutData(qf::CString(name.c_str()));
            // A listed layout that gives no entity is passed over here. If a contract names it,
            // CheckContractLayout reports it as missing.
            if (!root)
                continue;
            held.push_back(root);
            WalkEntities(root, [&](const LayoutEntity& entity) {
                CheckColourKeys(kLintLayoutsPath, name, entity);
                if (entity.GetType() == BaseLayoutEntity::EntityText) {
                    // Each string id is kept with the set of layouts that use it. CheckLanguage
                    // later looks the id up in each language and names the first of these layouts
                    // in its failure.
                    const qf::Symbol id = static_cast<const TextEntity&>(entity).m_StringID;
                    if (id.c_str()[0] != '\0')
                        m_LayoutStrings[id.c_str()].insert(name);
                }
                if (entity.GetType() != BaseLayoutEntity::EntityLayoutRoot &&
                    entity.GetType() != BaseLayoutEntity::EntitySubLayout)
                    return;
                const std::string widgetClass = static_cast<const SubLayoutEntity&>(entity).m_WidgetClass.c_str();
                // An empty class is a plain group, and "Button" is accepted without being in the
                // contract. Any other class has to be in widget_classes.txt.
                if (!widgetClass.empty() && widgetClass != "Button" && !widgetClasses.count(widgetClass))
                    Fail(kLintLayoutsPath, kRuleWidgetClass,
                         "layout \"" + name + "\" names the unknown widget class \"" + widgetClass + "\"");
            });
        }
        // Done after the walk, while `held` still keeps the layouts alive, so the cache can hand
        // out the ones that are already built.
        for (const LayoutContract& contract : contracts)
            CheckContractLayout(cache, contract);
        // Comes last and gets the common contracts, because most rules for the phones' layouts are
        // those same contracts applied to another file.
        CheckPhoneLayouts(contracts);
    }

    // Phones read the common layouts with their own in place of those of
    // the same name, from the folder beside the published one: each
    // contract layout holds there, the phone's own by the phone's contract.
    // A tree without that folder has no phone layouts to check.
    void CheckPhoneLayouts(const std::vector<LayoutContract>& common)
    {
        fs::path published = fs::path(m_Published).lexically_normal();
        // A path that ends in a slash has an empty last part: for "out/published/" the first
        // parent is "out/published" and the next is "out". Without this step the phones' folder
        // would be looked for inside the published one.
        if (published.filename().empty())
            published = published.parent_path();
        const fs::path phone = published.parent_path() / kLintPhoneFolder;
        std::error_code error;
        if (!fs::is_regular_file(phone / kLintLayoutsPath, error))
            return;
        std::vector<LayoutContract> own;
        std::string message;
        if (!ReadLayoutsContract(m_Contracts + "/" + kLintPhoneLayoutsContract, own, message)) {
            Fail(kLintPhoneLayoutsContract, kRuleContract, message);
            return;
        }
        // Mounted at a point of its own, so the common tree stays readable under "/published" and
        // the two layout files cannot hide each other. The mount lasts until MountPublished next
        // clears the VFS.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(phone.string().c_str()),
                                 "/published_phone");
        LayoutCache cache;
        cache.LoadLayouts(qf::CString((std::string("/published_phone/") + kLintLayoutsPath).c_str()), false);
        const std::string file = std::string(kLintPhoneFolder) + "/" + kLintLayoutsPath;
        // The cache is asked for layouts by name, so the names are read from the database
        // directly, as CheckLayouts does.
        qf::serialization::Database database(
            qf::CString((std::string("/published_phone/") + kLintLayoutsPath).c_str()));
        const qf::serialization::Array layouts = database.GetRoot().GetArray("Layouts");
        // Keeps the layouts alive until the contracts below have been checked, so that each is
        // built once.
        std::vector<std::shared_ptr<SubLayoutEntity>> held;
        for (int index = 0; index < layouts.Size(); ++index) {
            const char* name = layouts.GetObject(index).Get("name", "");
            const std::shared_ptr<SubLayoutEntity> root = cache.GetLayoutData(qf::CString(name ? name : ""));
            if (!root)
                continue;
            held.push_back(root);
            // Only the colour keys are tested in this walk. String ids and widget classes are
            // gathered and checked for the common layouts alone.
            WalkEntities(root, [&](const LayoutEntity& entity) { CheckColourKeys(file, name, entity); });
        }
        // The names with a phone contract. For these the common contract is skipped, and the
        // second loop below applies the phone's own one, so a layout is never held to both.
        std::set<std::string> replaced;
        for (const LayoutContract& contract : own)
            replaced.insert(contract.m_Name);
        for (const LayoutContract& contract : common)
            if (!replaced.count(contract.m_Name))
                CheckContractLayout(cache, contract, file);
        for (const LayoutContract& contract : own)
            CheckContractLayout(cache, contract, file);
    }

    // `file` names the layout database in the failures.
    void CheckContractLayout(LayoutCache& cache, const LayoutContract& contract,
                             const std::string& file = kLintLayoutsPath)
    {
        // The root is held through the whole check. The nodes, the root's clips and the clips of
        // single nodes are then tested one after another, each giving its own failure, so one run
        // shows all that a layout lacks.
        const std::shared_ptr<SubLayoutEntity> root = cache.GetLayoutData(qf::CString(contract.m_Name.c_str()));
        if (!root) {
            Fail(file, kRuleContractLayout, "layout \"" + contract.m_Name + "\" is missing");
            return;
        }
        for (const LayoutContract::Node& node : contract.m_Nodes) {
            // A node that is missing is reported once, and its kind is tested only if it was
            // found.
            const std::shared_ptr<LayoutEntity> entity = FindPath(root, node.m_Path);
            if (!entity)
                Fail(file, kRuleContractLayout,
                     "layout \"" + contract.m_Name + "\" has no node " + node.m_Path);
            else if (!IsKind(*entity, node.m_Kind))
                Fail(file, kRuleContractLayout,
                     "layout \"" + contract.m_Name + "\": node " + node.m_Path + " is not " + node.m_Kind);
        }
        for (const std::string& clip : contract.m_Clips) {
            // These are the clips known at the root of the layout. Clips that belong to a certain
            // node are in m_NodeClips and are tested below.
            const std::vector<LayoutEntity::AnimationClipInfo>& clips = root->GetChildClips();
            if (std::none_of(clips.begin(), clips.end(), [&](const LayoutEntity::AnimationClipInfo& info) {
                    return clip == info.m_Name.c_str();
                }))
                Fail(file, kRuleContractLayout,
                     "layout \"" + contract.m_Name + "\" has no clip " + clip);
        }
        for (const auto& [path, clip] : contract.m_NodeClips) {
            const std::shared_ptr<LayoutEntity> entity = FindPath(root, path);
            // A missing node and a node without the clip get the same message, since the code
            // needs both together.
            if (!entity || entity->GetChildAnimationClip(qf::Symbol(clip.c_str())) == nullptr)
                Fail(file, kRuleContractLayout,
                     "layout \"" + contract.m_Name + "\": node " + path + " has no clip " + clip);
        }
    }

    // The entity at a path of node names ('A/B' is B inside A); null when
    // a name on the way is missing.
    static std::shared_ptr<LayoutEntity> FindPath(const std::shared_ptr<LayoutEntity>& root, const std::string& path)
    {
        // For "A/B" the first round takes "A" from position 0 and moves to 2. The second takes "B"
        // up to the end of the text at 3 and moves to 4, which ends the loop. Each name is
        // searched at any depth below the entity before it, so a path may leave out levels in
        // between.
        std::shared_ptr<LayoutEntity> entity = root;
        size_t start = 0;
        while (entity && start <= path.size()) {
            // find gives npos for the last name, which min turns into the length of the path.
            const size_t end = std::min(path.find('/', start), path.size());
            entity = FindEntity(entity, path.substr(start, end - start));
            start = end + 1;
        }
        return entity;
    }

    // Adds the four times of each highlight block and asks for a sum above 0. Single times may be
    // 0: 0.2 + 0 + 0.3 + 0 gives 0.5 and passes. A missing key counts as 0, so a block without any
    // of its keys fails.
    void CheckHighlights()
    {
        auto database = OpenDatabase(kLintTweaksPath, kRuleHighlightCycle);
        if (!database)
            return;
        const qf::serialization::Object root = database->GetRoot();
        for (const char* block : kLintHighlightBlocks) {
            double cycle = 0.0;
            for (const char* time : kLintHighlightTimes)
                cycle += root.Get<double>((std::string("HIGHLIGHT_") + block + "_" + time).c_str(), 0.0);
            // The negated form also catches a sum that is not a number.
            if (!(cycle > 0.0))
                Fail(kLintTweaksPath, kRuleHighlightCycle,
                     std::string("the highlight block HIGHLIGHT_") + block + " has no positive cycle");
        }
    }

    // One object type as the lint needs it.
    struct LintType {
        // The id of the type this one inherits from, empty at the top. Chain follows it.
        std::string m_Supertype;
        // An abstract type is a base for others and is never made itself, so the checks skip it
        // but still walk through it.
        bool m_Abstract = false;
        // Filled in by CheckModels only, as are the two sizes. ReadTypes leaves all three at their
        // defaults.
        std::string m_Mesh;
        // In tiles. A value of -1 means that the record does not say, and CheckExtent then takes
        // the nearest supertype that does.
        int m_Width = -1;
        int m_Height = -1;
    };

    // Every object type's supertype and abstractness by its id; `each` also
    // sees every record with its id, in database order.
    template <typename Each>
    std::map<std::string, LintType> ReadTypes(qf::serialization::Database& objects, Each&& each) const
    {
        // A map by id, so for an id that comes twice the later record stays. `each` is still
        // called for both, in order, after the entry has been set. Callers use it to gather
        // further fields in the same pass.
        std::map<std::string, LintType> types;
        const qf::serialization::Array records = objects.GetRoot().GetArray("object_types");
        for (int index = 0; index < records.Size(); ++index) {
            const qf::serialization::Object record = records.GetObject(index);
            const std::string id = record.GetSymbol("typeid").c_str();
            types[id].m_Supertype = record.GetSymbol("supertype").c_str();
            types[id].m_Abstract = record.Get<bool>("abstract", false);
            each(id, record);
        }
        return types;
    }

    // The type and its supertypes, the type first; a loop ends the chain.
    std::vector<std::string> Chain(const std::map<std::string, LintType>& types, const std::string& id) const
    {
        std::vector<std::string> chain;
        // Stops at an empty id, at one the map does not hold, or at one already in the chain. With
        // A under B and B under A, the chain from A is A, B. An unknown id gives an empty chain,
        // so callers may pass any id.
        for (std::string at = id; !at.empty() && types.count(at) &&
                                  std::find(chain.begin(), chain.end(), at) == chain.end();
             at = types.at(at).m_Supertype)
            chain.push_back(at);
        return chain;
    }

    // ---- build mode's catalogue ----
    // The names of the set bits of `bits` in the database's enum `name`.
    static std::set<std::string> BitNames(qf::serialization::Database& database, const char* name, int32_t bits)
    {
        std::set<std::string> names;
        const qf::serialization::Enum values = database.GetEnum(name);
        // Bit n stands for the enum's n-th name: the value 5 has bits 0 and 2 set and gives those
        // two names. Bits without a name are left out, and an enum the database lacks gives the
        // empty set.
        for (int bit = 0; bit < 32 && values.IsValid(); ++bit) {
            const char* text = values.GetName(bit);
            // Converted to unsigned first, so that bit 31, the sign of the stored number, is
            // treated like the others.
            if ((uint32_t(bits) >> bit & 1u) != 0 && text && *text)
                names.insert(text);
        }
        return names;
    }

    // Joins two bit fields into one set of names. Each database has enums of its own, so
    // categories from the object, catalogue and modification databases are compared by name, never
    // by their bits.
    static std::set<std::string> CategoryNames(qf::serialization::Database& database,
                                               const qf::serialization::Object& record, const char* low,
                                               const char* high)
    {
        std::set<std::string> names = BitNames(database, "BuyCategory", record.Get<int32_t>(low, 0));
        const std::set<std::string> more = BitNames(database, "BuyCategoryExt", record.Get<int32_t>(high, 0));
        names.insert(more.begin(), more.end());
        return names;
    }

    // The object types the catalogue lists (not abstract, BuildSelectable)
    // with their category names, inherited as the object factory inherits
    // them and changed by the published modifications; in database order.
    std::vector<std::pair<std::string, std::set<std::string>>> OfferedTypes(qf::serialization::Database& objects)
    {
        // One record as written. The categories and flags are inherited further down, when all the
        // records are known.
        struct Entry {
            std::string m_Supertype;
            std::set<std::string> m_Categories;
            int32_t m_Flags = 0;
            bool m_Abstract = false;
        };
        std::vector<std::string> order;
        std::map<std::string, Entry> entries;
        const qf::serialization::Array records = objects.GetRoot().GetArray("object_types");
        for (int index = 0; index < records.Size(); ++index) {
            const qf::serialization::Object record = records.GetObject(index);
            Entry entry{record.GetSymbol("supertype").c_str(),
                        CategoryNames(objects, record, "buy_category", "buy_category_ext"),
                        record.Get<int32_t>("flags", 0), record.Get<bool>("abstract", false)};
            const std::string id = record.GetSymbol("typeid").c_str();
            // The first record of an id counts here, and repeats are ignored. The order list holds
            // each id once.
            if (entries.emplace(id, entry).second)
                order.push_back(id);
        }
        const int32_t selectable = objects.GetEnum("ObjectFlags").GetBitValue("BuildSelectable");
        // The result of the inheritance for the offered types alone. The modifications below
        // change this map, not the records, so a change to a supertype does not reach the types
        // under it.
        std::map<std::string, std::set<std::string>> categories;
        std::vector<std::string> offered;
        for (const std::string& id : order) {
            if (entries[id].m_Abstract)
                continue;
            std::set<std::string> names;
            int32_t flags = 0;
            std::string at = id;
            // At most one step per type, so a loop in the data ends.
            for (size_t step = 0; step <= order.size() && entries.count(at); ++step) {
                const Entry& link = entries[at];
                if (names.empty())
                    names = link.m_Categories;
                if (flags == 0)
                    flags = link.m_Flags;
                at = link.m_Supertype;
            }
            // Only here is it decided whether the catalogue lists the type, because the flag may
            // have come from a supertype.
            if ((flags & selectable) != 0) {
                categories[id] = names;
                offered.push_back(id);
            }
        }
        // The file is optional, and one that does not load is treated like an empty list.
        if (IsPublished(kLintObjectChangesPath)) {
            qf::serialization::Database changes(qf::CString((std::string("/published/") + kLintObjectChangesPath).c_str()));
            const qf::serialization::Array list =
                changes.IsValid() ? changes.GetRoot().GetArray("modifications") : qf::serialization::Array();
            for (int index = 0; index < list.Size(); ++index) {
                const qf::serialization::Object change = list.GetObject(index);
                // A change for a type that is not offered, or that does not exist, has no effect.
                const auto found = categories.find(change.GetSymbol("typeid").c_str());
                if (found == categories.end())
                    continue;
                // Additions come before removals, so a category that one change both adds and
                // removes ends up removed.
                for (const std::string& name : CategoryNames(changes, change, "buy_category_add", "buy_category_add_ext"))
                    found->second.insert(name);
                for (const std::string& name :
                     CategoryNames(changes, change, "buy_category_remove", "buy_category_remove_ext"))
                    found->second.erase(name);
            }
        }
        std::vector<std::pair<std::string, std::set<std::string>>> result;
        // Built from the ordered list and not from the map, which would give the types in the
        // order of their ids.
        for (const std::string& id : offered)
            result.emplace_back(id, categories[id]);
        return result;
    }

    // Each tab's pack holds a picture of every item the tab lists (object
    // types by their id, surfaces by their thumbnail); the orders and the
    // display tags name existing items; every surface's texture is
    // published.
    void CheckCatalogue()
    {
        // All three are opened before any is tested, so one run reports each that is missing.
        auto catalogue = OpenDatabase(kLintCataloguePath, kRuleCatalogueItem);
        auto objects = OpenDatabase(kLintObjectsPath, kRuleCatalogueItem);
        auto surfaces = OpenDatabase(kLintSurfacesPath, kRuleSurfaceTexture);
        if (!catalogue || !objects || !surfaces)
            return;
        // What the tabs show. The set of ids below is wider: it also holds abstract and unlisted
        // types, which the orderings and display types may name.
        const std::vector<std::pair<std::string, std::set<std::string>>> offered = OfferedTypes(*objects);
        std::set<std::string> typeIds;
        const qf::serialization::Array records = objects->GetRoot().GetArray("object_types");
        for (int index = 0; index < records.Size(); ++index)
            typeIds.insert(records.GetObject(index).GetSymbol("typeid").c_str());

        struct LintSurface {
            std::string m_Id;
            std::string m_Type;
            std::string m_Thumbnail;
        };
        std::vector<LintSurface> surfaceList;
        std::set<std::string> surfaceIds;
        const qf::serialization::Array surfaceRecords = surfaces->GetRoot().GetArray("surfaces");
        const qf::serialization::Enum surfaceTypes = surfaces->GetEnum("SurfaceType");
        for (int index = 0; index < surfaceRecords.Size(); ++index) {
            const qf::serialization::Object record = surfaceRecords.GetObject(index);
            const std::string id = record.GetSymbol("surfaceid").c_str();
            // The id is noted before abstract surfaces are skipped, so a display type may name an
            // abstract one. Only concrete surfaces go into the list that the tabs use.
            surfaceIds.insert(id);
            if (record.Get<bool>("abstract", false))
                continue;
            const char* type = surfaceTypes.IsValid() ? surfaceTypes.GetName(record.Get<int32_t>("type", 0)) : "";
            surfaceList.push_back({id, type ? type : "", record.Get("thumbnail", "")});
            const std::string texture = record.Get("texture", "");
            // The name in the record is only the middle of the path: "wood" stands for
            // "textures/texture_wood.m3g". A surface may leave its texture empty.
            if (!texture.empty() && !IsPublished(kLintSurfaceTexturePrefix + texture + ".m3g"))
                Fail(kLintSurfacesPath, kRuleSurfaceTexture,
                     id + "'s texture " + kLintSurfaceTexturePrefix + texture + ".m3g is not published");
        }

        // A named pair, not a structured binding: clang (the fuzz build) cannot
        // capture a binding in a lambda.
        for (const auto& wanted : kLintNewRoomSurfaces) {
            const char* id = wanted.first;
            const char* type = wanted.second;
            // The surface must be in the list of concrete ones and have the right type, so an
            // abstract surface or one of another type fails like a missing one.
            if (std::none_of(surfaceList.begin(), surfaceList.end(),
                             [&](const LintSurface& surface) { return surface.m_Id == id && surface.m_Type == type; }))
                Fail(kLintSurfacesPath, kRuleRoomSurface,
                     std::string("new rooms are built with ") + id + ", which is no concrete " + type + " surface");
        }

        // Each pack is loaded once, however many tabs use it. One that is not published is kept as
        // null, which makes each of its pictures count as missing.
        std::map<std::string, std::shared_ptr<qf::TexturePack>> packs;
        std::set<std::string> reported;
        for (const char* list : kLintCatalogueTabLists) {
            const qf::serialization::Array tabs = catalogue->GetRoot().GetArray(list);
            for (int index = 0; index < tabs.Size(); ++index) {
                const qf::serialization::Object tab = tabs.GetObject(index);
                const std::set<std::string> tabCategories = CategoryNames(*catalogue, tab, "category", "category_ext");
                std::vector<std::string> pictures;
                // One common category puts the item on the tab. Its picture in the pack has the
                // object type's id as its name.
                for (const auto& [id, categories] : offered)
                    if (std::any_of(categories.begin(), categories.end(),
                                    [&](const std::string& name) { return tabCategories.count(name) != 0; }))
                        pictures.push_back(id);
                for (const auto& [category, type] : kLintSurfaceTabs)
                    if (tabCategories.count(category) != 0)
                        for (const LintSurface& surface : surfaceList)
                            if (surface.m_Type == type)
                                pictures.push_back(surface.m_Thumbnail.empty() ? surface.m_Id + " (no thumbnail)"
                                                                               : surface.m_Thumbnail);
                // A tab that lists neither objects nor surfaces needs no pictures, so its pack is
                // not looked at.
                if (pictures.empty())
                    continue;
                const std::string title = tab.GetSymbol("title").c_str();
                // The field is put straight after "objects", so its text has to bring any
                // separator: "_a" gives "texturepacks_thumbnails/objects_a.m3g", and an empty
                // field gives "objects.m3g".
                const std::string pack = kLintThumbnailPackPrefix + std::string(tab.Get("thumbnails", "")) + ".m3g";
                if (!packs.count(pack))
                    packs[pack] = IsPublished(pack) ? qf::TexturePack::Load(qf::CString(("/published/" + pack).c_str()))
                                                    : nullptr;
                const std::shared_ptr<qf::TexturePack>& loaded = packs[pack];
                for (const std::string& picture : pictures) {
                    const bool held = loaded && loaded->IsValid() &&
                                      loaded->GetImage(qf::CString(picture.c_str()), qf::TexturePack::kImageWarningsQuiet);
                    // One line per pack and picture, though both device kinds list the tab.
                    if (!held && reported.insert(pack + " " + picture).second)
                        Fail(pack, kRuleCatalogueThumbnail,
                             "the tab " + title + " lists " + picture + " but the pack has no picture of it");
                }
            }
        }

        CheckPhoneInventoryButton(*catalogue);

        const qf::serialization::Array orderings = catalogue->GetRoot().GetArray("ordering");
        for (int index = 0; index < orderings.Size(); ++index) {
            const qf::serialization::Array items = orderings.GetObject(index).GetArray("items");
            for (int item = 0; item < items.Size(); ++item) {
                // The items are plain symbols here and not objects, so they are read by position.
                // An ordering may name object types only, not surfaces.
                const std::string id = items.Get<qf::Symbol>(item, qf::Symbol()).c_str();
                if (!typeIds.count(id))
                    Fail(kLintCataloguePath, kRuleCatalogueItem, "an ordering names " + id + ", which is no object type");
            }
        }
        const qf::serialization::Array displays = catalogue->GetRoot().GetArray("display_types");
        for (int index = 0; index < displays.Size(); ++index) {
            const qf::serialization::Object display = displays.GetObject(index);
            const qf::serialization::Array items = display.GetArray("items");
            for (int item = 0; item < items.Size(); ++item) {
                const std::string id = items.Get<qf::Symbol>(item, qf::Symbol()).c_str();
                // A display type may tag both kinds of item, so the id has to be in one of the two
                // sets.
                if (!typeIds.count(id) && !surfaceIds.count(id))
                    Fail(kLintCataloguePath, kRuleCatalogueItem,
                         std::string("the display type ") + display.GetSymbol("display_type_id").c_str() + " names " +
                             id + ", which is no object type or surface");
            }
        }
    }

    // The phone's category panel never makes a button of a tab of the
    // Inventory kind, so the inventory is reached only through a tab that
    // lists the Inventory category under another kind.
    void CheckPhoneInventoryButton(qf::serialization::Database& catalogue)
    {
        // One tab that lists the inventory and has another kind is enough, and the check ends
        // there. The failure needs at least one such tab to exist: a phone list that never
        // mentions the inventory passes.
        const qf::serialization::Array tabs = catalogue.GetRoot().GetArray(kLintPhoneTabList);
        bool listsInventory = false;
        for (int index = 0; index < tabs.Size(); ++index) {
            const qf::serialization::Object tab = tabs.GetObject(index);
            if (CategoryNames(catalogue, tab, "category", "category_ext").count("Inventory") == 0)
                continue;
            listsInventory = true;
            // The whole set of kinds is compared. A tab with "Inventory" and a second kind, or
            // with no kind, differs from the set of one and counts as a button that can be
            // reached.
            if (BitNames(catalogue, "BuildModeCategory", tab.Get<int32_t>("build_category", 0)) !=
                std::set<std::string>{"Inventory"})
                return;
        }
        if (listsInventory)
            Fail(kLintCataloguePath, kRuleCatalogueInventory,
                 std::string("every tab of ") + kLintPhoneTabList +
                     " that lists the Inventory category is of the Inventory kind, which the phone never shows "
                     "as a button: the phone cannot open the inventory");
    }

    // Follows each concrete object type with a mesh of its own to its model: the file is
    // published, reads as a model and has animation data if it has clips. The model then has to
    // hold the nodes and clips that the contract asks of its kind, fit its footprint, and keep
    // named nodes out of numbered ones.
    void CheckModels()
    {
        std::vector<ModelContract> contracts;
        std::string error;
        // The failure does not end the check. The tests for publishing, size and user ids need no
        // contract and still run.
        if (!ReadModelsContract(m_Contracts + "/models.json", contracts, error))
            Fail("models.json", kRuleContract, error);
        auto database = OpenDatabase(kLintObjectsPath, kRuleModelPublished);
        if (!database)
            return;
        // Filled here and not by ReadTypes, because the mesh and the footprint are needed as well.
        // All types have to be read before the first chain is followed.
        std::map<std::string, LintType> types;
        const qf::serialization::Array records = database->GetRoot().GetArray("object_types");
        for (int index = 0; index < records.Size(); ++index) {
            const qf::serialization::Object record = records.GetObject(index);
            LintType type;
            type.m_Supertype = record.GetSymbol("supertype").c_str();
            type.m_Abstract = record.Get<bool>("abstract", false);
            const char* mesh = record.Get("mesh", "");
            type.m_Mesh = mesh ? mesh : "";
            type.m_Width = record.Get<int32_t>("footprint_width", -1);
            type.m_Height = record.Get<int32_t>("footprint_height", -1);
            types[record.GetSymbol("typeid").c_str()] = type;
        }
        qf::m3g::ObjectCache cache;
        for (const auto& [id, type] : types) {
            // A type that inherits its mesh is not tested for it: the check follows meshes only
            // from the records that name them.
            if (type.m_Abstract || type.m_Mesh.empty())
                continue;
            const std::string model = std::string(kLintModelsFolder) + "/" + type.m_Mesh;
            if (!IsPublished(model)) {
                Fail(model, kRuleModelPublished, id + " names it as its mesh but it is not published");
                continue;
            }
            const qf::m3g::Object3DVector roots = cache.GetObjects(qf::CString(("/published/" + model).c_str()));
            // The first object of the file has to be a group. An empty file and one that starts
            // with anything else are both reported as no model.
            m3g::Group* root = roots.empty() ? nullptr : m3g::m3g_cast<m3g::Group>(roots.front().get());
            if (!root) {
                Fail(model, kRuleModelPublished, id + " names it as its mesh but it is no model");
                continue;
            }
            // Only the extension changes, so "models/a.m3g" has its data in "models/a.bin".
            const std::string animData = model.substr(0, model.rfind('.')) + ".bin";
            const std::shared_ptr<m3g::AnimationGroup::AnimationMap> clips =
                root->GetAnimationGroup() ? root->GetAnimationGroup()->GetAnimationMap() : nullptr;
            // A model without clips needs no data file.
            if (clips && !clips->empty() && !IsPublished(animData))
                Fail(animData, kRuleModelPublished, id + "'s model has clips but no animation data beside it");
            const std::vector<std::string> chain = Chain(types, id);
            for (const ModelContract& contract : contracts) {
                // A contract applies to the whole family of a kind, so it is looked for in the
                // chain of supertypes. A type may fall under several contracts.
                if (std::find(chain.begin(), chain.end(), contract.m_Kind) == chain.end())
                    continue;
                for (const std::string& node : contract.m_Nodes)
                    if (!FindNamed(root, node))
                        Fail(model, kRuleModelKind, id + " is a " + contract.m_Kind + " but its model has no node " + node);
                const std::vector<std::string> channels = ChannelNames(animData);
                for (const std::string& clip : contract.m_Clips) {
                    // The clip has to be in the model and also as a channel in its data. The
                    // second is tested only if the first holds, and each failure names the file
                    // that lacks it.
                    if (!root->HasAnimation(qf::Symbol(clip.c_str())))
                        Fail(model, kRuleModelKind, id + " is a " + contract.m_Kind + " but its model has no clip " + clip);
                    else if (std::find(channels.begin(), channels.end(), clip) == channels.end())
                        Fail(animData, kRuleModelKind, id + " is a " + contract.m_Kind + " but the animation data has no channel " + clip);
                }
            }
            CheckExtent(model, id, types, *root);
            CheckUserIds(model, *root, false);
        }
    }

    // Depth first, and the node itself counts. A skinned mesh is searched through its skeleton
    // alone, which may be null, and the test at the top takes care of that.
    static m3g::Node* FindNamed(m3g::Node* node, const std::string& name)
    {
        if (!node)
            return nullptr;
        if (name == node->GetName().c_str())
            return node;
        if (m3g::SkinnedMesh* skin = m3g::m3g_cast<m3g::SkinnedMesh>(node))
            return FindNamed(skin->GetSkeleton(), name);
        m3g::Group* group = m3g::m3g_cast<m3g::Group>(node);
        for (int i = 0; group && i < group->GetChildCount(); ++i)
            if (m3g::Node* found = FindNamed(group->GetChild(i), name))
                return found;
        return nullptr;
    }

    // The box of the meshes below `node` in the root's space, shadows left out.
    static void MergeBounds(m3g::Node* node, const m3g::Transform& parent, float* low, float* high)
    {
        if (!node)
            return;
        const std::string name = node->GetName().c_str();
        // Returning here leaves out the node with everything below it, not only its own mesh.
        if (std::find(std::begin(kLintIgnoredForBounds), std::end(kLintIgnoredForBounds), name) !=
            std::end(kLintIgnoredForBounds))
            return;
        m3g::Transform transform(parent);
        m3g::Transform local;
        node->GetCompositeTransform(&local);
        // The parent's transform comes first and the node's own after it, so a point goes from the
        // node's space through each parent up to the root.
        transform.PostMultiply(&local);
        if (m3g::Mesh* mesh = m3g::m3g_cast<m3g::Mesh>(node)) {
            const m3g::VertexBuffer* buffer = mesh->GetVertexBuffer();
            // Set to a scale of 1 and no offset, then handed to GetPositions to be filled in. The
            // first value is the scale and the other three are the offsets along x, y and z.
            float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
            const m3g::VertexArray* positions = buffer ? buffer->GetPositions(scaleBias) : nullptr;
            // Only positions of three floats are measured. A mesh with another format adds nothing
            // to the box.
            if (positions && positions->GetComponentCount() == 3 && positions->GetComponentType() == m3g::VertexArray::FLOAT) {
                const int count = positions->GetVertexCount();
                std::vector<float> values(size_t(count) * 3);
                positions->Get(0, count, values.data());
                for (int v = 0; v < count; ++v) {
                    // The fourth value is 1, so that the transform's translation acts on the
                    // point.
                    float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                    for (int axis = 0; axis < 3; ++axis)
                        point[axis] = scaleBias[0] * values[size_t(v) * 3 + size_t(axis)] + scaleBias[1 + axis];
                    transform.TransformVector(point);
                    for (int axis = 0; axis < 3; ++axis) {
                        low[axis] = std::min(low[axis], point[axis]);
                        high[axis] = std::max(high[axis], point[axis]);
                    }
                }
            }
            // A mesh ends the descent, so the bones of a skinned one are not followed.
            return;
        }
        m3g::Group* group = m3g::m3g_cast<m3g::Group>(node);
        for (int i = 0; group && i < group->GetChildCount(); ++i)
            MergeBounds(group->GetChild(i), transform, low, high);
    }

    // Compares the model's box with the type's footprint along x and z. The height above the
    // ground, y, is not tested. A size that no type in the chain gives counts as 0 tiles.
    void CheckExtent(const std::string& model, const std::string& id, const std::map<std::string, LintType>& types,
                     m3g::Group& root)
    {
        // A size of -1 is the supertype's.
        int size[2] = {-1, -1};
        bool fitting = false;
        for (const std::string& at : Chain(types, id)) {
            // Width and height are taken apart from each other, each from the nearest type that
            // has it, so they may come from different supertypes.
            if (size[0] < 0)
                size[0] = types.at(at).m_Width;
            if (size[1] < 0)
                size[1] = types.at(at).m_Height;
            // A door or a window is known by its kind anywhere in the chain, so the loop has to
            // run to the end even if both sizes are found.
            fitting = fitting || at == "OBJECT_ABSTRACT_DOOR" || at == "OBJECT_ABSTRACT_WINDOW";
        }
        // The box starts inside out, so that the first point sets both ends. If no point was
        // measured, low stays above high, and the test below leaves without a failure.
        float low[3] = {INFINITY, INFINITY, INFINITY};
        float high[3] = {-INFINITY, -INFINITY, -INFINITY};
        const m3g::Transform identity;
        // Starts with the children and the identity, so the root's own transform plays no part and
        // the box is in the root's space.
        for (int i = 0; i < root.GetChildCount(); ++i)
            MergeBounds(root.GetChild(i), identity, low, high);
        if (!(low[0] <= high[0]))
            return;
        // Unturned, an object faces +z and its footprint lays the height along
        // x and the width along z (the footprint swaps the two at the facings
        // that leave the model unturned). A door or a window is thin: its
        // width runs across the wall, so its model only has to stay within it.
        const struct {
            const char* m_Axis;
            int m_Tiles;
            float m_Extent;
            bool m_AtMost;
        } axes[] = {{"x", size[1], high[0] - low[0], false}, {"z", size[0], high[2] - low[2], fitting}};
        for (const auto& axis : axes) {
            // A footprint of 2 tiles is 64 units. An ordinary object may differ by one tile either
            // way, so its model may measure from 32 to 96. A door one tile wide may be at most 32
            // deep. The added 0.01 allows for rounding in the vertex sums.
            const float footprint = float(std::max(axis.m_Tiles, 0)) * kLintTileUnits;
            const std::string extent = id + ": the " + axis.m_Axis + " extent " +
                                       std::to_string(int(std::lround(axis.m_Extent)));
            if (axis.m_AtMost) {
                if (axis.m_Extent > footprint + 0.01f)
                    Fail(model, kRuleModelExtent,
                         extent + " is deeper than the footprint's " + std::to_string(int(footprint)) +
                             " across the wall");
            } else if (std::fabs(axis.m_Extent - footprint) > kLintTileUnits + 0.01f) {
                Fail(model, kRuleModelExtent,
                     extent + " is more than a tile from the footprint's " + std::to_string(int(footprint)));
            }
        }
    }

    // A numbered node keeps its subtree from taking user ids from names, so a
    // named child under it would never be found.
    void CheckUserIds(const std::string& model, m3g::Node& node, bool numberedAbove)
    {
        // Only a node with a name is a failure, since an unnamed one has nothing to be found by.
        // The return gives one failure for the branch instead of one for each name in it.
        if (numberedAbove && !node.GetName().empty()) {
            Fail(model, kRuleModelUserId,
                 std::string("the node ") + node.GetName().c_str() + " lies under a node with a user id");
            return;
        }
        // Once a number has been seen, it holds for the whole subtree. The node's own number does
        // not count against its own name, because the test above looks only at the nodes over it.
        const bool numbered = numberedAbove || node.GetUserID() != 0;
        // The skeleton hangs on the skinned mesh and not among a group's children, so it needs a
        // step of its own. It may be null.
        if (m3g::SkinnedMesh* skin = m3g::m3g_cast<m3g::SkinnedMesh>(&node))
            if (skin->GetSkeleton())
                CheckUserIds(model, *skin->GetSkeleton(), numbered);
        m3g::Group* group = m3g::m3g_cast<m3g::Group>(&node);
        for (int i = 0; group && i < group->GetChildCount(); ++i)
            CheckUserIds(model, *group->GetChild(i), numbered);
    }

    // The people's models are the meshes of the appearance mesh groups: each
    // has its animation data with a channel for every clip, and no numbered
    // node hides a named one from the loader. What they can play is every
    // animation that an action, a phase timing or the posture table may
    // name.
    void CheckPeople()
    {
        auto groups = OpenDatabase(kLintMeshGroupsPath, kRuleModelPublished);
        if (!groups)
            return;
        // A clip is put in here only if its model's animation data also has the channel. One model
        // that can play it is enough for the whole set.
        std::set<std::string> playable;
        qf::m3g::ObjectCache cache;
        const qf::serialization::Array records = groups->GetRoot().GetArray("mesh_groups");
        for (int index = 0; index < records.Size(); ++index) {
            const qf::serialization::Array meshes = records.GetObject(index).GetArray("meshes");
            for (int each = 0; each < meshes.Size(); ++each) {
                const char* path = meshes.GetObject(each).Get("path", "");
                const std::string mesh = path ? path : "";
                const std::string model = std::string(kLintModelsFolder) + "/" + mesh;
                // The cache is asked only for published files. A missing file and one whose first
                // object is no group share one failure, which names the mesh group database.
                const qf::m3g::Object3DVector roots = IsPublished(model)
                                                          ? cache.GetObjects(qf::CString(("/published/" + model).c_str()))
                                                          : qf::m3g::Object3DVector();
                m3g::Group* root = roots.empty() ? nullptr : m3g::m3g_cast<m3g::Group>(roots.front().get());
                if (!root) {
                    Fail(model, kRuleModelPublished, "a mesh group of " + std::string(kLintMeshGroupsPath) +
                                                         " names it but it is no published model");
                    continue;
                }
                CheckUserIds(model, *root, false);
                const std::string animData = model.substr(0, model.rfind('.')) + ".bin";
                const std::shared_ptr<m3g::AnimationGroup::AnimationMap> clips =
                    root->GetAnimationGroup() ? root->GetAnimationGroup()->GetAnimationMap() : nullptr;
                // A model without clips adds nothing to the set and needs no data file.
                if (!clips || clips->empty())
                    continue;
                if (!IsPublished(animData)) {
                    Fail(animData, kRuleModelPublished, "the people's model " + mesh + " has clips but no animation data beside it");
                    continue;
                }
                const std::vector<std::string> channels = ChannelNames(animData);
                // The clip names are copied as texts into a sorted set, so the failures come in
                // the order of the names.
                std::set<std::string> names;
                for (const auto& [clip, animation] : *clips)
                    names.insert(clip.c_str());
                for (const std::string& clip : names) {
                    if (std::find(channels.begin(), channels.end(), clip) == channels.end())
                        Fail(animData, kRuleAnimData, "has no channel for the clip " + clip + " of " + mesh);
                    else
                        playable.insert(clip);
                }
            }
        }
        // Must come after the loop: the set is complete only when the models of all groups have
        // been read.
        CheckNamedAnimations(playable);
    }

    // Looks at one symbol field of one record. An empty field names no animation and passes.
    // `owner` tells in the message which action, timing or posture it was.
    void CheckNamedAnimation(const std::set<std::string>& playable, const char* file, const std::string& owner,
                             const qf::serialization::Object& record, const char* field)
    {
        const std::string anim = record.GetSymbol(field).c_str();
        if (!anim.empty() && !playable.count(anim))
            Fail(file, kRuleActionAnimation, owner + " names " + anim + ", which is no clip of the people's models");
    }

    void CheckNamedAnimations(const std::set<std::string>& playable)
    {
        // The three files are opened one after another in their own blocks, so one that is missing
        // is reported without keeping the others from being checked.
        if (auto actions = OpenDatabase(kLintActionsPath, kRuleActionAnimation)) {
            const qf::serialization::Array records = actions->GetRoot().GetArray("actions");
            for (int index = 0; index < records.Size(); ++index) {
                const qf::serialization::Object action = records.GetObject(index);
                const std::string id = action.GetSymbol("actionid").c_str();
                const qf::serialization::Array phases = action.GetArray("phases");
                for (int p = 0; p < phases.Size(); ++p) {
                    const qf::serialization::Object phase = phases.GetObject(p);
                    // A phase can name animations in its own field and in the list of variations
                    // inside "phase_extra". Both are checked under the id of the action.
                    CheckNamedAnimation(playable, kLintActionsPath, id, phase, "anim");
                    const qf::serialization::Array variations = phase.GetObject("phase_extra").GetArray("anim_variations");
                    for (int v = 0; v < variations.Size(); ++v)
                        for (const char* field : {"anim", "anim_synced"})
                            CheckNamedAnimation(playable, kLintActionsPath, id, variations.GetObject(v), field);
                }
                const qf::serialization::Array overrides = action.GetArray("loop_times");
                for (int o = 0; o < overrides.Size(); ++o)
                    CheckNamedAnimation(playable, kLintActionsPath, id, overrides.GetObject(o), "anim");
            }
        }
        if (auto timings = OpenDatabase(kLintPhaseTimingsPath, kRuleActionAnimation)) {
            const qf::serialization::Array records = timings->GetRoot().GetArray("phases");
            for (int index = 0; index < records.Size(); ++index) {
                const qf::serialization::Object timing = records.GetObject(index);
                // Timings of other types are passed over, whatever their "animation" field holds.
                if (std::string(timing.GetSymbol("type").c_str()) == "ANIMATION")
                    CheckNamedAnimation(playable, kLintPhaseTimingsPath, timing.GetSymbol("phaseid").c_str(), timing,
                                        "animation");
            }
        }
        // ---- postures: each posture's idle and the animation of each step
        // (a step's synchronised animation plays on the object, not on the
        // person) ----
        if (auto postures = OpenDatabase(kLintPosturesPath, kRuleActionAnimation)) {
            const qf::serialization::Array records = postures->GetRoot().GetArray("postures");
            for (int index = 0; index < records.Size(); ++index) {
                const qf::serialization::Object posture = records.GetObject(index);
                const std::string id = posture.GetSymbol("current_posture").c_str();
                CheckNamedAnimation(playable, kLintPosturesPath, id, posture, "idle");
                const qf::serialization::Array changes = posture.GetArray("posture_change");
                for (int c = 0; c < changes.Size(); ++c) {
                    const qf::serialization::Object change = changes.GetObject(c);
                    // The label joins the two postures, as in "A to B", since a step belongs to
                    // the change and has no id of its own.
                    const std::string owner = id + " to " + change.GetSymbol("posture").c_str();
                    const qf::serialization::Array steps = change.GetArray("anim_list");
                    for (int s = 0; s < steps.Size(); ++s)
                        CheckNamedAnimation(playable, kLintPosturesPath, owner, steps.GetObject(s), "anim");
                }
            }
        }
    }

    // The animation data's channel names, in file order (empty when it does not read).
    static std::vector<std::string> ChannelNames(const std::string& animData)
    {
        std::vector<std::string> names;
        // The data is nested: the root's children of type "model" hold children of type "channel",
        // whose "id" is the clip's name. The channels of all models in the file go into one list.
        const auto engine = qf::serialization_old::DeserializationEngine::Create(
            qf::IFFCodec::Load(qf::CString(("/published/" + animData).c_str())));
        if (!engine)
            return names;
        for (const auto& model : engine->GetRoot().GetStructArrayWithType(L"Children", L"model"))
            for (const auto& channel : model.GetStructArrayWithType(L"Children", L"channel"))
                names.push_back(qf::StringToCString(channel.GetString(L"id")).c_str());
        return names;
    }

    // Reads each ".bin" directly in the models folder, whether or not a model uses it. A file
    // needs at least one model, a frame rate above 0, and triggers that lie within the frames of
    // their channel.
    void CheckAnimData()
    {
        std::error_code error;
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(m_Published) / kLintModelsFolder, error))
            if (entry.is_regular_file() && entry.path().extension() == ".bin")
                files.push_back(std::string(kLintModelsFolder) + "/" + entry.path().filename().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            const auto engine = qf::serialization_old::DeserializationEngine::Create(
                qf::IFFCodec::Load(qf::CString(("/published/" + file).c_str())));
            const auto models = engine ? engine->GetRoot().GetStructArrayWithType(L"Children", L"model")
                                       : decltype(engine->GetRoot().GetStructArrayWithType(L"", L"")){};
            if (models.empty()) {
                Fail(file, kRuleAnimData, "does not read as animation data");
                continue;
            }
            for (const auto& model : models) {
                const float fps = model.GetFloat(L"fps");
                // The negated comparison also catches a rate that is not a number.
                if (!(fps > 0.0f))
                    Fail(file, kRuleAnimData, "fps " + std::to_string(fps) + " is not above 0");
                for (const auto& channel : model.GetStructArrayWithType(L"Children", L"channel")) {
                    const std::string id = qf::StringToCString(channel.GetString(L"id")).c_str();
                    const uint32_t first = channel.GetUnsignedInt(L"startframe");
                    const uint32_t last = channel.GetUnsignedInt(L"endframe");
                    for (const auto& trigger : channel.GetStructArrayWithType(L"Children", L"trigger")) {
                        const uint32_t frame = trigger.GetUnsignedShort(L"atframe");
                        // Both ends belong to the channel: with frames 10 to 40 a trigger at 40
                        // passes, and one at 41 fails.
                        if (frame < first || frame > last)
                            Fail(file, kRuleAnimData,
                                 "channel " + id + ": trigger " + qf::StringToCString(trigger.GetString(L"id")).c_str() +
                                     " at frame " + std::to_string(frame) + " lies outside frames " +
                                     std::to_string(first) + " to " + std::to_string(last));
                    }
                }
            }
        }
    }

    // Reads the contracts into members first, then collects the ids that the databases name, and
    // only then goes through the languages, so each language is held to the same lists. An
    // unreadable contract is reported, and the remaining lists are still checked.
    void CheckLanguages()
    {
        std::map<std::string, int> placeholders;
        std::string error;
        // Cleared because the contract reader is given the member itself to fill. The other lists
        // are emptied before they are filled, too.
        m_WithoutFirstPlaceholder.clear();
        if (!ReadStringsContract(m_Contracts + "/strings.json", placeholders, m_WithoutFirstPlaceholder, error))
            Fail("strings.json", kRuleContract, error);
        std::vector<FilesContractRow> shown;
        if (!ReadFilesContract(m_Contracts + "/code_strings.txt", shown, error))
            Fail("code_strings.txt", kRuleContract, error);
        m_CodeStrings.clear();
        for (const FilesContractRow& row : shown)
            m_CodeStrings.push_back(row.m_Path);
        std::vector<DataStringField> fields;
        if (!ReadDataStringsContract(m_Contracts + "/data_strings.txt", fields, error))
            Fail("data_strings.txt", kRuleContract, error);
        // Done once, before any language is mounted, because the ids come from the game's
        // databases and are the same for each language.
        CollectDataStrings(fields);
        m_OverlayKeys.clear();
        if (!ReadOverlayKeysContract(m_Contracts + "/kotan_keys.txt", m_OverlayKeys, error))
            Fail("kotan_keys.txt", kRuleContract, error);
        std::error_code fsError;
        const fs::path stringsRoot = fs::path(m_Published) / kLintStringsFolder;
        std::vector<std::string> languages;
        for (const fs::directory_entry& entry : fs::directory_iterator(stringsRoot, fsError))
            if (entry.is_directory())
                languages.push_back(entry.path().filename().string());
        std::sort(languages.begin(), languages.end());
        // Without this failure a tree with no languages would pass, because the loop below would
        // have nothing to check.
        if (languages.empty())
            Fail(kLintStringsFolder, kRulePlaceholders, "no language folder is published");
        for (const std::string& language : languages)
            CheckLanguage(language, placeholders);
        // The last language is still mounted over the tree at this point. The checks that run
        // later have to read the plain files again.
        MountPublished("");
    }

    // The string ids that the contract's fields hold in their databases, each
    // with the first database and field naming it. An empty value shows
    // nothing; a value that an override or an argument fills in (the live
    // events') is known only when shown.
    void CollectDataStrings(const std::vector<DataStringField>& fields)
    {
        MountPublished("");
        m_DataStrings.clear();
        // The fields are grouped by database so that each file is opened and walked once, however
        // many fields it has in the contract.
        std::map<std::string, std::set<std::string>> byDatabase;
        for (const DataStringField& row : fields)
            byDatabase[row.m_Database].insert(row.m_Field);
        for (const auto& entry : byDatabase) {
            // Named apart from the binding form: older compilers cannot capture a structured binding.
            const std::string& path = entry.first;
            const std::set<std::string>& names = entry.second;
            auto database = OpenDatabase(path, kRuleDataString);
            if (!database)
                continue;
            VisitDatabaseTexts(database->GetRoot(), "",
                               [&](const std::string& field, const std::string& text, qf::serialization::PrimitiveType) {
                                   // Fields are matched by name, at whatever depth of the database
                                   // they are met. emplace keeps the first place that names an id,
                                   // which is what the failure later reports.
                                   if (!text.empty() && names.count(field) && IsWrittenValue(text))
                                       m_DataStrings.emplace(text, path + "'s \"" + field + "\"");
                               });
        }
    }

    // Mounts the language and checks its tables as a whole: no id is defined twice, and each id
    // that the contracts, the layouts, the code or the databases ask for has a text. Failures are
    // reported against the language's folder, since a missing id belongs to no single table.
    void CheckLanguage(const std::string& language, const std::map<std::string, int>& placeholders)
    {
        MountPublished(language);
        const std::string folder = std::string(kLintStringsFolder) + "/" + language;
        // The folder on disk gives the list of tables, so only tables that this language has
        // itself are read. Sorting also fixes which table counts as the first to define an id.
        std::vector<std::string> tables;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(m_Published) / folder, error))
            if (entry.is_regular_file() && entry.path().extension() == ".sb")
                tables.push_back(entry.path().filename().string());
        std::sort(tables.begin(), tables.end());
        qf::StringTable strings;
        // Each id with the first table holding it, over all of the language's tables.
        std::map<std::string, std::string> defined;
        for (const std::string& table : tables) {
            // The language's folder is mounted at "/published", so the table is opened by its bare
            // name, without "strings" or the language.
            strings.AddDatabase(qf::CString(("/published/" + table).c_str()));
            // The table is opened a second time to see its raw records. The string table is asked
            // by id and gives one text, which would not show that an id is there twice.
            qf::serialization::Database database(qf::CString(("/published/" + table).c_str()));
            if (!database.IsValid())
                continue;
            VisitDatabaseTexts(database.GetRoot(), "",
                               [&](const std::string& field, const std::string& text, qf::serialization::PrimitiveType) {
                                   if (field != "stringid")
                                       return;
                                   const auto [at, added] = defined.emplace(text, table);
                                   // emplace leaves the first entry in place, so the message can
                                   // name both tables. They may be the same one if the id is
                                   // repeated inside it.
                                   if (!added)
                                       Fail(folder, kRuleStringUnique,
                                            text + " is defined twice (in " + at->second + " and " + table + ")");
                               });
        }
        for (const auto& [id, count] : placeholders) {
            qf::String text;
            if (!strings.GetStringIfExists(id.c_str(), text)) {
                Fail(folder, kRulePlaceholders, id + " is missing");
                // A missing text is one failure. Its placeholders are not counted as 0 on top of
                // that.
                continue;
            }
            const qf::CString narrow = qf::StringToCString(text);
            // The count is of different numbers, not of places: "{0} and {0}" has one. It must
            // match the contract exactly, so one too many fails like one too few.
            const int found = CountPlaceholders(std::string_view(narrow.data(), narrow.size()));
            if (found != count)
                Fail(folder, kRulePlaceholders,
                     id + " has " + std::to_string(found) + " placeholders, " + std::to_string(count) + " expected");
        }
        for (const std::string& id : m_WithoutFirstPlaceholder) {
            qf::String text;
            // An id that this language lacks has no text that could hold a placeholder, so it is
            // passed over here.
            if (!strings.GetStringIfExists(id.c_str(), text))
                continue;
            const qf::CString narrow = qf::StringToCString(text);
            const std::string_view view(narrow.data(), narrow.size());
            // Both forms are looked for, the plain "{0}" and the one with a format after a colon.
            // Other numbers are allowed in these texts.
            if (view.find("{0}") != std::string_view::npos || view.find("{0:") != std::string_view::npos)
                Fail(folder, kRuleUnfilledPlaceholder, id + " holds {0}, which its code fills with no value");
        }
        CheckStringPairs(folder, defined);
        for (const auto& [id, layouts] : m_LayoutStrings) {
            qf::String text;
            // The set of layouts is never empty, since an id comes into the map together with a
            // layout. The first by name stands for all of them.
            if (!strings.GetStringIfExists(id.c_str(), text))
                Fail(folder, kRuleLayoutString, id + " is missing (named by layout \"" + *layouts.begin() + "\")");
        }
        for (const std::string& id : m_CodeStrings) {
            qf::String text;
            if (!strings.GetStringIfExists(id.c_str(), text))
                Fail(folder, kRuleCodeString, id + " is missing (the code shows it)");
        }
        for (const auto& [id, namedBy] : m_DataStrings) {
            qf::String text;
            if (!strings.GetStringIfExists(id.c_str(), text))
                Fail(folder, kRuleDataString, id + " is missing (named by " + namedBy + ")");
        }
        CheckOverlayKeys(folder);
    }

    // Compares the overlay's table with the contract by position and not just by name, so the
    // order of the keys counts. Called while the language is mounted, which makes the path below
    // mean this language's own table.
    void CheckOverlayKeys(const std::string& folder)
    {
        // With no keys in the contract there is nothing to compare, and a language without the
        // table is not reported.
        if (m_OverlayKeys.empty())
            return;
        const std::string file = folder + "/" + kOverlayTable;
        qf::serialization::Database database(qf::CString(("/published/" + std::string(kOverlayTable)).c_str()));
        if (!database.IsValid()) {
            Fail(file, kRuleOverlayKeys, "the overlay's table is missing or damaged");
            return;
        }
        // Each "stringid" opens a new pair, and the "string" that follows fills the text of the
        // last one. This relies on the id being visited before its text. A text that comes before
        // any id is dropped.
        std::vector<std::pair<std::string, std::string>> pairs;
        VisitDatabaseTexts(database.GetRoot(), "",
                           [&](const std::string& field, const std::string& text, qf::serialization::PrimitiveType) {
                               if (field == "stringid")
                                   pairs.emplace_back(text, std::string());
                               else if (field == "string" && !pairs.empty())
                                   pairs.back().second = text;
                           });
        // Only the positions that both lists have can be compared. A difference in length is
        // reported after the loop.
        const size_t common = std::min(pairs.size(), m_OverlayKeys.size());
        for (size_t index = 0; index < common; ++index) {
            const OverlayKeyRow& key = m_OverlayKeys[index];
            if (pairs[index].first != key.m_Name) {
                Fail(file, kRuleOverlayKeys,
                     "key " + std::to_string(index) + " is " + pairs[index].first + ", " + key.m_Name + " expected");
                // One key that is added or left out shifts all that follow, so the first
                // difference ends the comparison instead of reporting each later key.
                return;
            }
            // The placeholders are searched for as literal texts, and each missing one is a
            // failure of its own. Extra ones are not looked for.
            for (const std::string& placeholder : key.m_Placeholders)
                if (pairs[index].second.find(placeholder) == std::string::npos)
                    Fail(file, kRuleOverlayKeys, key.m_Name + " lacks " + placeholder);
        }
        if (pairs.size() != m_OverlayKeys.size())
            Fail(file, kRuleOverlayKeys,
                 std::to_string(pairs.size()) + " keys, " + std::to_string(m_OverlayKeys.size()) + " expected");
    }

    // Tests the ids from code_strings.txt against the ids this language defines. "X_MULTIPLE"
    // needs "X_SINGLE", while "X_SINGLE" is content with either "X_MULTIPLE" or the plain "X". An
    // id with neither ending is passed over.
    void CheckStringPairs(const std::string& folder, const std::map<std::string, std::string>& defined)
    {
        static const std::string kSingle = "_SINGLE";
        static const std::string kMultiple = "_MULTIPLE";
        const auto endsWith = [](const std::string& id, const std::string& end) {
            // The id must be longer than the ending, so that something is left as the base. The
            // size test also keeps the subtraction from going below zero.
            return id.size() > end.size() && id.compare(id.size() - end.size(), end.size(), end) == 0;
        };
        // The texts the code chooses by a count; a data text may end so
        // without a partner (a single bed).
        for (const std::string& id : m_CodeStrings) {
            if (endsWith(id, kMultiple)) {
                const std::string base = id.substr(0, id.size() - kMultiple.size());
                if (!defined.count(base + kSingle))
                    Fail(folder, kRuleStringPair, id + " has no " + base + kSingle);
            } else if (endsWith(id, kSingle)) {
                const std::string base = id.substr(0, id.size() - kSingle.size());
                if (!defined.count(base + kMultiple) && !defined.count(base))
                    Fail(folder, kRuleStringPair, id + " has neither " + base + kMultiple + " nor " + base);
            }
        }
    }

    // The published folder on disk. IsPublished and the folder searches use it directly, while the
    // readers see it as "/published".
    std::string m_Published;
    // The folder of the contract files, which lies outside the VFS. The contract readers get their
    // paths from it directly.
    std::string m_Contracts;
    // Grows through Fail alone and is moved out at the end of Run.
    std::vector<LintFailure> m_Failures;
    // The string ids whose code fills no value for {0} (strings.json).
    std::set<std::string> m_WithoutFirstPlaceholder;
    // String ids that layouts name, each with the layouts naming it.
    std::map<std::string, std::set<std::string>> m_LayoutStrings;
    // String ids that the code shows (code_strings.txt).
    std::vector<std::string> m_CodeStrings;
    // String ids that the databases name in the fields of data_strings.txt,
    // each with the database and field that first names it.
    std::map<std::string, std::string> m_DataStrings;
    // The names of the published layouts.
    std::set<std::string> m_LayoutNames;
    // The social overlay's keys in key order (kotan_keys.txt).
    std::vector<OverlayKeyRow> m_OverlayKeys;
    // The table's bare name. It is opened through the language's mount, and the language's folder
    // is put before it only for the message.
    static constexpr const char* kOverlayTable = "kotan.sb";
};

} // namespace

// Counts how many different placeholders from {0} to {9} a text has. A bit for each digit makes
// repeats count once: "{0} of {1}, {0}" gives 2. The form with a format, "{0:x}", counts as well,
// but "{10}" does not, because a second digit stands where the brace or colon is expected.
int CountPlaceholders(std::string_view text)
{
    std::bitset<10> seen;
    // The sum is on the left because the size is unsigned: size() - 2 would wrap round for a text
    // shorter than two characters. As it stands, such a text is simply not searched.
    for (size_t index = 0; index + 2 < text.size(); ++index) {
        if (text[index] != '{' || text[index + 1] < '0' || text[index + 1] > '9')
            continue;
        if (text[index + 2] == '}' || text[index + 2] == ':')
            seen.set(size_t(text[index + 1] - '0'));
    }
    return int(seen.count());
}

// Each call makes a fresh LintRun, so nothing is carried over from one tree to the next. An empty
// `rules` runs everything. A name that no check lists selects no check, so a list of unknown names
// gives an empty result that looks like success; IsLintRule tells such names apart beforehand.
std::vector<LintFailure> LintPublishedTree(const std::string& publishedDir, const std::string& contractsDir,
                                           const std::vector<std::string>& rules)
{
    return LintRun(publishedDir, contractsDir).Run(rules);
}

// Makes the rule table known outside this file, where LintRun itself cannot be seen because of the
// unnamed namespace. It reads no files, so it can be asked before any run.
bool IsLintRule(const std::string& rule)
{
    return LintRun::IsRule(rule);
}

} // namespace zt::content
