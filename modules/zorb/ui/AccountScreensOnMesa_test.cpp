// The account screens drawn on Mesa over a game layer with the published
// fonts and pictures: the sign-up form with a refused user name, the
// server's optional rows and the column scrolled above the keyboard, the
// e-mail entry, sign-in under an error popup and the recovery's mail-sent
// page. Each check is what the player must see at a place of the frame.
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/ValueJson.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/AccountLoginSdk.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RecoverPasswordViewController.h"
#include "zorb/ui/RegistrationController.h"
#include "zorb/ui/RegistrationFormSdk.h"
#include "zorb/ui/RegistrationOptionalFields.h"
#include "zorb/ui/RegistrationSdk.h"
#include "zorb/ui/RegistrationViewController.h"
#include "zorb/ui/SignInViewController.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/MainThreadQueue.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Scene2DLayer.h"
#include "qf/scene2dnew/TexturePack.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TextField.h"
#include "viewkit/Window.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kAccountWidth = 320;
constexpr int kAccountHeight = 480;
// The frame is drawn this much smaller than the window.
constexpr int kAccountShrink = 2;

// Both steps are empty because the test has one offscreen context and reads the finished frame
// back with ReadPixels instead of showing it.
class AccountBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// Stands in for the game under the account screens. Pure green serves as the key colour: whatever
// Ink counts is something drawn over this layer.
class AccountGreenLot : public qf::scene2d_new::Scene2DLayer {
public:
    AccountGreenLot() : Scene2DLayer("AccountGreenLot")
    {
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        fill->SetColor(qf::Color(0, 255, 0, 255));
        fill->SetBox(0, 0, kAccountWidth, kAccountHeight, false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, kAccountWidth, kAccountHeight, false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

struct AccountPixel {
    int r, g, b;
};

// Adds up the three channel differences and allows 30 for blending and rounding. Against pure
// green, (10, 240, 5) gives 10 + 15 + 5 = 30 and still counts as the same; one step more in any
// channel would differ.
bool AccountDiffer(AccountPixel a, AccountPixel b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
}

// The flow's own calls, every request numbered for the account flow's
// owner id.
class AccountOnMesaSdk : public zorb::RegistrationSdk {
public:
    // One counter serves all three scripted SDKs, so no two requests of a test share an id,
    // whichever SDK started them.
    int lastId = 0;
    bool IsLoggedIn() override { return false; }
    bool IsConnectedToNetwork() override { return true; }
    bool IsLoginDisabled() override { return false; }
    void CancelNetworkRequest(int) override {}
    void LogEvent(int, int, const std::string&, int, const std::string&) override {}
    int GetRegistrationMessages(const std::string&) override { return Start(); }
    int GetRegisteredUsersByEmail(const std::vector<std::string>&) override { return Start(); }
    int ForgotPassword(const std::string&) override { return Start(); }
    int Start()
    {
        // The id is recorded as the owner's current request before it is returned, which ties a
        // later Answer with that id to the account flow.
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, ++lastId);
        return lastId;
    }
};

class AccountOnMesaFormSdk : public zorb::RegistrationFormSdk {
public:
    explicit AccountOnMesaFormSdk(AccountOnMesaSdk& ids) : m_Ids(ids) {}
    // The form starts several requests, and lastId only names the newest. These two keep the ids
    // of the optional-fields and user-name requests, so that a test can answer exactly those.
    int lastOptional = 0, lastName = 0;
    int GetDocument(const std::string&) override { return m_Ids.Start(); }
    int GetIPLocation() override { return m_Ids.Start(); }
    int GetOptionalRegistrationFields(const std::string&) override { return lastOptional = m_Ids.Start(); }
    int IsUsernameAvailable(const std::string&) override { return lastName = m_Ids.Start(); }
    int RegisterKotanUser(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, bool) override
    {
        return m_Ids.Start();
    }
    int ChangeUserProfile(const zorb::IdentityUserProfile&) override { return m_Ids.Start(); }
    void SetDefaultPrivacy() override {}
    std::optional<std::string> RegistrationCountry() override { return std::string("US"); }
    void RegisterPendingRequest(int, int) override {}
    void RemovePendingRequest(int) override {}

private:
    AccountOnMesaSdk& m_Ids;
};

class AccountOnMesaLoginSdk : public zorb::AccountLoginSdk {
public:
    explicit AccountOnMesaLoginSdk(AccountOnMesaSdk& ids) : m_Ids(ids) {}
    int AuthenticateKotanUser(const std::string&, const std::string&) override { return m_Ids.Start(); }
    int AuthenticateNodusOnlyUser(const std::string&, const std::string&, const std::string&) override
    {
        return m_Ids.Start();
    }
    int GetAvailableUsername(const std::string&) override { return m_Ids.Start(); }
    int IsUsernameAvailable(const std::string&) override { return m_Ids.Start(); }
    int GetDocument(const std::string&) override { return m_Ids.Start(); }
    void RegisterRequestWithErrorCallback(int, int) override {}
    void RemovePendingRequest(int) override {}

private:
    AccountOnMesaSdk& m_Ids;
};

class AccountOnMesaMain : public zorb::RegistrationControllerDelegate {
public:
    // Mode 0 keeps the screens at their plain size: the e-mail entry, for one, adds scroll height
    // only in modes 1 and 3.
    int getKOTANUIMode() override { return 0; }
    void exitFromVelora() override {}
    void authenticationDone(bool) override {}
    qf::ui::Rect getMainRect() override { return qf::ui::MakeRect(0, 0, kAccountWidth, kAccountHeight); }
};

zorb::Value AccountJson(const std::string& text)
{
    zorb::Value value;
    // An EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. A
    // malformed literal is reported with its text and the caller carries on with whatever `value`
    // holds.
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// A view's box in the window's coordinates.
qf::ui::Rect AccountInWindow(const qf::ui::View& view)
{
    const qf::ui::Point origin = view.convertPointToView(qf::ui::Point{0, 0}, nullptr);
    return qf::ui::Rect{origin, view.bounds().size};
}

// Runs the real account flow in a window, with scripted SDKs for its requests, a clock that moves
// only in Wait, and an offscreen frame that Draw fills and At, Ink and Count read. A test steers
// the flow, sends replies with Answer, draws, and then looks at the places where the views lie.
class AccountScreensOnMesa : public testing::Test {
protected:
    void SetUp() override
    {
        // Mounted first, because the layouts and the texture pack below are read through this
        // path.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        // Kept before the form screen is installed, so that TearDown can put the earlier factory
        // back for other tests in the process.
        m_Factory = zorb::RegistrationController::screenFactory();
        zorb::InstallRegistrationFormScreen();
        zorb::SBResetSwitchboard();
        // The scripted SDKs must be in place before start() at the end of SetUp: the e-mail entry
        // sends its first request as soon as it appears.
        zorb::SetRegistrationSdk(m_Sdk);
        zorb::SetRegistrationFormSdk(m_FormSdk);
        zorb::SetAccountLoginSdk(m_LoginSdk);
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();
        // Timers and animations see m_Now, so they advance by exact steps and not with the speed
        // of the machine. The lambda holds `this`, which is why TearDown replaces the clock.
        queue.SetClock([this] { return m_Now; });
        zorb::KOTAN_UniversalUtilities::sharedInstance()->setOrientation(1);

        // A surface of 160 by 240 pixels, 320 / 2 by 480 / 2. The context comes before the
        // renderer and its buffers, which are GL objects. A failed ASSERT in SetUp skips the test
        // body but not TearDown, so TearDown has to work with members that were never set.
        m_Gl = std::make_unique<zt::OffscreenGL>(2, kAccountWidth / kAccountShrink, kAccountHeight / kAccountShrink);
        ASSERT_TRUE(m_Gl->IsReady());
        m_Pack = qf::TexturePack::Load(::m3g::Loader::Load("/published/texturepacks_ui/kotan.m3g"));
        ASSERT_TRUE(m_Pack && m_Pack->IsValid());
        // Set for images in general, not for one view, and therefore before the first screen is
        // built; TearDown takes it away again before the pack is released.
        qf::ui::Image::setImagePack(m_Pack);
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        // The colour and depth buffers share the size of the surface, and At divides by the same
        // kAccountShrink. Changing one of these sizes alone would make the checks read the wrong
        // places.
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kAccountWidth / kAccountShrink,
                                                                    kAccountHeight / kAccountShrink, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kAccountWidth / kAccountShrink,
                                                                    kAccountHeight / kAccountShrink, 16, 0));
        m_Background = new m3g::Background();
        // Opaque black. Where the green lot failed to draw, a pixel would differ from green by 255
        // and be counted as ink, so a missing game layer does not pass for an empty place.
        m_Background->SetColor(static_cast<int>(0xFF000000u));

        m_Window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, kAccountWidth, kAccountHeight));
        auto host = std::make_shared<qf::ui::ViewController>();
        m_Window->setRootViewController(host);
        m_Flow = std::make_shared<zorb::RegistrationController>();
        m_Flow->view()->setFrame(qf::ui::MakeRect(0, 0, kAccountWidth, kAccountHeight));
        // Set before start(), since a screen asks the delegate for its mode while it appears. The
        // flow gets a bare pointer; m_Main lives in the fixture and TearDown lets go of the flow
        // first.
        m_Flow->setDelegate(&m_Main);
        host->view()->addSubview(m_Flow->view());
        m_Flow->start("Logo");
    }
    void TearDown() override
    {
        // The order matters: first the views, then the renderer, its frame and the pack, then the
        // collection of GL objects left over, and the context last. GL objects can only be deleted
        // while their context still exists.
        m_Flow.reset();
        m_Window.reset();
        m_Renderer.reset();
        m_Frame.reset();
        qf::ui::Image::setImagePack(nullptr);
        m_Pack.reset();
        qf::gles::ContextBinder::CollectGarbage();
        m_Gl.reset();
        // Drops the lambda that reads m_Now before the fixture it points into is destroyed.
        qf::MainThreadQueue::Get().SetClock({});
        zorb::SetAccountLoginSdk(nullptr);
        zorb::SetRegistrationFormSdk(nullptr);
        zorb::SetRegistrationSdk(nullptr);
        zorb::SBResetSwitchboard();
        zorb::RegistrationController::setScreenFactory(m_Factory);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    }

    // Renders one frame and copies it to m_Pixels. At, Ink and Count read that copy, so a change
    // to the views shows up in them only after another Draw. A failed ASSERT leaves only this
    // function: the test goes on with the pixels it had.
    void Draw()
    {
        qf::LayerStack stack;
        // The green lot goes in as a layer and the window as an overlay above it, so the game is
        // visible just where the account views leave it uncovered.
        stack.Push(std::make_shared<AccountGreenLot>());
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(m_Window));
        stack.SetSize(kAccountWidth, kAccountHeight);
        stack.OnUpdate(qf::Timestep(16));
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        stack.Prepare(m_Renderer);
        stack.Draw(m_Renderer);
        m_Renderer->Release();
        ASSERT_TRUE(m_Renderer->ReadPixels(m_Frame, m_Pixels));
    }
    AccountPixel At(int x, int y) const
    {
        // Takes window points, not frame pixels: (101, 51) reads pixel (50, 25), and neighbouring
        // points can share a pixel. Red is in the top byte, so the lot's green is 0x00FF00FF and
        // comes out as 0, 255, 0, with the alpha byte dropped.
        const uint32_t packed = m_Pixels.GetPixel(x / kAccountShrink, y / kAccountShrink);
        return AccountPixel{int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF)};
    }
    // The pixels of `rect` (window points) that stand out from the green lot.
    int Ink(const qf::ui::Rect& rect) const
    {
        int count = 0;
        // Steps by kAccountShrink to read each frame pixel once. The result is in frame pixels: a
        // box of 40 by 20 points has 20 * 10 = 200 of them, the highest count it can give. Keep
        // this in mind when choosing a threshold.
        for (int y = int(rect.origin.y); y < int(rect.origin.y + rect.size.height); y += kAccountShrink)
            for (int x = int(rect.origin.x); x < int(rect.origin.x + rect.size.width); x += kAccountShrink)
                count += AccountDiffer(At(x, y), AccountPixel{0, 255, 0}) ? 1 : 0;
        return count;
    }
    // Counts everything visible in the view's box, including what other views draw there, not just
    // the pixels of `view` itself.
    int Ink(const qf::ui::View& view) const { return Ink(AccountInWindow(view)); }
    // The pixels of the view's box that `match`.
    template <class Match>
    int Count(const qf::ui::View& view, Match match) const
    {
        // Walks the same grid as Ink, so the two counts can be compared; only the condition on the
        // pixel differs.
        const qf::ui::Rect rect = AccountInWindow(view);
        int count = 0;
        for (int y = int(rect.origin.y); y < int(rect.origin.y + rect.size.height); y += kAccountShrink)
            for (int x = int(rect.origin.x); x < int(rect.origin.x + rect.size.width); x += kAccountShrink)
                count += match(At(x, y)) ? 1 : 0;
        return count;
    }
    // Lets the timers and scroll animations of `seconds` run.
    void Wait(double seconds)
    {
        // No real time passes. Each step pumps the queue and then moves the clock by 0.05, so
        // Wait(1.0) pumps about twenty times and leaves m_Now at about the end of the wait.
        for (double end = m_Now + seconds; m_Now < end; m_Now += 0.05)
            qf::MainThreadQueue::Get().Pump();
    }
    // `requestId` must be one that Start() gave out, normally read from a scripted SDK right after
    // the step that sent the request.
    void Answer(int event, int requestId, const zorb::Value& data) { zorb::SBDispatchEvents(event, requestId, data); }

    zorb::test::KeyNameStrings m_Strings{{{"KOTAN_PROFILE_SETTINGS_MALE_STR", "Male"},
                                          {"KOTAN_PROFILE_SETTINGS_FEMALE_STR", "Female"}}};
    std::shared_ptr<AccountOnMesaSdk> m_Sdk = std::make_shared<AccountOnMesaSdk>();
    // This initialiser and the next dereference m_Sdk, and members are initialised in the order of
    // their declaration, so m_Sdk has to stay above them. They keep a reference to it, and the
    // same order destroys them before it.
    std::shared_ptr<AccountOnMesaFormSdk> m_FormSdk = std::make_shared<AccountOnMesaFormSdk>(*m_Sdk);
    std::shared_ptr<AccountOnMesaLoginSdk> m_LoginSdk = std::make_shared<AccountOnMesaLoginSdk>(*m_Sdk);
    AccountOnMesaMain m_Main;
    zorb::RegistrationController::ScreenFactory m_Factory;
    double m_Now = 1000.0;
    std::unique_ptr<zt::OffscreenGL> m_Gl;
    std::shared_ptr<qf::TexturePack> m_Pack;
    AccountBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::Background> m_Background;
    qf::m3g::FramePixels m_Pixels;
    std::shared_ptr<qf::ui::Window> m_Window;
    std::shared_ptr<zorb::RegistrationController> m_Flow;
};

