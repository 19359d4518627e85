// The relationship page's list, its order, its reused entries and header.
#include "worldview/ui/RelationshipInfoPanel.h"

#include "definitions/IObjectFactory.h"
#include "game/ISceneGame.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"
#include "worldview/ui/Portrait.h"
#include "worldview/ui/RelationshipItem.h"

#include <algorithm>
#include <string>

namespace qf::app {

namespace {

// Keeps a list of entries in step with the relationships of the player's Zeb. A refresh or
// Zeb-changed event runs OnRefresh, which has EnsureCorrectListSize rebuild and sort
// m_Relationships and then grow or trim m_Items to match. The two vectors run in parallel: entry i
// shows relationship i. Entries stay at their positions and are given new contents when the order
// changes. Init must come first, since it binds the list, the header and the optional empty
// message that the refresh uses.
constexpr const char* kRelationshipItemLayout = "hud_info_content3_relationships_zeb";

// Whether the target is a person or an event actor the page lists.
bool IsListedRelationshipTarget(const ZebRecord& target)
{
    // The dead are dropped before the type is looked up. A target whose type the factory does not
    // know, or any target while no factory is registered, is left out as well.
    if (target.IsDead())
        return false;
    const IObjectFactory* factory = GetRegisteredObjectFactory();
    const IObjectType* type = factory != nullptr ? factory->GetObjectType(target.GetObjectType()) : nullptr;
    return type != nullptr &&
           (type->IsType(Symbol(OBJECT_ABSTRACT_ZEB)) || type->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR)));
}

} // namespace

RelationshipInfoPanel::RelationshipInfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : InfoPanel(entity, StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_SHORTCUT_RELATIONSHIPS)))
{
}

RelationshipInfoPanel::~RelationshipInfoPanel() = default;

void RelationshipInfoPanel::Init()
{
    LayoutWidget::Init();
    BindListToScroller(UIList::PackCentre);
    m_List->Clear();
    m_List->SetSelectHandler(
        [this](const Symbol& identifier, const std::shared_ptr<UIListItem>& item) { ListHandler(identifier, item); });
    m_Items.clear();
    std::shared_ptr<LayoutWidget> header = GetCastNodeFromSymbol<LayoutWidget>(Symbol(SELECT_ZEB));
    m_NameText = header->GetCastNodeFromSymbol<scene2d_new::Text>(Symbol(TEXT_NAME));
    m_Portrait = header->GetCastNode<Portrait>(CString("BUTTON_PORTRAIT"));
    // Looked up without creating it, so it stays null when the layout has no such text; OnRefresh
    // checks for that.
    m_EmptyMessage = GetCastNodeNoCreate<scene2d_new::Text>(CString("LIST_EMPTY_MESSAGE"));
}

void RelationshipInfoPanel::AppendChild(const NodePtr& child)
{
    if (IsContentPlaceholder(child))
        return;
    InfoPanel::AppendChild(child);
}

bool RelationshipInfoPanel::OnEvent(const Event& event)
{
    // The result of the refresh is ignored, so InfoPanel sees these events too and its answer is
    // the one returned.
    if (event.m_Type == EventRefresh)
        OnRefresh();
    else if (event.m_Type == EventZebChanged)
        OnZebChangedEvent();
    return InfoPanel::OnEvent(event);
}

// Serves as the comparator for std::sort, so it must stay a strict ordering: two equal
// relationships must give false both ways round.
bool RelationshipInfoPanel::SortByRelationshipStatus(const RelationshipData& data, const ZebRelationship& a,
                                                     const ZebRelationship& b)
{
    const Symbol stateA = a.GetRelationshipState();
    const Symbol stateB = b.GetRelationshipState();
    // Equal states have equal flags and levels, so the lookups are skipped and the magnitudes
    // decide.
    if (stateA != stateB) {
        const int32_t flagsA = data.GetFlags(stateA);
        const int32_t flagsB = data.GetFlags(stateB);
        // The first flag that only one side has settles the order. If a is Romantic and Friend
        // while b is only Friend, Romantic differs and a goes first. Flags that both have, or both
        // lack, decide nothing. An Enemy state still goes before one with none of the three flags.
        for (int32_t flag : {RelationshipData::Romantic, RelationshipData::Friend, RelationshipData::Enemy}) {
            const bool hasA = (flagsA & flag) != 0;
            const bool hasB = (flagsB & flag) != 0;
            if (hasA != hasB)
                return hasA;
        }
        const int32_t levelA = data.GetLevel(stateA);
        const int32_t levelB = data.GetLevel(stateB);
        if (levelA != levelB)
            return levelA > levelB;
    }
    return ZebRelationship::CompareMagnetitude(a, b);
}

