// The salon's Zeb selection: which Zebs are listed, their portrait items,
// the two buttons and the pick handed to the salon layer.
#include "maz/ui/MAZWidgetSelectZeb.h"

#include "game/IAppEngine.h"
#include "qf/serialization/Array.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIList.h"

#include <algorithm>

namespace qf::app {

namespace {

// Both buttons report through OnMenuResult, so the number is all that tells a receiver an accept
// (1) from the way back to town (3); the two must stay distinct.
constexpr MenuWidget::MenuResult kSelectAccepted = 1;
constexpr MenuWidget::MenuResult kSelectGoToTown = 3;

} // namespace

MAZWidgetSelectZeb::MAZWidgetSelectZeb(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MAZWidgetSelectZeb::~MAZWidgetSelectZeb() = default;

void MAZWidgetSelectZeb::Setup(const serialization::Array& allowedAges)
{
    // The ages are read before the list is displayed, so the filter is complete whenever the list
    // asks ZebShouldBeInList. An invalid array adds nothing and acts like an empty one.
    if (allowedAges.IsValid()) {
        for (int i = 0; i < allowedAges.Size(); ++i)
            m_AllowedAges.emplace_back(allowedAges.GetSymbol(i));
    }
    m_List = GetCastNode<ZebSelectList>(CString("ZEBS"));
    if (m_List) {
        m_List->Display(
            this, [](UIList& list, float& width, float& height) { UIList::PackVerticalGrid(list, width, height, 1); },
            nullptr);
        // The handler captures the plain this: the widget owns m_List and the list holds the
        // handler, so a shared pointer to the widget here would keep both alive for good.
        m_List->SetSelectHandler([this](const Symbol& id, const std::shared_ptr<ZebSelectItem>& item) {
            OnZebSelected(id, item);
        });
    }
    SetMethodForButton("BTN_ACCEPT", [this](const UIButton*, uint32_t) { OnMenuResult(kSelectAccepted); },
                       Symbol(SOUND_UI_GENERIC_SELECTITEM));
    SetMethodForButton("GO_TOWN", [this](const UIButton*, uint32_t) { OnMenuResult(kSelectGoToTown); },
                       Symbol(SOUND_UI_GENERIC_BACKBUTTON));
}

void MAZWidgetSelectZeb::SelectFirstZeb()
{
    if (m_List)
        m_List->SelectFirstZeb();
}

// With adult and tween allowed, a toddler's age runs the search to the end and is left out; with
// no ages stored, everyone passes.
bool MAZWidgetSelectZeb::ZebShouldBeInList(const ZebRecord& zeb)
{
    if (m_AllowedAges.empty())
        return true;
    const Symbol age = zeb.GetMAZDescription(MAZDescription::Default).m_Age;
    return std::find(m_AllowedAges.begin(), m_AllowedAges.end(), age) != m_AllowedAges.end();
}

std::shared_ptr<ZebSelectItem> MAZWidgetSelectZeb::CreateZebSelectItem(const ZebRecord& zeb)
{
    std::shared_ptr<ZebSelectItem> item = ZebSelectItem::Create(zeb.GetID(), kItemLayout);
    if (item)
        item->Setup(zeb, Symbol());
    return item;
}

// The pick is resolved through the item's Zeb id. A missing engine, a save of another type or an
// unknown id each ends in a null record, so the handler is called only with a real one.
void MAZWidgetSelectZeb::OnZebSelected(const Symbol& id, const std::shared_ptr<ZebSelectItem>& item)
{
    (void)id;
    if (!item || !m_ZebSelectedHandler)
        return;
    // The item knows its Zeb by id; the record is the save's own.
    IAppEngine* engine = IAppEngine::GetCanvas();
    const auto save = engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : nullptr;
    if (std::shared_ptr<ZebRecord> zeb = save ? save->GetZebRecord(item->GetZebID()) : nullptr)
        m_ZebSelectedHandler(zeb);
}

} // namespace qf::app
