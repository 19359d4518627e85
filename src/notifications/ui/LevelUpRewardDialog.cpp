// The level-up dialog: its set-up, the unlock list, and the follow-ups when
// it leaves the queue.
#include "notifications/ui/LevelUpRewardDialog.h"

#include "data/MetascoreData.h"
#include "definitions/BuildableLotData.h"
#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/ObjectUnlockedListItem.h"
#include "notifications/ui/RewardShare.h"
#include "qf/Format.h"
#include "qf/Platform.h"
#include "savegame/BuyCategory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "store/ui/LevelUpMtxOffers.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/TexturePackCacheReference.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/LevelProgress.h"

#include <cstring>
#include <vector>

namespace qf::app {

namespace {

// Fills the level-up dialog, pays its points and starts what follows once it goes away. Setup
// writes the texts and has PrepareUnlockedItems gather the level's entries, which pass through
// AddUnlockedItem into one sorted list; the number of entries then decides which group shows that
// list. The level passed to Setup governs the texts, the list and the shares, while the points and
// the follow-ups read the save's current level. Displaying the dialog clears the share mark, the
// share buttons set it, and removal reads it to decide whether OnDialogFinished runs.
constexpr const char* kRewardItemLayout = "hud_events_reward_item";

// The groups, each with a scroll area sized for its number of entries.
const SymbolConstant kGroups[] = { BASE_1, BASE_2, BASE_3, BASE_4, BASE_MAX };

// The nearest abstract ancestor's id, else the topmost ancestor's, so that
// entries of one category sit together.
Symbol CategoryOf(const ObjectType* type)
{
    // Starts at the type itself, so a type without ancestors is its own category.
    const ObjectType* top = type;
    for (const ObjectType* super = type->GetSuperType(); super; super = super->GetSuperType()) {
        // The walk stops at the first abstract ancestor: for a type under an abstract A, itself
        // under an abstract B, the result is A's id and B is not reached.
        if (super->IsAbstract())
            return super->GetID();
        top = super;
    }
    return top->GetID();
}

// Only an address the browser can open as a page.
bool IsWebAddress(const String& address)
{
    return address.rfind(L"http://", 0) == 0 || address.rfind(L"https://", 0) == 0;
}

} // namespace

LevelUpRewardDialog::LevelUpRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_LEVEL_UP, NOTIFICATION_PRIORITY_HIGH,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD |
                             NOTIFICATION_FLAG_HIDE_WORLD_ICONS),
      m_UnlockedList(std::make_shared<UIList>(Symbol()))
{
    // The list was created above, so GetUnlockedList has an object to return before Setup, and
    // later fills reuse that same list.
    SetDisplaySound(Symbol(SOUND_ZEBBISH_GENERIC_LEVELUP), false);
}

LevelUpRewardDialog::~LevelUpRewardDialog() = default;

bool LevelUpRewardDialog::ObjectUnlockedAtLevelPredicate::operator()(const ObjectType* type) const
{
    // The null test comes first because the other terms read the type. Disabled is tested as a
    // bit, so a category that carries it beside other bits is still rejected.
    return type && !(type->m_BuyCategory == BuyCategory::None) && !type->IsAbstract() &&
           (type->m_BuyCategory.GetLow() & BuyCategory::Disabled) == 0 && type->m_UnlockedAtLevel == m_Level;
}

