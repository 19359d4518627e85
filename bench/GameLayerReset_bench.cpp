// The game layer's layer resets for a menu opened over the house and closed
// again (five resets: the menu's change starting and ending, the way back
// starting, the menu's removal and the house reached) against removing and
// inserting the same layers in the same stack directly.
#include "notifications/INotificationDirector.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using qf::app::GameLayer;

// A layer that draws nothing: the world below, the application's layers and
// the menu.
class GameLayerBenchLayer final : public qf::Layer {
public:
    explicit GameLayerBenchLayer(const char* name) : Layer(name) {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
};

// A stack with the world and a game layer in the house mode, the
// application's notification and time layers and the scene's atmosphere.
struct GameLayerBenchStack {
    GameLayerBenchStack()
    {
        qf::app::INotificationDirector::Register(&m_Director);
        m_Game = std::make_shared<GameLayer>();
        GameLayer::ApplicationLinks links;
        links.m_GetNotificationLayer = [this]() -> std::shared_ptr<qf::Layer> { return m_AppNotifications; };
        links.m_GetAppTimeLayer = [this]() -> std::shared_ptr<qf::Layer> { return m_AppTime; };
        links.m_GetAtmosphereLayer = [this]() -> std::shared_ptr<qf::Layer> { return m_Atmosphere; };
        m_Game->SetApplicationLinks(std::move(links));
        m_Stack.Push(m_World);
        m_Stack.Push(m_Game);
        m_Game->GoToGameMode(GameLayer::kHouseMode);
        m_Game->OnUpdate(qf::Timestep(16));
    }
    ~GameLayerBenchStack()
    {
        m_Stack.Clear();
        qf::app::INotificationDirector::Register(nullptr);
    }

    qf::app::NotificationDirector m_Director;
    qf::LayerStack m_Stack;
    std::shared_ptr<qf::Layer> m_World = std::make_shared<GameLayerBenchLayer>("World");
    std::shared_ptr<qf::Layer> m_AppNotifications = std::make_shared<GameLayerBenchLayer>("AppNotices");
    std::shared_ptr<qf::Layer> m_AppTime = std::make_shared<GameLayerBenchLayer>("AppTime");
    std::shared_ptr<qf::Layer> m_Atmosphere = std::make_shared<GameLayerBenchLayer>("Atmosphere");
    std::shared_ptr<qf::Layer> m_Menu = std::make_shared<GameLayerBenchLayer>("Menu");
    std::shared_ptr<GameLayer> m_Game;
};

void BM_GameLayerResetLayers(benchmark::State& state)
{
    GameLayerBenchStack bench;
    GameLayer& game = *bench.m_Game;
    for (auto _ : state) {
        game.AddMenuLayer(bench.m_Menu);
        game.OnUpdate(qf::Timestep(16));
        game.RemoveMenuLayer(bench.m_Menu.get());
        game.OnUpdate(qf::Timestep(16));
    }
    if (game.GetGameMode() != GameLayer::kHouseMode)
        state.SkipWithError("the house was not reached again");
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_GameLayerResetLayers);

void BM_DirectStackChanges(benchmark::State& state)
{
    GameLayerBenchStack bench;
    GameLayer& game = *bench.m_Game;
    // The same layers, taken out of the game layer's hands: it stays in
    // the stack as the anchor they go below.
    const std::shared_ptr<qf::Layer> icons = game.GetIconLayerShared();
    const std::shared_ptr<qf::Layer> townIcons = game.GetTownMapIconLayerShared();
    const std::shared_ptr<qf::Layer> hud = game.GetHUDLayerShared();
    const std::shared_ptr<qf::Layer> contextMenu = game.GetContextMenuLayerShared();
    const std::shared_ptr<qf::Layer> notices = game.GetNotificationLayer();
    const std::shared_ptr<qf::Layer> help = GameLayer::GetHelpLayer();
    const std::vector<std::shared_ptr<qf::Layer>> all { icons, townIcons, contextMenu, hud,
                                                        notices, help, bench.m_AppTime, bench.m_Menu,
                                                        bench.m_AppNotifications, bench.m_Atmosphere };
    const std::vector<std::shared_ptr<qf::Layer>> changing { icons, bench.m_Atmosphere, hud, contextMenu, help,
                                                             bench.m_Menu, bench.m_AppNotifications,
                                                             bench.m_AppTime };
    const std::vector<std::shared_ptr<qf::Layer>> menu { icons, bench.m_Atmosphere, hud, bench.m_Menu,
                                                         bench.m_AppNotifications, bench.m_AppTime };
    const std::vector<std::shared_ptr<qf::Layer>> house { icons, bench.m_Atmosphere, hud, contextMenu, help,
                                                          notices, bench.m_AppNotifications, bench.m_AppTime };
    qf::LayerStack& stack = bench.m_Stack;
    const auto reset = [&](const std::vector<std::shared_ptr<qf::Layer>>& order) {
        for (const std::shared_ptr<qf::Layer>& layer : all)
            if (layer && layer->GetStack())
                stack.Remove(*layer);
        for (const std::shared_ptr<qf::Layer>& layer : order)
            if (layer)
                stack.InsertBelow(game, layer);
    };
    for (auto _ : state) {
        reset(changing);
        reset(menu);
        reset(changing);
        reset(house);
        reset(house);
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_DirectStackChanges);

} // namespace
