// The career and activities pages: which Zebs get rows, which layout each
// row takes, and the jobless Zeb's tap.
#include "worldview/ui/CareerInfoPanel.h"

#include "definitions/IObjectFactory.h"
#include "game/ISceneGame.h"
#include "goals/Hobby.h"
#include "people/IZebObject.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "ui/StringHelper.h"
#include "worldview/ui/CareerItemSetup.h"

namespace qf::app {

namespace {

// Lists household Zebs as career or hobby rows, with a setup object deciding the row's layout, its
// data source and whether a tap offers careers. Init picks that setup from the layout's Category
// property and wires the list. Refresh gathers the Zebs and has SetupList rebuild the rows when
// needed. Choosing a row stores only the Zeb's id, which UnemployedHandler resolves against the
// scene when a tap arrives.
constexpr const char* kCareerRowLayout = "hud_info_content4_career_zeb";
constexpr const char* kCareerRowMinLayout = "hud_info_content4_career_zeb_min";
constexpr const char* kActivityRowLayout = "hud_info_content4_career_tween";

// A Zeb without a record counts as having no career, just like one whose career id is the default
// symbol.
bool CareerZebHasCareer(const IZebObject& zeb)
{
    const ZebRecord* record = zeb.GetZebRecord();
    return record != nullptr && record->GetCareerID() != Symbol();
}

// An exact type match answers without the factory. Otherwise the type's definition is asked, so
// types that IsType relates to the wanted one count too; with no factory or no definition the
// answer is false.
bool CareerZebIsOfType(const ZebRecord& record, const Symbol& type)
{
    if (record.GetObjectType() == type)
        return true;
    const IObjectFactory* factory = GetRegisteredObjectFactory();
    const IObjectType* objectType = factory != nullptr ? factory->GetObjectType(record.GetObjectType()) : nullptr;
    return objectType != nullptr && objectType->IsType(type);
}

// Both pages list the player's adults and tweens.
bool IsCareerPageZeb(const IZebObject& zeb)
{
    const ZebRecord* record = zeb.GetZebRecord();
    return zeb.IsControllable() && record != nullptr &&
           (record->IsAdult() || CareerZebIsOfType(*record, Symbol(OBJECT_TWEEN)));
}

} // namespace

// Panels keep plain pointers to these two objects, so they must outlive every panel; having no
// state, they can be shared.
const CareerPanelSetup CareerPanelSetup::s_Instance;
const TweenActivityPanelSetup TweenActivityPanelSetup::s_Instance;

CString CareerPanelSetup::GetLayoutName(const IZebObject& zeb) const
{
    // The compact row is for tablets only: a jobless Zeb gets it there, while on other devices it
    // gets the full row like everyone else.
    if (InfoPanel::IsTablet() && !CareerZebHasCareer(zeb))
        return CString(kCareerRowMinLayout);
    return CString(kCareerRowLayout);
}

bool CareerPanelSetup::IsValidZeb(const IZebObject& zeb) const
{
    return IsCareerPageZeb(zeb);
}

const ICareerItemSetup& CareerPanelSetup::GetCareerItemSetup() const
{
    return CareerItemSetupForCareer::s_Instance;
}

// Evaluated once, when the row is built. The Zeb may find a job while the row stands, which is why
// UnemployedHandler checks the career again.
bool CareerPanelSetup::ShouldAddUnemployedHandler(const IZebObject& zeb) const
{
    return !CareerZebHasCareer(zeb);
}

CString TweenActivityPanelSetup::GetLayoutName(const IZebObject& zeb) const
{
    // The hobby matters only on tablets, where a Zeb without a valid one gets the same compact row
    // as a jobless Zeb on the career page.
    if (!InfoPanel::IsTablet())
        return CString(kActivityRowLayout);
    const ZebRecord* record = zeb.GetZebRecord();
    const bool hasHobby = record != nullptr && record->GetCurrentHobby().IsValid();
    return CString(hasHobby ? kActivityRowLayout : kCareerRowMinLayout);
}

bool TweenActivityPanelSetup::IsValidZeb(const IZebObject& zeb) const
{
    return IsCareerPageZeb(zeb);
}

const ICareerItemSetup& TweenActivityPanelSetup::GetCareerItemSetup() const
{
    return CareerItemSetupForHobby::s_Instance;
}

bool TweenActivityPanelSetup::ShouldAddUnemployedHandler(const IZebObject& zeb) const
{
    (void)zeb;
    return false;
}

CareerInfoPanel::CareerInfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : InfoPanel(entity, StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_SHORTCUT_CAREER))),
      m_Setup(&CareerPanelSetup::s_Instance)
{
}

CareerInfoPanel::~CareerInfoPanel() = default;

void CareerInfoPanel::Init()
{
    // Goes straight to LayoutWidget, bypassing any Init of InfoPanel; the list is set up by the
    // steps below.
    LayoutWidget::Init();
    // A missing or unknown category matches neither branch and leaves the career setup chosen by
    // the constructor.
    const Symbol category = GetCustomPropertySymbol(CString("Category"), Symbol());
    if (category == Symbol(TAB_CAREER))
        m_Setup = &CareerPanelSetup::s_Instance;
    else if (category == Symbol(TAB_ACTIVITIES))
        m_Setup = &TweenActivityPanelSetup::s_Instance;
    m_List->Clear();
    // The handler captures the panel by plain pointer, so the list must not call it once the panel
    // is destroyed.
    m_List->SetSelectHandler(
        [this](const Symbol& identifier, const std::shared_ptr<UIListItem>& item) { ListHandler(identifier, item); });
    BindListToScroller(UIList::PackAlignNear);
    m_List->SetSelectionMode(ListSelectionModeExclusive);
    // May be null when the layout has no such node; SetupList tests for that before using it.
    m_EmptyMessage = GetCastNodeNoCreate<scene2d_new::Text>(CString("LIST_EMPTY_MESSAGE"));
}

