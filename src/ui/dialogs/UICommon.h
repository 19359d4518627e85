// The game's common UI messages, as the town map's buildings reach them.
#pragma once

#include <functional>

namespace qf::app {

class UICommon {
public:
    // Explains why a house cannot be added yet (a requirement code of the
    // save game) and offers to buy the missing progress through `buy`.
    static void ShowAddHouseErrorMessage(int requirement, std::function<void()> buy);
};

} // namespace qf::app
