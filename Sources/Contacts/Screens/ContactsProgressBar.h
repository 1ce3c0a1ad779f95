#pragma once

#include "Kit/ActivityIndicatorView.h"
#include "Kit/Label.h"
#include "Kit/View.h"
#include "Platform/NotificationCenter.h"

#include <memory>
#include <string>

namespace veltrane {

// The 200 × 60 bar a backup or restore shows in its overlay: a title, a spinner and a track whose
// fill follows the engine's progress notifications while the bar is in a view tree.
class ContactsProgressBar : public kit::View {
public:
    static constexpr double width = 200;
    static constexpr double height = 60;
    static constexpr double trackTop = 50;
    static constexpr double trackHeight = 15;
    static constexpr const char* fillColorText = "#0e1527";

    explicit ContactsProgressBar(std::string title);
    static std::shared_ptr<ContactsProgressBar> initProgressBar(const std::string& title);

    // A fraction 0.0 … 1.0 of the track.
    void setProgress(double fraction);
    // A value out of the maximum (100 unless told otherwise).
    void setDoubleValue(double value);
    void setMaxValue(double maximum) { _max = maximum; }

    std::shared_ptr<kit::View> indicator() const { return _indicator; }
    std::shared_ptr<kit::View> track() const { return _track; }
    std::shared_ptr<kit::Label> titleLabel() const { return _title; }
    std::shared_ptr<kit::ActivityIndicatorView> activityIndicator() const { return _activityIndicator; }

    void willMoveToSuperview(kit::View* newSuperview) override;

private:
    void onProgress(const Notification& notification);

    std::shared_ptr<kit::Label> _title;
    std::shared_ptr<kit::ActivityIndicatorView> _activityIndicator;
    std::shared_ptr<kit::View> _track;
    std::shared_ptr<kit::View> _indicator;
    double _max = 100.0;
    NotificationCenter::Token _progressObservation;
};

} // namespace veltrane
