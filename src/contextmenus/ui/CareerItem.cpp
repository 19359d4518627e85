// The career row: what it shows of a Zeb's job or hobby, its look, and its
// quit, trophy and special buttons.
#include "contextmenus/ui/CareerItem.h"

#include "contextmenus/ui/CareerGoToWorkButton.h"
#include "contextmenus/ui/CareerIconButton.h"
#include "contextmenus/ui/CareerListItem.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/Collectibles.h"
#include "goals/ITimedEventData.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/Career.h"
#include "savegame/CareerLevel.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "worldview/ui/Portrait.h"

#include <cstring>

namespace qf::app {
namespace {

// Fills a row with one Zeb's job or hobby and keeps it current. AppendChild collects the row's
// nodes; Setup then asks the given ICareerItemSetup for the career, level and texts, stores them
// with the Zeb's id, installs the button handlers and ends by sending the row a refresh. OnEvent
// turns refreshes into Refresh and scene or Zeb changes into UpdateAnimations, and both find the
// Zeb again through FindZeb. The handlers work from what the last Setup stored.
ISceneGame* CareerItemScene()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

// Null when the name differs or the node is not a T, so the caller's chain goes on to the next
// name. The child itself must not be null.
template <class T>
std::shared_ptr<T> Keep(const scene2d_new::NodePtr& child, const char* name)
{
    return std::strcmp(child->GetIdentifier().c_str(), name) == 0 ? std::dynamic_pointer_cast<T>(child) : nullptr;
}

// The timed-event notices of the hobby collections, by event status.
struct SpecialNotice {
    // Compared with the set-up's timed event condition for the Zeb.
    const char* m_Collection;
    // Shown at event status 1.
    const char* m_Intro;
    // Shown at event status 2; other statuses show nothing.
    const char* m_Instructions;
};
const SpecialNotice kSpecialNotices[] = {
    { "COLLECTION_DIVING", "EVENT_DIVING_INTRO", "EVENT_DIVING_INSTRUCTIONS" },
    { "COLLECTION_FASHION", "EVENT_FASHION_INTRO", "EVENT_FASHION_INSTRUCTIONS" },
    { "COLLECTION_FISH", "EVENT_FISHING_INTRO", "EVENT_FISHING_INSTRUCTIONS" },
};

} // namespace

const CareerItemSetupForCareer& CareerItem::s_ItemSetupForCareer = CareerItemSetupForCareer::s_Instance;
const CareerItemSetupForHobby& CareerItem::s_ItemSetupForHobby = CareerItemSetupForHobby::s_Instance;

CareerItem::CareerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : UIListItem(entity)
{
}

CareerItem::CareerItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

CareerItem::~CareerItem() = default;

void CareerItem::AppendChild(const NodePtr& child)
{
    UIListItem::AppendChild(child);
    if (!child)
        return;
    // The first match ends the chain, so a child fills at most one member. A child with a known
    // name but another type fills none, and the member stays null; that is why the members are
    // checked before use.
    if (auto node = Keep<Portrait>(child, "BTN_PORTRAIT"))
        m_Portrait = node;
    else if (auto icon = Keep<CareerIconButton>(child, "BTN_CAREER"))
        m_CareerButton = icon;
    else if (auto quit = Keep<UIButton>(child, "REMOVE"))
        m_QuitButton = quit;
    else if (auto name = Keep<scene2d_new::Text>(child, "TEXT_NAME"))
        m_NameText = name;
    else if (auto career = Keep<scene2d_new::Text>(child, "TEXT_CAREER"))
        m_CareerText = career;
    else if (auto hours = Keep<scene2d_new::Text>(child, "TEXT_WORKHOURS"))
        m_WorkHoursText = hours;
    else if (auto unemployed = Keep<scene2d_new::Text>(child, "TEXT_UNEMPLOYED"))
        m_UnemployedText = unemployed;
    else if (auto xp = Keep<TextBox>(child, "XP"))
        m_XPText = xp;
    else if (auto coins = Keep<TextBox>(child, "ZEBCOINS"))
        m_ZebcoinsText = coins;
    else if (auto work = Keep<CareerGoToWorkButton>(child, "BUTTON_WORK"))
        m_GoToWorkButton = work;
    else if (auto bar = Keep<ProgressBar>(child, "CAREER_PROGRESS"))
        m_ProgressBar = bar;
    else if (auto percent = Keep<scene2d_new::Text>(child, "TEXT_PERCENT"))
        m_PercentText = percent;
}

void CareerItem::Init()
{
    UIListItem::Init();
    // UpdateAnimations copes with a row that has no set-up or Zeb yet, so Init may run before
    // Setup.
    UpdateAnimations();
}

bool CareerItem::OnEvent(const Event& event)
{
    // The cast below relies on every event of type EventRefresh being a RefreshEvent.
    if (event.m_Type == EventSceneChanged || event.m_Type == EventZebChanged)
        UpdateAnimations();
    else if (event.m_Type == EventRefresh)
        Refresh(static_cast<const RefreshEvent&>(event));
    return UIListItem::OnEvent(event);
}

IZebObject* CareerItem::FindZeb() const
{
    return int(m_ZebID) != 0 ? IZebObject::Find(m_ZebID) : m_Zeb;
}

void CareerItem::Setup(const ICareerItemSetup& setup, IZebObject* zeb)
{
    const Career* career = setup.GetCareerObject(zeb);
    const bool hobby = setup.IsHobby();
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    // Kept by pointer for later refreshes and presses, so the set-up must outlive the row, as the
    // two shared ones do.
    m_Setup = &setup;
    m_Zeb = zeb;
    m_ZebID = record != nullptr ? record->GetID() : Symbol();
    m_Career = career;
    m_Level = setup.GetCareerLevel(zeb);
    m_OptionalStartTimeIndex = setup.GetOptionalStartTimeIndex(zeb);
    const StringHelper& strings = StringHelper::GetInstance();

    if (const auto background = GetCastNodeNoCreate<LayoutWidget>(CString("BG"))) {
        const bool tween = record != nullptr && record->GetObjectType() == Symbol(OBJECT_TWEEN);
        background->SetAnimation(Symbol(tween ? "IDLE_TWEEN" : "IDLE").GetSymbol(), 0.0f, false, 1.0f);
    }
    SetMethodForButton(
        "BUTTON_SPECIAL", [this](const UIButton*, uint32_t) { OnSpecialButtonPressed(); }, Symbol());
    if (m_NameText)
        m_NameText->SetText(record != nullptr ? record->GetName() : String());

    if (m_CareerButton) {
        if (hobby) {
            // The order matters: Setup first shows the career's own icon and disables the button,
            // then SetIcon replaces the icon with the hobby's. An override that is not found hides
            // the icon.
            m_CareerButton->Setup(career);
            m_CareerButton->SetIcon(setup.GetIconOverride(zeb));
        } else {
            m_CareerButton->Setup(zeb, m_OptionalStartTimeIndex);
        }
        // This hides the whole button without a career, so in this row TEXT_UNEMPLOYED tells of
        // the missing job and not the button's own jobless mark.
        m_CareerButton->SetVisible(career != nullptr);
    }
    if (m_UnemployedText) {
        m_UnemployedText->SetVisible(career == nullptr);
        strings.SetTextNodeString(m_UnemployedText, setup.GetUnemployedTextId(zeb));
    }

    if (m_ProgressBar) {
        m_ProgressBar->SetChangeAnimationNode(GetCastNodeNoCreate<LayoutWidget>(CString("GLOW")), 3);
        m_ProgressBar->SetVisible(career != nullptr);
        if (career == nullptr) {
            m_ProgressBar->StopChangeAnimations();
        } else {
            // Levels count from 0, so a maxed career shows its last one: with 5 levels, index 4.
            // Otherwise the level the set-up gave is shown.
            const int shown = setup.IsMaxed(zeb) ? career->GetLevelCount() - 1 : m_Level;
            String text = strings.GetLocalizedString(career->GetLevel(shown).GetDescription());
            // A career may have a format that wraps the level's name; without one the name is
            // shown bare.
            const Symbol format = career->GetProgressTextFormat();
            if (int(format) != 0)
                text = Format(strings.GetLocalizedString(format), text);
            m_ProgressBar->SetStringValue("LEVELSTAT_NUMBER", text);
        }
    }
    // False for a hobby as well as for no career; it decides whether the go-to-work button, work
    // hours, pay and XP are visible.
    const bool job = career != nullptr && !hobby;
    if (m_GoToWorkButton) {
        m_GoToWorkButton->SetVisible(job);
        m_GoToWorkButton->SetZeb(zeb);
    }

    // The trophy shows the collection of the Zeb's current hobby, when it
    // has one.
    m_TrophyHobby = Symbol();
    // Taken from the Zeb's record and not from the set-up, so a career's row offers the trophy of
    // the current hobby too.
    const Symbol hobbyId = record != nullptr ? record->GetCurrentHobby().GetID() : Symbol();
    const Collectibles* collectibles = Collectibles::GetInstance();
    if (collectibles != nullptr && int(hobbyId) != 0 && collectibles->GetCollection(hobbyId).IsValid())
        m_TrophyHobby = hobbyId;
    if (const auto trophy = GetCastNodeNoCreate<UIButton>(CString("BTN_TROPHY"))) {
        trophy->SetVisible(int(m_TrophyHobby) != 0);
        if (int(m_TrophyHobby) != 0) {
            // The node to show inside the trophy has the hobby's symbol as its name.
            trophy->SetNodeVisibility(CString(m_TrophyHobby.c_str()), true);
            SetMethodForButton(
                trophy, [this](const UIButton*, uint32_t) { OnTrophyButtonPressed(); }, Symbol());
        }
    }
    if (m_QuitButton) {
        // No quitting while the Zeb is at work. Refresh does not touch this, so the button follows
        // a change of that state only at the next Setup.
        m_QuitButton->SetVisible(career != nullptr && zeb != nullptr && !zeb->IsWorking());
        if (career != nullptr)
            SetMethodForButton(
                m_QuitButton, [this](const UIButton*, uint32_t) { OnPressQuitJob(); }, Symbol());
    }
    if (m_CareerText) {
        m_CareerText->SetVisible(career != nullptr);
        m_CareerText->SetText(setup.GetDescription(zeb));
    }
    // An empty level stands in when there is no career, so the hours, pay and XP below need no
    // null checks; job is false then and their nodes are hidden.
    const CareerLevel level = career != nullptr ? career->GetLevel(m_Level) : CareerLevel();
    if (m_WorkHoursText) {
        m_WorkHoursText->SetVisible(job);
        m_WorkHoursText->SetText(strings.WorkHoursToString(level.GetHoursStart(m_OptionalStartTimeIndex),
                                                           level.GetHoursEnd(m_OptionalStartTimeIndex)));
    }
    // Pay and XP in text boxes or plain texts, as the row's layout has them;
    // a text box shows itself with its text, so the visibility comes last.
    CareerListItem::ShowNumber(*this, "XP", level.GetXP());
    CareerListItem::ShowNumber(*this, "ZEBCOINS", level.GetIncome());
    SetNodeVisibility("XP", job);
    SetNodeVisibility("ZEBCOINS", job);
    // Sent through OnEvent instead of calling Refresh directly, so that the base list item gets
    // the event too. It comes last because Refresh reads the members set above.
    OnEvent(RefreshEvent(0));
}

void CareerItem::Refresh(const RefreshEvent&)
{
    // A refresh event can reach the row before its first Setup.
    if (m_Setup == nullptr)
        return;
    IZebObject* zeb = FindZeb();
    // Progress is a fraction with 1.0 as full; a maxed career counts as full without asking
    // GetProgress.
    const float progress = m_Setup->IsMaxed(zeb) ? 1.0f : m_Setup->GetProgress(zeb);
    if (m_ProgressBar)
        m_ProgressBar->SetProgress(progress);
    if (m_PercentText) {
        m_PercentText->SetVisible(m_Career != nullptr);
        const StringHelper& strings = StringHelper::GetInstance();
        // The cast cuts off the fraction instead of rounding: 0.5 gives 50, while 0.999 gives 99
        // and not 100.
        m_PercentText->SetText(Format(strings.GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_PERCENTFORMAT)),
                                      int(progress * 100.0f)));
    }
    // Without an id there is nothing to look a portrait up by, so it stays as it was.
    if (m_Portrait && int(m_ZebID) != 0)
        m_Portrait->SetZeb(m_ZebID, Symbol(PORTRAIT_NORMAL));
    UpdateAnimations();
}

