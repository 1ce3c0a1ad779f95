/*
 * Builds a static page: a picture with an icon and three lines of text stacked down its middle.
 * loadView picks one of two layouts by the width of the view and places the group relative to the
 * picture's centre; viewDidLoad then tints the bar of the stack it was pushed on, if there is one.
 */
#include "Shell/AboutController.h"

#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Kit/Screen.h"
#include "Shell/ShellColors.h"

#include <vector>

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
        // The size comes from the text and font, so both are set before this, and the centre is
        // set last so that it places the final size.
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
    // The picture's place on the 320-point screens; wider ones centre the same group on a page the
    // picture fills, so the page is the picture's colour throughout.
    double pictureCentre = 240;
    bool phone = root->bounds().width() <= phoneWidth;
    if (phone) {
        root->addSubview(pictureAt("iphone4.jpg", middle, pictureCentre));
    } else {
        auto picture = make<ImageView>(root->bounds());
        picture->setImage(Image::named("iphone4.jpg"));
        picture->setContentMode(ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setAutoresizingMask(FlexibleSize);
        root->addSubview(picture);
        pictureCentre = root->bounds().height() / 2;
    }
    // All heights hang on pictureCentre. With 240 the icon is centred at 110 and the texts at 210,
    // 270 and 300; on a wide page 1000 points high the centre is 500, giving 370, 470, 530 and
    // 560.
    std::vector<std::shared_ptr<View>> group { pictureAt("Icon@2x.png", middle, pictureCentre - 130),
        labelAt(productText, Font::systemFont(16), middle, pictureCentre - 30),
        labelAt(operatorText, std::nullopt, middle, pictureCentre + 30),
        labelAt(developerText, std::nullopt, middle, pictureCentre + 60) };
    for (auto& view : group) {
        // All four margins flex on wide screens, so the group keeps its relative place when the
        // page is resized; the phone layout stays where it was put.
        if (!phone)
            view->setAutoresizingMask(
                FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
        // Added after the picture, which would otherwise cover the group.
        root->addSubview(view);
    }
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
