/*
 * Gives the editor rows their save button and the path by which an edited value reaches the
 * listener, plus small helpers for labels and text fields. A press runs saveBtnPressed, then save,
 * which reports the cell and asks for it to be stored. Titles and texts are set in initialize and
 * again on each appearance, so setTexts must bear being repeated.
 */
#include "zorb/ui/KOTAN_ProfileSettingsEditingCell.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"

namespace zorb {

KOTAN_ProfileSettingsEditingCell::KOTAN_ProfileSettingsEditingCell(std::string reuseIdentifier, float height)
    : KOTAN_ProfileSettingsEditCell(std::move(reuseIdentifier), height)
{
    // The button is 28 high and starts 36 above the bottom, which leaves 8 below it at any height.
    mSaveBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(252, height - 36, 60, 28));
    mSaveBtnView->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(mSaveBtnView);
    mSaveBtnView->addAction([this](qf::ui::Button& button) { saveBtnPressed(&button); });
    // The editor saves; it is not edited again from itself.
    mEditBtnView->setHidden(true);
}

KOTAN_ProfileSettingsEditingCell::~KOTAN_ProfileSettingsEditingCell() = default;

void KOTAN_ProfileSettingsEditingCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditCell::takeLayout(source);
    placeOutlet(source, "mSaveBtnView", *mSaveBtnView);
}

// The display row's initialize is not run, so the recorded label frames stay those of
// construction; setTitle does not return to them in an editor.
void KOTAN_ProfileSettingsEditingCell::initialize()
{
    mIsSelectable = false;
    mSaveBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_SAVE_STR")),
                           qf::ui::ControlState::Normal);
    setTexts();
}

void KOTAN_ProfileSettingsEditingCell::viewWillAppear(bool animated)
{
    KOTAN_ProfileSettingsEditCell::viewWillAppear(animated);
    mSaveBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_SAVE_STR")),
                           qf::ui::ControlState::Normal);
    setTexts();
}

void KOTAN_ProfileSettingsEditingCell::reportModified()
{
    if (auto* listener = listenerAs<KOTAN_ProfileSettingsEditingDelegate>())
        listener->cellModified(*this);
}

void KOTAN_ProfileSettingsEditingCell::save()
{
    // The value must be reported first, because saveCell carries only the index path and not the
    // cell.
    reportModified();
    if (auto* listener = listenerAs<KOTAN_ProfileSettingsEditingDelegate>())
        listener->saveCell(indexPathOrFirst());
}

void KOTAN_ProfileSettingsEditingCell::saveBtnPressed(qf::ui::View*)
{
    save();
}

std::shared_ptr<qf::ui::Label> KOTAN_SettingsLabel(const qf::ui::Rect& frame, float size)
{
    auto label = std::make_shared<qf::ui::Label>(frame);
    label->setFont(KOTAN_ArialFont(size));
    return label;
}

void KOTAN_SetSettingsText(qf::ui::Label& label, const char* key)
{
    label.setText(KOTAN_ShownText(KOTAN_TextOf(key)));
}

void KOTAN_SetSettingsFieldDelegate(qf::ui::TextField& field, KOTAN_CellListener* listener)
{
    // A listener that is null or no text field delegate casts to null, which replaces the field's
    // earlier delegate.
    field.setDelegate(dynamic_cast<qf::ui::TextFieldDelegate*>(listener));
}

std::string KOTAN_SettingsFieldText(const qf::ui::TextField& field)
{
    return KOTAN_Utf8(field.text());
}

} // namespace zorb
