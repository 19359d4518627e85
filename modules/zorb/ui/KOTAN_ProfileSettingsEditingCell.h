// The base of the profile settings' editors: the row being edited shows one
// setting's controls and a save button in place of its display cell, holds
// the value being chosen and hands it to the settings screen when asked.
#pragma once

#include "zorb/ui/KOTAN_ProfileSettingsEditCell.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class Label;
class TextField;
}

namespace zorb {

class KOTAN_ProfileSettingsEditingCell : public KOTAN_ProfileSettingsEditCell {
public:
    // Editors have no layout of their own at this level and are never made
    // from it.
    static const char* getNibName() { return KOTAN_ProfileSettingsEditCell::getNibName(); }

    ~KOTAN_ProfileSettingsEditingCell() override;

    // Not selectable, the save button titled, then the editor's own texts;
    // the display row's frames are not recorded.
    void initialize() override;
    // The display row's texts, the save button's, then the editor's own.
    void viewWillAppear(bool animated) override;
    // Tells the listener the cell changed, then asks it to save the row.
    virtual void saveBtnPressed(qf::ui::View* sender);
    // Puts back what the editor was filled with (the editors that keep it).
    virtual void cancelEditingCell() {}

    const std::shared_ptr<qf::ui::Button>& getMSaveBtnView() const { return mSaveBtnView; }

protected:
    KOTAN_ProfileSettingsEditingCell(std::string reuseIdentifier, float height);
    void takeLayout(const KOTAN_LayoutSource& source) override;
    // The editor's labels from the string tables.
    virtual void setTexts() {}
    // The listener hears that the value changed.
    void reportModified();
    // The save the editors share: changed, then saved.
    void save();

    std::shared_ptr<qf::ui::Button> mSaveBtnView;
};

// Helpers the editors share for their labels and text fields.
std::shared_ptr<qf::ui::Label> KOTAN_SettingsLabel(const qf::ui::Rect& frame, float size = 12.0f);
void KOTAN_SetSettingsText(qf::ui::Label& label, const char* key);
// The listener of a cell as the delegate of its text field (none when the
// listener takes no text field events).
void KOTAN_SetSettingsFieldDelegate(qf::ui::TextField& field, KOTAN_CellListener* listener);
// A field's text as UTF-8.
std::string KOTAN_SettingsFieldText(const qf::ui::TextField& field);

} // namespace zorb
