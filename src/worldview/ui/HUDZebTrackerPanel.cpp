// The Zeb tracker's list: which Zebs get a row, in which order, and the
// rows' reuse.
#include "worldview/ui/HUDZebTrackerPanel.h"

#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/IHelpManager.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "worldview/ui/HUDZebTrackerItem.h"
#include "worldview/ui/IWorldspaceScene.h"

namespace qf::app {

// ---- the row pool ----

void HUDZebTrackerPanel::RowPool::Add(const std::shared_ptr<HUDZebTrackerItem>& row)
{
    // The click handlers belong to the Zeb the row showed before and must not fire for the next
    // one.
    row->ClearAllHandlers(UIButton::ButtonEventClick);
    m_Rows.push_back(row);
}

std::shared_ptr<HUDZebTrackerItem> HUDZebTrackerPanel::RowPool::Get(const Symbol& id)
{
    // Only an empty pool costs a new layout; the result can be null, which AddZebsFromList skips.
    if (m_Rows.empty())
        return UILayoutFactory::CreateLayoutOfType<HUDZebTrackerItem>(id, CString(kRowLayout));
    std::shared_ptr<HUDZebTrackerItem> row = m_Rows.back();
    m_Rows.pop_back();
    // The row takes on the new Zeb's id. It still holds the old record until the caller runs
    // Setup.
    row->SetIdentifier(id.GetSymbol());
    row->Init();
    return row;
}

// ---- the panel ----

HUDZebTrackerPanel::HUDZebTrackerPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : InfoPanel(entity)
{
}

HUDZebTrackerPanel::~HUDZebTrackerPanel() = default;

void HUDZebTrackerPanel::Init()
{
    LayoutWidget::Init();
    m_List = std::make_shared<UIList>(Symbol());
    if (IsTablet())
        m_List->SetPackFunction(
            [](UIList& list, float& width, float& height) { UIList::PackVerticalGrid(list, width, height, 1); });
    else
        m_List->SetPackFunction(
            [](UIList& list, float& width, float& height) { UIList::PackHorizontalGrid(list, width, height, 1); });
    AssignWidgetToScroller(CString("SCROLLER"), m_List, CString("ARROW_ITEMS_RIGHT"), CString("ARROW_ITEMS_LEFT"));
}

bool HUDZebTrackerPanel::Refresh(const RefreshEvent& event)
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    const bool waiting = scene != nullptr && scene->IsWaitingForServerTime();
    // Bit 1 rebuilds even while the server's time is awaited. Without it, the list is built once:
    // flags 0 builds an unbuilt list when not waiting and does nothing afterwards.
    if ((event.m_Flags & 1) != 0 || (!m_ListBuilt && !waiting))
        RefreshZebList();
    return false;
}

void HUDZebTrackerPanel::RefreshZebList()
{
    // The pool's own references keep the rows alive through the Clear below, so they must be
    // collected first. Rows left over are let go when the pool goes out of scope.
    RowPool pool;
    for (const scene2d_new::NodePtr& child : m_List->GetChildren())
        if (auto row = std::dynamic_pointer_cast<HUDZebTrackerItem>(child))
            pool.Add(row);
    m_List->Clear();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save) {
        // The two calls fix the order of the list: event actors, then the household.
        AddZebsFromList(save->GetZebIdsByType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR)), pool);
        AddZebsFromList(save->GetControllableZebIds(), pool);
    }
    m_ListBuilt = true;
}

bool HUDZebTrackerPanel::CanAddZeb(const ZebRecord& record)
{
    const bool eventActor = SaveGame::IsZebOfType(record, Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR));
    // This comes before the event actor exceptions below, so a dead event actor gets no row
    // either.
    if (record.IsDead() || SaveGame::IsZebOfType(record, Symbol(OBJECT_SPECIAL_ZEB)))
        return false;
    // LIMBO is no house, so there is no building to test, and only an event actor is listed from
    // there.
    if (record.GetHome() == Symbol(LIMBO))
        return eventActor;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // The home's town building; a home without a house record stands for the
    // empty building.
    const auto house = save ? save->GetHouseRecord(record.GetHome()) : nullptr;
    if (save && save->IsBuildingUnlocked(house ? house->GetTownObjectType() : Symbol()))
        return true;
    // An event actor is listed even when the building of its home is locked.
    return eventActor;
}

void HUDZebTrackerPanel::AddZebsFromList(const std::vector<Symbol>& ids, RowPool& pool)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    for (const Symbol& id : ids) {
        const std::shared_ptr<ZebRecord> record = save->GetZebRecord(id);
        // An id without a record is passed over before a row is taken, so the pool loses no row to
        // it.
        if (!record || !CanAddZeb(*record))
            continue;
        const std::shared_ptr<HUDZebTrackerItem> row = pool.Get(record->GetID());
        if (!row)
            continue;
        // With no handler the portrait and work button get no tap method from the row; whistling
        // and sending home are wired by Setup itself and still work.
        row->Setup(record, nullptr);
        m_List->AddListItem(row);
    }
}

bool HUDZebTrackerPanel::DoShowTutorialCheck()
{
    ISceneGame* scene = GetGameScene();
    IGoalKeeper* keeper = scene != nullptr ? scene->GetGoalKeeper() : nullptr;
    IHelpManager* help = IHelpManager::GetCurrent();
    // The goal is tested before the help manager is asked, so the dialog is not tried outside the
    // whistle tutorial.
    if (keeper == nullptr || help == nullptr || !keeper->HasGoal(Symbol(GOAL_TUTE_WHISTLEFORZEB)))
        return false;
    return help->TryShowTutorialDialog(Symbol(TUTE_DIALOG_ZEBTRACKER));
}

} // namespace qf::app
