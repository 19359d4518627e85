// The house options' relocation: the households of the town that could move
// into the house, who may move (and the message telling why not), the price,
// and the save's records rewritten for the Zebs and houses that moved.
#include "contextmenus/ui/HouseOptionsDialog.h"

#include "contextmenus/ui/HouseOptionItem.h"
#include "contextmenus/ui/HouseOptionsScene.h"
#include "game/ISceneGame.h"
#include "notifications/ui/GameLayer.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameBuildings.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/IMapObject.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qf::app {

namespace {

// The going-home scene change: the house's lot, faded in.
constexpr int32_t kGoHomeSceneKind = 2;
constexpr int32_t kGoHomeSceneState = 97;

// The Zeb's person in the scene; null when it has none.
IZebObject* ScenePerson(const Symbol& zebId)
{
    const ISceneGame* scene = HouseScene();
    return scene != nullptr ? scene->GetZeb(zebId) : nullptr;
}

// A person without a map object is of no type, so callers get false rather than having to test for
// the object themselves.
bool PersonIsType(const IZebObject& person, const Symbol& type)
{
    const IMapObject* object = person.GetPersonObject();
    return object != nullptr && object->IsType(type);
}

// The save's living Zebs all have their person in the scene; one that has
// none (a scene that lags behind the save) cannot be asked about and stays
// out of the rows.
IZebObject* PersonOrTell(const Symbol& zebId)
{
    IZebObject* person = ScenePerson(zebId);
    if (person == nullptr)
        log::info.GetStream() << "HouseOptionsDialog: " << zebId.c_str() << " has no person in the scene\n";
    return person;
}

// Turns a price into a charge for AdjustCurrency by flipping the sign of all three currencies: a
// price of 500 Zebcoins goes in as -500.
CurrencyValue Negated(const CurrencyValue& value)
{
    return CurrencyValue { -value.m_Zebcoins, -value.m_LifestylePoints, -value.m_Currency3 };
}

// Gives an empty string when there is no current save or the save has no record for the id, so a
// message can still be built.
String ZebFullName(const Symbol& zebId)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<ZebRecord> record = save ? save->GetZebRecord(zebId) : nullptr;
    return record ? record->GetName() : String();
}

void TellRefusal(const char* title, const char* text)
{
    MessageBox::CreateMessage(Symbol(title), Symbol(text), Symbol("SOUND_UI_GENERIC_SELECTITEM"));
}

// For texts with a place for a Zeb's name. The text is localized here, because the name has to be
// formatted in before the message box gets it; the other overload hands over the bare string id.
void TellRefusal(const char* title, const char* text, const Symbol& namedZeb)
{
    MessageBox::CreateMessage(
        Symbol(title), Format(StringHelper::GetInstance().GetLocalizedString(Symbol(text)), ZebFullName(namedZeb)),
        Symbol("SOUND_UI_GENERIC_SELECTITEM"));
}

// The Zebs moved change the houses' counts on the town map.
void RefreshTownMapZebCounts()
{
    GameLayer* game = GameLayer::GetInstance();
    if (TownMapIconLayer* icons = game != nullptr ? game->GetTownMapIconLayer() : nullptr)
        icons->UpdateTownMapIconZebCounts();
}

} // namespace

// Without a scene the person counts as missing and gets the last index, 4.
int CompareZebsByAge::GetAgeSortIndex(const Symbol& zebId) const
{
    return AgeSortIndex(m_Scene != nullptr ? m_Scene->GetZeb(zebId) : nullptr);
}

// Lower means earlier in a row: adults 0, tweens 1, toddlers 2, infants 3. Everything else, pets
// and missing persons among them, shares 4 and so ends up behind the children.
int CompareZebsByAge::AgeSortIndex(const IZebObject* person)
{
    if (person == nullptr)
        return 4;
    if (person->IsAdult())
        return 0;
    if (PersonIsType(*person, Symbol(OBJECT_TWEEN)))
        return 1;
    if (PersonIsType(*person, Symbol(OBJECT_TODDLER)))
        return 2;
    if (PersonIsType(*person, Symbol(OBJECT_INFANT)))
        return 3;
    return 4;
}

