// Portraits: their picture and the switch of the player's Zeb on a tap.
#include "worldview/ui/Portrait.h"

#include "worldview/ui/IPortraitSource.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "qf/scene2dnew/Sprite.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"

namespace qf::app {

namespace {
// Keeps a button's picture in step with a Zeb and switches the player to that Zeb on a tap. SetZeb
// stores the id and kind and asks the portrait source for the picture; without a source the
// picture stays empty. EventRefresh then tries again through Refresh, while EventPortraitRefresh
// fetches anew even when a picture is shown. Both events still go on to UIButton.
std::shared_ptr<TextureImage> PortraitOf(const Symbol& zebId, const Symbol& type)
{
    IPortraitSource* source = IPortraitSource::Get();
    return source ? source->GetPortrait(zebId, type) : nullptr;
}
} // namespace

Portrait::Portrait(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : UIButton(entity)
{
}

Portrait::~Portrait() = default;

void Portrait::Init()
{
    UIButton::Init();
    m_Image = GetOrCreateEntity<scene2d_new::Sprite>(Symbol(PORTRAIT_IMAGE).GetSymbol());
}

void Portrait::SetZeb(const Symbol& zebId, const Symbol& portraitType)
{
    m_ZebID = zebId;
    m_PortraitType = portraitType;
    // A portrait the layout lacked is made without its initialisation.
    if (!m_Image)
        m_Image = GetOrCreateEntity<scene2d_new::Sprite>(Symbol(PORTRAIT_IMAGE).GetSymbol());
    // Cleared first so that an empty id does not leave the previous Zeb's picture standing.
    m_Image->SetImage(nullptr);
    if (m_ZebID != Symbol())
        m_Image->SetImage(PortraitOf(m_ZebID, m_PortraitType));
}

void Portrait::Refresh()
{
    // Once a picture is there, repeated refreshes ask the source for nothing.
    if (m_Image && !m_Image->GetImage() && m_ZebID != Symbol())
        m_Image->SetImage(PortraitOf(m_ZebID, m_PortraitType));
}

void Portrait::RefreshPortrait()
{
    if (m_Image && m_ZebID != Symbol())
        m_Image->SetImage(PortraitOf(m_ZebID, m_PortraitType));
}

bool Portrait::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        Refresh();
    else if (event.m_Type == EventPortraitRefresh)
        RefreshPortrait();
    return UIButton::OnEvent(event);
}

void Portrait::OnClick()
{
    UIButton::OnClick();
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    if (scene == nullptr || !IsEnabled())
        return;
    // An id without a Zeb in the scene ends the tap before any sound or goal event.
    IZebObject* zeb = scene->GetZeb(m_ZebID);
    if (zeb == nullptr)
        return;
    sound::GameSoundManager& sounds = sound::GameSoundManager::GetInstance();
    // Tapping the player's own Zeb skips the goal event and the first sound, but the select sound
    // and SwitchPlayer still follow.
    if (zeb != scene->GetPlayerZeb()) {
        scene->CompleteEvent(Symbol(GOAL_TUTE_WHISTLEFORZEB), nullptr);
        sounds.PlaySound2D(Symbol(SOUND_UI_MAINHUD_GOTOZEB));
    }
    sounds.PlaySound2D(Symbol(SOUND_UI_GENERIC_SELECTITEM));
    scene->SwitchPlayer(m_ZebID, false);
}

} // namespace qf::app
