#pragma once

#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/LayoutOwner.h"
#include "Kit/ScrollView.h"
#include "Kit/ViewController.h"

#include <array>
#include <memory>

namespace veltrane {

// How to use the APN switch: one long page of fixed texts and pictures. It is presented modally
// from the lists inside a navigation stack of its own, so its back button closes that presentation
// when there is no screen below it to go back to.
class AboutMeController : public kit::ViewController, public kit::LayoutOwner {
public:
    static constexpr double extraContentHeight = 2360;

    static std::shared_ptr<AboutMeController> make();

    void viewDidLoad() override;
    void back();

    std::shared_ptr<kit::ScrollView> scrollView() const { return _scrollView; }
    std::shared_ptr<kit::Label> labeltitle() const { return _labeltitle; }
    std::shared_ptr<kit::Label> labeltitle2() const { return _labeltitle2; }
    std::shared_ptr<kit::Label> labeltitle3() const { return _labeltitle3; }
    const std::array<std::shared_ptr<kit::Label>, 9>& options() const { return _options; }
    const std::array<std::shared_ptr<kit::ImageView>, 8>& imageOptions() const { return _imgOptions; }

    // LayoutOwner
    void setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view) override;

private:
    AboutMeController();
    std::shared_ptr<kit::Label> addLabel(
        kit::Rect frame, const char* text, kit::TextAlignment alignment, kit::Font font);
    std::shared_ptr<kit::ImageView> addPicture(double x, double y, const char* image, double widthLess);

    std::shared_ptr<kit::ScrollView> _scrollView;
    std::shared_ptr<kit::Label> _labeltitle;
    std::shared_ptr<kit::Label> _labeltitle2;
    std::shared_ptr<kit::Label> _labeltitle3;
    std::array<std::shared_ptr<kit::Label>, 9> _options;
    std::array<std::shared_ptr<kit::ImageView>, 8> _imgOptions;
};

} // namespace veltrane
