// The magnify control: zoom-in jumps to the player's active Zeb, other zooms
// glide linearly to the camera's limit over 1.25 s and a repeated request
// does nothing; the button shown follows the zoom, a faded mode change shows
// "DISABLED"; build mode's camera switches its own levels, and a category
// that works only zoomed out glides out and hides the control.
#include "worldview/ui/MagnifyWidget.h"

#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "buildmode/IBuildMode.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "notifications/IGameLayer.h"
#include "savegame/ObjectRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "worldgrid/Tile.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Drives the real widget against small fakes that stand in for the scene, build mode, the game
// layer and the player's Zeb. The fixture installs them, hangs three named children under the
// widget and calls Init; each test then changes the fakes' public fields, clicks or calls a zoom,
// and runs frames of a chosen length. Results are read back from the scene's zoom, the recorded
// build-mode levels and sounds, and a short string of the visible children. Time passes only
// through Frame, so glide positions can be worked out by hand.
class ActiveZeb final : public test::FakeZebObject {
public:
    bool IsActive() const override { return m_Active; }
    bool m_Active = true;
};

// A scene that stores whatever zoom it is given, without clamping, so an overshoot by the widget
// would show. Its limits 0.1 and 0.9 lie on either side of the 0.5 threshold, so reaching a limit
// also changes the button.
class ZoomScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    float GetZoom() const override { return m_Zoom; }
    void SetZoom(float zoom) override { m_Zoom = zoom; }
    float GetCameraMinZoom() const override { return 0.1f; }
    float GetCameraMaxZoom() const override { return 0.9f; }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    void SetFindMyZebCameraLookat() override { ++m_LookAts; }
    bool IsBuildModeActive() const override { return m_BuildMode; }
    bool IsBuildModeCameraProfileCurrent() const override { return m_BuildProfile; }

    // Below 0.5, so a test starts out zoomed in.
    float m_Zoom = 0.3f;
    IZebObject* m_Player = nullptr;
    int m_LookAts = 0;
    bool m_BuildMode = false;
    bool m_BuildProfile = false;
};

// Makes itself the current build mode for its own lifetime, so a test gets build mode just by
// declaring one. Being current is not enough for the widget: the scene's two build flags must be
// set too.
class ZoomBuildMode final : public IBuildMode {
public:
    ZoomBuildMode() { SetCurrent(this); }
    ~ZoomBuildMode() { SetCurrent(nullptr); }
    int GetState() const override { return kStateActive; }
    void SetCameraTarget(const Vectormath::Aos::Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject*) override {}
    bool IsZoomedOut() const override { return m_ZoomedOut; }
    // Records the request without changing m_ZoomedOut; a test sets that level by hand.
    void AdjustZoomLevel(bool zoomIn) override { m_Levels.push_back(zoomIn ? "in" : "out"); }
    bool IsCurrentCategoryZoomOutOnly() const override { return m_ZoomOutOnly; }

    bool m_ZoomedOut = true;
    bool m_ZoomOutOnly = false;
    std::vector<std::string> m_Levels;
};

// Registers itself so that Refresh reads its two modes. They start equal, which means no mode
// change is under way.
class ModeGameLayer final : public IGameLayer {
public:
    ModeGameLayer() { Register(this); }
    ~ModeGameLayer() { Deregister(this); }
    uint32_t GetGameMode() const override { return m_Shown; }
    uint32_t GetTargetGameMode() const override { return m_Target; }
    bool SendEventToHUD(const Event&) override { return false; }
    void SendEventToGameLayers(const Event&) override {}
    uint32_t m_Shown = GAME_MODE_HUD;
    uint32_t m_Target = GAME_MODE_HUD;
};

// Sets the identifier by which Init looks the child up, and returns the node so that the call fits
// in a member initialiser.
std::shared_ptr<scene2d_new::Node> Named(std::shared_ptr<scene2d_new::Node> node, SymbolConstant name)
{
    node->SetIdentifier(Symbol(name).GetSymbol());
    return node;
}

class MagnifyWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Engine.SetSceneGame(&m_Scene);
        // The children have to be in place before Init, which looks them up once and wires the
        // click handlers.
        m_Widget->AppendChild(m_Disabled);
        m_Widget->AppendChild(m_Plus);
        m_Widget->AppendChild(m_Minus);
        m_Widget->Init();
    }
    void Frame(int ms) { m_Widget->OnUpdate(Timestep(ms)); }
    // Spells the visible children in a fixed order: "D" for the disabled node, "+" for zoom-in,
    // "-" for zoom-out. An empty string means the whole control is hidden.
    std::string Shown() const
    {
        return std::string(m_Disabled->GetVisible() ? "D" : "") + (m_Plus->GetVisible() ? "+" : "") +
               (m_Minus->GetVisible() ? "-" : "");
    }
    size_t Sounds(const char* event) const
    {
        size_t count = 0;
        for (const auto& played : m_Sounds.m_Played)
            count += played.m_Event == event;
        return count;
    }

    TestAppEngine m_Engine;
    ZoomScene m_Scene;
    ModeGameLayer m_GameLayer;
    sound::RecordingSoundManager m_Sounds;
    std::shared_ptr<MagnifyWidget> m_Widget = std::make_shared<MagnifyWidget>(nullptr);
    std::shared_ptr<scene2d_new::Node> m_Disabled = Named(std::make_shared<scene2d_new::Node>(), DISABLED);
    // Init casts both buttons to UIButton, so plain nodes would not be found as buttons. They are
    // held as nodes to be treated like the disabled one, and tests cast back to click.
    std::shared_ptr<scene2d_new::Node> m_Plus = Named(std::make_shared<UIButton>(nullptr), BUTTON_PLUS);
    std::shared_ptr<scene2d_new::Node> m_Minus = Named(std::make_shared<UIButton>(nullptr), BUTTON_MINUS);
};

TEST_F(MagnifyWidgetTest, ZoomsGlideLinearlyForAQuarterMoreThanASecondAndARepeatDoesNothing)
{
    // The buttons' clicks are the two zooms.
    static_cast<UIButton&>(*m_Minus).OnClick();
    EXPECT_FLOAT_EQ(m_Widget->GetTargetZoom(), 0.9f);
    EXPECT_FLOAT_EQ(m_Widget->GetStartZoom(), 0.3f);
    struct Step {
        int frameMs;
        float zoom;
        bool gliding;
    };
    // The glide covers 0.6 in 1250 ms: half way at 625 ms is 0.3 + 0.3 = 0.6, and 937 ms give
    // about 0.75, hence the tolerance. The last frame runs after the end and must leave the zoom
    // alone.
    const Step steps[] = {{625, 0.6f, true}, {312, 0.75f, true}, {313, 0.9f, false}, {100, 0.9f, false}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        Frame(steps[i].frameMs);
        EXPECT_NEAR(m_Scene.m_Zoom, steps[i].zoom, 1e-3f);
        EXPECT_EQ(m_Widget->IsGliding(), steps[i].gliding);
        if (i == 0)
            m_Widget->ZoomOut();  // the same target: nothing, no sound
    }
    EXPECT_EQ(Sounds("sound/ui/mainhud/zoomout"), 1u);
    EXPECT_EQ(Shown(), "+");

    // Without an active player Zeb the zoom-in glides to the closest zoom.
    ActiveZeb zeb;
    // The player exists but is inactive, which has to take the gliding path just like having no
    // player.
    zeb.m_Active = false;
    m_Scene.m_Player = &zeb;
    static_cast<UIButton&>(*m_Plus).OnClick();
    EXPECT_FLOAT_EQ(m_Widget->GetTargetZoom(), 0.1f);
    m_Widget->ZoomIn();
    EXPECT_EQ(Sounds("sound/ui/mainhud/zoomin"), 1u) << "the glide's target again does nothing";
    // One frame as long as the whole glide lands exactly on the target and ends it.
    Frame(1250);
    EXPECT_FLOAT_EQ(m_Scene.m_Zoom, 0.1f);
    EXPECT_EQ(m_Scene.m_LookAts, 0);
    EXPECT_EQ(Shown(), "-");

    // With one it snaps there and centres the Zeb.
    zeb.m_Active = true;
    // Moved away from the closest zoom so that the jump can be seen without running a frame.
    m_Scene.m_Zoom = 0.8f;
    m_Widget->ZoomIn();
    EXPECT_FLOAT_EQ(m_Scene.m_Zoom, 0.1f);
    EXPECT_EQ(m_Scene.m_LookAts, 1);
    EXPECT_FALSE(m_Widget->IsGliding());
    EXPECT_EQ(Sounds("sound/ui/mainhud/zoomin"), 2u);
}

