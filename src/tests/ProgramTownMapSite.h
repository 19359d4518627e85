// For program tests that tap a building on the town map: where a building of
// a type stands on the view, asked on the game thread, with the town map
// asked for first while the lot still shows.
#pragma once

#include "ProgramHostTestSupport.h"
#include "app/Application.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/SceneGame.h"
#include "qf/RunStates.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace zt {

// Where a town-map building stands on the view, as shares of its width and
// height; found only while the town map plays and the building is in view.
struct TownMapSite {
    bool m_OnMap = false;
    bool m_Found = false;
    float m_X = 0.0f;
    float m_Y = 0.0f;
};

// The game thread's: the building of the type on the town map, or the town
// map asked for while the lot still shows (the save's town map must be open:
// SeedQuietRunningGameWithTownOpen, so no tutorial notice covers the map).
inline void FindTownMapSite(const char* type, TownMapSite& site)
{
    site = TownMapSite();
    qf::app::SceneGame* scene = ProgramScene();
    if (qf::app::Application* application = qf::app::Application::Get())
        CloseTheMessageBoxShown(*application);
    if (!scene)
        return;
    if (!scene->IsMapMode()) {
        // Asked once the lot plays, never while a scene change runs.
        if (!qf::RunStates::Holds(qf::RunStates::kLotPlaying))
            return;
        scene->GotoMap();
        return;
    }
    if (!scene->IsInMainGame())
        return;
    site.m_OnMap = true;
    qf::app::ZebWorld* world = scene->GetZebWorld();
    qf::app::MapObject* building = scene->FindFirstObjectOfType(qf::app::Symbol(type));
    if (!world || !building || world->GetViewportWidth() <= 0 || world->GetViewportHeight() <= 0)
        return;
    const Vectormath::Aos::Point3 screen = world->CoordWorldToScreen(building->GetPos());
    site.m_X = screen.getX() / float(world->GetViewportWidth());
    site.m_Y = screen.getY() / float(world->GetViewportHeight());
    site.m_Found = site.m_X > 0.05f && site.m_X < 0.95f && site.m_Y > 0.05f && site.m_Y < 0.95f;
}

} // namespace zt
