/*
 * Builds and lays out up to three extra rows, for real name, phone number and gender, below a
 * username row the form already has. An answer is parsed into field records, add creates the
 * controls for the requested types, and place then moves them to fit the real label heights. The
 * username row supplies colours and base positions. Help labels exist from construction on, while
 * a null text field or button pointer means that its row was not made. Text field and label events
 * go to the listeners passed in; gender clicks are handled here.
 */
#include "zorb/ui/RegistrationOptionalFields.h"

#include "zorb/overlay/KOTAN_Utilities.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/View.h"

namespace zorb {

namespace {

// The gender boxes and their captions.
constexpr float kOptGenderBox = 25.0f;
constexpr float kOptGenderHeight = 21.0f;

const qf::Color kOptClear(0, 0, 0, 0);

// Takes the rectangle by value, so the caller's frame stays as it was and x and size carry over
// unchanged.
qf::ui::Rect OptMoved(qf::ui::Rect rect, float dy)
{
    rect.origin.y += dy;
    return rect;
}

// Keeps x and size, so a help label that has grown to two lines does not lose its height when
// place moves it.
void OptSetY(qf::ui::View& view, float y)
{
    qf::ui::Rect frame = view.frame();
    frame.origin.y = y;
    view.setFrame(frame);
}

// How much a status or help label under a control has grown beyond the
// laid-out row.
float OptGrowth(const qf::ui::View& control, const qf::ui::View& label, float H, float S)
{
    return label.frame().origin.y + label.frame().size.height + S - control.frame().origin.y - H;
}

// Accepts a number or a string of decimal digits; a missing value, another kind, or a number that
// int cannot hold becomes 0. The result alone therefore does not tell a real 0 from unusable
// input.
int OptInt(const Value* value)
{
    if (value == nullptr)
        return 0;
    if (value->IsNumber()) {
        const double number = value->AsNumber();
        // Casting an out-of-range double to int is undefined, so the range is tested first. NaN
        // fails both comparisons and also gives 0. Fractions are cut off, so 2.9 becomes 2.
        return number >= -2147483648.0 && number <= 2147483647.0 ? static_cast<int>(number) : 0;
    }
    if (value->IsText()) {
        const std::string& text = value->AsText();
        int parsed = 0;
        for (char c : text) {
            // The limit is tested before multiplying, so the largest step is 100000000 * 10 + 9 =
            // 1000000009, which still fits in an int. Signs and spaces are not digits, so "-5" and
            // " 5" give 0, and empty text falls through to 0 as well.
            if (c < '0' || c > '9' || parsed > 100000000)
                return 0;
            parsed = parsed * 10 + (c - '0');
        }
        return parsed;
    }
    return 0;
}

std::string OptText(const Value& entry, const char* key)
{
    const Value* value = entry.Find(key);
    return value != nullptr && value->IsText() ? value->AsText() : std::string();
}

} // namespace

// Yields one record per array entry, in the same order. An entry that is not a dictionary still
// adds a record with its default values, so indexes match those of the answer. Anything but an
// array gives an empty result.
std::vector<OptionalRegistrationField> RegistrationOptionalFieldsOfAnswer(const Value& list)
{
    std::vector<OptionalRegistrationField> fields;
    if (!list.IsArray())
        return fields;
    for (size_t index = 0; index < list.Size(); ++index) {
        OptionalRegistrationField field;
        if (const Value* entry = list.At(index); entry != nullptr && entry->IsDictionary()) {
            field.m_fieldId = OptInt(entry->Find("fieldId"));
            field.m_fieldType = OptInt(entry->Find("fieldType"));
            field.m_label = OptText(*entry, "label");
            field.m_textMsg = OptText(*entry, "textMsg");
            field.m_position = OptInt(entry->Find("position"));
            field.m_screenType = OptInt(entry->Find("screenType"));
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

// Prefers the formatted number; when the formatter returns no value, the text is trimmed instead,
// so the user's input is not replaced by nothing.
std::string RegistrationPhoneOnLeaving(const std::string& text)
{
    KOTAN_Utilities* utilities = KOTAN_Utilities::sharedInstance();
    if (std::optional<std::string> formatted = utilities->formatPhoneNumber(text))
        return *formatted;
    return utilities->trimPhoneNumber(text);
}

RegistrationOptionalFields::RegistrationOptionalFields(qf::ui::View& host, UsernameRow row,
                                                       qf::ui::TextFieldDelegate* fields,
                                                       KOTAN_AutoSizeLabelDelegate* labels)
    : mHost(host), mRow(row), mFieldListener(fields), mLabelListener(labels)
{
    // All three labels are made up front and stay hidden until showHelp fills them. That is why
    // the rest of the class dereferences them without a null test, unlike the fields and buttons.
    for (std::shared_ptr<KOTAN_AutoSizeLabel>* help : {&m_lblRealnameInfoView, &m_lblPhoneInfoView, &m_lblGenderInfoView}) {
        *help = std::make_shared<KOTAN_AutoSizeLabel>(mRow.status->frame());
        (*help)->setHidden(true);
        (*help)->setAutoSizeDelegate(mLabelListener);
        mHost.addSubview(*help);
    }
}

RegistrationOptionalFields::~RegistrationOptionalFields()
{
    // The host was given shared pointers to these views, so they may outlive this object; clearing
    // the delegates stops them from reporting to the listeners. The text fields need a null test
    // because add makes them on request.
    for (const auto& help : {m_lblRealnameInfoView, m_lblPhoneInfoView, m_lblGenderInfoView})
        help->setAutoSizeDelegate(nullptr);
    for (const auto& field : {m_txfRealnameView, m_txfPhoneNumberView})
        if (field)
            field->setDelegate(nullptr);
}

int RegistrationOptionalFields::count() const
{
    // The gender row counts once, through its male button, since add creates both buttons
    // together.
    return (m_txfRealnameView ? 1 : 0) + (m_txfPhoneNumberView ? 1 : 0) + (m_BtnGenderMaleView ? 1 : 0);
}

std::shared_ptr<qf::ui::TextField> RegistrationOptionalFields::makeField(const qf::ui::Rect& frame)
{
    auto field = std::make_shared<qf::ui::TextField>(frame);
    field->setBackgroundColor(kOptClear);
    field->setDelegate(mFieldListener);
    mHost.addSubview(field);
    return field;
}

std::shared_ptr<qf::ui::Label> RegistrationOptionalFields::makeCaption(const qf::ui::Rect& frame,
                                                                      const std::string& text, bool rightAligned)
{
    auto caption = std::make_shared<qf::ui::Label>(frame);
    // The colour comes from the username caption as it is now; a later change there is not
    // followed.
    caption->setTextColor(mRow.caption->textColor());
    caption->setFont(KOTAN_ArialFont(12.0f));
    caption->setBackgroundColor(kOptClear);
    if (rightAligned)
        caption->setTextAlignment(qf::ui::TextAlignment::Right);
    caption->setText(KOTAN_ShownText(text));
    mHost.addSubview(caption);
    return caption;
}

// Dresses a help label like the username row's status label. Frame, font and line limit are set
// before the text, so they are in place when the label takes its text.
void RegistrationOptionalFields::showHelp(KOTAN_AutoSizeLabel& label, const qf::ui::Rect& frame,
                                          const std::string& text)
{
    const KOTAN_AutoSizeLabel& status = *mRow.status;
    label.setFrame(frame);
    label.setHidden(false);
    label.setTextColor(status.textColor());
    label.setFont(status.font());
    label.setTextAlignment(status.textAlignment());
    label.setBackgroundColor(kOptClear);
    label.setMMaxNumLines(2);
    // The form places the groups once they all exist; a label that grows
    // now is seen by `add`'s answer.
    label.setAutoSizeDelegate(nullptr);
    label.setText(text);
    label.setAutoSizeDelegate(mLabelListener);
}

// Creates the rows that were asked for and do not exist yet, spaced by H alone, without allowing
// for grown labels. Returns true when some label has grown, which tells the form that place is
// needed to open up the rows. A second call leaves existing rows and their texts untouched.
bool RegistrationOptionalFields::add(const std::vector<OptionalRegistrationField>& fields, float H, float S)
{
    const OptionalRegistrationField* byType[4] = {nullptr, nullptr, nullptr, nullptr};
    for (const OptionalRegistrationField& field : fields)
        if (field.m_fieldType >= kRealName && field.m_fieldType <= kGender && byType[field.m_fieldType] == nullptr)
            byType[field.m_fieldType] = &field;
    const qf::ui::Rect status = mRow.status->frame();
    // Stacked by type, whatever the server's order: each group's row is
    // the one under the group above it.
    if (const OptionalRegistrationField* field = byType[kRealName]; field && !m_txfRealnameView) {
        m_txfRealnameView = makeField(OptMoved(mRow.field->frame(), H));
        m_txfRealnameView->setPlaceholder(KOTAN_ShownText("John Doe"));
        m_lblRealnameView = makeCaption(OptMoved(mRow.caption->frame(), H), field->m_label, true);
        const qf::ui::Rect below = m_txfRealnameView->frame();
        showHelp(*m_lblRealnameInfoView,
                 qf::ui::MakeRect(below.origin.x, below.origin.y + below.size.height, status.size.width,
                                  status.size.height),
                 field->m_textMsg);
    }
    if (const OptionalRegistrationField* field = byType[kPhoneNumber]; field && !m_txfPhoneNumberView) {
        // Without a real name row the phone row hangs directly under the username row, so no empty
        // slot is left.
        const qf::ui::TextField& anchor = m_txfRealnameView ? *m_txfRealnameView : *mRow.field;
        const qf::ui::Label& caption = m_lblRealnameView ? *m_lblRealnameView : *mRow.caption;
        m_txfPhoneNumberView = makeField(OptMoved(anchor.frame(), H));
        m_txfPhoneNumberView->setInputStyle(qf::TEXT_INPUT_STYLE_NUMBERS);
        m_lblPhoneNumberView = makeCaption(OptMoved(caption.frame(), H), field->m_label, true);
        const qf::ui::Rect below = m_txfPhoneNumberView->frame();
        showHelp(*m_lblPhoneInfoView,
                 qf::ui::MakeRect(below.origin.x, below.origin.y + below.size.height, status.size.width,
                                  status.size.height),
                 field->m_textMsg);
    }
    if (const OptionalRegistrationField* field = byType[kGender]; field && !m_BtnGenderMaleView) {
        const qf::ui::View& anchor = m_txfPhoneNumberView ? *m_txfPhoneNumberView
                                     : m_txfRealnameView  ? *m_txfRealnameView
                                                          : static_cast<qf::ui::View&>(*mRow.field);
        const qf::ui::Label& caption = m_lblPhoneNumberView ? *m_lblPhoneNumberView
                                       : m_lblRealnameView  ? *m_lblRealnameView
                                                            : *mRow.caption;
        const qf::ui::Rect a = anchor.frame();
        const float y = a.origin.y + H + 10;
        // Both boxes share y and size and differ in x and in the handler, which is passed as a
        // member pointer and called on this object.
        auto box = [&](float x, void (RegistrationOptionalFields::*clicked)()) {
            auto button = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(x, y, kOptGenderBox, kOptGenderHeight));
            button->setImage(qf::ui::Image::imageNamed("checkbox.png"), qf::ui::ControlState::Normal);
            button->setBackgroundColor(kOptClear);
            button->addAction([this, clicked](qf::ui::Button&) { (this->*clicked)(); });
            mHost.addSubview(button);
            return button;
        };
        m_BtnGenderMaleView = box(a.origin.x, &RegistrationOptionalFields::genderMaleClicked);
        // The female box starts 25 + 55 = 80 right of the male one; the male caption covers 25 to
        // 75, leaving a gap of 5. place uses its own, wider offsets, so this geometry holds only
        // until it runs.
        m_BtnGenderFemaleView = box(a.origin.x + kOptGenderBox + 55, &RegistrationOptionalFields::genderFemaleClicked);
        m_lblMaleView = makeCaption(qf::ui::MakeRect(a.origin.x + kOptGenderBox, y, 50, kOptGenderHeight),
                                    KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_MALE_STR"), false);
        m_lblFemaleView =
            makeCaption(qf::ui::MakeRect(m_BtnGenderFemaleView->frame().origin.x + kOptGenderBox, y, 60, kOptGenderHeight),
                        KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_FEMALE_STR"), false);
        m_lblGenderView = makeCaption(OptMoved(caption.frame(), H), field->m_label, true);
        showHelp(*m_lblGenderInfoView,
                 qf::ui::MakeRect(a.origin.x, y + kOptGenderHeight + 2, status.size.width, status.size.height),
                 field->m_textMsg);
    }
    // The username status may have grown before this call, so it counts too. Hidden help labels
    // belong to rows that were not made and are skipped.
    bool grown = OptGrowth(*mRow.field, *mRow.status, H, S) > 0;
    for (const auto& help : {m_lblRealnameInfoView, m_lblPhoneInfoView, m_lblGenderInfoView})
        grown = grown || (!help->isHidden() && help->frame().size.height > help->getInitialFrame().size.height);
    return grown;
}

// Positions the existing rows from top to bottom and returns the total growth, for the form to
// shift what lies below. Frames are computed from the username row, not from the rows' earlier
// positions, so repeated calls do not add up. With U = 15 and H = 50, the real name field lands 65
// below the username field.
float RegistrationOptionalFields::place(float H, float S)
{
    const float U = OptGrowth(*mRow.field, *mRow.status, H, S);
    float extra = U;
    if (m_txfRealnameView) {
        m_txfRealnameView->setFrame(OptMoved(mRow.field->frame(), U + H));
        m_lblRealnameView->setFrame(OptMoved(mRow.caption->frame(), U + H));
        OptSetY(*m_lblRealnameInfoView, mRow.status->frame().origin.y + U + H);
        // Must follow the moves above, because it measures the new frames. Field and help have
        // both moved by U + H, so the shift cancels out and only this row's own growth is added.
        extra += OptGrowth(*m_txfRealnameView, *m_lblRealnameInfoView, H, S);
    }
    if (m_txfPhoneNumberView) {
        const bool real = m_txfRealnameView != nullptr;
        const qf::ui::View& field = real ? static_cast<qf::ui::View&>(*m_txfRealnameView) : *mRow.field;
        const qf::ui::View& caption = real ? *m_lblRealnameView : *mRow.caption;
        const qf::ui::View& help = real ? *m_lblRealnameInfoView : *mRow.status;
        // D is the growth of the row directly above. Growth further up is already contained in
        // that row's frame, so adding U again would count it twice.
        const float D = real ? OptGrowth(field, help, H, S) : U;
        m_txfPhoneNumberView->setFrame(OptMoved(field.frame(), D + H));
        m_lblPhoneNumberView->setFrame(OptMoved(caption.frame(), D + H));
        OptSetY(*m_lblPhoneInfoView, help.frame().origin.y + D + H);
        extra += OptGrowth(*m_txfPhoneNumberView, *m_lblPhoneInfoView, H, S);
    }
    if (m_BtnGenderMaleView) {
        // Picks the nearest existing row above, phone first, then real name, then username, and
        // takes all three views from that same row so that the offsets agree.
        const qf::ui::View* field = mRow.field;
        const qf::ui::View* caption = mRow.caption;
        const qf::ui::View* help = mRow.status;
        if (m_txfPhoneNumberView) {
            field = m_txfPhoneNumberView.get();
            caption = m_lblPhoneNumberView.get();
            help = m_lblPhoneInfoView.get();
        } else if (m_txfRealnameView) {
            field = m_txfRealnameView.get();
            caption = m_lblRealnameView.get();
            help = m_lblRealnameInfoView.get();
        }
        const float F = help == mRow.status ? U : OptGrowth(*field, *help, H, S);
        const float x = field->frame().origin.x;
        const float y = field->frame().origin.y + F + H + 5;
        m_BtnGenderMaleView->setFrame(qf::ui::MakeRect(x, y, kOptGenderBox, kOptGenderHeight));
        // The female box sits 25 + 65 = 90 right of the male one, and the male caption now covers
        // 25 to 85, again leaving a gap of 5.
        m_BtnGenderFemaleView->setFrame(qf::ui::MakeRect(x + kOptGenderBox + 65, y, kOptGenderBox, kOptGenderHeight));
        m_lblMaleView->setFrame(qf::ui::MakeRect(x + kOptGenderBox, y, 60, kOptGenderHeight));
        m_lblFemaleView->setFrame(
            qf::ui::MakeRect(m_BtnGenderFemaleView->frame().origin.x + kOptGenderBox, y, 80, kOptGenderHeight));
        m_lblGenderView->setFrame(OptMoved(caption->frame(), F + H));
        OptSetY(*m_lblGenderInfoView, help->frame().origin.y + F + H - 8);
        const qf::ui::Rect info = m_lblGenderInfoView->frame();
        // The boxes sit 5 below the row's nominal top, so the + 5 undoes that offset before
        // measuring. With a field at y 100, its help at 125, F 0, H 50 and S 5, y is 155 and the
        // gender help is at 167; at height 20 the sum is 167 + 20 + 5 - 155 + 5 - 50 = -8, so an
        // ungrown gender row shortens the total.
        extra += info.origin.y + info.size.height + S - y + 5 - H;
    }
    return extra;
}

// Styles a label owned by the caller like the status label, but right-aligned and limited to one
// line, at the given y.
void RegistrationOptionalFields::showOptionalInfo(KOTAN_AutoSizeLabel& line, float y)
{
    const KOTAN_AutoSizeLabel& status = *mRow.status;
    const qf::ui::Rect frame = status.frame();
    line.setFrame(qf::ui::MakeRect(frame.origin.x, y, frame.size.width, frame.size.height));
    line.setHidden(false);
    line.setTextColor(status.textColor());
    line.setFont(status.font());
    line.setMMaxNumLines(1);
    line.setBackgroundColor(kOptClear);
    line.setTextAlignment(qf::ui::TextAlignment::Right);
    // The form re-flows once the line is shown, not half-way through.
    KOTAN_AutoSizeLabelDelegate* listener = line.getAutoSizeDelegate();
    // The listener put back afterwards is the one read from the line itself, which need not be the
    // one this class was given.
    line.setAutoSizeDelegate(nullptr);
    line.setText(KOTAN_TextOf("KOTAN_LOGIN_OPTIONAL_INFO_STR"));
    line.setAutoSizeDelegate(listener);
}

// Both click handlers keep at most one box ticked, and clicking the ticked box clears it, so no
// choice is possible again. From male ticked, a click on female moves the tick, and a second click
// there leaves neither.
void RegistrationOptionalFields::genderMaleClicked()
{
    if (mGenderFemale) {
        mGenderFemale = false;
        mGenderMale = true;
    } else {
        mGenderMale = !mGenderMale;
    }
    showGender();
}

void RegistrationOptionalFields::genderFemaleClicked()
{
    if (mGenderMale) {
        mGenderMale = false;
        mGenderFemale = true;
    } else {
        mGenderFemale = !mGenderFemale;
    }
    showGender();
}

void RegistrationOptionalFields::showGender()
{
    auto look = [](bool ticked) { return qf::ui::Image::imageNamed(ticked ? "checked.png" : "checkbox.png"); };
    // The null tests let this run before add has made the gender row; the flags are then kept
    // without being shown.
    if (m_BtnGenderMaleView)
        m_BtnGenderMaleView->setImage(look(mGenderMale), qf::ui::ControlState::Normal);
    if (m_BtnGenderFemaleView)
        m_BtnGenderFemaleView->setImage(look(mGenderFemale), qf::ui::ControlState::Normal);
}

// Empty both when the row was not made and when the user left it blank; phoneNumber behaves the
// same way.
std::string RegistrationOptionalFields::realName() const
{
    return m_txfRealnameView ? KOTAN_Utf8(m_txfRealnameView->text()) : std::string();
}

std::string RegistrationOptionalFields::phoneNumber() const
{
    return m_txfPhoneNumberView ? KOTAN_Utf8(m_txfPhoneNumberView->text()) : std::string();
}

} // namespace zorb
