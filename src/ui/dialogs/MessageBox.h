// The builders of the game's standard message boxes, as far as the game asks
// for them yet. Each builds its box from a confirmation layout and tells the
// installed observer, if any (a test installs one that records and answers);
// the notifications work queues the boxes for showing, until then they are
// only built.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class Career;
class MessageBoxDialog;
class UIButton;
class ZebRecord;

class MessageBox {
public:
    // What a button of a box runs: the button and the pointer of the click.
    using Handler = std::function<void(const UIButton* button, uint32_t pointer)>;

    enum class Kind { Message, Confirmation, YesNo, GoToWorkReminder };

    // One box asked for, with everything its caller gave.
    struct Call {
        Kind m_Kind = Kind::Message;
        Symbol m_Title;
        // The body's string identifier, or empty when the body is text.
        Symbol m_BodyID;
        String m_BodyText;
        Symbol m_Sound;
        Symbol m_YesSound;
        Symbol m_NoSound;
        Handler m_Yes;
        Handler m_No;
        std::shared_ptr<ZebRecord> m_Person;
        const Career* m_Career = nullptr;
        int m_Count = 0;
        // Empty when the layout could not be made into a box.
        std::shared_ptr<MessageBoxDialog> m_Dialog;
    };

    // The layouts of the boxes with one button and with two.
    static constexpr const char* kOkLayout = "confirmation_ok";
    static constexpr const char* kYesNoLayout = "confirmation_yesno";

    // An OK box with a title string identifier, a body (identifier or text)
    // and the sound of its button (empty for none).
    static std::shared_ptr<MessageBoxDialog> CreateMessage(const Symbol& title, Symbol body, Symbol sound);
    static std::shared_ptr<MessageBoxDialog> CreateMessage(const Symbol& title, const String& body, Symbol sound);
    // A yes/no question whose yes runs `yes`.
    static std::shared_ptr<MessageBoxDialog> CreateConfirmation(const Symbol& title, const String& body, Handler yes,
                                                                Symbol yesSound, Symbol noSound);
    // A yes/no box with a handler for each answer.
    static std::shared_ptr<MessageBoxDialog> CreateYesNo(const Symbol& title, const String& body, Handler yes,
                                                         Handler no, Symbol yesSound, Symbol noSound);
    // The reminder to send one person to work, or several of a career.
    static std::shared_ptr<MessageBoxDialog> CreateGoToWorkReminder(const std::shared_ptr<ZebRecord>& record);
    static std::shared_ptr<MessageBoxDialog> CreateGoToWorkReminder(const Career* career, int count);

    // Told of every box asked for, with its call.
    class Observer {
    public:
        virtual void OnMessageBox(const Call& call) = 0;

    protected:
        ~Observer() = default;
    };
    // Installs the observer; null removes it. The caller keeps it alive
    // while installed.
    static void SetObserver(Observer* observer);

private:
    // Builds the call's box, tells the observer and returns the box.
    static std::shared_ptr<MessageBoxDialog> Build(Call call, const char* layout);
};

} // namespace qf::app
