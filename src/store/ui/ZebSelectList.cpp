// The Zeb selection list: filled through its strategy from the save's
// controllable Zebs, sorted, read and picked.
#include "store/ui/ZebSelectList.h"

#include "game/IAppEngine.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <utility>

namespace qf::app {

void ZebSelectItem::Setup(const ZebRecord& zeb, const std::wstring& subtitle)
{
    m_HasZeb = true;
    m_ZebID = zeb.GetID();
    const String name = zeb.GetName();
    m_ZebName.assign(name.begin(), name.end());
    m_Subtitle = subtitle;
}

void ZebSelectItem::Setup(const ZebRecord& zeb, const Symbol& subtitleId)
{
    const String text = StringHelper::GetInstance().GetLocalizedString(subtitleId);
    Setup(zeb, std::wstring(text.begin(), text.end()));
}

ZebSelectList::ZebSelectList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ZebSelectList::~ZebSelectList() = default;

void ZebSelectList::Display(ZebSelectListStrategy* strategy, IUIList::PackFunction pack, SortFunction sort)
{
    m_Strategy = strategy;
    if (pack)
        m_PackFunction = std::move(pack);
    m_Items.clear();
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const auto save = engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : nullptr;
    if (strategy && save) {
        for (const Symbol& id : save->GetControllableZebIds()) {
            const std::shared_ptr<const ZebRecord> zeb = std::as_const(*save).GetZebRecord(id);
            if (!zeb || !strategy->ZebShouldBeInList(*zeb))
                continue;
            if (std::shared_ptr<ZebSelectItem> item = strategy->CreateZebSelectItem(*zeb))
                m_Items.push_back(std::move(item));
        }
    }
    const SortFunction& order = sort ? sort : SortFunction(&ZebSelectList::ZebCompare);
    std::stable_sort(m_Items.begin(), m_Items.end(),
                     [&order](const auto& a, const auto& b) { return order(*a, *b) < 0; });
    m_Shown = true;
}

int ZebSelectList::ZebCompare(const ZebSelectItem& a, const ZebSelectItem& b)
{
    if (!a.HasZeb() || !b.HasZeb())
        return int(a.HasZeb()) - int(b.HasZeb());
    const int order = a.GetZebName().compare(b.GetZebName());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void ZebSelectList::Deselect()
{
    if (m_Strategy)
        m_Strategy->OnDeselectZebList();
}

const ZebSelectItem* ZebSelectList::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_Items[size_t(index)].get();
}

bool ZebSelectList::SelectItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // The handlers may refill the list; the item stays while they run.
    const std::shared_ptr<ZebSelectItem> item = m_Items[size_t(index)];
    item->Select();
    if (m_SelectHandler)
        m_SelectHandler(item->GetIdentifier(), item);
    return true;
}

} // namespace qf::app
