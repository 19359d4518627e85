// The result dialog: place, medal, amounts and the share text.
#include "goals/ui/CompetitionCompleteDialog.h"

#include "goals/Competition.h"
#include "goals/ICompetitions.h"
#include "qf/Format.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameRewards.h"
#include "savegame/ZebRecord.h"
#include "social/FacebookShare.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"

#include <string>
#include <utility>

namespace qf::app {

namespace {

// The amount's text box shows only for an amount other than 0.
void CompleteDialogAmount(LayoutWidget& dialog, const char* node, int32_t amount)
{
    const std::shared_ptr<TextBox> box = dialog.GetCastNodeFromSymbolNoCreate<TextBox>(Symbol(node));
    // A layout without this text box is skipped, so one dialog class can serve layouts that lack
    // some of the amounts.
    if (!box)
        return;
    // The box is shown or hidden on every call, so a box left hidden by an earlier amount of 0
    // comes back for a later amount.
    box->SetVisible(amount != 0);
    if (amount != 0)
        box->SetNumber(amount, String(L"{0:n}"));
}

} // namespace

CompetitionCompleteDialog::CompetitionCompleteDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, kNotificationPriority, kNotificationFlags)
{
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_RELATIONSHIPMS), false);
}

CompetitionCompleteDialog::~CompetitionCompleteDialog() = default;

// The continue button is bound before the competition is looked up, so the early return for an
// unknown competition still leaves a way to close the dialog. The place comes from the result,
// while the entrant's name comes from the competition state in the current save.
void CompetitionCompleteDialog::Setup(const CompetitionResult& result)
{
    const Symbol sound(SOUND_UI_MISC_DISMISSTAPPROMPT);
    SetMethodForButton("BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); }, sound);
    const ICompetitions* competitions = ICompetitions::GetInstance();
    const Competition* competition = competitions ? competitions->GetCompetition(result.m_CompetitionID) : nullptr;
    if (!competition)
        return;
    const StringHelper& strings = StringHelper::GetInstance();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    SaveGameRewards::CompetitionStateDesc state;
    if (save)
        save->GetRewards().GetCompetitionStateDesc(state);
    // An empty Zeb id in the state means no entrant. std::as_const makes the call use the const
    // access to the save, since the dialog just reads the record.
    const std::shared_ptr<const ZebRecord> record =
        save && state.m_ZebId != Symbol() ? std::as_const(*save).GetZebRecord(state.m_ZebId) : nullptr;
    // Without a record the name is empty, and the share text is still built around it.
    const String name = record ? record->GetName() : String();
    const int place = result.m_Place;
    // Places count from 0 but the string ids count from 1: place 0 reads
    // STRING_COMPETITION_PLACE_SHORT_1. The status text further down adds 1 in the same way.
    const String placeShort =
        strings.GetLocalizedString(Symbol(("STRING_COMPETITION_PLACE_SHORT_" + std::to_string(place + 1)).c_str()));
    const String shareText = Format(strings.GetLocalizedString(competition->m_FacebookCaption), String(L"{0}"), name,
                                    placeShort, strings.GetLocalizedString(competition->m_Title));
    const CString icon = competition->m_FacebookIcon;
    const CString context(competition->m_ID.c_str());
    // The handler runs after Setup has returned, so it captures copies of the text, icon and id
    // rather than the pointer to the competition, which belongs to the definitions.
    SetMethodForButton(
        "BTN_SHARE_FACEBOOK",
        [shareText, icon, context](const UIButton*, uint32_t) {
            ShareFacebookPost(shareText, icon, FacebookShareTelemetryCallback(context));
        },
        sound);
    SetStringID("COMPETITION_TITLE", competition->m_Title);
    SetStringID("TEXT_STATUS", Symbol(("STRING_COMPETITION_PLACED_" + std::to_string(place + 1)).c_str()));
    if (const auto thumbnail = GetCastNodeNoCreate<Thumbnail>(CString("COMPETITION_THUMBNAIL")))
        thumbnail->SetIcon(competition->m_Thumbnail);
    const int count = int(competition->m_Placings.size());
    // Medal nodes count from 0 like the place: with three placings and place 1, MEDAL_1 shows
    // while MEDAL_0 and MEDAL_2 are hidden. A place outside the list hides all of them.
    for (int j = 0; j < count; ++j)
        SetNodeVisibility(("MEDAL_" + std::to_string(j)).c_str(), j == place);
    // The range check keeps the index inside the placings: with three placings, place 3 or -1
    // takes a default placing instead of reading past the list.
    const CompetitionPlacing placing =
        place >= 0 && place < count ? competition->m_Placings[size_t(place)] : CompetitionPlacing();
    CompleteDialogAmount(*this, "ZEBCOINS", placing.m_Zebcoins);
    CompleteDialogAmount(*this, "XP", placing.m_XP);
    CompleteDialogAmount(*this, "LIFEPOINTS", placing.m_LifestylePoints);
    for (const char* node : { "GODRAY", "GODRAY_BG1", "GODRAY_BG2" })
        SetNodeVisibility(node, false);
}

} // namespace qf::app
