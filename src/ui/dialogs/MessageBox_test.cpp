// The standard message boxes: each operation queues a box of its layout with
// the director, fills title and body and binds its buttons, whose clicks
// close the box, run the caller's handler and play the sound.
#include "ui/dialogs/MessageBox.h"

#include "InfoLogText.h"
#include "MessageBoxTestSupport.h"
#include "notifications/IMessageBoxes.h"
#include "qf/PlatformSettings.h"
#include "savegame/SaveGameBuildings.h"
#include "savegame/ZebRecord.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include "qf/Event.h"
#include "toolkit/GameUIEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::String;
using qf::StringFromCString;
using qf::app::MessageBox;
using qf::app::MessageBoxDialog;
using qf::app::MessageBoxTestApplication;
using qf::app::Symbol;
using qf::app::UIButton;
using qf::app::STRING_NOTIFICATION_YES;
using qf::app::STRING_NUMBER_FORMAT;
using Box = std::shared_ptr<MessageBoxDialog>;

// The pointer value CallHandlerThenClose hands to a handler: every bit set, as no real pointer
// belongs to the call.
constexpr uint32_t kNoPointer = 0xFFFFFFFFu;

std::string LayoutOf(MessageBoxDialog& box)
{
    return MessageBoxTestApplication::LayoutOf(box);
}

// Gives each test an application of its own and a list of the handlers that ran. The device idiom
// is a setting shared by the whole process, so it is put back after each test; otherwise a test
// that switches to a tablet would change the flags seen by later ones.
class MessageBoxTest : public testing::Test {
protected:
    void TearDown() override { qf::PlatformSettings::Get().m_Idiom = m_Idiom; }

    // A handler that notes its name and what it was called with.
    MessageBox::Handler Note(const char* name)
    {
        return [this, name](const UIButton* button, uint32_t pointer) {
            // A "!" is added when the handler got a button or another pointer value. An expected
            // plain "yes" therefore checks the arguments as well as the call.
            m_Ran.push_back(std::string(name) + (button == nullptr && pointer == kNoPointer ? "" : "!"));
        };
    }
    // Clicks the button; what ran and what was heard (empty sounds are no
    // sound), and whether the box was closing before the handler ran.
    std::vector<std::string> ClickAndHear(MessageBoxDialog& box, const char* button, std::vector<std::string>& heard)
    {
        // Only the handlers' list starts afresh with each click. The sounds are appended to the
        // caller's list, which the caller must empty itself when it wants those of one click.
        m_Ran.clear();
        const std::vector<std::string> sounds = MessageBoxTestApplication::ClickAndHear(box, button);
        heard.insert(heard.end(), sounds.begin(), sounds.end());
        return m_Ran;
    }

    // Members are initialised in the order they are declared, so this reads the idiom before the
    // test application below is constructed.
    int32_t m_Idiom = qf::PlatformSettings::Get().m_Idiom;
    MessageBoxTestApplication m_Application { true, true };
    std::vector<std::string> m_Ran;
};

