// The cloud-save root and failed-download page.
#include "network/ui/CloudSaveMenuWidget.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

#include <utility>

namespace qf::app {

// Ties a cloud-save page to its layout's nodes and lets a controller fill it with texts and button
// handlers. Setup looks the nodes up and has to run before the setters, which skip a node that is
// null. SetRefresh arms a countdown that OnUpdate wears down frame by frame; when it runs out, the
// stored callback gets the page and may arm the next round.
CloudSaveMenuWidget::CloudSaveMenuWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

CloudSaveMenuWidget::~CloudSaveMenuWidget() = default;

void CloudSaveMenuWidget::Setup()
{
    // The header's title lies inside "HEADER"; the download-ready page has
    // a "TITLE" of its own, so the title is looked for there first.
    if (const NodePtr header = GetNode(CString("HEADER"))) {
        m_Header = std::dynamic_pointer_cast<scene2d_new::Text>(header->Find([](const NodePtr& node) {
            return IsNodeCorrectStringIDAndType<scene2d_new::Text>(CString("TITLE"), node);
        }));
    }
    if (!m_Header)
        m_Header = GetCastNode<scene2d_new::Text>(CString("TITLE"));
    m_Message = GetCastNode<scene2d_new::Text>(CString("TEXT_MESSAGE"));
    m_Button1 = GetCastNode<UIButton>(CString("BTN_1"));
    m_Button2 = GetCastNode<UIButton>(CString("BTN_2"));
    // A page in another menu state keeps its visibility, so running this on a shown page does not
    // blank it.
    if (GetMenuState() == MenuStateHidden)
        SetVisible(false);
}

void CloudSaveMenuWidget::SetHeader(const Symbol& stringId)
{
    if (m_Header)
        StringHelper::GetInstance().SetTextNodeString(m_Header, stringId);
}

void CloudSaveMenuWidget::SetMessage(const Symbol& stringId)
{
    if (m_Message)
        StringHelper::GetInstance().SetTextNodeString(m_Message, stringId);
}

void CloudSaveMenuWidget::SetMessage(const String& text)
{
    if (m_Message)
        m_Message->SetText(text);
}

void CloudSaveMenuWidget::SetButton(const std::shared_ptr<UIButton>& button, const Symbol& labelStringId,
                                    const ButtonMethod& handler)
{
    if (!button)
        return;
    // A button without a "TEXT" node is still shown, enabled and bound; it just gets no label.
    if (const auto label = std::dynamic_pointer_cast<scene2d_new::Text>(button->Find([](const NodePtr& node) {
            return IsNodeCorrectStringIDAndType<scene2d_new::Text>(CString("TEXT"), node);
        })))
        StringHelper::GetInstance().SetTextNodeString(label, labelStringId);
    button->SetVisible(true);
    button->SetEnabled(true);
    SetMethodForButton(button, handler, Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

void CloudSaveMenuWidget::SetRefresh(RefreshCallback callback, float seconds)
{
    m_RefreshCallback = std::move(callback);
    m_RefreshCountdown = seconds;
}

void CloudSaveMenuWidget::OnUpdate(const Timestep& timestep)
{
    MenuWidget::OnUpdate(timestep);
    if (CloudSavePageCountdown(m_RefreshCountdown, timestep.GetMilliseconds()) && m_RefreshCallback) {
        // The callback sets the next countdown; the page outlives the call.
        const RefreshCallback callback = m_RefreshCallback;
        // Called through the copy: a SetRefresh made inside the call replaces m_RefreshCallback
        // while its target is still running.
        callback(*this);
    }
}

bool CloudSavePageCountdown(float& countdown, int32_t elapsedMs)
{
    // Zero or less means idle, so a countdown that has run out does not report again until it is
    // set anew.
    if (countdown <= 0.0f)
        return false;
    countdown -= float(elapsedMs) * 0.001f;
    if (countdown > 0.0f)
        return false;
    // With 0.01 s left, a 16 ms frame gives -0.006: the rest is cut to zero and reported this
    // once.
    countdown = 0.0f;
    return true;
}

} // namespace qf::app