// Works in passes over one snapshot of the town: read every record and person, find which pets the
// target house has, gather the Zebs by home, drop the households that may not move, then copy out
// the ids. Without a save the result is empty.
std::vector<ZebGroup> HouseOptionsDialog::GetPotentiallyRelocatableZebGroups() const
{
    std::vector<ZebGroup> groups;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return groups;
    // Each record and person is read once: the rows are built again for
    // every main row and every household row.
    struct Candidate {
        Symbol m_Id;
        std::shared_ptr<ZebRecord> m_Record;
        Symbol m_Home;
        // Borrowed from the scene and null for a Zeb without a person; the pointer is used only
        // during this call.
        const IZebObject* m_Person;
    };
    std::vector<Candidate> town;
    for (const Symbol& id : save->GetZebIds())
        if (std::shared_ptr<ZebRecord> record = save->GetZebRecord(id)) {
            // The home is read before the record is moved into the candidate; read afterwards, it
            // would go through an emptied pointer.
            const Symbol home = record->GetHome();
            town.push_back(Candidate { id, std::move(record), home, ScenePerson(id) });
        }
    // A house keeps one dog and one cat: another of a kind it has stays out.
    bool targetHasDog = false;
    bool targetHasCat = false;
    for (const Candidate& zeb : town) {
        if (zeb.m_Person == nullptr || zeb.m_Home != m_HouseId)
            continue;
        if (PersonIsType(*zeb.m_Person, Symbol(OBJECT_ABSTRACT_DOG)))
            targetHasDog = true;
        else if (PersonIsType(*zeb.m_Person, Symbol(OBJECT_ABSTRACT_CAT)))
            targetHasCat = true;
    }
    // A household, with what deciding on it and ordering it needs.
    struct Household {
        Symbol m_Home;
        // The age index is stored beside the id so that sorting need not ask the scene again for
        // each comparison.
        std::vector<std::pair<int, Symbol>> m_MembersByAge;
        int m_Humans = 0;
        bool m_Adult = false;
    };
    std::vector<Household> households;
    for (const Candidate& zeb : town) {
        const ZebRecord& record = *zeb.m_Record;
        // Each of these reads the save: the cheap test first, the others
        // only when they still decide something.
        if (record.IsDead())
            continue;
        const bool adult = record.IsAdult();
        // An adult counts as human without a second question to the record. What is neither human
        // nor a pet is left out below.
        const bool human = adult || record.IsHuman();
        if (!human && !record.IsPet())
            continue;
        // Tested only after the record checks, so the log line appears for living Zebs that would
        // otherwise have been listed, not for dead ones.
        if (zeb.m_Person == nullptr) {
            PersonOrTell(zeb.m_Id);
            continue;
        }
        // Only the pet is dropped, not its household: with a dog in the target house, two adults
        // and their dog are still offered, as a group of the two adults.
        if ((targetHasDog && PersonIsType(*zeb.m_Person, Symbol(OBJECT_ABSTRACT_DOG))) ||
            (targetHasCat && PersonIsType(*zeb.m_Person, Symbol(OBJECT_ABSTRACT_CAT))))
            continue;
        // Points into the households vector, which may reallocate when a household is added. It is
        // therefore set after the push_back and not kept beyond this Zeb.
        Household* joined = nullptr;
        for (Household& household : households)
            if (household.m_Home == zeb.m_Home) {
                joined = &household;
                break;
            }
        if (joined == nullptr) {
            households.push_back(Household { zeb.m_Home, {}, 0, false });
            joined = &households.back();
        }
        joined->m_MembersByAge.emplace_back(CompareZebsByAge::AgeSortIndex(zeb.m_Person), zeb.m_Id);
        joined->m_Humans += human ? 1 : 0;
        joined->m_Adult = joined->m_Adult || adult;
    }
    // A rejected household is overwritten by the last one and the vector shortened, so the index
    // must stay put for the newcomer to be tested too. With A, B, C and A rejected, the list
    // becomes C, B and C is looked at next. The order of the households is not kept.
    for (size_t i = 0; i < households.size();) {
        Household& household = households[i];
        if (household.m_Humans >= 2 && household.m_Adult) {
            // Puts a member with the lowest age index in front. The other methods rely on that:
            // group.front() stands for the household as the row's id, in the busy message and for
            // the house it leaves. Members with equal indexes come in no fixed order.
            std::sort(household.m_MembersByAge.begin(), household.m_MembersByAge.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            ++i;
            continue;
        }
        household = std::move(households.back());
        households.pop_back();
    }
    groups.reserve(households.size());
    for (const Household& household : households) {
        ZebGroup& group = groups.emplace_back();
        group.reserve(household.m_MembersByAge.size());
        for (const auto& member : household.m_MembersByAge)
            group.push_back(member.second);
    }
    return groups;
}

// Adds the Zeb to the first group whose front member has the same home; the rest of the group is
// not looked at, so groups must hold one household each. Returns false when no group fits and does
// not start a new one.
bool HouseOptionsDialog::AddToZebGroup(std::vector<ZebGroup>& groups, const Symbol& zebId)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<ZebRecord> record = save ? save->GetZebRecord(zebId) : nullptr;
    if (!record)
        return false;
    const Symbol home = record->GetHome();
    for (ZebGroup& group : groups) {
        const std::shared_ptr<ZebRecord> first = group.empty() ? nullptr : save->GetZebRecord(group.front());
        if (first && first->GetHome() == home) {
            group.push_back(zebId);
            return true;
        }
    }
    return false;
}

