// The career promotion dialog: the news of a level reached, what it and the
// next level unlock, sharing it, and what a career level unlocks.
#include "notifications/ui/CareerPromotionDialog.h"

#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "maz/MAZModelFactory.h"
#include "qf/Format.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerLevel.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "goals/Hobby.h"
#include "social/FacebookShare.h"
#include "social/TwitterShare.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"
#include "worldview/ui/Portrait.h"

#include <cctype>
#include <cstring>
#include <string>
#include <utility>

namespace qf::app {
namespace {

constexpr const char* kEventsPack = "/published/texturepacks_ui/events_special.m3g";

// The first node of that name inside the group, breadth first.
template <class T>
std::shared_ptr<T> FindIn(const std::shared_ptr<scene2d_new::Node>& node, const char* name)
{
    const auto group = std::dynamic_pointer_cast<scene2d_new::Group>(node);
    if (!group)
        return nullptr;
    // Checks all direct children by name before it goes into any of them. After that each child's
    // subtree is searched to its end before the next child's, so a deep match under the first
    // child wins over a shallower one under the second.
    for (const scene2d_new::NodePtr& child : group->GetChildren()) {
        // The first direct child with the name settles the search in this group, even when it is
        // of another type and the cast gives null. A caller one level up takes that null as not
        // found and goes on with its next child.
        if (std::strcmp(child->GetIdentifier().c_str(), name) == 0)
            return std::dynamic_pointer_cast<T>(child);
    }
    for (const scene2d_new::NodePtr& child : group->GetChildren()) {
        if (std::shared_ptr<T> found = FindIn<T>(child, name))
            return found;
    }
    return nullptr;
}

String Localized(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

// The record of the Zeb while the save still has it.
std::shared_ptr<const ZebRecord> FindRecord(const Symbol& zebId)
{
    // Null when there is no current save, when the id is zero, or when the save no longer has the
    // Zeb. The share methods take null as nothing to share.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save != nullptr && int(zebId) != 0 ? std::const_pointer_cast<const SaveGame>(save)->GetZebRecord(zebId)
                                              : nullptr;
}

} // namespace

// The flags combine to 0x8 + 0x20 + 0x40 + 0x100 = 0x168: a full-screen notice on the game layer,
// with the HUD and the world icons hidden. Neither the pre-empt nor the unique bit is set.
CareerPromotionDialog::CareerPromotionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_CAREER_PROMOTION, NOTIFICATION_PRIORITY_HIGH,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD |
                             NOTIFICATION_FLAG_HIDE_WORLD_ICONS)
{
    AddTexturePack(CString(kEventsPack));
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_RELATIONSHIPMS), false);
}

CareerPromotionDialog::~CareerPromotionDialog() = default;

// Catches the two unlock groups as they are added to the dialog and remembers their nodes. This
// has to happen before Setup, which fills a group only if its thumbnail was found here. A group
// must arrive with its own children already in place, because its nodes are looked up just this
// once.
void CareerPromotionDialog::AppendChild(const NodePtr& child)
{
    NotificationWidget::AppendChild(child);
    if (!child)
        return;
    if (std::strcmp(child->GetIdentifier().c_str(), "UNLOCKED") == 0)
        SetupUnlockNodes(m_UnlockNodes, child);
    else if (std::strcmp(child->GetIdentifier().c_str(), "UNLOCKED_NEXT") == 0)
        SetupUnlockNodes(m_NextUnlockNodes, child);
}

// Both groups use the same names for their nodes, so each search stays inside the group given. A
// node the layout leaves out stays null, and ShowUnlockReward checks for that.
void CareerPromotionDialog::SetupUnlockNodes(UnlockNodes& nodes, const std::shared_ptr<scene2d_new::Node>& group)
{
    nodes.m_XPReward = FindIn<TextBox>(group, "XP_REWARD");
    nodes.m_TownValueReward = FindIn<TextBox>(group, "TV_REWARD");
    nodes.m_LifestylePointsReward = FindIn<TextBox>(group, "LP_REWARD");
    nodes.m_ZebcoinsReward = FindIn<TextBox>(group, "ZEBCOINS_REWARD");
    nodes.m_UnlockReward = FindIn<scene2d_new::Node>(group, "UNLOCK_REWARD");
    nodes.m_Thumbnail = FindIn<Thumbnail>(group, "THUMBNAIL");
}

