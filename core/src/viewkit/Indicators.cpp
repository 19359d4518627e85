/*
 * Plays image rows, turns a spinner and sizes a progress bar. The two animated views each own a
 * repeating Timer whose callback holds the view weakly; a non-null timer is what counts as
 * animating, so stopping must both invalidate and reset it. Starting calls shared_from_this, so
 * these views must already be owned by a shared_ptr by then. The progress view has no timer: it
 * works out its bar's width again whenever the progress is set or its content is laid out.
 */
#include "viewkit/Indicators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf::ui {

namespace {

constexpr double kDefaultFrameSeconds = 1.0 / 30.0;
constexpr int kSpinnerSteps = 12;
// Twelve steps of a twelfth of a second make one full turn a second.
constexpr double kSpinnerStepSeconds = 1.0 / 12.0;

} // namespace

// --- animated image view -----------------------------------------------------------

AnimatedImageView::AnimatedImageView() = default;

AnimatedImageView::AnimatedImageView(const Rect& frame) : AnimatedImageView()
{
    setFrame(frame);
}

AnimatedImageView::~AnimatedImageView()
{
    if (m_Timer)
        m_Timer->invalidate();
}

// Stopping first puts the still image back and ends the timer, so m_Frame does not go on counting
// through a list that has changed. The new images do not play until startAnimating is called.
void AnimatedImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images)
{
    stopAnimating();
    m_Images = std::move(images);
}

void AnimatedImageView::startAnimating()
{
    // The check for images keeps front() and the division below valid; the one for a timer makes a
    // second start leave the running animation alone.
    if (m_Images.empty() || m_Timer)
        return;
    // Must be saved before the first frame replaces it, as stopAnimating shows this image again.
    m_Still = image();
    m_Frame = 0;
    m_Passes = 0;
    ImageView::setImage(m_Images.front());
    // The duration is for a whole pass: 0.3 seconds over three images gives 0.1 seconds each.
    const double frameSeconds =
        m_Duration > 0.0 ? m_Duration / static_cast<double>(m_Images.size()) : kDefaultFrameSeconds;
    // The timer holds the view weakly: a view let go stops its timer.
    std::weak_ptr<View> weak = shared_from_this();
    m_Timer = Timer::scheduledTimer(frameSeconds, true, [weak](Timer& timer) {
        auto view = std::static_pointer_cast<AnimatedImageView>(weak.lock());
        if (!view) {
            timer.invalidate();
            return;
        }
        view->advance();
    });
}

// Runs once per timer tick. With three images and a repeat count of 2, ticks 1 and 2 show images 1
// and 2, tick 3 ends the first pass and shows image 0 again, and tick 6 ends the second pass and
// stops. With a count of 0 it goes round until stopped.
void AnimatedImageView::advance()
{
    if (++m_Frame < m_Images.size()) {
        ImageView::setImage(m_Images[m_Frame]);
        return;
    }
    ++m_Passes;
    if (m_RepeatCount > 0 && m_Passes >= m_RepeatCount) {
        stopAnimating();
        return;
    }
    m_Frame = 0;
    ImageView::setImage(m_Images.front());
}

void AnimatedImageView::stopAnimating()
{
    // When nothing is playing, m_Still may be unset or left from an earlier run, and showing it
    // would overwrite the current image.
    if (!m_Timer)
        return;
    m_Timer->invalidate();
    m_Timer.reset();
    m_Frame = 0;
    ImageView::setImage(m_Still);
}

// --- activity indicator --------------------------------------------------------------

ActivityIndicatorView::ActivityIndicatorView(const std::shared_ptr<Image>& image)
    : m_ImageView(std::make_shared<ImageView>(image))
{
    m_ImageView->setUserInteractionEnabled(false);
    setFrame(Rect{Point{}, m_ImageView->frame().size});
    addSubview(m_ImageView);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    if (m_Timer)
        m_Timer->invalidate();
}

void ActivityIndicatorView::startAnimating()
{
    // Comes before the timer check, so a spinner that was hidden while turning is shown again.
    setHidden(false);
    if (m_Timer)
        return;
    std::weak_ptr<View> weak = shared_from_this();
    m_Timer = Timer::scheduledTimer(kSpinnerStepSeconds, true, [weak](Timer& timer) {
        auto view = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
        if (!view) {
            timer.invalidate();
            return;
        }
        // The angle is worked out from the step each time, not added up, so rounding does not
        // build up. Step 3 gives a quarter turn, and step 11 is followed by 0.
        view->m_Step = (view->m_Step + 1) % kSpinnerSteps;
        view->m_ImageView->setTransform(AffineTransform::MakeRotation(
            static_cast<float>(2.0 * std::numbers::pi * view->m_Step / kSpinnerSteps)));
    });
}

// Leaves m_Step and the rotation as they are, so the next start goes on from there.
void ActivityIndicatorView::stopAnimating()
{
    if (m_Timer) {
        m_Timer->invalidate();
        m_Timer.reset();
    }
    if (m_HidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_HidesWhenStopped = hides;
    // A turning spinner stays visible and the setting takes effect when it stops; a stopped one is
    // hidden or shown at once.
    if (!m_Timer)
        setHidden(hides);
}

// --- progress view ---------------------------------------------------------------

ProgressView::ProgressView() : m_Track(std::make_shared<ImageView>()), m_Bar(std::make_shared<ImageView>())
{
    m_Track->setUserInteractionEnabled(false);
    m_Bar->setUserInteractionEnabled(false);
    addSubview(m_Track);
    addSubview(m_Bar);
}

ProgressView::ProgressView(const Rect& frame) : ProgressView()
{
    setFrame(frame);
}

ProgressView::~ProgressView() = default;

void ProgressView::setProgress(float progress)
{
    // Not a number counts as none.
    m_Progress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    // Lays out again with the frame unchanged, so that the bar takes its new width right away.
    layoutContent(absoluteFrame());
}

void ProgressView::setTrackImage(const std::shared_ptr<Image>& image)
{
    m_Track->setImage(image);
}

void ProgressView::setProgressImage(const std::shared_ptr<Image>& image)
{
    m_Bar->setImage(image);
}

void ProgressView::layoutContent(const Rect& absolute)
{
    View::layoutContent(absolute);
    const Rect own = bounds();
    m_Track->setFrame(own);
    // The bar starts at the track's left edge and takes its share of the width: 200 points at 0.25
    // give 50. Frames set on either image view from outside are replaced here.
    m_Bar->setFrame(Rect{own.origin, Size{own.size.width * m_Progress, own.size.height}});
}

} // namespace qf::ui