// The same threshold as for the rows: at least one adult and two living humans. An adult with one
// human child passes, two tweens without an adult do not.
bool HouseOptionsDialog::IsPotentiallyRelocatableZebGroup(const ZebGroup& group)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return false;
    bool adult = false;
    for (const Symbol& id : group) {
        const std::shared_ptr<ZebRecord> record = save->GetZebRecord(id);
        adult = adult || (record && record->IsAdult());
    }
    return adult && GetNumHumanZebsInGroup(group) >= 2;
}

// Dead Zebs, pets and ids without a record are not counted.
int HouseOptionsDialog::GetNumHumanZebsInGroup(const ZebGroup& group)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return 0;
    int humans = 0;
    for (const Symbol& id : group) {
        const std::shared_ptr<ZebRecord> record = save->GetZebRecord(id);
        if (record && record->IsHuman() && !record->IsDead())
            ++humans;
    }
    return humans;
}

// Fills the sub list with either households or single adults. The rules are asked with interactive
// off, so a refused row is merely disabled without a message, and a row the player cannot afford
// stays enabled until it is clicked.
void HouseOptionsDialog::SetupRelocateZebOrZebGroup(bool household)
{
    m_InSubList = true;
    SetStringValue("TEXT", StringHelper::GetInstance().GetLocalizedString(
                               Symbol(household ? "STRING_RELOCATE_HOUSEHOLD_TITLE" : "STRING_RELOCATE_ZEB_TITLE")));
    NewList();
    if (household) {
        for (const ZebGroup& group : GetPotentiallyRelocatableZebGroups()) {
            // The callbacks hold their own copy of the group, because the list being looped over
            // is a temporary that is gone once the loop ends, while a click comes later.
            const std::shared_ptr<HouseOptionItem> item = AddZebGroupListItem(
                group, [group](HouseOptionItem* added) { added->SetupRelocateZebGroup(group); },
                [this, group] { OnRelocateZebGroup(group); });
            if (item && !CanRelocateZebGroup(group, false))
                item->SetDisabled();
        }
        return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    for (const Symbol& id : save->GetAdultZebIds()) {
        if (PersonOrTell(id) == nullptr)
            continue;
        const std::shared_ptr<HouseOptionItem> item = AddListItem(
            id, [id](HouseOptionItem* added) { added->SetupRelocateZeb(id); }, [this, id] { OnRelocateZeb(id); });
        if (item && !CanRelocateZeb(id, false))
            item->SetDisabled();
    }
}

std::shared_ptr<HouseOptionItem> HouseOptionsDialog::AddZebGroupListItem(
    const ZebGroup& group, const std::function<void(HouseOptionItem*)>& setup, std::function<void()> click)
{
    if (group.empty())
        return nullptr;
    const int humans = GetNumHumanZebsInGroup(group);
    // Pets do not count towards the layout: two adults and a dog use the one for two. Any number
    // other than 2 or 3 gets the layout for four, so a household of five does as well.
    const char* layout = humans == 2   ? HouseOptionItem::kTwoZebsLayout
                         : humans == 3 ? HouseOptionItem::kThreeZebsLayout
                                       : HouseOptionItem::kFourZebsLayout;
    return AddItemOfLayout(group.front(), layout, setup, std::move(click));
}

// Used both for building the rows and for the click. Only when interactive does it check the money
// and show why the move is refused; the remaining rules are the same for both.
bool HouseOptionsDialog::CanRelocateZeb(const Symbol& zebId, bool interactive)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const IZebObject* person = ScenePerson(zebId);
    const ZebRecord* record = person != nullptr ? person->GetZebRecord() : nullptr;
    // Without its person nothing of the rules can be asked.
    if (!save || record == nullptr)
        return false;
    const Symbol home = record->GetHome();
    if (interactive && !CheckMoney(HouseOptionItem::MoveCost(false), "Relocate Zeb"))
        return false;
    const char* title = nullptr;
    const char* text = nullptr;
    bool named = false;
    // The first rule that applies decides the message, so a married Zeb who is also busy is told
    // about the marriage.
    if (record->IsMarried()) {
        title = "STRING_RELOCATE_ZEB_TITLE";
        text = "STRING_RELOCATE_MARRIED_TEXT";
    } else if (person->IsBabysitting()) {
        title = "STRING_BABYSITTER";
        text = "STRING_BABYSITTER_MSG";
    } else if (person->NeedsToTakeCareOfBabyInCot()) {
        title = "STRING_BABYSITTER";
        text = "STRING_BABYBUILDING_MSG";
    } else if (record->HasActiveAction()) {
        title = "STRING_RELOCATE_ZEB_TITLE";
        text = "STRING_DELETE_ZEB_RELOCATE_BUSY";
        named = true;
    } else if (record->IsAdult() && save->IsChildLivingAtHouse(home) && save->GetAdultCountLivingAtHouse(home) == 1) {
        // The only adult of a house where a child lives must stay. With an adult count of 2 this
        // rule does not hold anyone back.
        title = "STRING_RELOCATE_ZEB_TITLE";
        text = "STRING_DELETE_ZEB_BABYSITTER";
        named = true;
    }
    // A text still unset means that none of the rules applied.
    if (text == nullptr)
        return true;
    if (interactive) {
        if (named)
            TellRefusal(title, text, zebId);
        else
            TellRefusal(title, text);
    }
    return false;
}