// Runs one table over the builders. A row names the layout, the body text and, for each button
// clicked, the handlers and sounds expected. The boxes are made by lambdas so that each is built
// inside the loop, after the queue has been emptied, and not while the table is set up.
TEST_F(MessageBoxTest, EveryOperationQueuesItsLayoutWithTextsAndBoundButtons)
{
    const Symbol title("MB_TITLE");
    const Symbol body("MB_BODY");
    const Symbol sound("SOUND_MB_CLICK");
    const Symbol yesSound("SOUND_MB_YES");
    const Symbol noSound("SOUND_MB_NO");
    const String text(L"Plain words");
    // What the box shows for a body id that has no localised string here. Rows that pass an id
    // expect this text, while rows that pass a string expect it unchanged.
    const String bodyShown = MessageBoxTestApplication::Missing("MB_BODY");
    // The two sounds the builders choose themselves. They are expected where the caller has no
    // sound to pass, as with the store error, the purchase and the party boat box.
    const std::string select = "sound/ui/generic/selectitem";
    const std::string cancel = "sound/ui/generic/cancelitem";
    const std::string mbClick = "sound/mb/click";

    // An empty list of handlers means that the button only closes the box or does something the
    // test handlers do not note, such as opening the store. An empty list of sounds means that an
    // empty symbol was bound.
    struct Click {
        const char* m_Button;
        std::vector<std::string> m_Ran;
        std::vector<std::string> m_Heard;
    };
    struct Case {
        const char* m_Name;
        std::function<Box()> m_Make;
        const char* m_Layout;
        String m_Prompt;
        std::vector<Click> m_Clicks;
    };
    // The price rows depend on which price is set. The purchase passes 500 Zebcoins and 7
    // lifestyle points, so the points win and "BTN_BUY_LIFEPOINTS" is clicked; the party boat
    // passes 40 and 0, so "BTN_BUY_ZEBCOINS" is. The unlock box takes a single price and binds it
    // to the lifestyle point button.
    const Case cases[] = {
        { "message, id body", [&] { return MessageBox::CreateMessage(title, body, sound); }, MessageBox::kOkLayout,
          bodyShown, { { "BTN_DISMISS", {}, { mbClick } } } },
        { "message, text body", [&] { return MessageBox::CreateMessage(title, text, Symbol()); },
          MessageBox::kOkLayout, text, { { "BTN_DISMISS", {}, {} } } },
        { "message with handler", [&] { return MessageBox::CreateMessage(title, body, Note("ok"), sound); },
          MessageBox::kOkLayout, bodyShown, { { "BTN_DISMISS", { "ok" }, { mbClick } } } },
        { "store error", [&] { return MessageBox::CreateMessageMTXError(title, text, Note("ok")); },
          MessageBox::kOkLayout, text, { { "BTN_DISMISS", { "ok" }, { select } } } },
        { "yes/no, text body",
          [&] { return MessageBox::CreateYesNo(title, text, Note("yes"), Note("no"), yesSound, noSound); },
          MessageBox::kYesNoLayout, text,
          { { "BTN_YES", { "yes" }, { "sound/mb/yes" } }, { "BTN_NO", { "no" }, { "sound/mb/no" } } } },
        { "yes/no, id body",
          [&] { return MessageBox::CreateYesNo(title, body, Note("yes"), Note("no"), yesSound, Symbol()); },
          MessageBox::kYesNoLayout, bodyShown,
          { { "BTN_YES", { "yes" }, { "sound/mb/yes" } }, { "BTN_NO", { "no" }, {} } } },
        { "confirmation, id body",
          [&] { return MessageBox::CreateConfirmation(title, body, Note("yes"), yesSound, noSound); },
          MessageBox::kYesNoLayout, bodyShown,
          { { "BTN_YES", { "yes" }, { "sound/mb/yes" } }, { "BTN_NO", {}, { "sound/mb/no" } } } },
        { "confirmation, text body",
          [&] { return MessageBox::CreateConfirmation(title, text, Note("yes"), yesSound, noSound); },
          MessageBox::kYesNoLayout, text,
          { { "BTN_YES", { "yes" }, { "sound/mb/yes" } }, { "BTN_NO", {}, { "sound/mb/no" } } } },
        { "purchase",
          [&] { return MessageBox::CreatePurchaseConfirmation(title, text, Note("buy"), Note("no"), 500, 7); },
          MessageBox::kPurchaseLayout, text,
          { { "BTN_BUY_LIFEPOINTS", { "buy" }, { select } }, { "BTN_NO", { "no" }, { cancel } } } },
        { "party boat",
          [&] { return MessageBox::CreateMessagePartyBoatUnlock(title, body, Note("yes"), Note("buy"), 40, 0); },
          MessageBox::kSocialUnlockLayout, bodyShown,
          { { "BTN_YES", { "yes" }, { select } },
            { "BTN_BUY_ZEBCOINS", { "buy" }, { select } },
            { "BTN_BACK", {}, { cancel } } } },
        { "OK or buy", [&] { return MessageBox::CreateOKBuy(title, text, 12, Note("buy"), sound, yesSound); },
          MessageBox::kZebUnlockLayout, text,
          { { "BTN_DISMISS", {}, { mbClick } }, { "BTN_BUY_LIFEPOINTS", { "buy" }, { "sound/mb/yes" } } } },
        { "confirm store", [&] { return MessageBox::CreateConfirmMTX(CString("coins"), title, yesSound, noSound); },
          MessageBox::kBuyNoLayout, MessageBoxTestApplication::Missing("STRING_MSG_BUY_THIS_FAIL"),
          { { "BTN_BUY", {}, { "sound/mb/yes" } }, { "BTN_CANCEL", {}, { "sound/mb/no" } } } },
        { "buy failed",
          [&] { return MessageBox::CreateBuyFailMTX(CString("coins"), title, body, yesSound, noSound); },
          MessageBox::kBuyNoLayout, bodyShown,
          { { "BTN_BUY", {}, { "sound/mb/yes" } }, { "BTN_CANCEL", {}, { "sound/mb/no" } } } },
        { "buy failed, store callback",
          [&] {
              // The callback does nothing and notes nothing, so the row expects only the click's
              // sound. Which store page opens is checked in the test of second bindings.
              return MessageBox::CreateBuyFailMTX(CString("coins"), title, body, [] {}, yesSound, noSound);
          },
          MessageBox::kBuyNoLayout, bodyShown, { { "BTN_BUY", {}, { "sound/mb/yes" } } } },
        { "buy failed, own store",
          [&] {
              return MessageBox::CreateCustomOpenBuyFailMTX(CString("coins"), title, body, Note("own"), yesSound,
                                                            noSound);
          },
          MessageBox::kBuyNoLayout, bodyShown, { { "BTN_BUY", { "own" }, { "sound/mb/yes" } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The queue is emptied so that the comparison below can ask for exactly one box, the very
        // one the builder returned.
        m_Application.ClearBoxes();
        const Box box = c.m_Make();
        ASSERT_TRUE(box);
        ASSERT_EQ(m_Application.Boxes(), std::vector<Box> { box });
        EXPECT_EQ(LayoutOf(*box), c.m_Layout);
        EXPECT_EQ(MessageBoxTestApplication::TextID(*box, "TITLE"), title);
        EXPECT_EQ(MessageBoxTestApplication::Text(*box, "PROMPT"), c.m_Prompt);
        // The clicks of a row go to the same box. The first one closes it, and the bindings of its
        // other buttons are still expected to run on the closing box.
        for (const Click& click : c.m_Clicks) {
            SCOPED_TRACE(click.m_Button);
            std::vector<std::string> heard;
            EXPECT_EQ(ClickAndHear(*box, click.m_Button, heard), click.m_Ran);
            EXPECT_EQ(heard, click.m_Heard);
            EXPECT_TRUE(box->IsClosing());
        }
    }
}

TEST_F(MessageBoxTest, FlagsFollowTheDeviceTheGameLayerAndTheStore)
{
    // A row sets the device idiom, says whether the box is then moved to the game layer, and picks
    // a store prompt or a plain message.
    struct Case {
        int32_t m_Idiom;
        bool m_GameLayerOnly;
        bool m_Store;
        uint16_t m_Flags;
    };
    // A plain message has 0x55 on idiom 0 and 0x255 on idiom 1. Moving it to the game layer trades
    // bit 0x04 for 0x08, giving 0x59 and 0x259. The store prompt has 0x255 on both, so its flags
    // do not depend on the device.
    const Case cases[] = {
        { 0, false, false, 0x55 },  { 1, false, false, 0x255 }, { 0, true, false, 0x59 },
        { 1, true, false, 0x259 },  { 0, false, true, 0x255 },  { 1, false, true, 0x255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Idiom << (c.m_GameLayerOnly ? " game layer" : "")
                                        << (c.m_Store ? " store" : ""));
        // This must be set before the box is made, because the constructor works out the flags
        // once.
        qf::PlatformSettings::Get().m_Idiom = c.m_Idiom;
        const Box box = c.m_Store ? MessageBox::CreateConfirmMTX(CString("coins"), Symbol(), Symbol(), Symbol())
                                  : MessageBox::CreateMessage(Symbol(), Symbol(), Symbol());
        ASSERT_TRUE(box);
        if (c.m_GameLayerOnly)
            box->SetToGameLayerOnly();
        EXPECT_EQ(box->GetFlags(), c.m_Flags);
        EXPECT_EQ(box->GetNotificationType(), 26);
        EXPECT_EQ(box->GetPriority(), 1);
    }
}

TEST_F(MessageBoxTest, AMessageAskedAtAPriorityIsQueuedAtItAndClosesLikeAnyOther)
{
    qf::app::IMessageBoxes* boxes = qf::app::IMessageBoxes::GetCurrent();
    ASSERT_NE(boxes, nullptr);
    // The first box asks for the top priority and the second takes the boxes' own, which is 1.
    // They go through the registered interface and not through the builders directly.
    boxes->ShowMessageAtPriority(Symbol("STRING_T"), Symbol("STRING_B"), Symbol(), qf::app::NOTIFICATION_PRIORITY_TOP);
    boxes->ShowMessage(Symbol("STRING_T"), Symbol("STRING_B"), Symbol());
    const std::vector<Box> queued = m_Application.Boxes();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->GetPriority(), qf::app::NOTIFICATION_PRIORITY_TOP);
    EXPECT_EQ(queued[1]->GetPriority(), 1);
    // The priority is the only thing that differs: asking for another one leaves the flags as they
    // were.
    EXPECT_EQ(queued[0]->GetFlags(), queued[1]->GetFlags());
}

TEST_F(MessageBoxTest, ClickClosesBeforeTheHandlerWhichGetsNoButtonAndAllBits)
{
    // Declared before the box is built because the handler captures it by reference. By the time
    // of the click it holds the finished box, so the handler can ask whether that box is already
    // closing.
    Box box;
    int calls = 0;
    bool closedFirst = false;
    bool noButton = false;
    uint32_t pointer = 0;
    box = MessageBox::CreateYesNo(
        Symbol(), String(L"?"),
        [&](const UIButton* button, uint32_t p) {
            ++calls;
            closedFirst = box->IsClosing();
            noButton = button == nullptr;
            pointer = p;
        },
        nullptr, Symbol(), Symbol());
    ASSERT_TRUE(box);
    box->NotificationDisplaying();
    // The button's click, as it delivers one.
    const auto yes = MessageBoxTestApplication::Button(*box, "BTN_YES");
    ASSERT_TRUE(yes);
    // The click goes straight to the button and not through the fixture's helper, so the handler's
    // arguments are looked at here directly.
    yes->OnClick();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(closedFirst);
    EXPECT_TRUE(noButton);
    EXPECT_EQ(pointer, kNoPointer);
    // An empty handler only closes.
    const Box other = MessageBox::CreateYesNo(Symbol(), String(L"?"), nullptr, nullptr, Symbol(), Symbol());
    ASSERT_TRUE(MessageBoxTestApplication::Click(*other, "BTN_NO"));
    EXPECT_TRUE(other->IsClosing());
}

// Presses pass a box by while its opening clip runs, so the log says when
// it stands and takes taps, once, and not while it slides in or out: a
// scripted tap timed by the "showing" line alone could be lost.
TEST_F(MessageBoxTest, TheLogSaysOnceWhenTheBoxStandsAndTakesTaps)
{
    const Box box = MessageBox::CreateYesNo(Symbol(), String(L"?"), nullptr, nullptr, Symbol(), Symbol());
    ASSERT_TRUE(box);
    // Collects the log from here on. Its counts are running totals over the whole test, not per
    // step.
    qf::app::test::InfoLogText log;
    using State = qf::app::NotificationWidget::TransitionState;
    // The number of lines is the total expected after the step, not the number the step adds.
    struct Step {
        State m_State;
        size_t m_Lines;
    };
    // The first shown state brings the total to 1. The second adds nothing because the box is
    // shown already, and neither do leaving and the idle state. Being shown again after that is a
    // new change into the state, so the total becomes 2.
    const Step steps[] = {
        {State::TRANSITION_STATE_IN, 0},  {State::TRANSITION_STATE_SHOWN, 1}, {State::TRANSITION_STATE_SHOWN, 1},
        {State::TRANSITION_STATE_OUT, 1}, {State::TRANSITION_STATE_NONE, 1},  {State::TRANSITION_STATE_SHOWN, 2},
    };
    for (const Step& step : steps) {
        box->SetTransitionState(step.m_State);
        EXPECT_EQ(log.Count("MessageBox: takes taps\n"), step.m_Lines) << int(step.m_State);
    }
    // The opening clip's end is where a shown box stands.
    const Box other = MessageBox::CreateYesNo(Symbol(), String(L"?"), nullptr, nullptr, Symbol(), Symbol());
    ASSERT_TRUE(other);
    other->SetTransitionState(State::TRANSITION_STATE_IN);
    other->OnTransitionInEnded();
    // Two lines came from the steps above. The third is from this second box, which reaches the
    // shown state through the end of its opening clip and not by a direct call.
    EXPECT_EQ(log.Count("MessageBox: takes taps\n"), 3u);
}

// A box whose subject can go asks on every refresh whether it is still valid
// and closes itself when not; other events and an empty function leave it.
TEST_F(MessageBoxTest, ABoxWhoseValidityFailsClosesOnTheNextRefresh)
{
    bool valid = true;
    const Box box = MessageBox::CreateMessage(Symbol("STRING_BUILDMODE"), Symbol("STRING_TUTORIAL_UNCOMMITTEDFURN"),
                                              Symbol());
    ASSERT_TRUE(box);
    box->NotificationDisplaying();
    // The flag is captured by reference, so changing it later changes the answer the box gets on
    // its next refresh.
    box->SetValidityFunction([&valid] { return valid; });
    box->OnEvent(qf::Event(qf::app::EventRefresh));
    EXPECT_FALSE(box->IsClosing());
    valid = false;
    // The answer is already false here, but the event is of another type, so the function is not
    // consulted and the box stays open.
    box->OnEvent(qf::Event(qf::app::EventRefresh + 1));
    EXPECT_FALSE(box->IsClosing()) << "only a refresh asks";
    box->OnEvent(qf::Event(qf::app::EventRefresh));
    EXPECT_TRUE(box->IsClosing());
    // This box never had a function set. The refresh must pass it by without calling the empty
    // one.
    const Box plain = MessageBox::CreateMessage(Symbol("STRING_BUILDMODE"), Symbol("STRING_BUILDMODE"), Symbol());
    ASSERT_TRUE(plain);
    plain->OnEvent(qf::Event(qf::app::EventRefresh));
    EXPECT_FALSE(plain->IsClosing());
}

TEST_F(MessageBoxTest, ASecondBindingReplacesTheFirstActionAndSound)
{
    // The builder makes the first binding of "BTN_YES", with its own handler and sound, which the
    // call below then replaces.
    const Box box = MessageBox::CreateConfirmation(Symbol(), String(L"?"), Note("first"), Symbol("SOUND_MB_A"),
                                                   Symbol());
    ASSERT_TRUE(box);
    box->SetHandlerWithCloseAndSFX("BTN_YES", Note("second"), Symbol("SOUND_MB_B"));
    const auto yes = MessageBoxTestApplication::Button(*box, "BTN_YES");
    ASSERT_TRUE(yes);
    // One action and one sound handler of the box.
    EXPECT_EQ(yes->GetHandlers().size(), 2u);
    std::vector<std::string> heard;
    // Neither the first handler nor the first sound may show up: the second binding takes over
    // both, and the click still closes the box only through the newer action.
    EXPECT_EQ(ClickAndHear(*box, "BTN_YES", heard), std::vector<std::string> { "second" });
    EXPECT_EQ(heard, std::vector<std::string> { "sound/mb/b" });

    // The later store bindings leave one action on "BTN_BUY": theirs.
    const Box callback =
        MessageBox::CreateBuyFailMTX(CString("gems"), Symbol(), Symbol(), [] {}, Symbol(), Symbol());
    const Box custom =
        MessageBox::CreateCustomOpenBuyFailMTX(CString("gems"), Symbol(), Symbol(), Note("own"), Symbol(), Symbol());
    const Box plain = MessageBox::CreateBuyFailMTX(CString("gems"), Symbol(), Symbol(), Symbol(), Symbol());
    ASSERT_TRUE(callback && custom && plain);
    // The sounds of the earlier click are dropped. The three clicks below gather theirs in the
    // same list, which is not looked at again, as those boxes were given empty sounds.
    heard.clear();
    EXPECT_TRUE(ClickAndHear(*callback, "BTN_BUY", heard).empty());
    EXPECT_EQ(ClickAndHear(*custom, "BTN_BUY", heard), std::vector<std::string> { "own" });
    EXPECT_TRUE(ClickAndHear(*plain, "BTN_BUY", heard).empty());
    // The pages are listed in the order of the clicks. The box with a callback opens its store
    // page with the callback, the custom one runs only its own handler and opens none, and the
    // plain one opens the page without a callback.
    EXPECT_EQ(m_Application.GetStorePages(), (std::vector<std::string> { "gems+callback", "gems" }));
    // The "USE" label of the buy button reads "yes" on a failed purchase.
    const auto use = MessageBoxTestApplication::Button(*plain, "BTN_BUY")
                         ->GetCastNodeNoCreate<qf::scene2d_new::Text>(CString("USE"));
    ASSERT_TRUE(use);
    EXPECT_EQ(Symbol(use->GetStringID()), Symbol(STRING_NOTIFICATION_YES));
}

// The two ways of binding differ when the layout lacks the button. Binding by name creates it and
// binds to the new node; binding by symbol looks it up and does nothing when it is not there.
TEST_F(MessageBoxTest, BindingByNameMakesAMissingButtonAndBySymbolOnlyFindsOne)
{
    const Box box = MessageBox::CreateMessage(Symbol(), Symbol(), Symbol());
    ASSERT_TRUE(box);
    EXPECT_FALSE(MessageBoxTestApplication::Button(*box, "BTN_ELSEWHERE"));
    // The lookup afterwards must still fail, which shows that the call by symbol created nothing.
    box->SetHandlerWithClose(Symbol("BTN_ELSEWHERE"), Note("never"));
    EXPECT_FALSE(MessageBoxTestApplication::Button(*box, "BTN_ELSEWHERE"));
    box->SetCloseOnlyButtonWithSFX("BTN_ELSEWHERE", Symbol("SOUND_MB_A"));
    const auto made = MessageBoxTestApplication::Button(*box, "BTN_ELSEWHERE");
    ASSERT_TRUE(made);
    // The created button carries the usual pair, one handler to close the box and one to play the
    // sound.
    EXPECT_EQ(made->GetHandlers().size(), 2u);

    // By symbol: the close and the handler, without a sound handler.
    box->SetHandlerWithClose(Symbol("BTN_DISMISS"), Note("dismissed"));
    // The builder had already bound an action and a sound to this button. Rebinding by symbol
    // removes both and adds only the action, so one handler is left and the click is silent.
    EXPECT_EQ(MessageBoxTestApplication::Button(*box, "BTN_DISMISS")->GetHandlers().size(), 1u);
    std::vector<std::string> heard;
    EXPECT_EQ(ClickAndHear(*box, "BTN_DISMISS", heard), std::vector<std::string> { "dismissed" });
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(box->IsClosing());
}

// Run under the sanitizers: an answer may queue boxes of its own and empty
// the queue, which drops the director's hold on the box being answered; the
// box lives on while its button runs (here the test holds it, as the layer
// showing it does).
TEST_F(MessageBoxTest, AHandlerThatQueuesBoxesAndEmptiesTheQueueRunsWhole)
{
    int answered = 0;
    // The handler keeps a copy of this string and reads it after the queue has been emptied. At
    // 100 characters it is too long for the usual in-object buffer and lives on the heap, so a
    // handler destroyed in the middle of its run would show up as a read of freed memory.
    const std::string tail(100, 'x');
    Box box = MessageBox::CreateConfirmation(
        Symbol(), String(L"?"),
        [this, &answered, tail](const UIButton*, uint32_t) {
            for (int i = 0; i < 40; ++i)
                MessageBox::CreateMessage(Symbol(), String(L"more"), Symbol());
            // The 40 new boxes and the one being answered make 41. That box is already closing at
            // this point but has not left the queue.
            EXPECT_EQ(m_Application.Boxes().size(), 41u);
            m_Application.ClearBoxes();
            answered += tail.size() == 100 ? 1 : 0;
        },
        Symbol(), Symbol());
    ASSERT_TRUE(box);
    std::vector<std::string> heard;
    // The result is not used, because this handler does not note its name; it counts its run in
    // the variable checked below.
    ClickAndHear(*box, "BTN_YES", heard);
    EXPECT_EQ(answered, 1);
    // The handler's own emptying of the queue holds: nothing puts the answered box back once the
    // click is over.
    EXPECT_TRUE(m_Application.Boxes().empty());
}

TEST_F(MessageBoxTest, PriceButtonIsChosenByTheLifestylePointPrice)
{
    // Holds both prices, the button that must carry the offer, the one that must stay unbound, and
    // the amount shown.
    struct Case {
        int m_Zebcoins;
        int m_LifestylePoints;
        const char* m_Button;
        const char* m_Other;
        int m_Shown;
    };
    // Only a lifestyle point price above 0 selects the points button. With 500 and 7 it shows 7
    // and the Zebcoin price is left out. With both prices at 0 the Zebcoin button is still chosen
    // and shows 0.
    const Case cases[] = {
        { 500, 0, "BTN_BUY_ZEBCOINS", "BTN_BUY_LIFEPOINTS", 500 },
        { 500, 7, "BTN_BUY_LIFEPOINTS", "BTN_BUY_ZEBCOINS", 7 },
        { 0, 0, "BTN_BUY_ZEBCOINS", "BTN_BUY_LIFEPOINTS", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Button);
        const Box box =
            MessageBox::CreatePurchaseConfirmation(Symbol(), String(L"?"), nullptr, nullptr, c.m_Zebcoins,
                                                   c.m_LifestylePoints);
        ASSERT_TRUE(box);
        const auto chosen = MessageBoxTestApplication::Button(*box, c.m_Button);
        const auto other = MessageBoxTestApplication::Button(*box, c.m_Other);
        // The layout has both buttons, so the choice has to be read from their handlers and not
        // from whether they exist.
        ASSERT_TRUE(chosen && other);
        // The number format is missing here, so the shown amount is the
        // format's marked identifier; the value itself goes in its {0}.
        const auto amount = chosen->GetCastNodeNoCreate<qf::scene2d_new::Text>(CString("AMOUNT"));
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->GetText(),
                  qf::app::StringHelper::GetInstance().IntToString(c.m_Shown, Symbol(STRING_NUMBER_FORMAT)));
        EXPECT_TRUE(chosen->GetVisible());
        EXPECT_FALSE(chosen->GetHandlers().empty());
        // The button not chosen has no handler at all, so a click on it could neither buy nor
        // close the box.
        EXPECT_TRUE(other->GetHandlers().empty());
    }
    // The unlock box shows its price as a plain number.
    const Box unlock = MessageBox::CreateOKBuy(Symbol(), String(L"?"), 12, nullptr, Symbol(), Symbol());
    ASSERT_TRUE(unlock);
    EXPECT_EQ(MessageBoxTestApplication::Text(*unlock, "AMOUNT"), String(L"12"));
    EXPECT_EQ(MessageBoxTestApplication::TextID(*unlock, "TEXT"), Symbol("STRING_UNLOCK_NOW"));
}

// A plain test without the fixture, whose own application would supply the director that has to be
// absent here.
TEST(MessageBoxWithoutDirector, NothingIsMadeWithoutADirectorOrALayout)
{
    {
        // The inner scope ends this application's life before the next check, which then runs with
        // no application at all. The two applications of this test never exist side by side.
        MessageBoxTestApplication application(false, true);
        EXPECT_FALSE(MessageBox::CreateMessage(Symbol(), Symbol(), Symbol()));
        EXPECT_FALSE(MessageBox::CreatePurchaseConfirmation(Symbol(), String(), nullptr, nullptr, 1, 1));
    }
    EXPECT_FALSE(MessageBox::CreateMessage(Symbol(), Symbol(), Symbol()));
    MessageBoxTestApplication application;
    EXPECT_FALSE(MessageBox::CreateMessageBox("confirmation_nowhere"));
    // A layout that cannot be found must leave the queue untouched and not put an empty entry in
    // it. The known layout below then shows that the same application can make and queue a box.
    EXPECT_TRUE(application.Boxes().empty());
    EXPECT_TRUE(MessageBox::CreateMessageBox(MessageBox::kOkLayout));
    EXPECT_EQ(application.Boxes().size(), 1u);
}

} // namespace

