// Views that show time passing: an image view that plays a row of images,
// a spinner that turns while animating, and a progress bar.
#pragma once

#include "viewkit/ImageView.h"
#include "viewkit/Timers.h"

#include <memory>
#include <vector>

namespace qf::ui {

class AnimatedImageView : public ImageView {
public:
    AnimatedImageView();
    explicit AnimatedImageView(const Rect& frame);
    ~AnimatedImageView() override;

    void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
    const std::vector<std::shared_ptr<Image>>& animationImages() const { return m_Images; }
    // Seconds for one pass over the images; 0 or less: one image a thirtieth.
    void setAnimationDuration(double seconds) { m_Duration = seconds; }
    // Passes to play; 0 plays until stopped.
    void setAnimationRepeatCount(int count) { m_RepeatCount = count < 0 ? 0 : count; }
    // From the first image; nothing without images.
    void startAnimating();
    // Back to the still image set with setImage.
    void stopAnimating();
    bool isAnimating() const { return m_Timer != nullptr; }
    size_t currentFrame() const { return m_Frame; }

private:
    void advance();

    std::vector<std::shared_ptr<Image>> m_Images;
    std::shared_ptr<Image> m_Still;
    std::shared_ptr<Timer> m_Timer;
    double m_Duration = 0.0;
    int m_RepeatCount = 0;
    int m_Passes = 0;
    size_t m_Frame = 0;
};

class ActivityIndicatorView : public View {
public:
    // The spinner's picture turns a twelfth of a turn twelve times a second.
    explicit ActivityIndicatorView(const std::shared_ptr<Image>& image);
    ~ActivityIndicatorView() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_Timer != nullptr; }
    // True by default: a stopped spinner is hidden.
    void setHidesWhenStopped(bool hides);
    bool hidesWhenStopped() const { return m_HidesWhenStopped; }
    const std::shared_ptr<ImageView>& imageView() const { return m_ImageView; }
    int step() const { return m_Step; }

private:
    std::shared_ptr<ImageView> m_ImageView;
    std::shared_ptr<Timer> m_Timer;
    int m_Step = 0;
    bool m_HidesWhenStopped = true;
};

class ProgressView : public View {
public:
    ProgressView();
    explicit ProgressView(const Rect& frame);
    ~ProgressView() override;

    // Kept between 0 and 1; the bar covers that part of the track.
    void setProgress(float progress);
    float progress() const { return m_Progress; }
    void setTrackImage(const std::shared_ptr<Image>& image);
    void setProgressImage(const std::shared_ptr<Image>& image);
    const std::shared_ptr<ImageView>& barView() const { return m_Bar; }

protected:
    void layoutContent(const Rect& absolute) override;

private:
    std::shared_ptr<ImageView> m_Track;
    std::shared_ptr<ImageView> m_Bar;
    float m_Progress = 0.0f;
};

} // namespace qf::ui
