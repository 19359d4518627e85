// How a cot offers a baby, and says why it cannot.
#include "world/live/CotBehaviour.h"

#include "definitions/BuildableLotData.h"
#include "notifications/IMessageBoxes.h"
#include "qf/Format.h"
#include "savegame/SaveGame.h"
#include "sound/GameSoundManager.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldview/ui/ConstructionProgressIcon.h"
#include "worldview/ui/IconLayer.h"

namespace qf::app {

namespace {

// Decides whether a cot can offer a baby, shows the answer on its infant icon and sells a baby for
// lifestyle points. Setup puts up the icon and asks GetDisabledString for a reason; a tap on a
// disabled icon leads to DisplayDisabledMessage, which asks again and shows a plain message or a
// purchase box. Accepting the purchase leads to AddBabyForLP, which takes the points and starts
// the infant timer that IsBuildingBaby looks for.
struct CotSymbols {
    Symbol InfantTimer { "EVENT_INFANT_TIMER" };
    Symbol FxAge { "FX_AGE" };
    Symbol SoundSelect { "SOUND_UI_GENERIC_SELECTITEM" };
    Symbol SoundCancel { "SOUND_UI_GENERIC_CANCELITEM" };
    Symbol SoundNotEnoughLP { "SOUND_UI_MISC_NOTENOUGHLPS" };
    Symbol SoundGotoMTX { "SOUND_UI_MAINHUD_GOTOMTX" };
    Symbol BabyOccupied { "STRING_BABY_OCCUPIED" };
    Symbol AlreadyUnderConstruction { "STRING_ALREADY_UNDER_CONSTRUCTION" };
    Symbol BabyMarried { "STRING_BABY_MARRIED" };
    Symbol ZebMax { "STRING_ZEB_MAX" };
    Symbol ZebTownCountMax { "STRING_ZEB_TOWN_COUNT_MAX" };
    Symbol ZebcapRemovePrompt { "STRING_ZEBCAP_REMOVEPROMPT" };
    Symbol AddBabyTitle { "STRING_ADD_BABY_TITLE" };
    Symbol AddZebTitle { "STRING_ADDZEB_TITLE" };
    Symbol AddZebNotEnough { "STRING_ADDZEB_NOTENOUGHPOINTS" };
};

// Built on the first call and shared from then on, so the references that callers take stay valid.
const CotSymbols& CotNames()
{
    static const CotSymbols s_Names;
    return s_Names;
}

// A house holds at most this many people.
constexpr size_t kHouseOccupantLimit = 4;

// The cot held by the handlers of its icon and message boxes, which outlive
// the call: through the object, whose own calls find the cot's behaviour
// again (none when the object is not counted yet).
qf::Ref<MapObject> HoldCot(MapObject& cot)
{
    return qf::Ref<MapObject>(cot.GetRefCount() > 0 ? &cot : nullptr);
}

} // namespace

bool CotBehaviour::IsBuildingBaby() const
{
    return m_Object.GetPersistentValue("infant_ready_for_maz", false)
        || m_Object.HasPersistentTimerData(CotNames().InfantTimer);
}

// The first test that matches supplies the reason, so their order decides which text the player
// sees. offerBuy is cleared on entry, but text is written only when the result is true.
bool CotBehaviour::GetDisabledString(std::wstring& text, bool& offerBuy) const
{
    const CotSymbols& n = CotNames();
    offerBuy = false;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save == nullptr)
        return false;
    const int code = int(save->GetAddNewZebRequirement(m_Object.GetID()));
    Symbol reason;
    // While a baby is being built or is ready, no reason is looked for, so the cot does not read
    // as disabled whatever the requirement code says.
    if (!IsBuildingBaby()) {
        IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        const Symbol house = scene != nullptr ? scene->GetLocation() : Symbol();
        if (!m_Object.GetOccupants().empty())
            reason = n.BabyOccupied;
        else if (code == SaveGame::kAddZebBabyUnderConstruction)
            reason = n.AlreadyUnderConstruction;
        else if (!save->HasMarriedCouple(house))
            reason = n.BabyMarried;
        else if (save->GetOccupantsOfHouse(house).size() >= kHouseOccupantLimit)
            reason = n.ZebMax;
        else if (code == SaveGame::kAddZebNoHomeLeft)
            reason = n.ZebTownCountMax;
        else if (code >= 1 && code <= 127) {
            // Reached by a code of 1 to 127 that no earlier test caught. This is the one reason
            // that points can buy away, so only here is offerBuy set.
            reason = n.ZebcapRemovePrompt;
            offerBuy = true;
        }
    }
    if (reason == Symbol())
        return false;
    String localised = StringHelper::GetInstance().GetLocalizedString(reason);
    // The code fills the text's number whichever reason was chosen, as long as it is at most 127;
    // with a larger code the text is used as it was localised.
    if (code <= 127)
        localised = qf::Format(localised, code);
    text.assign(localised.c_str(), localised.size());
    return true;
}

