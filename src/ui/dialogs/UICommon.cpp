// The shared interface pieces: icon and rating, ad callbacks, add-house and
// add-Zeb explanations, the next Zeb's level.
#include "ui/dialogs/UICommon.h"

#include "definitions/Action.h"
#include "game/IAppEngine.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/NextZebUnlockLevel.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/TimedNotification.h"
#include "qf/Format.h"
#include "qf/scene2dnew/Node.h"
#include "qf/sound/SoundManager.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "game/IGameApplication.h"
#include "sound/MusicManager.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutWidget.h"
#include "ui/StringHelper.h"

#include <iterator>

namespace qf::app {

namespace {

// Chooses what the shared interface pieces show from game data and requirement codes. For an
// object type, two lookup tables turn its icon type or first motive into the identifier of a child
// node, and its quality into a star clip. The ad callbacks work as a sequence: a timed loading
// notice goes up, the full-screen ad closes it and silences the sound, and hiding the ad brings
// the sound back. The add-house and add-Zeb explanations turn a code into either a plain message
// or a purchase offer priced from the current save.
struct IconName {
    Symbol m_Key;
    const char* m_Icon;
};

// The icon of an "icon_type", looked up in this order.
const IconName* IconTypes(size_t& count)
{
    // Built on the first call and kept for the rest of the run, so the returned pointer stays
    // valid.
    static const IconName s_Table[] = {
        { Symbol(PET_TYPE_CAT), "CAT" },
        { Symbol(PET_TYPE_DOG), "DOG" },
        { Symbol(ICON_TYPE_SPOOKY), "GHOST" },
        { Symbol(ICON_TYPE_EDUCATION), "CAREER_SCHOOL_STUDENT" },
        { Symbol(ICON_TYPE_CHRISTMAS), "CHRISTMAS" },
    };
    count = std::size(s_Table);
    return s_Table;
}

// The icon of the motive that the first action affects.
const IconName* MotiveIcons(size_t& count)
{
    // The count goes out with the table because the two tables differ in length; a caller must not
    // pair one table with the other's count.
    static const IconName s_Table[] = {
        { Symbol(MOTIVE_BLADDER), "BLADDER" }, { Symbol(MOTIVE_ENERGY), "ENERGY" },
        { Symbol(MOTIVE_FUN), "FUN" },         { Symbol(MOTIVE_HUNGER), "HUNGER" },
        { Symbol(MOTIVE_HYGIENE), "HYGIENE" }, { Symbol(MOTIVE_SOCIAL), "SOCIAL" },
    };
    count = std::size(s_Table);
    return s_Table;
}

// A linear search in which the first match wins. Null means no entry, which the caller uses to
// fall back from icon types to motives.
const char* LookUpIcon(const IconName* table, size_t count, const Symbol& key)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].m_Key == key)
            return table[i].m_Icon;
    return nullptr;
}

// The localised text of `id` with {0} replaced by the number.
String TextWithNumber(const Symbol& id, int number)
{
    String text = StringHelper::GetInstance().GetLocalizedString(id);
    // Replaces in place, so the localised text is copied into a local first.
    qf::internal::Replace(FormatOptions::Default, text, 0, number);
    return text;
}

// Null when there is no engine, no save, or a save of another class; callers then use a cost of 0.
std::shared_ptr<SaveGame> CurrentSaveGame()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : nullptr;
}

// Codes from 1 to 127 carry the level itself, which goes into the prompt. With 0 or 128 the
// callers show no box.
bool IsLevelCode(int code)
{
    return code >= 1 && code <= 127;
}

} // namespace

void UICommon::SetMotiveIconAndRating(const ObjectType* type, const std::shared_ptr<LayoutWidget>& icon,
                                      const std::shared_ptr<scene2d_new::Node>& rating)
{
    // Both widgets keep their previous state when there is no type.
    if (!type)
        return;
    // The list may be empty or its first entry null; either way the motive stays a default Symbol.
    const Action* first = type->m_Actions.empty() ? nullptr : type->m_Actions.front();
    const Symbol motive = first ? first->GetMotiveAffected() : Symbol();

    size_t count = 0;
    const IconName* iconTypes = IconTypes(count);
    // A missing or dead record reads as no icon type.
    const char* name = LookUpIcon(iconTypes, count, type->GetExtraData<Symbol>("icon_type", Symbol()));
    // The icon type takes precedence over the motive. A cat whose first action affects fun shows
    // CAT and may have a rating, but with no action it shows CAT without one. When the icon comes
    // from the motive table, finding it is enough to allow the rating.
    bool ratingAllowed = false;
    if (!name) {
        const IconName* motives = MotiveIcons(count);
        name = LookUpIcon(motives, count, motive);
        ratingAllowed = name != nullptr;
    } else {
        ratingAllowed = first != nullptr && motive != Symbol();
    }

    if (icon) {
        const qf::Symbol shown(name ? name : "");
        // Records whether a child matched, so the whole icon is hidden when the layout has no node
        // of that name. Non-matching children are hidden too, which clears the icon of an earlier
        // object.
        bool any = false;
        icon->ForEach([&](const std::shared_ptr<scene2d_new::Node>& child) {
            const bool match = name != nullptr && child && child->GetIdentifier() == shown;
            if (child)
                child->SetVisible(match);
            any = any || match;
        });
        icon->SetVisible(any);
    }

    if (rating) {
        static const char* const s_Clips[] = { "ONE", "TWO", "THREE", "FOUR", "FIVE" };
        const int32_t quality = type->GetQuality();
        // The range test also guards the array index below: quality 3 plays s_Clips[2], THREE,
        // while 0 or 6 hides the rating.
        const bool show =
            ratingAllowed && (type->GetFlags() & ObjectType::NoStarRating) == 0 && quality >= 1 && quality <= 5;
        if (show)
            rating->SetAnimation(qf::Symbol(s_Clips[quality - 1]), 0.0f, false, 1.0f);
        rating->SetVisible(show);
    }
}

