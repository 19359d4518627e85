// The purchase confirmation as the player sees it: built by the message box
// factory from the published layout, with a lifestyle-point price, in both
// languages of the two-locale fixture, drawn on Mesa; and the store's loading
// box, with and without its cancel button.
#include "ui/dialogs/MessageBox.h"

#include "LayerMesaFrame.h"
#include "MessageBoxTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "ui/dialogs/StandardMessageBoxes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The purchase layout's own size.
constexpr int kPurchaseWidth = 280;
constexpr int kPurchaseHeight = 150;

TEST(MessageBoxOnMesa, PurchaseWithALifestylePointPriceShowsThatButtonAndItsAmount)
{
    zt::LayerMesaFrame frame(kPurchaseWidth, kPurchaseHeight);
    ASSERT_TRUE(frame.IsValid());
    MessageBoxTestApplication application { MessageBoxTestApplication::WholeTable {} };

    struct Case {
        const char* m_Language;
        // The fixture's title, which shows its texts are the ones drawn.
        const wchar_t* m_Title;
        const char* m_Reference;
    };
    const Case cases[] = {
        { "en", L"Buy this?", "src/ui/registry/testdata/gl-references/MessageBoxPurchaseEnglish.png" },
        { "fr", L"Acheter ceci ?", "src/ui/registry/testdata/gl-references/MessageBoxPurchaseFrench.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Language);
        ASSERT_TRUE(zt::MountTwoLocalesInterface(c.m_Language, &c == &cases[0]));
        StringHelper& strings = StringHelper::GetInstance();

        const String body = strings.GetLocalizedString(Symbol(STRING_MSG_BUY_THIS_FAIL));
        std::vector<uint32_t> declined;
        const std::shared_ptr<MessageBoxDialog> box = MessageBox::CreatePurchaseConfirmation(
            Symbol("STRING_PURCHASE_CONFIRM_TITLE"), body, nullptr,
            [&declined](const UIButton* button, uint32_t pointer) {
                EXPECT_EQ(button, nullptr);
                declined.push_back(pointer);
            },
            500, 7);
        ASSERT_TRUE(box);
        LayoutLayer layer("purchase");
        layer.SetSize(kPurchaseWidth, kPurchaseHeight);
        layer.AddLayoutChild(box);
        box->NotificationDisplaying();
        // The box's transition in has played.
        for (int update = 0; update < 10; ++update)
            layer.OnUpdate(Timestep(50));

        const auto lifestylePoints = MessageBoxTestApplication::Button(*box, "BTN_BUY_LIFEPOINTS");
        const auto zebcoins = MessageBoxTestApplication::Button(*box, "BTN_BUY_ZEBCOINS");
        ASSERT_TRUE(lifestylePoints && zebcoins);
        EXPECT_TRUE(lifestylePoints->GetVisible());
        EXPECT_FALSE(zebcoins->GetVisible());
        const auto amount = lifestylePoints->GetCastNodeNoCreate<scene2d_new::Text>(CString("AMOUNT"));
        ASSERT_TRUE(amount);
        // Through the fixture's number format.
        EXPECT_EQ(amount->GetText(), strings.IntToString(7, Symbol(STRING_NUMBER_FORMAT)));
        EXPECT_EQ(amount->GetText(), String(L"7"));
        EXPECT_EQ(MessageBoxTestApplication::Text(*box, "TITLE"), String(c.m_Title));

        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.Draw(layer, pixels));
        // Probes: the shown buy button's face (green) left of centre at the
        // bottom, and the panel between the two buttons, clear of the texts.
        const auto bounds = lifestylePoints->GetBounds();
        const uint32_t face = pixels.GetPixel(bounds.x + bounds.width - 8, bounds.y + bounds.height / 2);
        EXPECT_GT((face >> 16) & 0xFF, (face >> 24) & 0xFF) << std::hex << face;
        const uint32_t panel = pixels.GetPixel(kPurchaseWidth / 2, kPurchaseHeight - 28);
        EXPECT_GT((panel >> 24) & 0xFF, 0xC0u) << std::hex << panel;
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, c.m_Reference));

        // The player taps BTN_NO: pressed, drawn pressed, released, and the
        // click of the next update closes the box and then declines.
        const auto no = MessageBoxTestApplication::Button(*box, "BTN_NO");
        ASSERT_TRUE(no);
        const auto noBounds = no->GetBounds();
        const float x = static_cast<float>(noBounds.x + noBounds.width / 2);
        const float y = static_cast<float>(noBounds.y + noBounds.height / 2);
        layer.OnEvent(PointerPressEvent(x, y, 0));
        ASSERT_TRUE(frame.Draw(layer, pixels));
        layer.OnEvent(PointerReleaseEvent(x, y, 0));
        EXPECT_FALSE(box->IsClosing());
        layer.OnUpdate(Timestep(16));
        EXPECT_TRUE(box->IsClosing());
        EXPECT_EQ(declined, std::vector<uint32_t> { 0xFFFFFFFFu });
    }
}

// The store's loading box's own size.
constexpr int kLoadingBoxWidth = 260;
constexpr int kLoadingBoxHeight = 120;

TEST(MessageBoxOnMesa, TheStoresLoadingBoxSaysItWaitsForTheStoreWithOrWithoutItsCancel)
{
    zt::LayerMesaFrame frame(kLoadingBoxWidth, kLoadingBoxHeight);
    ASSERT_TRUE(frame.IsValid());
    MessageBoxTestApplication application { MessageBoxTestApplication::WholeTable {} };
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    struct Case {
        const char* m_Name;
        bool m_Cancellable;
        const char* m_Reference;
    };
    const Case cases[] = {
        { "the catalogue's, with a cancel", true, "src/ui/registry/testdata/gl-references/MTXLoadingBoxCancel.png" },
        { "a purchase's, without", false, "src/ui/registry/testdata/gl-references/MTXLoadingBox.png" },
    };
    StandardMessageBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        IMessageBoxes::Handler cancel;
        if (c.m_Cancellable)
            cancel = [](const UIButton*, uint32_t) {};
        const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(boxes.ShowMTXLoadingDialog(cancel));
        ASSERT_TRUE(box);
        // The store's words, not the clock's of the layout it shares.
        EXPECT_EQ(MessageBoxTestApplication::Text(*box, "TEXT"), String(L"Talking to the store..."));
        LayoutLayer layer("loading");
        layer.SetSize(kLoadingBoxWidth, kLoadingBoxHeight);
        layer.AddLayoutChild(box);
        box->NotificationDisplaying();
        for (int update = 0; update < 10; ++update)
            layer.OnUpdate(Timestep(50));
        const auto button = MessageBoxTestApplication::Button(*box, "BTN_CANCEL");
        EXPECT_EQ(button != nullptr && button->GetVisible(), c.m_Cancellable);

        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.Draw(layer, pixels));
        // The panel shows at the box's middle, left of the text's end.
        const uint32_t panel = pixels.GetPixel(20, kLoadingBoxHeight / 2);
        EXPECT_GT((panel >> 24) & 0xFF, 0xC0u) << std::hex << panel;
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, c.m_Reference));
    }
}

} // namespace
} // namespace qf::app
