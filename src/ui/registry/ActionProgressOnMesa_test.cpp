// A running action's progress panel as the player sees it: the published
// layout, the two-locale fixture's fonts, a person halfway through a four
// hour nap, drawn on Mesa once its opening clip has played.
#include "contextmenus/ui/ActionProgressDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "people/ActionLength.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace qf::app {
namespace {

// Names the nap as the current action for the interface, the same one the test passes to
// SetAction().
class NappingZeb final : public test::FakeZebObject {
public:
    Symbol GetCurrentActionIDForUI() const override { return Symbol("ACTION_TEST_NAP"); }
};

uint32_t FourHours(const IZebObject*, const Action*, const IMapObject*, const IObjectType*)
{
    // In milliseconds, 14,400,000, which fits easily into 32 bits.
    return 4u * 3600u * 1000u;
}

int HourPrice(unsigned hours)
{
    // Two hours cost 5 + 3 * 2 = 11. The fixed part keeps the price from being proportional, so 11
    // can only come from asking for two hours; four would cost 17.
    return 5 + 3 * int(hours);
}

TEST(ActionProgressOnMesa, APersonHalfwayThroughANapShowsTheBarHalfFullAndThePriceOfTwoHours)
{
    constexpr int kWidth = LayoutFactoryTestApplication::kWidth;
    constexpr int kHeight = LayoutFactoryTestApplication::kHeight;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutFactoryTestApplication application;
    // The layout and its fonts are read from this mount, so it comes before the dialog is created.
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));

    test::ActionDatabaseBuilder definitions;
    serialization::Object nap = definitions.Add("ACTION_TEST_NAP");
    nap.Set("xp", 40);
    // The fixture's one text of a doing.
    nap.Set("description", Symbol(STRING_CUPCAKE));
    ActionFactory actions;
    ASSERT_TRUE(actions.ApplyDatabase(definitions.Get()));
    // The length function and the services are installed for the whole process, not for this
    // dialog, and are taken back at the end.
    SetActionLengthFunction(&FourHours);
    ActionServices services;
    services.m_GetLPCostForHours = &HourPrice;
    InstallActionServices(services);
    NappingZeb zeb;
    zeb.m_ActionID = Symbol("ACTION_TEST_NAP");
    // Half of the four hours is done, which leaves the two hours that the price is asked for.
    zeb.m_Completion = 0.5f;

    const auto dialog = UILayoutFactory::CreateLayoutOfType<ActionProgressDialog>(CString(ActionProgressDialog::kLayout));
    ASSERT_TRUE(dialog);
    LayoutLayer layer("progress");
    layer.SetSize(kWidth, kHeight);
    layer.AddLayoutChild(dialog);
    // Centres a panel of 320 by 180. The probes below are frame positions and rely on the corner
    // this gives.
    dialog->SetBoxPosition(float(kWidth - 320) / 2.0f, float(kHeight - 180) / 2.0f, false);
    dialog->CalculateChildLayouts();
    dialog->SetAction(&zeb, actions.GetAction(Symbol("ACTION_TEST_NAP")), nullptr);
    dialog->NotificationDisplaying();
    // Runs the opening clip in steps of 50 ms and stops as soon as it is over. The limit of 20
    // steps, one second, keeps a clip that never ends from hanging the test.
    for (int update = 0; update < 20 && dialog->GetTransitionState() == NotificationWidget::TRANSITION_STATE_IN;
         ++update)
        layer.OnUpdate(Timestep(50));
    ASSERT_EQ(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    layer.OnUpdate(Timestep(50));

    EXPECT_EQ(dialog->GetLifestylePointCost(), 11);
    const auto bar = dialog->GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.5f);
    const auto use = dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_USE"));
    ASSERT_TRUE(use);
    const auto amount = use->GetCastNodeNoCreate<scene2d_new::Text>(CString("AMOUNT"));
    ASSERT_TRUE(amount);
    // Looks for the number within the text, so anything the layout puts around it does not matter.
    EXPECT_NE(std::wstring(amount->GetText().c_str()).find(L"11"), std::wstring::npos);

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    // Probes, the panel centred at (80, 70): the bar's filled half and its
    // empty half, the finish-now button beside its price, and the panel.
    const auto isGreen = [](uint32_t pixel) {
        // Green has to lead both other channels by more than 40, so white and grey do not count as
        // green.
        return zt::PixelGreen(pixel) > zt::PixelRed(pixel) + 40 && zt::PixelGreen(pixel) > zt::PixelBlue(pixel) + 40;
    };
    const uint32_t filled = pixels.GetPixel(150, 123);
    EXPECT_TRUE(isGreen(filled)) << std::hex << filled;
    const uint32_t empty = pixels.GetPixel(330, 123);
    // The three channels together stay below 256 of a possible 765, so the empty half is dark
    // whatever its hue.
    EXPECT_LT(zt::PixelRed(empty) + zt::PixelGreen(empty) + zt::PixelBlue(empty), 0x100) << std::hex << empty;
    const uint32_t useButton = pixels.GetPixel(210, 222);
    EXPECT_TRUE(isGreen(useButton)) << std::hex << useButton;
    const uint32_t panel = pixels.GetPixel(240, 190);
    EXPECT_GT(zt::PixelRed(panel), 0xD0) << std::hex << panel;
    EXPECT_GT(zt::PixelGreen(panel), 0xD0) << std::hex << panel;
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/ActionProgressNap.png"));

    // Later tests in this process must not find the four-hour length or the test price still
    // installed.
    SetActionLengthFunction(nullptr);
    InstallActionServices(ActionServices());
}

} // namespace
} // namespace qf::app