TEST_F(AccountScreensOnMesa, TheSignUpFormShowsItsErrorMarkTheOptionalRowsAndTheEditedRowAboveTheKeyboard)
{
    const zorb::Value parameters = AccountJson(R"({"email":"ann@mail.example.com"})");
    m_Flow->gotoScreen(zorb::RegistrationController::kRegistrationScreen, &parameters);
    // Null if the flow is showing some other screen, so the ASSERT below guards each later use of
    // `form`.
    auto* form = dynamic_cast<zorb::RegistrationViewController*>(m_Flow->getSubState());
    ASSERT_NE(form, nullptr);
    // Replies to the form's own request for optional fields with three rows: a real name, a phone
    // number and a gender. The captions checked further down exist only because of this answer.
    Answer(244, m_FormSdk->lastOptional,
           AccountJson(R"({"optionalRegistrationFieldsData":[)"
                       R"({"fieldType":1,"label":"Real name","textMsg":"Shown to friends"},)"
                       R"({"fieldType":2,"label":"Phone","textMsg":"For invitations"},)"
                       R"({"fieldType":3,"label":"Gender","textMsg":"Never shown"}]})"));
    ASSERT_EQ(form->optionalFieldsCount(), 3);
    zorb::RegistrationOptionalFields& rows = *form->optionalFields();
    // The name the address suggests is free: a note under it.
    Answer(196, m_FormSdk->lastName, AccountJson(R"({"resultCode":0,"available":true})"));
    Draw();
    // Its left half: the status line is left-aligned, a right-aligned
    // caption may share its row.
    qf::ui::Rect note = AccountInWindow(*form->m_lblUsernameOk());
    note.size.width /= 2;
    EXPECT_GT(Ink(note), 10) << "the suggested name's note";
    // Ticks one of the two gender boxes ahead of the next Draw; the check further down compares it
    // with the box left empty.
    rows.genderFemaleClicked();
    // A name too short: the status line and the mark beside the field.
    form->m_txfUsername()->setText(zorb::KOTAN_ShownText("ann"));
    // No Answer follows before the frame is drawn, so the refusal of the three-letter name has to
    // come from the form itself and not from a reply.
    form->actionUsernameEditDidFinish();
    Draw();

    // A strong red with little green or blue: (200, 40, 40) matches, while the lot's green and
    // white text do not. The view's box can therefore be counted without cutting out its
    // surroundings.
    const auto red = [](AccountPixel p) { return p.r > 180 && p.g < 90 && p.b < 90; };
    EXPECT_GT(Count(*form->m_imvUsernameOk(), red), 10) << "the error mark";
    EXPECT_GT(Count(*form->m_lblUsernameOk(), red), 10) << "the refusal in red";
    for (const auto* caption : {rows.m_lblRealname().get(), rows.m_lblPhoneNumber().get(), rows.m_lblGender().get(),
                                rows.m_lblMale().get(), rows.m_lblFemale().get()})
        EXPECT_GT(Ink(*caption), 5) << zorb::KOTAN_Utf8(caption->text());
    EXPECT_GT(Ink(*rows.m_lblRealnameInfo()), 5) << "the real name's help text";
    // The ticked box shows its tick, the other box is empty.
    const auto tick = [](AccountPixel p) { return p.g > p.r + 40 && p.g > p.b + 40 && p.g < 180; };
    const auto white = [](AccountPixel p) { return p.r > 230 && p.g > 230 && p.b > 230; };
    // The tick's green is told from the lot's by its brightness: (40, 150, 40) matches, but (0,
    // 255, 0) fails the upper limit of 180. Without that limit, game showing through the box would
    // pass for a tick.
    const int ticked = Count(*rows.m_BtnGenderFemale(), tick);
    EXPECT_GT(ticked, 4) << "the ticked box";
    // Measured against the ticked box to allow for a few stray pixels: with 12 tick pixels there,
    // the empty box may have 2 (2 * 4 = 8) but not 3 (3 * 4 = 12).
    EXPECT_LT(Count(*rows.m_BtnGenderMale(), tick) * 4, ticked) << "the empty box";
    EXPECT_GT(Count(*rows.m_BtnGenderMale(), white), 10) << "the empty box";

    // The age field is edited with the keyboard up: the column scrolls
    // until the field ends above the keyboard.
    const qf::ui::Rect keyboard = qf::ui::MakeRect(0, kAccountHeight - qf::ui::Keyboard::kHeight, kAccountWidth,
                                                   qf::ui::Keyboard::kHeight);
    const qf::ui::Rect ageBefore = AccountInWindow(*form->m_txfDateofBirth());
    // If the field already ended above the keyboard, the check after the scroll would hold without
    // any scrolling and prove nothing.
    ASSERT_GT(ageBefore.origin.y + ageBefore.size.height, keyboard.origin.y) << "the age row starts under the keyboard";
    // The form is told first which field is edited and then where the keyboard will be; the scroll
    // needs both, the field to bring into view and the edge to clear.
    form->textFieldDidBeginEditing(*form->m_txfDateofBirth());
    qf::ui::Keyboard::post(qf::ui::KeyboardNotification::WillShow, keyboard);
    // Lets the scroll animation run to its end before the field's place is measured; a frame taken
    // earlier would show the column on its way.
    Wait(1.0);
    Draw();
    const qf::ui::Rect age = AccountInWindow(*form->m_txfDateofBirth());
    // The gap is exactly 10 points: with the keyboard's top edge at y = 264, the field has to end
    // at 254.
    EXPECT_FLOAT_EQ(age.origin.y + age.size.height + 10, keyboard.origin.y);
    EXPECT_GT(Ink(*form->m_lblBirthDate()), 5) << "the age's caption above the keyboard";
    // Window coordinates start at 0 at the top, so a negative y means the row begins above the
    // visible part.
    EXPECT_LT(AccountInWindow(*form->m_lblUsernameOk()).origin.y, 0) << "the rows above scrolled away";
}

