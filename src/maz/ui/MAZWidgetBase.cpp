// The appearance widgets' common base: slide sounds, sound routing and the
// panel and list records.
#include "maz/ui/MAZWidgetBase.h"

#include "qf/scene2dnew/Node.h"
#include "sound/GameSoundManager.h"
#include "toolkit/UIList.h"

#include <algorithm>
#include <utility>

namespace qf::app {

// Gives the appearance screens shared handling of list records, visibility checks and menu sounds.
// A record builds its own UIList from the id it is given; AdoptList stores the record in
// m_OwnedLists and hands back a plain pointer, and a panel finds it again by that id through
// FindList. ReleaseList ends the record's life, so a panel's pointer to it has to be dropped at
// the same time. Both transitions run the menu's own step first and then call the virtual
// PlaySound, so an override of it receives the slide sounds too.
MAZWidgetBase::ListData::ListData(const Symbol& listId, const MAZDescription::PartType* partType, ItemFilter filter,
                                  CString thumbnailPack)
    : m_List(std::make_shared<UIList>(listId)),
      m_PartType(partType),
      m_Filter(std::move(filter)),
      m_ThumbnailPack(std::move(thumbnailPack)),
      m_TargetDescriptionType(MAZDescription::Default)
{
}

MAZWidgetBase::ListData::ListData(const Symbol& listId, ItemFilter filter, CString thumbnailPack,
                                  MAZDescription::Type targetDescriptionType)
    : m_List(std::make_shared<UIList>(listId)),
      m_Filter(std::move(filter)),
      m_ThumbnailPack(std::move(thumbnailPack)),
      m_TargetDescriptionType(targetDescriptionType)
{
}

MAZWidgetBase::ListData* MAZWidgetBase::PanelData::FindList(const Symbol& listId) const
{
    const qf::Symbol wanted = listId.GetSymbol();
    for (ListData* list : m_Lists) {
        if (list != nullptr && list->m_List && list->m_List->GetIdentifier() == wanted)
            return list;
    }
    return nullptr;
}

MAZWidgetBase::MAZWidgetBase(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MAZWidgetBase::~MAZWidgetBase() = default;

void MAZWidgetBase::PlaySound(const Symbol& sound)
{
    sound::GameSoundManager::GetInstance().PlaySound2D(sound);
}

void MAZWidgetBase::TransitionIn()
{
    MenuWidget::TransitionIn();
    PlaySound(Symbol(SOUND_UI_MAINMENU_MAINMENUSLIDEON));
}

void MAZWidgetBase::TransitionOut()
{
    MenuWidget::TransitionOut();
    PlaySound(Symbol(SOUND_UI_MAINMENU_MAINMENUSLIDEOFF));
}

bool MAZWidgetBase::IsShownWithAncestors(const scene2d_new::Node& node)
{
    // A node's own flag says nothing about its parents, so the walk climbs to the root and stops
    // at the first hidden node.
    for (const scene2d_new::Node* walk = &node; walk != nullptr; walk = walk->GetParent()) {
        if (!walk->GetVisible())
            return false;
    }
    return true;
}

MAZWidgetBase::ListData* MAZWidgetBase::AdoptList(std::unique_ptr<ListData> list)
{
    // When the vector grows only the unique_ptrs move, not the records, so pointers handed out
    // earlier stay valid.
    m_OwnedLists.push_back(std::move(list));
    return m_OwnedLists.back().get();
}

void MAZWidgetBase::ReleaseList(ListData* list)
{
    const auto found = std::find_if(m_OwnedLists.begin(), m_OwnedLists.end(),
                                    [list](const std::unique_ptr<ListData>& owned) { return owned.get() == list; });
    if (found != m_OwnedLists.end())
        m_OwnedLists.erase(found);
}

} // namespace qf::app