void UICommon::ShowBurstlyLoadingNotification(void* /*context*/)
{
    // The lambda leads to the error message if the notice times out. The type set afterwards is
    // what lets OnBurstlyFullScreenShown find and close the notice.
    const std::shared_ptr<TimedNotification> notice = NotificationDirector::AddTimedNotification(
        kLoadingNoticeLayout, kLoadingNoticeMilliseconds, [] { ShowTimeoutMessage(); });
    if (notice)
        notice->SetNotificationType(kLoadingNoticeType);
}

void UICommon::ShowTimeoutMessage()
{
    const String text = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_MTX_ERROR"));
    // An empty handler is passed, as nothing has to follow the dismissal.
    MessageBox::CreateMessageMTXError(Symbol(STRING_MTX_ERROR_TITLE), text, MessageBox::Handler());
}

void UICommon::OnBurstlyFullScreenShown(void* /*context*/)
{
    if (qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager())
        sounds->SetMute(true);
    // Effects and music are silenced separately, and OnBurstlyFullScreenHidden has to undo both.
    sound::MusicManager::GetInstance().BeQuiet();
    IGameApplication* application = GetApplication();
    if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr)
        director->CloseNotificationOfType(kLoadingNoticeType);
}

void UICommon::OnBurstlyFullScreenHidden(void* /*context*/)
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    // Without settings the music comes back at the settings' default.
    const AppSettings* settings = engine ? engine->GetSettings() : nullptr;
    // The volume is read from the settings again, since the level before the ad was not stored.
    sound::MusicManager::GetInstance().SetVolume(settings ? settings->GetMusicVolume() : 1.0f);
    if (qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager())
        sounds->SetMute(false);
}

void UICommon::ShowAddHouseErrorMessage(SaveGameBuildings::AddHouseRequirementEnum code,
                                        const MessageBox::Handler& buy)
{
    // Tested before the level range, because this code gets a plain message with nothing to buy;
    // the buy handler is not used.
    if (code == SaveGameBuildings::kAddHouseConstructionInProgress) {
        MessageBox::CreateMessage(Symbol(STRING_ADD_HOUSE_TITLE), Symbol(STRING_WAITFORBUILDING),
                                  Symbol(SOUND_UI_GENERIC_SELECTITEM));
        return;
    }
    if (!IsLevelCode(code))
        return;
    const std::shared_ptr<SaveGame> save = CurrentSaveGame();
    // Without a save the offer still appears, with a cost of 0.
    const int cost = save ? save->GetBuildings().GetLifestylePointsRequiredToAddBuilding(kLotTypeHouse) : 0;
    // Code 12, for example, puts 12 in place of {0} in the prompt. The cost is passed separately
    // and does not come from the code.
    MessageBox::CreateOKBuy(Symbol(STRING_ADD_HOUSE_TITLE), TextWithNumber(Symbol(STRING_HOUSECAP_PROMPT), code), cost,
                            buy, Symbol(SOUND_UI_GENERIC_CANCELITEM), Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

void UICommon::ShowAddZebErrorMessage(SaveGameBuildings::AddZebRequirementEnum code, const MessageBox::Handler& buy)
{
    // Neither of these two cases can be bought off, so they share a message box and differ only in
    // the body text.
    if (code == SaveGameBuildings::kAddZebNoHomeLeft || code == SaveGameBuildings::kAddZebBabyUnderConstruction) {
        const Symbol body(code == SaveGameBuildings::kAddZebNoHomeLeft ? STRING_ZEB_TOWN_COUNT_MAX
                                                                        : STRING_ALREADY_UNDER_CONSTRUCTION);
        MessageBox::CreateMessage(Symbol(STRING_ADDZEB_TITLE), body, Symbol(SOUND_UI_GENERIC_SELECTITEM));
        return;
    }
    if (!IsLevelCode(code))
        return;
    const std::shared_ptr<SaveGame> save = CurrentSaveGame();
    const int cost = save ? save->GetBuildings().GetLifestylePointsRequiredToAddZeb() : 0;
    // The same scheme as for houses, with the Zeb's own prompt and price.
    MessageBox::CreateOKBuy(Symbol(STRING_ADDZEB_TITLE), TextWithNumber(Symbol(STRING_ZEBCAP_REMOVEPROMPT), code),
                            cost, buy, Symbol(SOUND_UI_GENERIC_CANCELITEM), Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

String UICommon::GetNextZebUnlockLevelString()
{
    // The qualification is needed: the bare name would find this member first and call itself
    // without end.
    return qf::app::GetNextZebUnlockLevelString();
}

} // namespace qf::app
