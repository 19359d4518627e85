// The scene's part in the people's careers: whether a person may leave for
// work, sending it there, the building a career is worked in, quitting a job
// and the box at the end of a working day.
#include "app/SceneWork.h"

#include "app/SceneGame.h"

#include "savegame/Career.h"
#include "savegame/ZebRecord.h"
#include "game/Alarm.h"
#include "game/Random.h"
#include "house/live/House.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/live/ZebWorld.h"

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// Takes null at both steps: no person, no record and a record without a career all come back as
// null. A non-null result therefore proves that the person and its record exist, which
// CreateQuitMessage and PostPayMessageBox rely on when they read the record's name.
const Career* WorkCareerOf(const ZebObject* zeb)
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    return record ? record->GetCareer() : nullptr;
}

String WorkText(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

// A job is not ended while its person is on the way to work: true, with the
// box that says so shown, in that case.
bool WorkQuitRefused(const ZebObject& zeb)
{
    if (!zeb.IsActionInQueue(Symbol(ACTION_GOTOWORK)))
        return false;
    MessageBox::CreateMessage(Symbol("STRING_ACTION_QUITJOB"), Symbol("STRING_ACTION_QUITJOB_FAILED"),
                              Symbol(SOUND_UI_GENERIC_SELECTITEM));
    return true;
}

} // namespace

// The scene is kept by reference and must outlive this object. The callable arrives by value and
// is moved into the member, so it belongs to this object.
SceneWork::SceneWork(SceneGame& scene, HouseForObject houseForObject)
    : m_Scene(scene), m_HouseForObject(std::move(houseForObject))
{
}

bool SceneWork::CheckGoToWorkConditions(ZebObject* zeb)
{
    if (zeb == nullptr)
        return false;
    // May be null. The busy and housebound refusals take their title and text from the career, so
    // without one they still return false but show no box.
    const Career* career = WorkCareerOf(zeb);
    // The order decides which reason the player is told first.
    if (zeb->IsBabysitting()) {
        MessageBox::CreateMessage(Symbol(STRING_BABYSITTER), Symbol(STRING_BABYSITTER_MSG), Symbol());
        return false;
    }
    if (zeb->NeedsToTakeCareOfBabyInCot()) {
        MessageBox::CreateMessage(Symbol(STRING_BABYSITTER), Symbol("STRING_BABYBUILDING_MSG"), Symbol());
        return false;
    }
    // Tested before IsBusy and IsHousebound, so a person at work passes whatever those two would
    // answer.
    if (zeb->IsWorking()) {
        zeb->DisplayActionProgressPanel();
        return true;
    }
    if (zeb->IsBusy()) {
        if (career)
            MessageBox::CreateMessage(career->GetCannotWorkTitle(), career->GetCannotWorkWhileBusyText(),
                                      Symbol(SOUND_UI_GENERIC_SELECTITEM));
        return false;
    }
    if (zeb->IsHousebound()) {
        if (career)
            MessageBox::CreateMessage(career->GetCannotWorkTitle(), career->GetCannotWorkLowNeedsText(),
                                      Symbol(SOUND_UI_GENERIC_SELECTITEM));
        return false;
    }
    return true;
}

void SceneWork::GotoWork(ZebObject* zeb)
{
    if (!CheckGoToWorkConditions(zeb))
        return;
    if (zeb->m_InScene) {
        ZebWorld* world = m_Scene.GetZebWorld();
        const std::shared_ptr<House> house = world ? world->GetHouse() : nullptr;
        // Stays null when there is no world or no house shown. The action is queued all the same,
        // with no exit as its target.
        MapObject* exit = house ? house->GetExit() : nullptr;
        zeb->QueueZebAction(zeb->GetWorkAction(), exit, Tile::NotSet, Symbol(), -1);
    } else {
        zeb->SetupBeingAtWork();
    }
    // Reached from both branches, so the alarm is created when the person is sent off, even if the
    // walk to the exit has only been queued.
    if (const Career* career = WorkCareerOf(zeb)) {
        const int seconds = zeb->GetWorkDuration(career->GetID()).Get(Denomination::kSeconds);
        Alarm::CreateFinishedWorkAlarm(zeb, static_cast<float>(seconds));
    }
}

