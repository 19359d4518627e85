// The offer of the day, its rewards block and the choice of the entrant.
#include "goals/ui/CompetitionStartDialog.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/Competition.h"
#include "goals/ICompetitions.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "definitions/IObjectType.h"
#include "world/IMapObject.h"

#include <string>
#include <utility>

namespace qf::app {

namespace {

// Null while there is no engine or no scene; callers must test the result.
ISceneGame* StartDialogScene()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSceneGame() : nullptr;
}

IZebObject* StartDialogZeb(const Symbol& id)
{
    ISceneGame* scene = StartDialogScene();
    return scene ? scene->GetZeb(id) : nullptr;
}

// Tweens are recognised by the object type of the Zeb's person in the world, so a Zeb without a
// person object or type does not count as one.
bool StartDialogIsTween(const IZebObject& zeb)
{
    const IMapObject* person = zeb.GetPersonObject();
    const IObjectType* type = person ? person->GetObjectType() : nullptr;
    return type && type->IsType(Symbol(OBJECT_TWEEN));
}

void StartDialogMessage(const Symbol& title, const Symbol& body)
{
    MessageBox::CreateMessage(title, body, Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

} // namespace

CompetitionStartDialog::CompetitionStartDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, kNotificationPriority, kNotificationFlags)
{
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_RELATIONSHIPMS), false);
}

CompetitionStartDialog::~CompetitionStartDialog() = default;

// The text is written even for 0; hiding applies to the icon node alone. The text node is not
// hidden here.
void CompetitionStartDialog::SetRewardText(LayoutWidget& widget, const char* icon, const char* text, int32_t amount)
{
    widget.SetStringValue(text, Format(String(L"{0}"), amount));
    widget.SetNodeVisibility(icon, amount != 0);
}

// Static and working on whichever widget is passed in, because the in-progress dialog fills its
// own reward block through it too.
void CompetitionStartDialog::SetupRewards(LayoutWidget& widget, const Competition& competition)
{
    const int count = int(competition.m_Placings.size());
    for (int i = 0; i < count; ++i) {
        const std::string rewardName = "REWARD_" + std::to_string(i);
        const std::shared_ptr<LayoutWidget> reward = widget.GetCastNodeNoCreate<LayoutWidget>(CString(rewardName.c_str()));
        // A layout may have fewer reward nodes than the competition has placings; the places
        // without a node are skipped.
        if (!reward)
            continue;
        // Each reward node holds a full set of medals, and the one matching its place stays
        // visible: REWARD_1 shows MEDAL_1 and hides the others.
        for (int j = 0; j < count; ++j)
            reward->SetNodeVisibility(("MEDAL_" + std::to_string(j)).c_str(), j == i);
        // Node names count from 0 and place strings from 1, so REWARD_0 reads
        // STRING_COMPETITION_PLACE_1.
        reward->SetStringValue("PLACE", StringHelper::GetInstance().GetLocalizedString(
                                            Symbol(("STRING_COMPETITION_PLACE_" + std::to_string(i + 1)).c_str())));
        const CompetitionPlacing& placing = competition.m_Placings[size_t(i)];
        SetRewardText(*reward, "ZEBCOINS", "TEXT_ZEBCOINS", placing.m_Zebcoins);
        SetRewardText(*reward, "LIFEPOINTS", "TEXT_LP", placing.m_LifestylePoints);
        SetRewardText(*reward, "XP", "TEXT_XP", placing.m_XP);
    }
}

// Looks the competition up again on each call instead of keeping the pointer. A failed lookup also
// starts closing the dialog, so callers must test for null and stop using the competition; the
// IsClosing check prevents a second close request.
const Competition* CompetitionStartDialog::CurrentCompetition()
{
    const ICompetitions* competitions = ICompetitions::GetInstance();
    const Competition* competition = competitions ? competitions->GetCompetition(m_CompetitionID) : nullptr;
    if (!competition && !IsClosing())
        CloseNotification();
    return competition;
}

void CompetitionStartDialog::Setup(const Symbol& competitionId)
{
    // The id must be stored before CurrentCompetition is called below, since that method looks it
    // up from this member.
    m_CompetitionID = competitionId;
    const Symbol sound(SOUND_UI_MISC_DISMISSTAPPROMPT);
    SetMethodForButton("BTN_BACK", [this](const UIButton*, uint32_t) { CloseNotification(); }, sound);
    SetMethodForButton("BTN_CLOSE", [this](const UIButton*, uint32_t) { CloseZebSelection(); }, sound);
    SetMethodForButton("BTN_ENTER", [this](const UIButton*, uint32_t) { SelectZeb(); }, sound);
    m_ZebSelectList = GetCastNodeNoCreate<ZebSelectList>(CString("ZEB_SELECT"));
    // The list stays hidden until SelectZeb finds that somebody may enter. A layout without the
    // list is tolerated here and wherever the member is used.
    if (m_ZebSelectList)
        m_ZebSelectList->SetVisible(false);
    if (const Competition* competition = CurrentCompetition()) {
        SetStringID("COMPETITION_TITLE", competition->m_Title);
        SetStringID("COMPETITION_DESCRIPTION", competition->m_Description);
        if (const auto thumbnail = GetCastNodeNoCreate<Thumbnail>(CString("COMPETITION_THUMBNAIL")))
            thumbnail->SetIcon(competition->m_Thumbnail);
        SetupRewards(*this, *competition);
    }
    SetMode(kModeOffer);
}

