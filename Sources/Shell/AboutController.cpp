#include "Shell/AboutController.h"

#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Shell/ShellColors.h"

namespace veltrane {

using namespace kit;

namespace {

    std::shared_ptr<ImageView> pictureAt(const char* name, double centreX, double centreY)
    {
        auto picture = make<ImageView>(Image::named(name));
        picture->setCenter({ centreX, centreY });
        return picture;
    }

    std::shared_ptr<Label> labelAt(const char* text, std::optional<Font> font, double centreX, double centreY)
    {
        auto label = make<Label>();
        label->setText(text);
        if (font)
            label->setFont(*font);
        label->setTextColor(Color::whiteColor());
        label->setBackgroundColor(Color::clearColor());
        label->sizeToFit();
        label->setCenter({ centreX, centreY });
        return label;
    }

} // namespace

AboutController::AboutController()
{
    setTitle("关于");
}

void AboutController::loadView()
{
    auto root = make<View>(Screen::main().applicationFrame());
    root->setAutoresizingMask(FlexibleSize);
    root->setBackgroundColor(Color::whiteColor());
    double middle = root->bounds().width() / 2;
    root->addSubview(pictureAt("iphone4.jpg", middle, 240));
    root->addSubview(pictureAt("Icon@2x.png", middle, 110));
    root->addSubview(labelAt(productText, Font::systemFont(16), middle, 210));
    root->addSubview(labelAt(operatorText, std::nullopt, middle, 270));
    root->addSubview(labelAt(developerText, std::nullopt, middle, 300));
    setView(root);
}

void AboutController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle("关于");
    if (auto* stack = navigationController())
        stack->navigationBar()->setTintColor(ShellColors::barTint());
}

} // namespace veltrane