void CareerItem::UpdateAnimations()
{
    // Stays false without a set-up, a Zeb, a condition for its hobby or current event data, and
    // the row then uses the plain pair of animations.
    bool special = false;
    IZebObject* zeb = FindZeb();
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    if (m_Setup != nullptr && zeb != nullptr && int(m_Setup->GetTimedEventCondition(zeb)) != 0) {
        if (ITimedEventData* events = ITimedEventData::GetCurrent())
            special = events->ShowEventNodeWithCondition(record != nullptr ? record->GetCurrentHobby().GetID()
                                                                           : Symbol(),
                                                         Symbol("BUTTON_SPECIAL"), this, 6);
    }
    const Symbol idle(special ? "IDLE_SPECIAL" : "IDLE");
    const Symbol active(special ? "ACTIVE_SPECIAL" : "ACTIVE");
    ISceneGame* scene = CareerItemScene();
    const IZebObject* player = scene != nullptr ? scene->GetPlayerZeb() : nullptr;
    const ZebRecord* playerRecord = player != nullptr ? player->GetZebRecord() : nullptr;
    // Compares the row's own identifier and not m_ZebID, so the look depends on the panel having
    // named the row after its Zeb. Without a scene or a player record no row is selected.
    const bool selected = scene != nullptr && !scene->IsMapMode() && playerRecord != nullptr &&
                          GetIdentifier() == playerRecord->GetID().GetSymbol();
    SetSingleAnimation(selected ? active : idle);
}

