// One frame of the two notification layers over a queue of 30 waiting
// widgets with one shown, against a plain loop over a vector of the same 30
// asking the three tests the queue asks of each (layer, priority, ready).
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using qf::app::NotificationDirector;
using qf::app::NotificationLayer;
using qf::app::NotificationWidget;

constexpr int kQueued = 30;

// Half of the waiting widgets are for each layer, priorities mixed.
std::shared_ptr<NotificationWidget> NotificationBenchWidget(int i)
{
    // Layer and priority both follow from i: even numbers go to the app layer with priority 0 or
    // 2, odd ones to the game layer with 1 or 3. Widget 5, for example, is for the game layer with
    // priority 1.
    const uint16_t layer = i % 2 == 0 ? qf::app::NOTIFICATION_FLAG_APP_LAYER : qf::app::NOTIFICATION_FLAG_GAME_LAYER;
    return std::make_shared<NotificationWidget>(nullptr, qf::app::NOTIFICATION_MESSAGE_BOX, i % 4, layer);
}

void BM_NotificationLayersFrame(benchmark::State& state)
{
    const auto owner = std::make_shared<NotificationDirector>();
    NotificationDirector& director = *owner;
    qf::LayerStack stack;
    const auto app = std::make_shared<NotificationLayer>(owner, qf::app::NOTIFICATION_FLAG_APP_LAYER);
    const auto game = std::make_shared<NotificationLayer>(owner, qf::app::NOTIFICATION_FLAG_GAME_LAYER);
    stack.Push(game);
    stack.Push(app);
    // The goal is added and checked for while it is alone in the queue, so it is the one that gets
    // shown. Adding the 30 others first would let the check choose among them.
    director.AddNotification(std::make_shared<NotificationWidget>(nullptr, qf::app::NOTIFICATION_GOAL, 3,
                                                                  qf::app::NOTIFICATION_FLAG_GAME_LAYER));
    director.CheckForNotification(game.get());
    for (int i = 0; i < kQueued; ++i)
        director.AddNotification(NotificationBenchWidget(i));
    const qf::Timestep step(16);
    for (auto _ : state) {
        // The layers are updated directly and not through the stack, which keeps the stack's own
        // walk out of the time.
        game->OnUpdate(step);
        app->OnUpdate(step);
        benchmark::DoNotOptimize(director.IsDisplayingNotification());
    }
    // The comparison holds only if all 30 kept waiting, so a different count turns the run into an
    // error.
    if (director.GetQueuedNotifications().size() != kQueued)
        state.SkipWithError("the queue changed while one was shown");
}
BENCHMARK(BM_NotificationLayersFrame);

void BM_PlainQueueLoop(benchmark::State& state)
{
    std::vector<std::shared_ptr<NotificationWidget>> queue;
    for (int i = 0; i < kQueued; ++i)
        queue.push_back(NotificationBenchWidget(i));
    const uint32_t masks[] = { qf::app::NOTIFICATION_FLAG_APP_LAYER, qf::app::NOTIFICATION_FLAG_GAME_LAYER };
    // Priorities run from 0 to 3, so none reaches 4 and taken stays 0, just as the timed queue
    // stays at 30. Lowering it to 3 would let some widgets through to the ready test and change
    // the work measured.
    const int minimum = 4;
    for (auto _ : state) {
        int taken = 0;
        // One pass for each layer, so an iteration visits 60 widgets.
        for (const uint32_t mask : masks) {
            for (const auto& widget : queue)
                taken += (widget->GetFlags() & mask) != 0 && widget->GetPriority() >= minimum && widget->ReadyToSpawn();
        }
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(BM_PlainQueueLoop);

} // namespace