// Not repeatable without effect: each call pays the points again, so a dialog is set up once.
// PrepareUnlockedItems alone can be called again, as it pays nothing.
void LevelUpRewardDialog::Setup(int level)
{
    SetStringID("EVENT_TEXT", Symbol(STRING_LEVEL_UP_TITLE));
    SetStringID("DESCRIPTION", Symbol(STRING_LEVEL_UP_TEXT));
    SetLevelNumber(level);
    SetNodeVisibility("LIFEPOINT", false);
    SetNodeVisibility("CONTENT_UNLOCK", false);
    PrepareUnlockedItems(level);
    SendEvent(RefreshEvent(0));
    // Read once, so the number written to the dialog and the amount paid below agree. Without a
    // save or metascore table it is 0.
    const int points = GetLSPGainedForLevel();
    if (const auto lifePoints = GetCastNode<TextBox>(CString("LIFEPOINT")))
        lifePoints->SetNumber(points, String(L"{0:n}"));
    // The button handlers hold the bare dialog pointer, so they must not be called after the
    // dialog is destroyed.
    SetMethodForButton("BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); },
                       Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    // The level is captured by value: a share names the level given to Setup, even if the save has
    // moved on by the time the button is pressed.
    SetMethodForButton("BTN_SHARE_FACEBOOK", [this, level](const UIButton*, uint32_t) { ShareFacebook(level); },
                       Symbol());
    SetMethodForButton("BTN_SHARE_TWITTER", [this, level](const UIButton*, uint32_t) { ShareTwitter(level); },
                       Symbol());
    // The points of the save's current level, whatever level was passed: the
    // scene queues one dialog a frame while that level moves on.
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->AdjustLifestylePoints(points, L"Metascore Level Up");
}

void LevelUpRewardDialog::SetLevelNumber(int level)
{
    SetStringValue("TEXT_LEVEL", Format(String(L"{0}"), level));
}

void LevelUpRewardDialog::AddUnlockedItem(const Symbol& identifier, const Symbol& sortKey,
                                          const std::function<void(ObjectUnlockedListItem&)>& fill)
{
    // An entry whose layout cannot be created is dropped quietly. The group is chosen from the
    // list's own count, so it still fits what was really added.
    const auto item = UILayoutFactory::CreateLayoutOfType<ObjectUnlockedListItem>(identifier, CString(kRewardItemLayout));
    if (!item)
        return;
    // The key and the contents are set before the item joins the list, because the list's order
    // compares the keys.
    item->SetSortKey(sortKey);
    // Called before this method returns and not stored here, so callers may capture loop variables
    // by reference.
    fill(*item);
    m_UnlockedList->AddListItem(item);
}

void LevelUpRewardDialog::PrepareUnlockedItems(int level)
{
    // Empties what an earlier call left, so entries do not pile up when the list is prepared
    // again.
    m_UnlockedList->Clear();
    m_UnlockedList->SetPackFunction([](UIList& list, float& width, float& height) {
        UIList::PackHorizontally(list, width, height, UIList::PackAlignNear);
    });
    // Set before the first entry is added, so that all entries are placed by their sort keys.
    m_UnlockedList->SetSortFunction(&LevelUpRewardDialog::CompareUnlockedItems);

    vnstl::vector<const ObjectType*> types;
    // Each source that is absent leaves its collection empty, and the others still fill the list.
    if (const ObjectFactory* factory = ObjectFactory::GetInstance())
        types = factory->FindObjectTypes(ObjectUnlockedAtLevelPredicate{ level });
    SurfaceData::SurfaceList surfaces;
    if (const SurfaceData* surfaceData = SurfaceData::GetSurfaceData())
        surfaces = surfaceData->GetSurfacesUnlockedAtLevel(level);
    vnstl::vector<MAZModelFactory::Thumbnail> thumbnails;
    IGameApplication* application = GetApplication();
    if (const MAZModelFactory* appearances = application ? application->GetMAZModelFactory() : nullptr)
        thumbnails = appearances->GetAllThumbnailsUnlockedAtLevel(level);

    // The level's thumbnails are held while their entries take their pictures.
    TexturePackCacheReference pack;
    // For level 7 the pack is unlocks_level7.m3g. The Zeb and house entries do not count here:
    // their icons are named by paths of their own, and a level with only those asks for no pack.
    if (!types.empty() || !surfaces.empty() || !thumbnails.empty())
        pack.SetPackID(Format(CString("/published/texturepacks_thumbnails/unlocks_level{0}.m3g"), level));

    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (lots && save && lots->IsNPCLotUnlockedAtLevel(level)) {
        const int total = lots->GetTotalZebsUnlockedAtLevel(level);
        // A baby under way counts as a Zeb already. With a total of 5, four Zebs and a baby make 5
        // and no entry appears; four Zebs alone leave room and give one.
        const int zebs = save->GetTownmapZebCount() + (save->GetBuildings().GetBabyConstructionHouse().IsEmpty() ? 0 : 1);
        // One entry appears however many Zebs are still open: a total of 5 against 2 adds a single
        // line, not three.
        if (total > zebs) {
            AddUnlockedItem(Symbol(OBJECT_ABSTRACT_ZEB), Symbol(OBJECT_ABSTRACT_NPC_HOUSE),
                            [](ObjectUnlockedListItem& item) {
                                item.SetupDescriptionAndIcon(Symbol("STRING_ZEBUNLOCKED"),
                                                             "hud_construct_building/icon_townmap_add_zeb_colour.tif");
                            });
        }
        // Houses are measured against the same Zeb total, with a house in construction counted as
        // built. Both entries share one sort key, so they stay together in the list.
        const int houses = save->GetHouseCount() + (save->GetBuildings().IsHouseConstructionInProgress() ? 1 : 0);
        if (total > houses) {
            AddUnlockedItem(Symbol(OBJECT_ABSTRACT_NPC_HOUSE), Symbol(OBJECT_ABSTRACT_NPC_HOUSE),
                            [](ObjectUnlockedListItem& item) {
                                item.SetupDescriptionAndIcon(
                                    Symbol("STRING_HOUSEUNLOCKED"),
                                    "hud_construct_building/icon_townmap_add_house_colour.tif");
                            });
        }
    }
    for (const ObjectType* type : types)
        AddUnlockedItem(type->GetID(), CategoryOf(type),
                        [type](ObjectUnlockedListItem& item) { item.SetupObjectType(type); });
    // The first part of the pair is the picture's path and serves as identifier, sort key and
    // icon; the second is the description.
    for (const MAZModelFactory::Thumbnail& thumbnail : thumbnails) {
        const Symbol id(thumbnail.first);
        AddUnlockedItem(id, id, [&thumbnail](ObjectUnlockedListItem& item) {
            item.SetupDescriptionAndIcon(thumbnail.second, thumbnail.first);
        });
    }
    // Surfaces sort under their own ids, not under a common category as the object types do.
    for (const Surface* surface : surfaces)
        AddUnlockedItem(surface->m_Id, surface->m_Id, [surface](ObjectUnlockedListItem& item) {
            item.SetupDescriptionAndIcon(surface->m_Description, surface->m_Thumbnail);
        });

    const size_t count = m_UnlockedList->GetItemCount();
    Symbol group(SYMBOL_NULL);
    // The lower bound also protects the index: count is unsigned, so count - 1 would wrap round
    // for an empty list. Three entries give kGroups[2], which is BASE_3.
    if (count >= 1 && count <= 3) {
        group = Symbol(kGroups[count - 1]);
    } else if (count == 4) {
        // Four entries have their own group on an iPad only; on other devices, or without a
        // platform, they go into BASE_MAX with the longer lists.
        const Platform* platform = Platform::GetPlatform();
        group = Symbol(platform && platform->IsTargetDeviceiPad() ? BASE_4 : BASE_MAX);
    } else if (count > 4) {
        group = Symbol(BASE_MAX);
    }
    // Called for an empty list too: the null symbol matches no group, so all of them are hidden.
    SetScrollVisible(group);
    if (group == Symbol(SYMBOL_NULL))
        return;
    if (const auto groupWidget = GetCastNodeFromSymbol<LayoutWidget>(group)) {
        // The scroll area is looked up inside the chosen group, since each group has its own. The
        // cast gives null for a missing node or another type, and the list is then left
        // unattached.
        m_UnlockedScroll = std::dynamic_pointer_cast<Scrollable>(groupWidget->GetNode(CString("SCROLL_UNLOCKED")));
        if (m_UnlockedScroll)
            m_UnlockedScroll->SetScrolledNode(m_UnlockedList);
    }
}

void LevelUpRewardDialog::SetScrollVisible(const Symbol& group)
{
    for (SymbolConstant each : kGroups) {
        const Symbol symbol(each);
        // A group that the layout lacks is skipped.
        if (const auto node = GetCastNodeFromSymbol<LayoutWidget>(symbol))
            node->SetVisible(symbol == group);
    }
}

int LevelUpRewardDialog::GetLSPGainedForLevel()
{
    const MetascoreData* metascore = MetascoreData::GetInstance();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!metascore || !save)
        return 0;
    // Uses the save's level and not the one the dialog was set up for, so the result changes as
    // soon as the save's level does.
    return metascore->GetLSPForLevel(unsigned(save->GetMetascoreLevel()));
}

