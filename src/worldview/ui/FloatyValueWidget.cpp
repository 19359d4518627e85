// Floating values: their text, earned sounds and freezing.
#include "worldview/ui/FloatyValueWidget.h"

#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/WorldspaceEvents.h"

#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/Timestep.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {
// Shows an amount as formatted text over a map object and holds still while the scene displays a
// freezing notification. SetValue and the format setters may come in either order, since each ends
// in UpdateText, which rebuilds the string from the stored pair. IsFrozen is asked both before
// spawning and on every update, and without a scene nothing is frozen. The earned sound waits for
// a play-sound event and is picked by the value's type.
bool IsFrozen()
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    return scene && scene->IsDisplayingNotificationWithAnyFlag(FloatyValueWidget::kFreezingNotificationFlag);
}
} // namespace

FloatyValueWidget::FloatyValueWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity), m_Format(L"{0}")
{
}

FloatyValueWidget::FloatyValueWidget(const Symbol& identifier,
                                     const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(identifier, entity), m_Format(L"{0}")
{
}

FloatyValueWidget::~FloatyValueWidget() = default;

Symbol FloatyValueWidget::GetEarnedSound(int32_t type)
{
    switch (type) {
    case TYPE_MONEY:
        return Symbol(SOUND_UI_MISC_EARNEDMONEY);
    case TYPE_XP:
        return Symbol(SOUND_UI_MISC_EARNEDXP);
    case TYPE_LIFESTYLE_POINTS:
    case TYPE_CONSTRUCTION_COINS:
        return Symbol(SOUND_UI_MISC_EARNEDLP);
    default:
        // Hobby skill and unknown types end here; OnEvent takes the empty symbol as no sound.
        return Symbol();
    }
}

void FloatyValueWidget::SetMapObject(const MapObject* object)
{
    m_MapObject = WorldObjectRef<MapObject>(object);
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    // A null object clears the reference above but leaves the previous identifier in place.
    if (object && scene)
        SetIdentifier(scene->GetObjectID(object).GetSymbol());
}

void FloatyValueWidget::SetValue(int32_t type, int32_t amount)
{
    m_Type = type;
    m_Value = amount;
    UpdateText();
}

void FloatyValueWidget::SetFormat(const Symbol& format)
{
    SetFormatText(StringHelper::GetInstance().GetLocalizedString(format));
}

void FloatyValueWidget::SetFormatText(const String& format)
{
    m_Format = format;
    UpdateText();
}

void FloatyValueWidget::UpdateText()
{
    // The amount fills placeholder {0}: with the constructors' default format, 25 becomes "25".
    m_Text = Format(m_Format, static_cast<int>(m_Value));
    SetStringValue("TEXT", m_Text);
}

bool FloatyValueWidget::OnEvent(const Event& event)
{
    // Zero and losses are silent, and so is the initial -1. The event still goes on to the base
    // class.
    if (event.m_Type == kEventPlayUISound && m_Value >= 1) {
        const Symbol sound = GetEarnedSound(m_Type);
        if (sound != Symbol())
            sound::GameSoundManager::GetInstance().PlaySound2D(sound);
    }
    return WorldspaceWidget::OnEvent(event);
}

bool FloatyValueWidget::ReadyToSpawn()
{
    // A value that is due during a freezing notification reports itself as not ready until the
    // notification is gone.
    return !IsFrozen();
}

void FloatyValueWidget::OnUpdate(const Timestep& timestep)
{
    // Frozen: neither the lifetime nor the place moves.
    if (IsFrozen())
        return;
    WorldspaceWidget::OnUpdate(timestep);
}

} // namespace qf::app