TEST_F(AccountScreensOnMesa, EmailEntryShowsItsTitleAndButtonOverTheGame)
{
    // No gotoScreen is needed: start() in SetUp already leads to this screen.
    auto* entry = dynamic_cast<zorb::EnterEmailViewController*>(m_Flow->getSubState());
    ASSERT_NE(entry, nullptr);
    Draw();
    EXPECT_GT(Ink(*entry->m_lblPageTitle()), 20) << "the title";
    EXPECT_GT(Ink(*entry->m_btnContinue()->titleLabel()), 10) << "the button's title";
    // Below the button the game shows through.
    const qf::ui::Rect button = AccountInWindow(*entry->m_btnContinue());
    // Looks at a strip 60 points high, starting 20 points below the button: 160 * 30 = 4800
    // pixels, and not one may differ from green. A screen with a background of its own would fail
    // here.
    EXPECT_EQ(Ink(qf::ui::MakeRect(0, button.origin.y + button.size.height + 20, kAccountWidth, 60)), 0);
}

TEST_F(AccountScreensOnMesa, SignInShowsAnErrorPopupOverTheScreen)
{
    // The same keys the e-mail entry hands over for a known address, less the display name.
    const zorb::Value parameters = AccountJson(R"({"email":"ann@mail.example.com","nodusId":"42","isNodusOnly":false})");
    m_Flow->gotoScreen(zorb::RegistrationController::kSignInScreen, &parameters);
    auto* signIn = dynamic_cast<zorb::SignInViewController*>(m_Flow->getSubState());
    ASSERT_NE(signIn, nullptr);
    Draw();
    EXPECT_GT(Ink(*signIn->m_lblEmailId()), 10) << "the address";
    // No password: the error popup.
    signIn->actionContinue();
    // Checked directly after the action, with no Answer or Wait between: the popup comes from the
    // missing password and not from a reply.
    ASSERT_NE(m_Flow->errorView(), nullptr);
    // Needed again, since m_Pixels still holds the frame from before the popup.
    Draw();
    zorb::KOTAN_PopupErrorMessageViewController& popup = *m_Flow->errorView();
    const qf::ui::Rect card = AccountInWindow(*popup.view());
    // The centre of the card, far from its edges. It shows that the game is covered there; the
    // message and the button below it are checked on their own.
    const AccountPixel middle = At(int(card.origin.x + card.size.width / 2), int(card.origin.y + card.size.height / 2));
    EXPECT_TRUE(AccountDiffer(middle, AccountPixel{0, 255, 0})) << "the popup's card";
    EXPECT_GT(Ink(*popup.messageLabel()), 20) << "the message";
    EXPECT_GT(Ink(*popup.button1()), 20) << "the button";
}

