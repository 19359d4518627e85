// The builders of the game's standard message boxes, as far as the game asks
// for them yet. Each builds its box from a confirmation layout and records
// the call, where a test (or a headless run) reads it and answers yes or no;
// the boxes are not queued for showing until the notifications exist.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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

    // Every box asked for since the last ClearCalls, oldest first.
    static const std::vector<Call>& GetCalls();
    static void ClearCalls();
    // Answers the box of that call: yes runs its yes handler, no its no
    // handler (either may be empty). False for a call that does not exist.
    static bool Answer(size_t index, bool yes);

private:
    // Builds the call's box, records the call and returns the box.
    static std::shared_ptr<MessageBoxDialog> Record(Call call, const char* layout);
};

} // namespace qf::app