void CareerInfoPanel::AppendChild(const NodePtr& child)
{
    if (IsContentPlaceholder(child))
        return;
    InfoPanel::AppendChild(child);
}

bool CareerInfoPanel::Refresh(const RefreshEvent& event)
{
    const std::vector<IZebObject*> zebs = GetAllCareerZebs();
    // m_ZebCount starts at 0, so the first time Zebs are found the rows get built even without the
    // rebuild bit.
    if ((event.m_Flags & 2) != 0 || static_cast<int>(zebs.size()) != m_ZebCount)
        SetupList(zebs);
    return false;
}

bool CareerInfoPanel::OnEvent(const Event& event)
{
    if (event.m_Type == EventZebChanged) {
        ISceneGame* scene = GetGameScene();
        // Map mode, a missing scene, player or record all end in null and leave the selection
        // alone; the base class still receives the event.
        IZebObject* player = scene != nullptr && !scene->IsMapMode() ? scene->GetPlayerZeb() : nullptr;
        if (const ZebRecord* record = player != nullptr ? player->GetZebRecord() : nullptr)
            m_List->SelectItem(record->GetID());
    }
    return InfoPanel::OnEvent(event);
}

void CareerInfoPanel::ListHandler(const Symbol& identifier, const std::shared_ptr<UIListItem>& item)
{
    (void)identifier;
    // A null item clears the choice, after which GetSelectedZeb returns null.
    m_SelectedZebID = item ? Symbol(item->GetIdentifier()) : Symbol();
}

IZebObject* CareerInfoPanel::GetSelectedZeb() const
{
    ISceneGame* scene = GetGameScene();
    return scene != nullptr && m_SelectedZebID != Symbol() ? scene->GetZeb(m_SelectedZebID) : nullptr;
}

void CareerInfoPanel::UnemployedHandler()
{
    // The click carries no Zeb, so this acts on the chosen one: the selection must already name
    // the tapped row when the click arrives.
    IZebObject* zeb = GetSelectedZeb();
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    if (record != nullptr && record->GetCareerID() == Symbol())
        zeb->StartCareerSelection();
}

std::vector<IZebObject*> CareerInfoPanel::GetAllCareerZebs() const
{
    std::vector<IZebObject*> zebs;
    ISceneGame* scene = GetGameScene();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (scene == nullptr || !save)
        return zebs;
    // Ids whose Zeb is not in the scene are skipped, so the result can be shorter than the
    // household.
    for (const Symbol& id : save->GetZebIds()) {
        IZebObject* zeb = scene->GetZeb(id);
        if (zeb != nullptr && m_Setup->IsValidZeb(*zeb))
            zebs.push_back(zeb);
    }
    return zebs;
}

void CareerInfoPanel::SetupList(const std::vector<IZebObject*>& zebs)
{
    // The old choice might name a Zeb that gets no row this time, so it is dropped before the rows
    // are.
    m_SelectedZebID = Symbol();
    m_List->Clear();
    // Counts the Zebs passed in, not the rows made. If the loop below stops early, the next
    // Refresh still sees an equal count and does not rebuild each time.
    m_ZebCount = static_cast<int>(zebs.size());
    for (IZebObject* zeb : zebs) {
        const ZebRecord* record = zeb->GetZebRecord();
        auto row = std::dynamic_pointer_cast<UIListItem>(UILayoutFactory::CreateLayout(m_Setup->GetLayoutName(*zeb)));
        // The row has to be both a UIListItem and an ICareerItem. A failed load or a wrong class
        // gives null here too, so one test covers these cases.
        auto* career = dynamic_cast<ICareerItem*>(row.get());
        // A row that cannot be made ends the list here.
        if (career == nullptr || record == nullptr)
            break;
        // This id links row and Zeb: ListHandler reads it back from the chosen item, and
        // SelectItem is given the same record id.
        row->SetIdentifier(record->GetID().GetSymbol());
        career->Setup(m_Setup->GetCareerItemSetup(), zeb);
        m_List->AddListItem(row);
        if (m_Setup->ShouldAddUnemployedHandler(*zeb))
            row->AddHandler(
                m_List.get(), [this](const UIButton*, uint32_t) { UnemployedHandler(); }, UIButton::ButtonEventClick);
    }
    ISceneGame* scene = GetGameScene();
    IZebObject* player = scene != nullptr ? scene->GetPlayerZeb() : nullptr;
    const ZebRecord* playerRecord = player != nullptr ? player->GetZebRecord() : nullptr;
    if (!zebs.empty() && scene != nullptr && !scene->IsMapMode() && playerRecord != nullptr)
        m_List->SelectItem(playerRecord->GetID());
    if (m_EmptyMessage)
        m_EmptyMessage->SetVisible(zebs.empty());
}

} // namespace qf::app