void CotBehaviour::Setup()
{
    const CotSymbols& n = CotNames();
    IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer();
    if (icons == nullptr)
        return;
    if (!m_Object.GetOccupants().empty() || m_Object.HasFX(n.FxAge)) {
        icons->RemoveMapObjectEffect(&m_Object);
        return;
    }
    const std::shared_ptr<ConstructionProgressIcon> icon = icons->AddInfantIcon(&m_Object);
    if (icon == nullptr)
        return;
    std::wstring text;
    bool offerBuy = false;
    const bool disabled = GetDisabledString(text, offerBuy);
    // Set in both cases, so the icon follows the check just made; a tap handler is added only for
    // the disabled one.
    icon->SetDisabled(disabled);
    if (disabled) {
        // The icon goes with the object: the handler holds a reference.
        const qf::Ref<MapObject> self = HoldCot(m_Object);
        // The call goes through raw because self is null for a cot without references; self is
        // there only to keep a counted cot alive.
        MapObject* raw = &m_Object;
        icon->SetTapHandler([self, raw] { raw->DisplayCotDisabledMessage(); }, n.SoundSelect);
    }
}

void CotBehaviour::DisplayDisabledMessage()
{
    const CotSymbols& n = CotNames();
    std::wstring text;
    bool offerBuy = false;
    // The reason is worked out afresh, because the cot or the house may have changed since Setup
    // put up the icon. If nothing blocks the cot any more, no box appears.
    if (!GetDisabledString(text, offerBuy))
        return;
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    if (!offerBuy) {
        if (boxes != nullptr)
            boxes->ShowMessageText(n.AddBabyTitle, String(text.c_str()), n.SoundSelect);
        return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    // The baby's price plus the points for one more person, each counting 0 when its source is
    // absent: 10 and 25 make 35. The handler below captures this sum, so the amount taken is the
    // one given to the box.
    const int price = (lots != nullptr ? lots->GetAddBabyPriceLP() : 0)
        + (save != nullptr ? save->GetBuildings().GetLifestylePointsRequiredToAddZeb() : 0);
    const qf::Ref<MapObject> self = HoldCot(m_Object);
    MapObject* raw = &m_Object;
    if (boxes != nullptr)
        boxes->ShowOKBuy(n.AddBabyTitle, String(text.c_str()), price,
                         [self, raw, price](const UIButton*, uint32_t) { raw->AddBabyForLP(price); },
                         n.SoundCancel, n.SoundSelect);
}

void CotBehaviour::AddBabyForLP(int price)
{
    const CotSymbols& n = CotNames();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save == nullptr)
        return;
    // The balance is compared only when the purchase is made. A balance equal to the price is
    // enough: 35 points pay a price of 35, while 34 lead to the not-enough box with nothing taken.
    if (save->GetLifestylePoints() < price) {
        sound::GameSoundManager::GetInstance().PlaySound2D(n.SoundNotEnoughLP);
        const qf::Ref<MapObject> self = HoldCot(m_Object);
        MapObject* raw = &m_Object;
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
            boxes->ShowBuyFail(CString("Add Baby For LP"), n.AddZebTitle, n.AddZebNotEnough,
                               [self, raw] { raw->SetupCot(); }, n.SoundGotoMTX, n.SoundCancel);
        return;
    }
    // From here on nothing returns early, so taking the points, starting the timer and recording
    // the house happen together.
    save->AdjustLifestylePoints(-price, L"CreateChildZeb");
    // Uses the same event id that IsBuildingBaby queries, which is how the cot is recognised as
    // busy with a baby afterwards.
    m_Object.StartPersistentTimer(n.InfantTimer, TimeValue(Tweaks::BABY_BUILDING_TIME, Denomination::kSeconds), true);
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    save->GetBuildings().SetBabyConstructionHouse(scene != nullptr ? scene->GetLocation() : Symbol());
}

} // namespace qf::app