namespace {

TEST_F(MessageBoxTest, ReminderForAPersonWithoutACareerHasNoTitleButShows)
{
    auto database = std::make_shared<qf::serialization::Database>();
    qf::serialization::Object zeb = database->CreateObject();
    // The record is given only its id. With no career set, the builder has nothing to take a title
    // from.
    zeb.Set("zebid", Symbol("ZEB_WITHOUT_CAREER"));
    const auto record = std::make_shared<qf::app::ZebRecord>(nullptr, database, zeb);
    const Box box = MessageBox::CreateGoToWorkReminder(record);
    ASSERT_TRUE(box);
    // The reminder is queued all the same: a person without a career loses the title, not the box.
    EXPECT_EQ(m_Application.Boxes(), std::vector<Box> { box });
    // The empty title hides the title's text.
    const auto titleNode = box->GetCastNodeNoCreate<qf::scene2d_new::Text>(CString("TITLE"));
    ASSERT_TRUE(titleNode);
    EXPECT_FALSE(titleNode->GetVisible());
    std::vector<std::string> heard;
    EXPECT_TRUE(ClickAndHear(*box, "BTN_DISMISS", heard).empty());
    // The caller passes no sound, so the one heard is the builder's own choice.
    EXPECT_EQ(heard, std::vector<std::string> { "sound/ui/generic/selectitem" });
    EXPECT_TRUE(box->IsClosing());
    // Without a record there is no one to remind about, and the builder returns an empty pointer.
    EXPECT_FALSE(MessageBox::CreateGoToWorkReminder(std::shared_ptr<qf::app::ZebRecord>()));
}

} // namespace

