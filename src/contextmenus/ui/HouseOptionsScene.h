// What the house options dialog's two halves (its options, the relocation)
// reach through the application: the game scene.
#pragma once

namespace qf::app {

class ISceneGame;

// The running game scene; null before it exists.
ISceneGame* HouseScene();

} // namespace qf::app