// Switches the offer's nodes as one group. The Zeb list is not among them, so SelectZeb and
// CloseZebSelection must set its visibility themselves to keep it in step with the mode.
void CompetitionStartDialog::SetMode(int mode)
{
    m_Mode = mode;
    static const char* const kOfferNodes[] = { "REWARDS",   "BTN_BACK",        "HEADER",
                                               "SPARKLES",  "COMPETITION_TITLE", "COMPETITION_DESCRIPTION",
                                               "EMBLEM",    "BTN_ENTER",       "BLUE_BOX",
                                               "DETAIL_PANEL", "EMBLEM_BACKING" };
    for (const char* node : kOfferNodes)
        SetNodeVisibility(node, mode == kModeOffer);
}

void CompetitionStartDialog::CloseZebSelection()
{
    if (m_ZebSelectList)
        m_ZebSelectList->SetVisible(false);
    SetMode(kModeOffer);
}

// First collects the age groups among the player's Zebs, then compares them with those the
// competition admits. A match opens the list; otherwise a message explains the refusal and the
// dialog closes.
void CompetitionStartDialog::SelectZeb()
{
    const Competition* competition = CurrentCompetition();
    if (!competition)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    ISceneGame* scene = StartDialogScene();
    // A set of bits, one per age group found. With one adult and one tween it holds both Adult and
    // Tween, so a competition for tweens alone still matches through the shared bit.
    int32_t ages = 0;
    if (save && scene) {
        for (const Symbol& id : save->GetControllableZebIds()) {
            // A Zeb must be in the scene as well as in the save. ZebShouldBeInList requires the
            // scene object too, so counting an absent Zeb here could open a list with nobody in
            // it.
            if (!scene->GetZeb(id))
                continue;
            const std::shared_ptr<const ZebRecord> record = std::as_const(*save).GetZebRecord(id);
            if (!record)
                continue;
            // Zebs that are neither adult nor tween add no bit and so can't open the list.
            if (record->IsAdult())
                ages |= Competition::Adult;
            else if (record->IsTween())
                ages |= Competition::Tween;
        }
    }
    // Without a save or a scene no bits were collected, so that case falls through to the refusal
    // below.
    if ((ages & competition->m_AgeFlags) != 0) {
        SetMode(kModeSelection);
        if (m_ZebSelectList) {
            m_ZebSelectList->SetVisible(true);
            // The handler is set before Display fills the list, so it is in place by the time
            // there are items to pick.
            m_ZebSelectList->SetSelectHandler(
                [this](const Symbol& id, const std::shared_ptr<ZebSelectItem>& item) { OnZebSelected(id, item); });
            // Passing this dialog makes it the list's strategy: ZebShouldBeInList filters the
            // records and CreateZebSelectItem builds the entries. The two functions supply the
            // grid layout and the sort order.
            m_ZebSelectList->Display(
                this, [](UIList& list, float& width, float& height) { UIList::PackHorizontalGrid(list, width, height, 0); },
                [this](const ZebSelectItem& a, const ZebSelectItem& b) { return ZebCompare(a, b); });
        }
        return;
    }
    // A competition that admits both groups gets the tween message, because the Tween bit is
    // tested first.
    if ((competition->m_AgeFlags & Competition::Tween) != 0)
        StartDialogMessage(Symbol("STRING_NO_TWEENS_FOR_COMPETITION"), Symbol("STRING_NO_TWEENS_FOR_COMPETITION_DESC"));
    else
        StartDialogMessage(Symbol("STRING_NO_ADULTS_FOR_COMPETITION"), Symbol("STRING_NO_ADULTS_FOR_COMPETITION_DESC"));
    CloseNotification();
}

// Judges the age by the Zeb in the scene, whereas SelectZeb reads it from the saved record. The
// age must match a bit of the competition's flags; a Zeb missing from the scene is left out.
bool CompetitionStartDialog::ZebShouldBeInList(const ZebRecord& record)
{
    const Competition* competition = CurrentCompetition();
    const IZebObject* zeb = StartDialogZeb(record.GetID());
    if (!competition || !zeb)
        return false;
    return (zeb->IsAdult() && (competition->m_AgeFlags & Competition::Adult) != 0) ||
           (StartDialogIsTween(*zeb) && (competition->m_AgeFlags & Competition::Tween) != 0);
}

