// The scene gives the letterbox the game layer's town-map icons, where the
// collected daily reward shows its money; without a game layer, none.
#include "app/SceneGame.h"

#include "notifications/ui/GameLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

TEST(SceneGameLetterbox, TheTownMapIconsAreTheGameLayers)
{
    SceneGame scene(nullptr);
    const IPlacedObjectScene& placed = scene;
    EXPECT_EQ(placed.GetTownMapIconLayer(), nullptr) << "no game layer";
    {
        GameLayer gameLayer;
        ASSERT_NE(gameLayer.GetTownMapIconLayer(), nullptr);
        EXPECT_EQ(placed.GetTownMapIconLayer(), gameLayer.GetTownMapIconLayer());
        auto icons = std::make_unique<TownMapIconLayer>();
        TownMapIconLayer* town = icons.get();
        gameLayer.SetTownMapIconLayer(std::move(icons));
        EXPECT_EQ(placed.GetTownMapIconLayer(), town) << "the layer it holds now";
        EXPECT_NE(placed.GetTownMapIconLayer(), placed.GetIconLayer()) << "not the lot's icons";
    }
    EXPECT_EQ(placed.GetTownMapIconLayer(), nullptr);
}

} // namespace
} // namespace qf::app