int LevelUpRewardDialog::CompareUnlockedItems(const std::shared_ptr<scene2d_new::Node>& a,
                                              const std::shared_ptr<scene2d_new::Node>& b)
{
    // The casts give null for a null node or another node type; a fallback text then stands in for
    // the key, so there is no read through a null item.
    const auto* first = dynamic_cast<const ObjectUnlockedListItem*>(a.get());
    const auto* second = dynamic_cast<const ObjectUnlockedListItem*>(b.get());
    const char* left = first ? first->GetSortKey().GetSymbol().c_str() : "";
    const char* right = second ? second->GetSortKey().GetSymbol().c_str() : "";
    return std::strcmp(left, right);
}

void LevelUpRewardDialog::OnDialogFinished()
{
    // Comes before the save is checked, so the experience bar plays its attention even without a
    // save. Each link of the chain may be absent.
    if (GameLayer* gameLayer = GameLayer::GetInstance()) {
        if (HUDLayer* hud = gameLayer->GetHUDLayer()) {
            if (LevelProgress* progress = hud->GetLevelProgress())
                progress->PlayXPAttention();
        }
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    const int level = save->GetMetascoreLevel();
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    // Both ends are included: a start of 4 and an end of 6 show the message at 4, 5 and 6, and
    // equal ends pick one level.
    if (boxes && Tweaks::TWEAK_MTX_OFFER_START <= level && level <= Tweaks::TWEAK_MTX_OFFER_END) {
        boxes->ShowMessageText(
            Symbol(STRING_LEVELUP),
            Format(StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_DIALOG_LEVEL_UP_MTX_INCREASE_2)), level),
            Symbol(SOUND_UI_GENERIC_SELECTITEM));
    }
    const MetascoreData* metascore = MetascoreData::GetInstance();
    // Independent of the store message, so a top level inside the offer range shows both, the
    // store message first.
    if (boxes && metascore && unsigned(level) == metascore->GetMaxLevel())
        boxes->ShowMessage(Symbol(STRING_LEVELUP), Symbol(STRING_MAX_LEVEL), Symbol(SOUND_UI_GENERIC_SELECTITEM));

    const int start = Tweaks::TWEAK_RATETHISAPP_LEVEL;
    // Zero turns the repeats off, and it is tested before the remainder because dividing by zero
    // is undefined. With start 10 and 5 here, level 15 leaves 0 and matches, 17 leaves 2 and does
    // not, and 5 gives -5 % 5, which is 0.
    const int every = Tweaks::TWEAK_RATETHISAPP_MOD;
    // A truncating remainder, so a level below the start level can match.
    const bool due = level == start ||
                     (save->GetRewards().RateThisAppReminder() && every != 0 && (level - start) % every == 0);
    Platform* platform = Platform::GetPlatform();
    if (due && platform) {
        const StringHelper& strings = StringHelper::GetInstance();
        // The order of the buttons fixes the meaning of the answers below: 0 is later, 1 is no, 2
        // is review. Change both together.
        const std::vector<String> buttons = { strings.GetLocalizedString(Symbol(STRING_REMIND_ME_LATER)),
                                              strings.GetLocalizedString(Symbol(STRING_NO_THANKS)),
                                              strings.GetLocalizedString(Symbol(STRING_REVIEW)) };
        const int32_t answer = platform->ShowMessage(strings.GetLocalizedString(Symbol(STRING_REVIEW_THIS_APP)), buttons);
        // Any other answer, such as -1, leaves the reminder as it was.
        if (answer == 0) {
            save->GetRewards().SetRateThisAppReminder(true);
        } else if (answer == 1) {
            // This stops the repeats only; reaching the start level asks again whatever the
            // reminder says.
            save->GetRewards().SetRateThisAppReminder(false);
        } else if (answer == 2) {
            const String address = platform->GetApplicationPropertyString(L"RedirectURL");
            // An address that is not a web page is not opened, but the reminder is switched off
            // all the same.
            if (IsWebAddress(address))
                platform->OpenURL(address);
            save->GetRewards().SetRateThisAppReminder(false);
        }
    }
    if (save->GetProgress().CheckLevelUpOfferPending()) {
        if (LevelUpMtxOffers* offers = LevelUpMtxOffers::GetInstance())
            offers->OnLevelUp(level);
    }
}

void LevelUpRewardDialog::ShareFacebook(int level)
{
    m_ShareRequested = true;
    RewardShare::ForLevel(level).ShareOnFacebook();
}

void LevelUpRewardDialog::ShareTwitter(int level)
{
    // Marked even when no message can go out: the player asked to share.
    m_ShareRequested = true;
    RewardShare::ForLevel(level).ShareOnTwitter();
}

void LevelUpRewardDialog::NotificationDisplaying()
{
    // Cleared at each display, so a share made during an earlier showing does not suppress the
    // follow-ups of this one.
    m_ShareRequested = false;
    NotificationWidget::NotificationDisplaying();
}

void LevelUpRewardDialog::OnNotificationRemoved()
{
    NotificationWidget::OnNotificationRemoved();
    // Runs on each removal without a share, so a dialog that is put back and removed twice runs
    // its follow-ups twice.
    if (!m_ShareRequested)
        OnDialogFinished();
}

} // namespace qf::app
