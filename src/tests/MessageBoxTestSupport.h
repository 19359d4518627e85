// For tests of code that shows the game's standard message boxes: a game
// application with a notification director, whose queue the tests read, and a
// layout factory that makes buttons; the six confirmation layouts written in
// code with their titles, bodies, buttons and labels; and what a test reads
// of a queued box (its texts, its buttons, a click as a player makes it).
// Like the application, it registers the standard message boxes while it
// lives, so that code below the dialogs shows its boxes through them.
#pragma once

#include "game/IGameApplication.h"
#include "RecordingNotificationDirector.h"
#include "RecordingSoundManager.h"
#include "qf/String.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "ui/dialogs/StandardMessageBoxes.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

// Registers the confirmation layouts with the process's layout cache once.
// Each box's root is of the class "MessageBox" with the texts "TITLE" and
// "PROMPT"; its buttons are UIButtons with an "AMOUNT" and a "USE" text;
// the unlock box also has "AMOUNT" and "TEXT" of its own.
inline void RegisterMessageBoxTestLayouts()
{
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        serialization::Object button = db.AddLayout("message_box_test_button");
        button.Set("widget_class", "UIButton");
        db.AddEntity(button, "AMOUNT", db.MakeText("", "")).Set("visible", true);
        db.AddEntity(button, "USE", db.MakeText("", "")).Set("visible", true);
        const std::pair<const char*, std::vector<const char*>> boxes[] = {
            { MessageBox::kOkLayout, { "BTN_DISMISS" } },
            { MessageBox::kYesNoLayout, { "BTN_YES", "BTN_NO" } },
            { MessageBox::kBuyNoLayout, { "BTN_BUY", "BTN_CANCEL" } },
            { MessageBox::kPurchaseLayout, { "BTN_BUY_ZEBCOINS", "BTN_BUY_LIFEPOINTS", "BTN_NO" } },
            { MessageBox::kSocialUnlockLayout, { "BTN_YES", "BTN_BUY_ZEBCOINS", "BTN_BUY_LIFEPOINTS", "BTN_BACK" } },
            { MessageBox::kZebUnlockLayout, { "BTN_DISMISS", "BTN_BUY_LIFEPOINTS" } },
        };
        for (const auto& [name, buttons] : boxes) {
            serialization::Object layout = db.AddLayout(name);
            layout.Set("widget_class", "MessageBox");
            db.AddEntity(layout, "TITLE", db.MakeText("", "")).Set("visible", true);
            db.AddEntity(layout, "PROMPT", db.MakeText("", "")).Set("visible", true);
            for (const char* buttonName : buttons)
                db.AddEntity(layout, buttonName, db.MakeSubLayout("message_box_test_button")).Set("visible", true);
            if (std::string(name) == MessageBox::kZebUnlockLayout) {
                db.AddEntity(layout, "AMOUNT", db.MakeText("", "")).Set("visible", true);
                db.AddEntity(layout, "TEXT", db.MakeText("", "")).Set("visible", true);
            }
        }
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "message_box_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

class MessageBoxTestApplication : public IGameApplication {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    // With a director unless `withDirector` is false; registers itself while
    // it lives. With `markMissingStrings`, missing strings show as their
    // marked identifiers while it lives, so that a test reads which string a
    // text node shows.
    explicit MessageBoxTestApplication(bool withDirector = true, bool markMissingStrings = false)
        : MessageBoxTestApplication(withDirector, { { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> } })
    {
        RegisterMessageBoxTestLayouts();
        StringHelper::GetInstance().m_ShowMissingStrings = markMissingStrings;
    }
    // With a director and a table of the given widget class names only (a
    // test whose screens hold lists, boxes or bars names them with the
    // buttons).
    MessageBoxTestApplication(std::initializer_list<UILayoutFactory::TypeName> typeNames, bool markMissingStrings)
        : MessageBoxTestApplication(true, typeNames)
    {
        RegisterMessageBoxTestLayouts();
        StringHelper::GetInstance().m_ShowMissingStrings = markMissingStrings;
    }
    // With the game's whole table of widget class names and the layouts the
    // test registers itself (the published ones).
    struct WholeTable {};
    explicit MessageBoxTestApplication(WholeTable)
        : m_Factory()
    {
        m_Director = std::make_shared<RecordingNotificationDirector>();
        Register();
    }
    ~MessageBoxTestApplication()
    {
        IMessageBoxes::Deregister(&m_MessageBoxes);
        DeregisterApplication(this);
        StringHelper::GetInstance().m_ShowMissingStrings = m_ShowedMissingStrings;
    }

private:
    MessageBoxTestApplication(bool withDirector, std::initializer_list<UILayoutFactory::TypeName> typeNames)
        : m_Factory(typeNames)
    {
        if (withDirector)
            m_Director = std::make_shared<RecordingNotificationDirector>();
        Register();
    }
    void Register()
    {
        m_ShowedMissingStrings = StringHelper::GetInstance().m_ShowMissingStrings;
        RegisterApplication(this);
        IMessageBoxes::Register(&m_MessageBoxes);
    }

public:
    MessageBoxTestApplication(const MessageBoxTestApplication&) = delete;
    MessageBoxTestApplication& operator=(const MessageBoxTestApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return kWidth; }
    int GetHeight() const override { return kHeight; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    // Puts a director of the test's own in place of the plain one; returns it.
    template <class Director>
    std::shared_ptr<Director> SetNotificationDirector(std::shared_ptr<Director> director)
    {
        m_Director = director;
        return director;
    }
    // The store pages asked for: the context, and "+callback" when one came.
    void CreateMTXBuyLayer(const CString& storeName) override { m_StorePages.push_back(storeName.c_str()); }
    void CreateMTXBuyLayer(const CString& storeName, std::function<void()> callback, const Symbol&) override
    {
        m_StorePages.push_back(std::string(storeName.c_str()) + (callback ? "+callback" : ""));
    }

    // The queued boxes, oldest first.
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const
    {
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes;
        if (const auto recording = std::dynamic_pointer_cast<RecordingNotificationDirector>(m_Director)) {
            for (const auto& box : recording->GetMessageBoxes())
                boxes.push_back(std::static_pointer_cast<MessageBoxDialog>(box));
        }
        return boxes;
    }
    void ClearBoxes()
    {
        if (m_Director)
            m_Director->CloseNotificationOfType(NOTIFICATION_MESSAGE_BOX);
    }
    const std::vector<std::string>& GetStorePages() const { return m_StorePages; }

    // What was asked of the game's loading and save slots, in order: "load",
    // "reload slots", "slot N", "move in ID".
    bool LoadGame(bool, bool) override
    {
        m_Requests.emplace_back("load");
        return true;
    }
    void ResetSaveGameList() override { m_Requests.emplace_back("reload slots"); }
    void SetGameSlotIndex(int32_t slot) override { m_Requests.push_back("slot " + std::to_string(slot)); }
    void MoveInNewNPC(const Symbol& zebId) override { m_Requests.push_back(std::string("move in ") + zebId.c_str()); }
    const std::vector<std::string>& GetRequests() const { return m_Requests; }

    // What the text node of a box shows: the marked identifier of a missing
    // string, as "XXXXX[ID]XXXXX".
    static String Missing(const char* id)
    {
        return StringFromCString("XXXXX[") + StringFromCString(id) + StringFromCString("]XXXXX");
    }
    // The string identifier a box's text node was set to (its title).
    static Symbol TextID(MessageBoxDialog& box, const char* node)
    {
        const auto text = box.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        return text ? Symbol(text->GetStringID()) : Symbol();
    }
    static String Text(MessageBoxDialog& box, const char* node)
    {
        const auto text = box.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        return text ? text->GetText() : String();
    }
    static std::shared_ptr<UIButton> Button(MessageBoxDialog& box, const char* name)
    {
        return box.GetCastNodeNoCreate<UIButton>(CString(name));
    }
    // A click on the box's button, as the button delivers it; false when the
    // box has no such button.
    // A box takes clicks while it is on the screen: an unshown one is shown
    // first, as the notification layer shows the queue's.
    static bool Click(MessageBoxDialog& box, const char* name)
    {
        box.NotificationDisplaying();
        const std::shared_ptr<UIButton> button = Button(box, name);
        if (!button)
            return false;
        button->OnClick();
        return true;
    }

    // The localised text a body id shows (its marked identifier when no
    // table has it).
    static String Localized(const Symbol& id) { return StringHelper::GetInstance().GetLocalizedString(id); }
    // Which confirmation layout the box was made of, told by its buttons.
    static std::string LayoutOf(MessageBoxDialog& box)
    {
        const auto has = [&box](const char* name) { return Button(box, name) != nullptr; };
        if (has("BTN_BUY"))
            return MessageBox::kBuyNoLayout;
        if (has("BTN_BACK"))
            return MessageBox::kSocialUnlockLayout;
        if (has("BTN_BUY_ZEBCOINS"))
            return MessageBox::kPurchaseLayout;
        if (has("BTN_BUY_LIFEPOINTS"))
            return MessageBox::kZebUnlockLayout;
        if (has("BTN_YES"))
            return MessageBox::kYesNoLayout;
        return has("BTN_DISMISS") ? MessageBox::kOkLayout : "";
    }
    // Clicks the button and returns the sounds heard (event paths; the empty
    // sound is none). The sound manager installed before is put back.
    static std::vector<std::string> ClickAndHear(MessageBoxDialog& box, const char* name)
    {
        sound::GameSoundManager& before = sound::GameSoundManager::GetInstance();
        box.NotificationDisplaying();
        std::vector<std::string> heard;
        {
            sound::RecordingSoundManager sounds;
            if (Click(box, name)) {
                for (const auto& played : sounds.m_Played) {
                    if (!played.m_Event.empty())
                        heard.push_back(played.m_Event.c_str());
                }
            }
        }
        sound::GameSoundManager::Install(&before);
        return heard;
    }

private:
    UILayoutFactory m_Factory;
    StandardMessageBoxes m_MessageBoxes;
    std::shared_ptr<NotificationDirector> m_Director;
    std::vector<std::string> m_StorePages;
    std::vector<std::string> m_Requests;
    bool m_ShowedMissingStrings = false;
};

} // namespace qf::app