void RelationshipInfoPanel::RebuildRelationshipList()
{
    m_Relationships.clear();
    ISceneGame* scene = GetGameScene();
    if (scene == nullptr)
        return;
    IZebObject* player = scene->GetPlayerZeb();
    ZebRecord* record = player != nullptr ? player->GetZebRecord() : nullptr;
    const int count = record != nullptr ? record->GetRelationshipCount() : 0;
    // A missing player or record counts as zero relationships, so the displayed list is emptied in
    // those cases too.
    if (count <= 0) {
        m_List->Clear();
        return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    for (int index = 0; index < count; ++index) {
        const ZebRelationship relationship = record->GetRelationshipAtIndex(index);
        // Without a current save no target can be resolved, so nothing is added and the page ends
        // up empty.
        const std::shared_ptr<ZebRecord> target = save ? save->GetZebRecord(relationship.GetTarget()) : nullptr;
        if (target && IsListedRelationshipTarget(*target))
            m_Relationships.push_back(relationship);
    }
    // Without the state definitions every state looks alike: the order
    // falls to the levels alone.
    static const RelationshipData s_NoStates;
    const RelationshipData& data = RelationshipData::m_Instance != nullptr ? *RelationshipData::m_Instance : s_NoStates;
    std::sort(m_Relationships.begin(), m_Relationships.end(),
              [&data](const ZebRelationship& a, const ZebRelationship& b) { return SortByRelationshipStatus(data, a, b); });
}

void RelationshipInfoPanel::EnsureCorrectListSize()
{
    RebuildRelationshipList();
    while (m_Items.size() < m_Relationships.size()) {
        // The number is the entry's position, so identifiers stay distinct: after trimming from
        // five entries to three, the next one made is number 3 again.
        const std::string identifier = "RelationshipInfoPanel " + std::to_string(m_Items.size());
        std::shared_ptr<RelationshipItem> item = UILayoutFactory::CreateLayoutOfType<RelationshipItem>(
            Symbol(identifier.c_str()), CString(kRelationshipItemLayout));
        // Without the entry's layout the page lists what it could make.
        if (!item)
            break;
        m_List->AddListItem(item);
        m_Items.push_back(item);
    }
    // Removes from the first surplus position until the sizes agree. With five entries and three
    // relationships, index 3 is removed twice, the second time holding what was entry 4, and
    // entries 0 to 2 are kept. The list must drop the item before the erase, which takes it out of
    // the vector it is read from.
    while (m_Items.size() > m_Relationships.size()) {
        m_List->RemoveListItem(m_Items[m_Relationships.size()]);
        m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(m_Relationships.size()));
    }
}

bool RelationshipInfoPanel::OnRefresh()
{
    ISceneGame* scene = GetGameScene();
    if (scene == nullptr)
        return false;
    // Must come before the loop below, which reads m_Relationships by entry index. There may be
    // fewer entries than relationships when one could not be made, but there are never more, so
    // the index stays in range.
    EnsureCorrectListSize();
    IZebObject* player = scene->GetPlayerZeb();
    ZebRecord* record = player != nullptr ? player->GetZebRecord() : nullptr;
    if (record == nullptr)
        return false;
    const Symbol playerID = record->GetID();
    for (size_t index = 0; index < m_Items.size(); ++index) {
        RelationshipItem& item = *m_Items[index];
        const ZebRelationship& relationship = m_Relationships[index];
        // An entry that already shows this pair only has its status read again. If the order of
        // two targets swaps, both entries fail this test and are set up anew.
        if (item.GetOwnerID() == playerID && item.GetTargetID() == relationship.GetTarget())
            item.RefreshStatus();
        else
            item.SetRelationship(playerID, relationship);
    }
    if (m_EmptyMessage) {
        // Judged by the entries made, not by the relationships found.
        const bool empty = m_Items.empty();
        m_EmptyMessage->SetVisible(empty);
        if (empty) {
            String text = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_LIST_EMPTY_RELATIONSHIPS"));
            qf::internal::Replace(FormatOptions::Default, text, 0, record->GetName());
            m_EmptyMessage->SetText(text);
        }
    }
    if (m_Portrait)
        m_Portrait->SetZeb(playerID, Symbol(PORTRAIT_NORMAL));
    if (m_NameText)
        m_NameText->SetText(record->GetName());
    return false;
}

void RelationshipInfoPanel::ListHandler(const Symbol& identifier, const std::shared_ptr<UIListItem>& item)
{
    (void)identifier;
    if (!IsTablet())
        return;
    const auto* entry = dynamic_cast<const RelationshipItem*>(item.get());
    ISceneGame* scene = GetGameScene();
    if (entry == nullptr || scene == nullptr)
        return;
    // Someone who is not in the scene, is inactive or is busy gets no menu, and the tap does
    // nothing.
    IZebObject* target = scene->GetZeb(entry->GetTargetID());
    if (target != nullptr && target->IsActive() && !target->IsBusy())
        scene->ShowContextMenu(target);
}

} // namespace qf::app