TEST_F(AccountScreensOnMesa, AnErrorPopupShowsEachOfItsButtonsWithItsTitleOnTheBlackCard)
{
    // The popup's card is black: a button must stand out from it, and its
    // title from the button.
    struct Case {
        const char* m_First;
        const char* m_Second;
    };
    // One popup with a single button and one with two. The empty second title is the case in which
    // button2 must be hidden.
    const Case cases[] = {{"Dismiss", ""}, {"Cancel", "Retry"}};
    // The sums of the channels leave a gap between the two tests: black gives 0 and is dark, white
    // gives 765 and is light, and a blended edge such as (100, 100, 100) gives 300 and counts as
    // neither.
    const auto light = [](AccountPixel p) { return p.r + p.g + p.b > 400; };
    const auto dark = [](AccountPixel p) { return p.r + p.g + p.b < 200; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_First);
        auto popup = zorb::KOTAN_PopupErrorMessageViewController::create();
        popup->setTitle(std::string("Error"));
        popup->setMessage(std::string("The address is not known."));
        popup->setButton1Title(std::string(c.m_First));
        popup->setButton2Title(std::string(c.m_Second));
        m_Flow->view()->addSubview(popup->view());
        popup->setFrame(qf::ui::MakeRect(20, 150, 280, 170));
        Draw();
        EXPECT_EQ(popup->button2()->isHidden(), *c.m_Second == '\0');
        for (const auto* button : {popup->button1().get(), popup->button2().get()}) {
            if (button->isHidden())
                continue;
            // The black card adds nothing to this count, so a button without a visible plate fails
            // even if its title is drawn.
            EXPECT_GT(Count(*button, light), 100) << "the button's plate";
            // The title, inside the plate's edge.
            qf::ui::Rect inner = AccountInWindow(*button);
            // Eight points come off each side, because the card around the plate is as dark as the
            // title and would be counted with it at the edges. A button of 120 by 40 leaves 104 by
            // 24, or 52 * 12 = 624 pixels to search.
            inner.origin.x += 8;
            inner.origin.y += 8;
            inner.size.width -= 16;
            inner.size.height -= 16;
            int title = 0;
            for (int y = int(inner.origin.y); y < int(inner.origin.y + inner.size.height); y += kAccountShrink)
                for (int x = int(inner.origin.x); x < int(inner.origin.x + inner.size.width); x += kAccountShrink)
                    title += dark(At(x, y)) ? 1 : 0;
            EXPECT_GT(title, 5) << zorb::KOTAN_Utf8(button->titleForState(qf::ui::ControlState::Normal));
        }
        // Taken out before the next case, which would otherwise be drawn together with this popup
        // in the same place.
        popup->view()->removeFromSuperview();
    }
}

