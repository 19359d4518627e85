// Checks a published content tree against the contracts that code and content
// share: fixed paths, required records, string placeholders, the texts the
// databases name, widget classes, contract layouts, files that must never
// ship, the models object types name
// (their kind's nodes and clips, extent and user ids), the people's models
// (their animation data and user ids) and the animations that actions and
// phase timings name, animation data, the highlight blocks of the tuning
// values and build mode's catalogue (each tab's pictures, the items its
// orders and tags name, the surfaces' textures). Each failure names the
// file and the rule it breaks, so a failed build says what to mend where.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zt::content {

struct LintFailure {
    // The published or contract file the failure is about, as a path below
    // the folder the lint was given.
    std::string m_File;
    // The short name of the broken rule.
    std::string m_Rule;
    std::string m_Message;
};

// The rule names, as failures print them.
inline constexpr const char* kRulePublishedFile = "published-file";
inline constexpr const char* kRuleLoadingStrings = "location-loading-strings";
inline constexpr const char* kRulePackImages = "ui-pack-images";
inline constexpr const char* kRuleGlyphs = "glyphs-image";
inline constexpr const char* kRuleEmptyLot = "house-empty-lot";
inline constexpr const char* kRuleTweakValue = "tweak-value";
inline constexpr const char* kRuleTweakDivisor = "tweak-divisor";
inline constexpr const char* kRuleTweakRange = "tweak-range";
inline constexpr const char* kRulePlaceholders = "string-placeholders";
inline constexpr const char* kRuleLayoutString = "layout-string-id";
inline constexpr const char* kRuleCodeString = "code-string";
// Every string id that a database names in a field of data_strings.txt (an
// action's description, an object's name, a career's messages) is in every
// language: a missing one shows as an empty title or name.
inline constexpr const char* kRuleDataString = "data-string";
// A string id has one text in each language: of two entries the table keeps
// one and hides the other, which is how a merge that adds an id twice loses
// the text a screen was written for.
inline constexpr const char* kRuleStringUnique = "string-unique";
// A text whose code fills no value for {0} (the friends leaderboard's short
// message, whose {0} stands for nothing) holds no {0}, which would show as a
// filler word.
inline constexpr const char* kRuleUnfilledPlaceholder = "string-unfilled-placeholder";
// A text the code chooses by a count's "_SINGLE"/"_MULTIPLE" ending (a row
// of code_strings.txt) has its other half in the same language: each
// "_MULTIPLE" its "_SINGLE", each "_SINGLE" its "_MULTIPLE" or the plain id
// it stands beside.
inline constexpr const char* kRuleStringPair = "string-pair";
// The social overlay's table holds every key of kotan_keys.txt, in that
// order and nothing else, each text with the placeholders its users replace
// (a key names its text by its index in the key table).
inline constexpr const char* kRuleOverlayKeys = "overlay-keys";
inline constexpr const char* kRuleWidgetClass = "widget-class";
inline constexpr const char* kRuleContractLayout = "contract-layout";
inline constexpr const char* kRuleLayoutColourKey = "layout-colour-key";
inline constexpr const char* kRuleDeveloperFile = "developer-file";
// Every sound symbol of sounds.txt has an event in sound/sound.fev, whose
// files are published.
inline constexpr const char* kRuleSoundEvent = "sound-event";
inline constexpr const char* kRuleContract = "contract-file";
inline constexpr const char* kRuleModelPublished = "model-published";
inline constexpr const char* kRuleModelKind = "model-kind";
inline constexpr const char* kRuleModelExtent = "model-extent";
inline constexpr const char* kRuleModelUserId = "model-user-id";
inline constexpr const char* kRuleAnimData = "anim-data";
inline constexpr const char* kRuleHighlightCycle = "highlight-cycle";
inline constexpr const char* kRuleActionAnimation = "action-animation";
// ---- the game camera's file ----
inline constexpr const char* kRuleCameraName = "camera-name";
inline constexpr const char* kRuleCameraDivisor = "camera-divisor";
inline constexpr const char* kRuleCameraSpline = "camera-spline";
inline constexpr const char* kRuleCameraZoom = "camera-zoom";
inline constexpr const char* kRuleCompetitions = "competitions";
inline constexpr const char* kRuleGoalNamed = "goal-named";
inline constexpr const char* kRuleGoalSetLoop = "goal-set-loop";
inline constexpr const char* kRuleCareerNamed = "career-named";
inline constexpr const char* kRuleCareerLayout = "career-layout";
// ---- build mode's catalogue ----
inline constexpr const char* kRuleCatalogueThumbnail = "catalogue-thumbnail";
inline constexpr const char* kRuleCatalogueItem = "catalogue-item";
inline constexpr const char* kRuleCatalogueInventory = "catalogue-inventory";
inline constexpr const char* kRuleSurfaceTexture = "surface-texture";
inline constexpr const char* kRuleRoomSurface = "room-surface";
// ---- live events ----
inline constexpr const char* kRuleTimedEvents = "timed-events";
// An event actor comes only while its unlock trigger is set: a live event
// sets it (as its id, its unlock event or one of its triggers).
inline constexpr const char* kRuleEventActor = "event-actor";
// ---- collections ----
inline constexpr const char* kRuleCollectibles = "collectibles";
// ---- the town map's buildings ----
// The town map makes its buildings (the types with "MacroMap") as placed
// objects, and the scene makes a placed object only of a type with "Object":
// a building without it never stands on the map and never gets its icon.
inline constexpr const char* kRuleTownBuilding = "town-building";
// ---- the shops ----
// Every layout a shop of shop_ui names (the store's, phone and tablet, and
// each tab's and list item's) is published, and so is each tab's texture
// pack: the factory builds no screen without them.
inline constexpr const char* kRuleShopScreen = "shop-screen";
// Every car the car yard sells has a mesh (the yard leaves a car without
// one off its list) and every pet the pet shop sells has a look (without
// one the shop builds the default dog, whatever the kind).
inline constexpr const char* kRuleShopStock = "shop-stock";
// ---- the tutorial help ----
// Every dialog of help.sb names a published layout whose root has a
// BTN_CONTINUE button: a tutorial dialog closes only by it.
inline constexpr const char* kRuleHelpDialog = "help-dialog";
// No two tutorial entries of help.sb share an event: the help runs only the
// first of them.
inline constexpr const char* kRuleHelpTrigger = "help-trigger";
// ---- appearance data ----
// Every base model that has parts has its "naked" outfit (what a Zeb wears
// in the bath and the editors fall back to), every base model record names
// a mesh group that the mesh groups hold, and no outfit that random dressing
// may pick leaves a slot at the explicit "none".
inline constexpr const char* kRuleAppearance = "appearance";
// ---- Zeb models: the appearance textures ----
// Every texture an appearance part or colour names is published below
// "textures_maz", and the Zebs' floor shadow texture is published.
inline constexpr const char* kRuleMAZTexture = "maz-texture";

// The number of distinct numbered placeholders ("{0}" to "{9}", with or
// without a specifier) in a text.
int CountPlaceholders(std::string_view text);

// Runs every rule over the tree at `publishedDir` (the folder mounted as
// "/published") with the contracts in `contractsDir`; no failures means the
// tree keeps every contract. With `rules` named, only the checks that can
// report one of them run (their other rules' failures included), so that a
// test of one rule need not read the whole tree. The mounts of the
// process's file system are replaced while it runs.
std::vector<LintFailure> LintPublishedTree(const std::string& publishedDir, const std::string& contractsDir,
                                           const std::vector<std::string>& rules = {});
// Whether some check reports the rule of that name.
bool IsLintRule(const std::string& rule);

} // namespace zt::content