// One member who may not go holds back the whole household. As with a single Zeb, money and
// messages come into it only when interactive.
bool HouseOptionsDialog::CanRelocateZebGroup(const ZebGroup& group, bool interactive)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save || group.empty())
        return false;
    if (interactive && !CheckMoney(HouseOptionItem::MoveCost(true), "Relocate ZebGroup"))
        return false;
    const std::shared_ptr<ZebRecord> firstRecord = save->GetZebRecord(group.front());
    // The place on the map of the front member, not its home; the checks on the house left behind
    // all use this one place.
    const Symbol source = firstRecord ? firstRecord->GetMapLocation() : Symbol();
    int infants = 0;
    int adults = 0;
    int tweens = 0;
    int smallChildren = 0;
    for (const Symbol& id : group) {
        const IZebObject* person = ScenePerson(id);
        const ZebRecord* record = person != nullptr ? person->GetZebRecord() : nullptr;
        // A member without a person or record refuses the move silently, even when interactive.
        if (record == nullptr)
            return false;
        if (record->HasActiveAction() && !record->IsPet()) {
            if (interactive)
                TellRefusal("STRING_RELOCATE_HOUSEHOLD_TITLE", "STRING_DELETE_ZEB_RELOCATE_BUSY", group.front());
            return false;
        }
        // An infant enters two counts: infants for the room check at the end, smallChildren for
        // the check on children left behind.
        const bool infant = PersonIsType(*person, Symbol(OBJECT_INFANT));
        if (infant)
            ++infants;
        // Each member falls into at most one of adults, tweens and smallChildren; pets fall into
        // none.
        if (person->IsAdult())
            ++adults;
        else if (PersonIsType(*person, Symbol(OBJECT_TWEEN)))
            ++tweens;
        else if (infant || PersonIsType(*person, Symbol(OBJECT_TODDLER)))
            ++smallChildren;
    }
    const Symbol babyHouse = save->GetBuildings().GetBabyConstructionHouse();
    // The test against the empty symbol keeps a source that is itself empty from matching when no
    // house has a baby under construction.
    if (babyHouse != Symbol() && source == babyHouse) {
        if (interactive)
            TellRefusal("STRING_BABYSITTER", "STRING_BABYBUILDING_MSG");
        return false;
    }
    // Refuses when everybody old enough to babysit would leave and a small child would stay. If
    // the house has two adults, a tween and two toddlers, and the group has all but one toddler,
    // then 3 == 3 and 1 < 2, so it is refused. One more adult staying makes it 4 against 3, and
    // the move may go on.
    if (save->GetAdultCountAtHouse(source) + save->GetTweenCountAtHouse(source) == adults + tweens &&
        smallChildren < save->GetInfantCountAtHouse(source) + save->GetToddlerCountAtHouse(source)) {
        if (interactive)
            TellRefusal("STRING_BABYSITTER", "STRING_BABYSITTER_MSG");
        return false;
    }
    const std::shared_ptr<HouseRecord> target = save->GetHouseRecord(m_HouseId);
    // A household with an infant needs at least one room in the target house; a target without a
    // record counts as having none.
    if (infants >= 1 && (!target || target->GetRoomCount() == 0)) {
        if (interactive)
            TellRefusal("STRING_RELOCATE_HOUSEHOLD_TITLE", "STRING_DIALOG_NO_ROOM_FOR_INFANT");
        return false;
    }
    return true;
}