MapObject* SceneWork::FindCareerRabbitHole(const Career* career)
{
    if (career == nullptr)
        return nullptr;
    const Symbol workplace = career->GetWorkplaceObjectType();
    // An empty symbol means the career names no workplace type. A type with no placed object falls
    // through as well, so a teacher can still be given a house below.
    if (workplace != Symbol()) {
        if (MapObject* found = m_Scene.FindRandomObjectByType(workplace))
            return found;
    }
    if (career->GetID() != Symbol(CAREER_TEACHER))
        return nullptr;
    // A teacher works in someone else's house, one with children to teach
    // when the town has one.
    std::vector<MapObject*> withChildren;
    std::vector<MapObject*> anyHouse;
    for (const qf::Ref<MapObject>& object : m_Scene.GetObjectList().GetObjects()) {
        if (!object->HasObjectFlag(MapObject::House))
            continue;
        const Symbol house = m_HouseForObject(object.get());
        if (house == Symbol(HOUSE_PLAYER_HOME))
            continue;
        // A house with children goes into both lists. If only B of the houses A, B and C has
        // children, the pick is among B alone; if none has, it is among all three.
        anyHouse.push_back(object.get());
        if (m_Scene.HouseContainsChildren(house))
            withChildren.push_back(object.get());
    }
    const std::vector<MapObject*>& candidates = withChildren.empty() ? anyHouse : withChildren;
    if (candidates.empty())
        return nullptr;
    // The empty test has to come first, since an empty list has no index to draw.
    return candidates[static_cast<size_t>(Random::GetInt(0, static_cast<int>(candidates.size())))];
}

void SceneWork::ShowQuitJob(ZebObject* zeb)
{
    // The null test must stay on the left: WorkQuitRefused takes a reference, and the short
    // circuit keeps a null pointer from being dereferenced.
    if (zeb == nullptr || WorkQuitRefused(*zeb))
        return;
    const Career* career = WorkCareerOf(zeb);
    if (career == nullptr)
        return;
    // The answer may come after the person left the scene's map: it is found
    // again by id, and a person no longer there keeps its job.
    const Symbol id = zeb->GetID();
    // The title and text are built now, while the career is at hand. The handler keeps only this
    // and the id, so this SceneWork must live as long as the box can be answered.
    MessageBox::CreateConfirmation(
        career->GetQuitConfirmTitle(), CreateQuitMessage(zeb, career->GetQuitConfirmationText()),
        [this, id](const UIButton*, uint32_t) {
            if (ZebObject* person = m_Scene.GetZeb(id))
                QuitJobYes(person);
        },
        Symbol(SOUND_UI_GENERIC_SELECTITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

void SceneWork::QuitJobYes(ZebObject* zeb)
{
    // Asked again because the person may have been sent to work between the opening of the
    // confirmation and its yes.
    if (zeb == nullptr || WorkQuitRefused(*zeb))
        return;
    // The box is made before LoseJob, because its texts and the workplace name are read through
    // the career that the person is about to lose.
    if (const Career* career = WorkCareerOf(zeb))
        MessageBox::CreateMessage(career->GetQuitConfirmTitle(),
                                  CreateQuitMessage(zeb, career->GetQuitConfirmedText()),
                                  Symbol(SOUND_UI_GENERIC_SELECTITEM));
    zeb->LoseJob();
}

String SceneWork::CreateQuitMessage(const ZebObject* zeb, const Symbol& textId) const
{
    const Career* career = WorkCareerOf(zeb);
    if (career == nullptr)
        return String();
    return Format(WorkText(textId), zeb->GetZebRecord()->GetName(), WorkText(career->GetWorkplaceDescription()));
}

void SceneWork::PostPayMessageBox(ZebObject* zeb, int pay, int xp)
{
    const Career* career = WorkCareerOf(zeb);
    if (career == nullptr)
        return;
    // The arguments go in the order name, pay, experience, and the localized text has to number
    // its placeholders to match.
    const String body = Format(WorkText(career->GetFinishedWorkDayText()), zeb->GetZebRecord()->GetName(), pay, xp);
    const Symbol id = zeb->GetID();
    // Yes looks the person up by id when it is pressed, so no pointer is held while the box is
    // open. No gets an empty handler.
    const std::shared_ptr<MessageBoxDialog> box = MessageBox::CreateYesNo(
        career->GetFinishedWorkDayTitle(), body,
        [this, id](const UIButton*, uint32_t) { m_Scene.SwitchPlayer(id, false); },
        MessageBox::Handler(), Symbol(SOUND_UI_GENERIC_SELECTITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
    if (box)
        box->SetToGameLayerOnly();
}

} // namespace qf::app