void CareerItem::OnTrophyButtonPressed()
{
    // A later Setup may clear the hobby and hide the trophy without unbinding this handler, so the
    // empty case has to be checked here.
    if (m_TrophyHobby == Symbol())
        return;
    IGameApplication* application = GetApplication();
    // Without an application or a director the press does nothing.
    NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr;
    if (director)
        director->AddHobbyCollectiblesDialog(m_TrophyHobby, Symbol());
}

void CareerItem::OnPressQuitJob()
{
    // Locals, so that the lambda captures plain values and not the row.
    const Symbol zebId = m_ZebID;
    IZebObject* const zeb = m_Zeb;
    // The box outlives the row: it finds the Zeb again by its id.
    MessageBox::CreateConfirmation(
        Symbol("STRING_CAREER_MSG_QUITJOB_TITLE"), Symbol("STRING_CAREER_MSG_QUITJOB"),
        [zebId, zeb](const UIButton*, uint32_t) {
            // Same rule as FindZeb: the pointer serves only a Zeb without an id. If the Zeb is
            // gone by the time of the answer, nothing happens.
            if (IZebObject* found = int(zebId) != 0 ? IZebObject::Find(zebId) : zeb)
                found->LoseJob();
        },
        Symbol(SOUND_UI_GENERIC_SELECTITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

void CareerItem::OnSpecialButtonPressed()
{
    IZebObject* zeb = FindZeb();
    ITimedEventData* events = ITimedEventData::GetCurrent();
    if (m_Setup == nullptr || zeb == nullptr || events == nullptr)
        return;
    const Symbol collection = m_Setup->GetTimedEventCondition(zeb);
    const int status = events->GetEventStatus(collection);
    // A collection missing from the table shows nothing. For COLLECTION_FISH, status 1 shows
    // EVENT_FISHING_INTRO and status 2 shows EVENT_FISHING_INSTRUCTIONS.
    for (const SpecialNotice& notice : kSpecialNotices) {
        if (collection != Symbol(notice.m_Collection))
            continue;
        if (status == 1)
            events->ShowNotification(Symbol(notice.m_Intro));
        else if (status == 2)
            events->ShowNotification(Symbol(notice.m_Instructions));
    }
}

} // namespace qf::app