// The common end of both moves, to be called once the records are rewritten, since the town map
// counts are refreshed first.
void HouseOptionsDialog::FinishMove()
{
    RefreshTownMapZebCounts();
    // Closing may let the dialog go.
    const Symbol house = m_HouseId;
    CloseNotification();
    if (ISceneGame* scene = HouseScene())
        scene->ChangeSceneWithFade(kGoHomeSceneKind, kGoHomeSceneState, house);
}

void HouseOptionsDialog::OnRelocateZeb(const Symbol& zebId)
{
    // Clicks count only while the dialog is fully shown. The rules are asked again, now
    // interactively, because the row was built without looking at the money.
    if (GetTransitionState() != TRANSITION_STATE_SHOWN || !CanRelocateZeb(zebId, true))
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    const std::shared_ptr<ZebRecord> record = save->GetZebRecord(zebId);
    // Stays null when the Zeb has no record, so the test of source below covers the record too.
    const std::shared_ptr<HouseRecord> source = record ? save->GetHouseRecord(record->GetHome()) : nullptr;
    const std::shared_ptr<HouseRecord> target = save->GetHouseRecord(m_HouseId);
    // A move that cannot be written into the save is not paid for.
    if (!source || !target) {
        log::info.GetStream() << "HouseOptionsDialog: " << zebId.c_str() << " cannot move from "
                              << (record ? record->GetHome().c_str() : "") << " into " << m_HouseId.c_str()
                              << ", a house the save does not hold\n";
        return;
    }
    // Paid only after the last check that can give up, so from here on the move is carried
    // through. The target house takes over the surname of the house left.
    save->GetProgress().AdjustCurrency(Negated(HouseOptionItem::MoveCost(false)), L"Relocate Zeb");
    target->SetSurname(source->GetSurname());
    record->SetHome(m_HouseId);
    record->SetMapLocation(m_HouseId);
    FinishMove();
}

void HouseOptionsDialog::OnRelocateZebGroup(const ZebGroup& group)
{
    if (GetTransitionState() != TRANSITION_STATE_SHOWN || !CanRelocateZebGroup(group, true))
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<HouseRecord> target = save ? save->GetHouseRecord(m_HouseId) : nullptr;
    // Zebs living in a house the save does not hold would be lost to the
    // town: such a move is neither paid for nor made.
    if (!target) {
        log::info.GetStream() << "HouseOptionsDialog: no household can move into " << m_HouseId.c_str()
                              << ", a house the save does not hold\n";
        return;
    }
    save->GetProgress().AdjustCurrency(Negated(HouseOptionItem::MoveCost(true)), L"Relocate ZebGroup");
    bool first = true;
    for (const Symbol& id : group) {
        const std::shared_ptr<ZebRecord> record = save->GetZebRecord(id);
        if (!record)
            continue;
        // Must be looked up before SetHome below; afterwards it would yield the target house, and
        // the surname and the cot would be sought there.
        const std::shared_ptr<HouseRecord> home = save->GetHouseRecord(record->GetHome());
        if (first && home)
            target->SetSurname(home->GetSurname());
        // Cleared after the first member with a record, so later members cannot change the
        // surname, even if that first one had no house to take it from.
        first = false;
        if (record->IsInfant() && home) {
            // The infant's cot comes along; the house places it when it is
            // next built.
            const ObjectRecord cot = home->GetFirstObjectRecord(Symbol(OBJECT_ABSTRACT_COT));
            // Each infant takes one cot. Since the cot is removed from the old house, a second
            // infant finds the next one, or moves without a cot when none is left.
            if (cot.IsValid()) {
                const Symbol cotType = cot.GetType();
                home->RemoveObject(cot);
                target->AddObject(cotType, Tile::Zero, 0);
                target->SetRelocateCots(true);
            }
        }
        record->SetHome(m_HouseId);
        record->SetMapLocation(m_HouseId);
    }
    FinishMove();
}

} // namespace qf::app
