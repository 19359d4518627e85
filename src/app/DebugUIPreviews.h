// The free debug actions the developer menu binds beside the game scene's
// previews: reloading the game's definitions, an entry that only shows its
// label, and the intentional-crash entry.
#pragma once

namespace qf::app {

// Asks for the action, object, competition and career definitions to be
// reloaded. Placed objects read their definitions while they live, so the
// reload waits for the game scene's next load (RunPendingReloadObjects).
void ReloadObjects();
// Whether a reload waits for the next scene load.
bool IsReloadObjectsPending();
// The reload asked for, if any, with the application deactivated around
// it; the game scene runs it as a visit starts, before anything is placed.
void RunPendingReloadObjects();
// Does nothing: its entry only shows its label.
void DebugVoid();
// Logs the request; the game goes on.
void SimulateCrash();

} // namespace qf::app
