// The appearance lists' outfit item.
#include "maz/ui/MAZListItemOutfit.h"

#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZListItemPart.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Node.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "savegame/SaveGame.h"
#include "sound/GameSoundManager.h"
#include "store/CurrencyValue.h"
#include "symbols/SymbolConstants.h"

namespace qf::app {

namespace {

// Shows one outfit as a list item, priced by its torso part alone. SetDescription does the main
// work: it stores the outfit, sets the picture, asks the model factory for the price and the open
// screen's save game for free tokens, then fills the two cost tags. Init must run first, because
// it hides both tags and sets the normal pressing look that SetDescription may replace.
// SetupLocked belongs after SetDescription, which would otherwise put prices and the click handler
// back.
constexpr char kOutfitIcon[] = "ICON";

// The save game of the appearance screen that is open, if any.
SaveGame* OpenScreenSaveGame()
{
    if (MAZLayer::s_Singeton != nullptr)
        return MAZLayer::s_Singeton->GetSaveGame().get();
    return nullptr;
}

} // namespace

MAZListItemOutfit::MAZListItemOutfit(const Symbol& identifier,
                                     const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

MAZListItemOutfit::~MAZListItemOutfit() = default;

bool MAZListItemOutfit::OnEvent(const Event& event)
{
    if (UIListItem::OnEvent(event))
        return false;
    if (event.m_Type == EventNodeDispose)
        return OnDispose(event);
    return false;
}

void MAZListItemOutfit::OnEvaluateLayout()
{
    UIListItem::OnEvaluateLayout();
    // The base lays out the nodes first, so the picture is fitted to the frame's new position.
    m_Thumbnail.UpdateIconPosition();
}

void MAZListItemOutfit::Init()
{
    UIListItem::Init();
    SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESSING), Symbol(PRESSING));
    SetNodeVisibility(Symbol(COST_ZEBCOINS), false);
    SetNodeVisibility(Symbol(COST_LIFEPOINTS), false);
    BindIconFrame();
}

void MAZListItemOutfit::BindIconFrame()
{
    // The frame is looked up again before each picture change, so an "ICON" node added or replaced
    // after Init is still found.
    m_Thumbnail.SetFrame(GetNode(CString(kOutfitIcon)));
}

void MAZListItemOutfit::SetDescription(const MAZDescription& outfit, const CString& thumbnail)
{
    m_Description = outfit;
    SetThumbnail(thumbnail);

    CurrencyValue price;
    IGameApplication* application = GetApplication();
    // Without an application or factory the price keeps its default-constructed value.
    if (MAZModelFactory* factory = application != nullptr ? application->GetMAZModelFactory() : nullptr)
        price = factory->GetPartBuyCost(outfit.GetBaseModel(), MAZDescription::TorsoType, outfit.m_Torso,
                                        outfit.m_TorsoColor);
    SaveGame* save = OpenScreenSaveGame();
    // Tokens are counted by the top's name alone, while the price above also depends on its
    // colour. With no open screen the count is 0 and the price shows.
    const int tokens = save != nullptr ? save->GetTokenCount(outfit.m_Torso, Symbol(TOKEN_CONTEXT_FREE)) : 0;

    SetNumberValue(Symbol(COST_ZEBCOINS), tokens < 1 ? price.m_Zebcoins : 0,
                   MAZListItemPart::GetPriceFormat(Symbol(COST_ZEBCOINS)));
    SetNumberValue(Symbol(COST_LIFEPOINTS), tokens < 1 ? price.m_LifestylePoints : 0,
                   MAZListItemPart::GetPriceFormat(Symbol(COST_LIFEPOINTS)));
    // Must follow the two price calls, as it reuses the Zebcoin tag: with 2 tokens both tags first
    // get 0, then this one gets 2 in the free-token format.
    if (tokens != 0)
        SetNumberValue(Symbol(COST_ZEBCOINS), tokens, Symbol(STRING_FREE_TOKENS));

    SetHandler(
        this,
        [](const UIButton*, uint32_t) {
            sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAZ_SELECTITEM));
        },
        ButtonEventClick);
    // The "none" entry uses the clip without a tick for every look but idle.
    if (GetIdentifier() == qf::Symbol("none")) {
        const Symbol noTick("ACTIVE_NO_TICK");
        SetPressingAnimations(Symbol(IDLE), noTick, noTick, noTick);
    }
}

void MAZListItemOutfit::SetThumbnail(const CString& image)
{
    BindIconFrame();
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    // An empty name or a missing cache passes a null image, just as ClearThumbnail does.
    m_Thumbnail.SetIcon(this, cache != nullptr && !image.empty() ? cache->FindTextureImage(image) : nullptr,
                        nullptr);
}

void MAZListItemOutfit::ClearThumbnail()
{
    BindIconFrame();
    m_Thumbnail.SetIcon(this, nullptr, nullptr);
}

void MAZListItemOutfit::SetupLocked()
{
    SetStringID("LOCKED_TEXT", Symbol("STRING_LOCKED"));
    SetEnabled(false);
    SetNodeVisibility(Symbol(COST_ZEBCOINS), false);
    SetNodeVisibility(Symbol(COST_LIFEPOINTS), false);
    // Removes only the click handler registered with the item itself as owner, the one
    // SetDescription installs.
    ClearHandler(this, ButtonEventClick);
}

bool MAZListItemOutfit::OnDispose(const Event& event)
{
    (void)event;
    ClearThumbnail();
    return false;
}

} // namespace qf::app