// Builds one entry with the Zeb's standing in the linked career. Gives null when the competition
// is gone, in which case CurrentCompetition has already seen to the closing.
std::shared_ptr<ZebSelectItem> CompetitionStartDialog::CreateZebSelectItem(const ZebRecord& record)
{
    const Competition* competition = CurrentCompetition();
    if (!competition)
        return nullptr;
    auto item = ZebSelectItem::Create(record.GetID(), kItemLayout);
    const CareerFactory* careers = CareerFactory::GetInstance();
    const Career* linked = careers ? careers->GetCareerOrHobby(competition->m_LinkedCareer) : nullptr;
    // An unknown linked career counts as having a single level, so the status text still gets a
    // total.
    const int levels = linked ? linked->GetLevelCount() : 1;
    // Stored levels count from 0 and are shown from 1: level 0 in a career of five levels passes 1
    // and 5 to the text.
    const String status = Format(StringHelper::GetInstance().GetLocalizedString(competition->m_HobbyStatus),
                                 record.GetCareerOrHobbyLevel(competition->m_LinkedCareer) + 1, levels);
    item->Setup(record, std::wstring(status.c_str()));
    if (const IZebObject* zeb = StartDialogZeb(record.GetID())) {
        // Marks the entry as unavailable by its animation. These are the same three conditions
        // that OnZebSelected tests, so a change to one place needs the same change in the other.
        if (zeb->IsBabysitting() || zeb->NeedsToTakeCareOfBabyInCot() || zeb->IsBusy())
            item->SetSingleAnimation(Symbol("DISABLED"));
    }
    return item;
}

// Does its own lookup rather than calling CurrentCompetition, which is not const and may close the
// dialog; sorting should have no such effect. A missing competition, save or record counts as
// level 0.
int CompetitionStartDialog::LinkedLevel(const Symbol& zebId) const
{
    const ICompetitions* competitions = ICompetitions::GetInstance();
    const Competition* competition = competitions ? competitions->GetCompetition(m_CompetitionID) : nullptr;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<const ZebRecord> record = save ? std::as_const(*save).GetZebRecord(zebId) : nullptr;
    return competition && record ? record->GetCareerOrHobbyLevel(competition->m_LinkedCareer) : 0;
}

int CompetitionStartDialog::ZebCompare(const ZebSelectItem& a, const ZebSelectItem& b) const
{
    // Subtracting a from b puts higher levels first: with a at level 2 and b at level 5 the result
    // is 3, which is positive, so b comes before a.
    return LinkedLevel(b.GetIdentifier()) - LinkedLevel(a.GetIdentifier());
}

// Tests availability again at the moment of the pick, because the Zeb's state may have changed
// since the list was built. Each refusal shows its message and returns with the dialog still open,
// so another Zeb can be picked.
void CompetitionStartDialog::OnZebSelected(const Symbol& zebId, const std::shared_ptr<ZebSelectItem>& item)
{
    (void)item;
    const IZebObject* zeb = StartDialogZeb(zebId);
    if (!zeb)
        return;
    // The order decides the message: a Zeb that is both babysitting and busy gets the babysitter
    // text, not the general one.
    if (zeb->IsBabysitting()) {
        StartDialogMessage(Symbol(STRING_BABYSITTER), Symbol(STRING_BABYSITTER_MSG));
        return;
    }
    if (zeb->NeedsToTakeCareOfBabyInCot()) {
        StartDialogMessage(Symbol(STRING_BABYSITTER), Symbol(STRING_BABYBUILDING_MSG));
        return;
    }
    if (zeb->IsBusy()) {
        StartDialogMessage(Symbol("STRING_ZEB_NOT_AVAILABLE_FOR_COMPETITION"), Symbol("STRING_ZEB_NOT_AVAILABLE_FOR_COMPETITION_DESC"));
        return;
    }
    // The definitions may have changed while the list was open. The call closes the dialog in that
    // case, and nothing is started.
    if (!CurrentCompetition())
        return;
    // The id is copied: closing may let the director drop this dialog.
    const Symbol competitionId = m_CompetitionID;
    CloseNotification();
    if (ICompetitions* competitions = ICompetitions::GetInstance())
        competitions->StartCompetition(competitionId, zebId);
}

void CompetitionStartDialog::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    // Called for its side effect: the result is ignored, and a competition that has vanished
    // closes the dialog on the next update.
    CurrentCompetition();
}

} // namespace qf::app
