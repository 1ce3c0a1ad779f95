#pragma once

#include "Kit/ViewController.h"

namespace veltrane {

// "关于": the product's name and version, the operator and the developer over a fixed picture,
// each item centred on the middle of the view at its own height.
class AboutController : public kit::ViewController {
public:
    AboutController();

    void loadView() override;
    void viewDidLoad() override;

    static constexpr const char* productText = "Veltrane 2.0";
    static constexpr const char* operatorText = "Hexlyn";
    static constexpr const char* developerText = "Corvitek";
    // Screens up to this width show the picture at its own size, at a fixed place.
    static constexpr double phoneWidth = 320;
};

} // namespace veltrane