TEST_F(MagnifyWidgetTest, TheButtonShownFollowsTheZoomModeChangesAndBuildMode)
{
    ZoomBuildMode buildMode;
    struct Case {
        const char* what;
        float zoom;
        uint32_t shownMode;
        uint32_t targetMode;
        bool buildModeActive;
        bool buildProfile;
        bool buildZoomedOut;
        const char* shown;
    };
    constexpr uint32_t hud = IGameLayer::GAME_MODE_HUD;
    constexpr uint32_t fade = IGameLayer::GAME_MODE_FADE;
    // The zoom is chosen to disagree with the expected button where another rule must win: 0.2
    // alone would show "-", but a running fade gives "D" and a zoomed-out build camera gives "+".
    // The build level is ignored in the rows whose build profile is off.
    const Case cases[] = {
        {"just zoomed in", 0.49f, hud, hud, false, false, false, "-"},
        {"half way counts as out", 0.5f, hud, hud, false, false, false, "+"},
        {"fading out", 0.2f, hud, fade, false, false, false, "D"},
        {"fading in", 0.2f, fade, hud, false, false, false, "D"},
        {"a fade that has ended", 0.2f, fade, fade, false, false, false, "-"},
        {"another change", 0.2f, hud, hud | IGameLayer::GAME_MODE_BUILD, false, false, false, "-"},
        {"build mode's camera zoomed out", 0.2f, hud, hud, true, true, true, "+"},
        {"build mode's camera zoomed in", 0.8f, hud, hud, true, true, false, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Scene.m_Zoom = c.zoom;
        m_GameLayer.m_Shown = c.shownMode;
        m_GameLayer.m_Target = c.targetMode;
        m_Scene.m_BuildMode = c.buildModeActive;
        m_Scene.m_BuildProfile = c.buildProfile;
        buildMode.m_ZoomedOut = c.buildZoomedOut;
        m_Widget->OnEvent(RefreshEvent(0));
        EXPECT_EQ(Shown(), c.shown);
    }
    EXPECT_FALSE(m_Widget->IsGliding()) << "refreshes move nothing";
}

TEST_F(MagnifyWidgetTest, BuildModeSwitchesItsLevelsAndAZoomOutOnlyCategoryGlidesOutAndHidesTheControl)
{
    ZoomBuildMode buildMode;
    m_Scene.m_BuildMode = true;
    m_Scene.m_BuildProfile = true;
    m_Widget->ZoomIn();
    EXPECT_EQ(buildMode.m_Levels, std::vector<std::string>{"in"});
    // With build mode's camera current, zooming in changes the level alone and leaves the scene's
    // zoom untouched.
    EXPECT_FALSE(m_Widget->IsGliding());
    m_Widget->ZoomOut();
    EXPECT_EQ(buildMode.m_Levels, (std::vector<std::string>{"in", "out"}));
    EXPECT_FLOAT_EQ(m_Widget->GetTargetZoom(), 0.9f) << "and the scene's zoom glides out as well";
    // Runs the glide to its end, which clears the target; the category below can then start a
    // glide of its own.
    Frame(1250);

    m_Scene.m_Zoom = 0.3f;
    buildMode.m_ZoomOutOnly = true;
    // The frame finds no glide to advance; the refresh at its end starts one from 0.3, without a
    // click.
    Frame(16);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(m_Widget->IsGliding());
    EXPECT_FLOAT_EQ(m_Widget->GetTargetZoom(), 0.9f);
    Frame(1250);
    EXPECT_FLOAT_EQ(m_Scene.m_Zoom, 0.9f);
    EXPECT_EQ(Shown(), "");
    // The one sound counted comes from the ZoomOut call above.
    EXPECT_EQ(Sounds("sound/ui/mainhud/zoomout"), 1u) << "the category's glide is silent";
}

TEST_F(MagnifyWidgetTest, WithoutAGameSceneNothingMoves)
{
    // Both zooms return before starting a glide or playing a sound, and the frame's refresh has to
    // cope with the missing scene as well.
    m_Engine.SetSceneGame(nullptr);
    m_Widget->ZoomIn();
    m_Widget->ZoomOut();
    Frame(16);
    EXPECT_FALSE(m_Widget->IsGliding());
    EXPECT_FALSE(MagnifyWidget::isSceneZoomedIn());
    EXPECT_TRUE(m_Sounds.m_Played.empty());
}

} // namespace
} // namespace qf::app