TEST_F(AccountScreensOnMesa, RecoveryShowsTheMailSentPageAfterTheAddressPage)
{
    const zorb::Value parameters = AccountJson(R"({"email":"ann@mail.example.com"})");
    m_Flow->gotoScreen(zorb::RegistrationController::kRecoverPasswordScreen, &parameters);
    auto* recovery = dynamic_cast<zorb::RecoverPasswordViewController*>(m_Flow->getSubState());
    ASSERT_NE(recovery, nullptr);
    Draw();
    EXPECT_GT(Ink(*recovery->m_btnNextStep()), 10) << "the address page's button";
    // Calls the action directly, as the button would, and thereby sends the look-up that is
    // answered next.
    recovery->actionRecoverPassword();
    zorb::Value users = zorb::Value::MakeDictionary();
    // A user with a device id above zero, given as text as well as the account id.
    users.Set("registeredUsersData", AccountJson(R"([{"nodusId":"42","vnmobileUserId":"7"}])"));
    // lastId is read afresh here and on the next line, so each answer goes to the request started
    // most recently, the second one included.
    Answer(193, m_Sdk->lastId, users);
    Answer(259, m_Sdk->lastId, AccountJson(R"({"resultCode":0})"));
    // The layout has to have changed by the time the second answer is handled; the wait that
    // follows only gives the change of pages time to finish on the screen.
    ASSERT_EQ(recovery->layout(), zorb::RecoverPasswordViewController::Layout::EmailSent);
    Wait(0.5);
    Draw();
    EXPECT_GT(Ink(*recovery->m_labelAnEmailSent()), 20) << "the mail-sent text with the address";
    EXPECT_GT(Ink(*recovery->m_btnReturnToGame()), 10) << "the way back to the game";
}

} // namespace
