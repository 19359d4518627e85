// The base of the HUD's counter panels: a button that shows a number from
// the save game and, when the number changes, counts from the old value to
// the new one over the length of its "ATTENTION" clip. A panel given an
// explicit value keeps it; a panel is hidden while there is no save game or a
// full-screen notice covers the HUD.
#pragma once

#include "toolkit/UIButton.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RefreshEvent;
class TextBox;

class AnimatingNumberPanel : public UIButton {
public:
    enum Flags : uint8_t {
        // SetValue froze the panel on a value: refreshes leave it alone.
        FlagExplicit = 1,
        // A count runs.
        FlagCounting = 2,
        // The next refresh shows the value without counting.
        FlagShowNextAtOnce = 4,
    };

    // The format is a string id whose "{0}" takes the value; the empty
    // symbol uses "{0:n}".
    explicit AnimatingNumberPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity,
                                  const Symbol& numberFormat = Symbol());
    ~AnimatingNumberPanel() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    // The first text box appended becomes the panel's and shows GetValue.
    void AppendChild(const NodePtr& child) override;
    // Sounds of the panel's clips play only while the number rises.
    void PlaySound(const Symbol& sound) override;

    // The number the panel follows; 0 here.
    virtual int GetValue() const { return 0; }

    // Shows `value` for good: later refreshes leave the panel alone.
    void SetValue(int value);
    // Writes the value into the text box through the number format.
    void InternalSetValue(int value);
    // Ends a count at once on the current value.
    void FinishInterpolating();
    void Refresh(const RefreshEvent& event);
    // The click runs `handler`; a second handler plays `sound` unless it is
    // the empty symbol.
    void AddClickHandler(const ButtonMethod& handler, const Symbol& sound);

    // Owners such as the currency store keep the panel's button disabled.
    void SetNeverClickable(bool never) { m_NeverClickable = never; }

    uint8_t GetFlags() const { return m_Flags; }
    int GetStartValue() const { return m_StartValue; }
    int GetTargetValue() const { return m_TargetValue; }
    uint32_t GetElapsed() const { return m_Elapsed; }
    uint32_t GetDuration() const { return m_Duration; }
    const std::shared_ptr<TextBox>& GetTextBox() const { return m_TextBox; }

protected:
    // The click opens the currency store's purchase page with the context
    // label, with the HUD's store sound.
    void AddCurrencyStoreClick(const char* context);

private:
    uint8_t m_Flags = FlagShowNextAtOnce;
    Symbol m_NumberFormat;
    int m_StartValue = 0;
    int m_TargetValue = 0;
    std::shared_ptr<TextBox> m_TextBox;
    bool m_NeverClickable = false;
    uint32_t m_Elapsed = 0;
    uint32_t m_Duration = 0;
};

} // namespace qf::app