namespace {

// The message boxes registered for code below the dialogs queue the box of
// the builder each call names, with its title; the add-house explanation
// takes the save's requirement code.
TEST_F(MessageBoxTest, TheRegisteredMessageBoxesQueueTheirBuildersBoxes)
{
    qf::app::IMessageBoxes* boxes = qf::app::IMessageBoxes::GetCurrent();
    ASSERT_NE(boxes, nullptr);
    const Symbol title("MB_TITLE");
    const Symbol body("MB_BODY");
    const Symbol sound("SOUND_MB_CLICK");
    struct Case {
        const char* m_Name;
        // These calls return nothing, so the box has to be fetched from the queue after each one.
        std::function<void()> m_Show;
        const char* m_Layout;
        Symbol m_Title;
    };
    // The first four rows pass the title themselves. In the last one the requirement code decides:
    // a house still under construction gives a plain OK box under the add-house title. The buy
    // handler is passed there too, but this test clicks no button.
    const Case cases[] = {
        { "message", [&] { boxes->ShowMessage(title, body, sound); }, MessageBox::kOkLayout, title },
        { "message text", [&] { boxes->ShowMessageText(title, String(L"Words"), sound); }, MessageBox::kOkLayout,
          title },
        { "OK or buy", [&] { boxes->ShowOKBuy(title, String(L"Words"), 5, Note("buy"), sound, sound); },
          MessageBox::kZebUnlockLayout, title },
        { "buy failed", [&] { boxes->ShowBuyFail(CString("coins"), title, body, [] {}, sound, sound); },
          MessageBox::kBuyNoLayout, title },
        { "house under construction",
          [&] { boxes->ShowAddHouseError(qf::app::SaveGameBuildings::kAddHouseConstructionInProgress, Note("buy")); },
          MessageBox::kOkLayout, Symbol("STRING_ADD_HOUSE_TITLE") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Without this the boxes of earlier rows would still be queued, and the check for a single
        // box would fail from the second row on.
        m_Application.ClearBoxes();
        c.m_Show();
        const std::vector<Box> queued = m_Application.Boxes();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(LayoutOf(*queued.front()), c.m_Layout);
        EXPECT_EQ(MessageBoxTestApplication::TextID(*queued.front(), "TITLE"), c.m_Title);
    }
}

} // namespace