// The career's id in lower case names its pack: an id of "CHEF" gives
// "/published/texturepacks_thumbnails/unlocks_chef.m3g".
CString CareerPromotionDialog::UnlockPackName(const Symbol& careerId)
{
    std::string name = careerId.c_str();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return CString(("/published/texturepacks_thumbnails/unlocks_" + name + ".m3g").c_str());
}

// Finds which career and level the news is about, then leaves the filling to the other Setup. The
// record's own career is used when its id matches; otherwise the hobby of that id supplies the
// career and level. If no such hobby is found, the record's own career and level stand, and that
// career may be null.
void CareerPromotionDialog::Setup(const ZebRecord* record, const Symbol& careerOrHobby)
{
    if (record == nullptr)
        return;
    const Career* career = record->GetCareer();
    int level = record->GetCareerLevel();
    if (career == nullptr || career->GetID() != careerOrHobby) {
        // A hobby's levels are those of its own career definition.
        const Hobby hobby = record->GetHobby(careerOrHobby);
        const Career* definition = nullptr;
        if (hobby.IsValid() && hobby.GetCareer(definition)) {
            career = definition;
            level = hobby.GetCurrentLevel();
        }
    }
    Setup(career, level, record);
}

void CareerPromotionDialog::Setup(const Career* career, int level, const ZebRecord* record)
{
    // Set up before the check for a career, so that the notice can be closed even when there is
    // nothing to show in it.
    SetMethodForButton(
        "BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); },
        Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    if (career == nullptr)
        return;
    // The share buttons find the record again by its id: the Zeb may leave
    // the save while the notice is up.
    const Symbol zebId = record != nullptr ? record->GetID() : Symbol();
    SetMethodForButton(
        "BTN_SHARE_FACEBOOK", [this, zebId](const UIButton*, uint32_t) { ShareFacebook(zebId); },
        Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    SetMethodForButton(
        "BTN_SHARE_TWITTER", [this, zebId](const UIButton*, uint32_t) { ShareTwitter(zebId); },
        Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    // Kept as a bare pointer and read again when a share button is tapped, so the career must
    // outlive the dialog. The level counts from zero.
    m_Career = career;
    m_Level = level;
    // The nodes from here on are optional: a layout without one gives null, and that part is
    // skipped.
    if (const auto portrait = GetCastNodeNoCreate<Portrait>(CString("PORTRAIT"))) {
        portrait->SetZeb(zebId, Symbol(PORTRAIT_NORMAL));
        portrait->SetEnabled(false);
    }
    // Requested before ShowUnlockReward runs further down, since that method tests whether the
    // unlock pictures can be loaded.
    AddTexturePack(UnlockPackName(career->GetID()));
    const CareerLevel reached = career->GetLevel(level);
    const String name = record != nullptr ? record->GetName() : String();
    // The career's own promotion text takes the Zeb's name as {0} and the localized level
    // description as {1}. Without a record the name is empty.
    SetStringValue("TEXT_STATUS", Format(Localized(career->GetPromotionStringID()), name,
                                         Localized(reached.GetDescription())));
    SetStringID("HEADER_STATUS", Symbol(career->GetPromotionHeader().c_str()));
    const auto number = [this](const char* node, int value) {
        if (const auto box = GetCastNodeNoCreate<TextBox>(CString(node)))
            box->SetText(Format(String(L"{0:n}"), value));
    };
    number("XP", reached.GetXP());
    number("SALARY", reached.GetIncome());
    if (const auto emblem = GetCastNodeNoCreate<Thumbnail>(CString("EMBLEM"))) {
        emblem->SetIcon(career->GetIconFilename());
        emblem->SetFlags(Thumbnail::ScaleToFit);
    }
    if (const auto icon = GetCastNodeNoCreate<scene2d_new::Sprite>(CString("CAREER_ICON"))) {
        scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
        // A sprite needs the texture image itself, where the emblem above takes the file name. If
        // there is no cache or the cache does not know the image, the sprite keeps what the layout
        // gave it.
        if (std::shared_ptr<TextureImage> image = cache != nullptr ? cache->FindTextureImage(career->GetIconFilename())
                                                                   : nullptr)
            icon->SetImage(image);
    }
    // The thumbnail stands for the whole group: if the layout has none, the group's reward boxes
    // are left as they are.
    if (m_UnlockNodes.m_Thumbnail)
        ShowUnlockReward(m_UnlockNodes, m_Level);
    // At the top level this asks for a level past the end, for instance 10 in a career with levels
    // 0 to 9. GetUnlocks then reports nothing, and the group's thumbnail and reward boxes stay
    // hidden.
    if (m_NextUnlockNodes.m_Thumbnail)
        ShowUnlockReward(m_NextUnlockNodes, m_Level + 1);
    AddTexturePack(CString(kEventsPack));
    if (const auto background = GetCastNodeNoCreate<Thumbnail>(CString("BACKGROUND_CHARACTER")))
        background->SetIcon(career->GetCharacterBackgroundImage());
}

// Shows at most one reward for the level: a picture of an unlocked object if there is one, else
// the first appearance thumbnail, else a single amount. Everything is hidden first, so a group
// filled a second time shows nothing from the time before.
void CareerPromotionDialog::ShowUnlockReward(const UnlockNodes& nodes, int level)
{
    for (const std::shared_ptr<TextBox>& box :
         { nodes.m_TownValueReward, nodes.m_XPReward, nodes.m_LifestylePointsReward, nodes.m_ZebcoinsReward })
        if (box)
            box->SetVisible(false);
    if (nodes.m_Thumbnail)
        nodes.m_Thumbnail->SetVisible(false);
    vnstl::vector<CString> images;
    vnstl::vector<MAZThumbnail> thumbnails;
    int xp = 0;
    int townValue = 0;
    int lifestylePoints = 0;
    int zebcoins = 0;
    GetUnlocks(m_Career, level, images, thumbnails, xp, townValue, lifestylePoints, zebcoins);
    if (!images.empty()) {
        // Shuffles the pictures so that a level with several unlocks does not always show the same
        // one. Each entry swaps with one at or before its own place, which needs GetInt to leave
        // out its upper bound: with three pictures the last step calls GetInt(0, 3) and must get 0
        // to 2.
        for (size_t i = 1; i < images.size(); ++i)
            std::swap(images[i], images[size_t(Random::GetInt(0, int(i) + 1))]);
        if (nodes.m_Thumbnail) {
            // Takes the first picture in the shuffled order that can be loaded, passing over those
            // whose image is not available.
            for (const CString& path : images) {
                if (Thumbnail::CanLoadImage(path)) {
                    nodes.m_Thumbnail->SetIcon(path);
                    break;
                }
            }
            nodes.m_Thumbnail->SetFlags(Thumbnail::ScaleToFit);
            nodes.m_Thumbnail->SetVisible(true);
        }
        // Any unlocked object ends the choice here, so the appearances and amounts are shown only
        // for a level that unlocks no object pictures.
        return;
    }
    if (!thumbnails.empty()) {
        if (nodes.m_Thumbnail) {
            nodes.m_Thumbnail->SetIcon(thumbnails.front().first);
            nodes.m_Thumbnail->SetFlags(Thumbnail::ScaleToFit);
            nodes.m_Thumbnail->SetVisible(true);
        }
        return;
    }
    // The order is the preference, and only the first positive amount with a text box is shown.
    // With a town value of 0, 50 XP and 5 zebcoins, the XP box shows 50 and the zebcoins are left
    // out. If no amount is positive, the group stays empty.
    const std::pair<int, std::shared_ptr<TextBox>> fallbacks[] = {
        { townValue, nodes.m_TownValueReward },
        { xp, nodes.m_XPReward },
        { lifestylePoints, nodes.m_LifestylePointsReward },
        { zebcoins, nodes.m_ZebcoinsReward },
    };
    for (const auto& [amount, box] : fallbacks) {
        if (amount > 0 && box) {
            box->SetText(Format(String(L"{0:n}"), amount));
            box->SetVisible(true);
            return;
        }
    }
}

String CareerPromotionDialog::GetFacebookText(const ZebRecord& record) const
{
    if (m_Career == nullptr)
        return String();
    // The first argument is the text {0} itself, so a {0} in the caption comes out unchanged and
    // is still open in the text given to ShareFacebookPost. The level number is one higher than
    // m_Level, so level 0 reads as level 1.
    return Format(Localized(m_Career->GetFacebookShareCaption()), String(L"{0}"), record.GetFirstName(),
                  Localized(m_Career->GetLevel(m_Level).GetDescription()),
                  Format(Localized(Symbol(STRING_LEVEL_NUM)), m_Level + 1), Localized(m_Career->GetDescription()),
                  Localized(m_Career->GetWorkplaceDescription()));
}

String CareerPromotionDialog::GetTwitterText(const ZebRecord& record) const
{
    if (m_Career == nullptr)
        return String();
    // Takes the same arguments in the same order as the Facebook text, except that the first is a
    // run of six X characters, which lands wherever the localized text has {0}.
    return Format(Localized(Symbol(STRING_ZEB_PROMOTION_SHARE_TWITTER_TEXT)), String(L"XXXXXX"),
                  record.GetFirstName(), Localized(m_Career->GetLevel(m_Level).GetDescription()),
                  Format(Localized(Symbol(STRING_LEVEL_NUM)), m_Level + 1), Localized(m_Career->GetDescription()),
                  Localized(m_Career->GetWorkplaceDescription()));
}

void CareerPromotionDialog::ShareFacebook(const Symbol& zebId)
{
    const std::shared_ptr<const ZebRecord> record = FindRecord(zebId);
    if (record == nullptr || m_Career == nullptr)
        return;
    CString picture = m_Career->GetLevel(m_Level).GetFacebookIcon();
    const int shift = record->GetOptionalStartTimeIndex();
    // A career with optional time ranges has a picture for each shift, named by a prefix: "night_"
    // and "chef.png" would give "night_chef.png". A negative index means that no shift is chosen,
    // and the plain name is used.
    if (m_Career->HasOptionalTimeRanges() && shift >= 0)
        picture = CString((std::string(m_Career->GetOptionalTimeRange(shift).m_FacebookIconPrefix.c_str()) +
                           picture.c_str()).c_str());
    ShareFacebookPost(GetFacebookText(*record), picture, FacebookShareTelemetryCallback(CString("promotion")));
}

void CareerPromotionDialog::ShareTwitter(const Symbol& zebId)
{
    // Checked before the record is looked up, so a player who cannot tweet is told so even if the
    // Zeb has left the save.
    if (!CanShareTweet()) {
        ShowNoTwitterDialog();
        return;
    }
    const std::shared_ptr<const ZebRecord> record = FindRecord(zebId);
    if (record == nullptr || m_Career == nullptr)
        return;
    ShareTweet(GetTwitterText(*record), TwitterShareTelemetryCallback(CString("promotion")));
}

// ---- careers: what a level unlocks ----

void CareerPromotionDialog::GetUnlocks(const Career* career, int level, vnstl::vector<CString>& images,
                                       vnstl::vector<MAZThumbnail>& mazThumbnails, int& xp, int& townValue,
                                       int& lifestylePoints, int& zebcoins)
{
    // The results are reset before any early return, so a caller that reuses its variables never
    // sees values from an earlier level.
    images.clear();
    mazThumbnails.clear();
    xp = 0;
    townValue = 0;
    lifestylePoints = 0;
    zebcoins = 0;
    // The career's level list reads a level outside it as its first or an
    // empty one; a level outside it unlocks nothing here.
    if (!career || level < 0 || level >= career->GetLevelCount())
        return;
    const CareerLevel reached = career->GetLevel(level);
    const Symbol event = reached.GetUnlockEvent();
    IGameApplication* application = GetApplication();
    if (const MAZModelFactory* appearances = application ? application->GetMAZModelFactory() : nullptr)
        appearances->GetThumbnailsByUnlockEvent(event, mazThumbnails);
    // Asked without consuming a one-shot record: the layout and the dialog
    // ask the same question and must get the same answer.
    Symbol value;
    const ObjectFactory* types = ObjectFactory::GetInstance();
    // An event of zero must be kept out, or it would match every object type whose own unlock
    // event is zero. While the trigger for the event is active no object pictures are listed; the
    // appearances above and the amounts below are still reported.
    if (types && int(event) != 0 && !Triggers::Get().IsActive(event, value)) {
        for (const ObjectType* type :
             types->FindObjectTypes([&event](const ObjectType* type) { return type->GetUnlockEvent() == event; }))
            images.push_back(type->GetInventoryIconPath());
    }
    // Filled in even when pictures were found; the caller decides whether an amount is needed in
    // their place.
    xp = reached.GetUnlockXPFallback();
    townValue = reached.GetUnlockTVFallback();
    lifestylePoints = reached.GetUnlockLPFallback();
    zebcoins = reached.GetUnlockZebcoinsFallback();
}

} // namespace qf::app
