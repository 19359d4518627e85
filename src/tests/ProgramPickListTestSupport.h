// What the program tests of the pick lists share: a finger tap on a placed
// object of the starter lot, made again until the context menu factory logs
// the list it prepared, and the wait for that list to stand open in the
// context-menu layer with a given entry among its items.
#pragma once

#include "ProgramHostTestSupport.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/SceneGame.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/PlantSeedContextMenu.h"
#include "people/live/ZebObject.h"
#include "toolkit/UIList.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <chrono>
#include <memory>
#include <string>

namespace zt {

struct ProgramPickListOutcome {
    // The object stood on the view while the player was free.
    bool m_Found = false;
    // A tap prepared the list.
    bool m_Tapped = false;
    // The list stood open in the layer.
    bool m_Opened = false;
    // The open list held the entry asked for.
    bool m_HasItem = false;
};

// Each try frees the player (a busy player hands control over instead of
// opening a list), finds where the object of `objectType` stands on the view
// (a little above its base) and taps there at once; a try whose tap prepared
// no list is made again. Then waits for the list to open.
inline ProgramPickListOutcome ProgramOpenPickList(SDLHost& host, const ProgramLogCapture& log,
                                                  const char* objectType, const std::string& prepared,
                                                  const char* item, std::chrono::seconds limit)
{
    struct Seen {
        bool m_Found = false;
        float m_X = 0.0f;
        float m_Y = 0.0f;
        bool m_Open = false;
        bool m_HasItem = false;
    };
    auto seen = std::make_shared<Seen>();
    const std::string type(objectType);
    const std::string entry(item);
    ProgramPickListOutcome outcome;
    int taps = 0;
    const auto triesEnd = ProgramClock::now() + limit;
    while (taps < 5 && !outcome.m_Tapped && ProgramClock::now() < triesEnd) {
        const bool located = RunOnGameThread(host, limit, [seen, type] {
            seen->m_Found = false;
            // A message box takes every tap while it shows, as it would a
            // player's: closed first, as the player would close it.
            if (qf::app::Application* application = qf::app::Application::Get())
                CloseTheMessageBoxShown(*application);
            qf::app::SceneGame* scene = ProgramScene();
            if (!scene)
                return;
            qf::app::ZebWorld* world = scene->GetZebWorld();
            qf::app::ZebObject* player = scene->GetPlayerZebObject();
            qf::app::MapObject* object = scene->FindFirstObjectOfType(qf::app::Symbol(type.c_str()));
            if (!world || !player || !object || world->GetViewportWidth() <= 0 || world->GetViewportHeight() <= 0)
                return;
            player->KillAutonomousActions();
            player->ClearActionQueue();
            const Vectormath::Aos::Point3 screen =
                world->CoordWorldToScreen(object->GetPos() + Vectormath::Aos::Vector3(0.0f, 12.0f, 0.0f));
            seen->m_X = screen.getX() / float(world->GetViewportWidth());
            seen->m_Y = screen.getY() / float(world->GetViewportHeight());
            seen->m_Found = !player->IsBusy() && seen->m_X > 0.0f && seen->m_X < 1.0f && seen->m_Y > 0.0f &&
                            seen->m_Y < 1.0f;
        });
        if (!located || !seen->m_Found) {
            host.RunOnce();
            continue;
        }
        outcome.m_Found = true;
        ++taps;
        outcome.m_Tapped = ProgramTapUntilLogged(host, log, seen->m_X, seen->m_Y, prepared);
    }
    const auto end = ProgramClock::now() + limit;
    while (outcome.m_Tapped && !outcome.m_Opened && ProgramClock::now() < end) {
        const bool asked = RunOnGameThread(host, limit, [seen, entry] {
            qf::app::ContextMenuLayer* layer = qf::app::ContextMenuLayer::GetContextMenuLayer();
            const auto* list = layer ? dynamic_cast<const qf::app::PlantSeedContextMenu*>(
                                           layer->GetCurrentData().m_Menu.get())
                                     : nullptr;
            if (!list || layer->GetCurrentData().m_State != qf::app::ContextMenuLayer::kStateOpen)
                return;
            seen->m_HasItem = list->GetList()->HasItem(qf::app::Symbol(entry.c_str()));
            seen->m_Open = true;
        });
        outcome.m_Opened = asked && seen->m_Open;
        if (!outcome.m_Opened)
            host.RunOnce();
    }
    outcome.m_HasItem = seen->m_HasItem;
    return outcome;
}

} // namespace zt
