/*
 * Builds a scrolling help page from fixed tables of texts and pictures, each placed at coordinates
 * written out by hand. `setOutlet` may supply the scroll view before `viewDidLoad` runs; otherwise
 * `viewDidLoad` makes one, then adds the headings, the steps and the pictures that belong to them.
 * Nothing is measured or flowed, so a longer text or taller picture means moving the entries below
 * it and perhaps raising `extraContentHeight`. `back` leaves the page, either by popping it or by
 * closing the presentation.
 */
#include "APNSwitch/Screens/AboutMeController.h"

#include "APNSwitch/Screens/ApnBackButton.h"
#include "Kit/NavigationController.h"

namespace veltrane {

namespace {
    // The steps and the pictures between them, in the order they are added to the page.
    struct Step {
        // In the scroll view's content coordinates, since the label becomes its subview.
        kit::Rect frame;
        const char* text;
    };
    struct Picture {
        double x;
        double y;
        const char* image;
        // Taken off the image's own width, while the height stays as it is: an image 320 wide is
        // shown 300 wide by default, or 280 with 40 here.
        double widthLess = 20;
    };

    const Step steps[9] = {
        { { 10, 240, 300, 100 },
            "1、启动程序后，用手指向左滑动可以查看设备信息，点击主页中间部分（齿轮）即可进行具体操作；" },
        { { 10, 380, 300, 120 },
            "2、进入“APN设置”页面后，点击APN设置下方的“公网”或“专网”按钮分别显示相应的apn列表界面(见下图)"
            "，然后点击列表下方的“新建APN”图标分别增加公网、专网APN；" },
        { { 10, 790, 300, 120 },
            "3、新建APN,填入APN描述、APN(如Hexlynravelo或Hexlyntesmik)"
            "、用户名、密码、代理服务器、服务器端口，如无用户名、密码、代理服务器、服务器端口，可留空。然后点击“完成”即"
            "可；" },
        { { 10, 1240, 305, 180 },
            "4、在公网、专网apn列表，点击表格行后面Switch按钮切换APN（这里同时也设置了默认的公网、专网APN,"
            "下次直接点击主页的公网或专网按钮就切换到您默认的apn），点击右上角的“删除”按钮还可以删除您所新建的APN,"
            "点击表格行时，可以对当前行的APN数据进行修改，填写方法和新建APN一样；" },
        { { 10, 1635, 300, 100 }, "5、点击Switch按钮后，程序自动切换到安装描述文件页面，点击安装按钮即可完成切换；" },
        { { 10, 2000, 300, 100 },
            "6、如果您经过上述操作分别设置了公网、专网APN,"
            "那么您以后就可以直接点击主页的公网、专网按钮切换到相应的APN了；" },
        { { 10, 2110, 300, 200 },
            "7、常见问题1，如果在安装描述文件的时候提示：“只能安装一个APN设置”，请在“设置”->通用->描述文件->"
            "配置文件中找到以前配置的APN文件，点击“移除”即可；" },
        { { 10, 2255, 300, 100 },
            "8、常见问题2，如果在安装的时候出现以下界面，请检查您新建APN的时候填写的代理服务器和端口是否正确；" },
        { { 10, 2520, 300, 100 }, "9、常见问题3，如果在切换APN的时候出现以下界面，请按照第7点移除您所安装的APN即可。" },
    };
    // The picture after each step (step 7 has none).
    const Picture pictures[8] = {
        { 40, 325, "mainOption.png" },
        { 10, 495, "newAPNBtn.png" },
        { 10, 910, "newAPNDetail.png" },
        { 10, 1420, "apnSwith.png" },
        { 10, 1720, "setingAPN.png" },
        { 30, 2100, "mainOption.png" },
        { 30, 2345, "error_http_web.png" },
        { 20, 2605, "error3.png", 40 },
    };
    // Indexed by step from 0, giving an index into `pictures`, or -1 for none. Because index 6 has
    // no picture, the later ones shift by one: step index 7 takes picture 6. The values also index
    // `_imgOptions`, so they must stay below 8.
    constexpr int pictureAfterStep[9] = { 0, 1, 2, 3, 4, 5, -1, 6, 7 };
} // namespace

std::shared_ptr<AboutMeController> AboutMeController::make()
{
    // The constructor is private, which `std::make_shared` could not call, hence the plain `new`.
    return std::shared_ptr<AboutMeController>(new AboutMeController());
}

AboutMeController::AboutMeController()
{
    setLayoutName("AboutMeController");
}

void AboutMeController::setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view)
{
    // A view of another type casts to null, and `viewDidLoad` then makes its own scroll view as if
    // no outlet had been set.
    if (name == "scrollView")
        _scrollView = std::dynamic_pointer_cast<kit::ScrollView>(view);
}

void AboutMeController::viewDidLoad()
{
    navigationItem().setLeftBarButtonItem(ApnBackButton::item(weakAction(&AboutMeController::back)));
    navigationItem().setTitle("操作说明");
    if (!_scrollView) {
        _scrollView = std::make_shared<kit::ScrollView>(view()->bounds());
        _scrollView->setAutoresizingMask(kit::FlexibleSize);
        view()->addSubview(_scrollView);
    }
    _scrollView->setScrollEnabled(true);
    kit::Size size = _scrollView->frame().size;
    // The content is taller than the visible frame by a fixed amount: a frame 460 high gives 2820,
    // which leaves 215 below the top of the last picture at 2605.
    _scrollView->setContentSize({ size.width, size.height + extraContentHeight });

    _labeltitle = addLabel({ 30, 60, 250, 50 }, "Hexlyn", kit::TextAlignment::Center, kit::Font::boldSystemFont(23));
    _labeltitle2
        = addLabel({ 25, 90, 250, 50 }, "Dravix—使用说明", kit::TextAlignment::Center, kit::Font::systemFont(17));
    _labeltitle3 = addLabel({ 10, 100, 300, 200 },
        "该产品属于Hexlyn“Veltrane”产品系列下的一个子产品，它可以让您很快捷地在多个APN之间进行切换，免去了每次通过连接"
        "电脑修改APN的繁琐工作。以下是该程序的具体使用步骤：",
        kit::TextAlignment::Left, kit::Font::systemFont(17));
    for (int step = 0; step < 9; ++step) {
        _options[step]
            = addLabel(steps[step].frame, steps[step].text, kit::TextAlignment::Left, kit::Font::systemFont(17));
        // The picture is added right after its step, so the order of subviews follows the page.
        // For -1 nothing is added and no slot is touched.
        if (int picture = pictureAfterStep[step]; picture >= 0) {
            const Picture& p = pictures[picture];
            _imgOptions[static_cast<std::size_t>(picture)] = addPicture(p.x, p.y, p.image, p.widthLess);
        }
    }
}

// `_scrollView` must be set before this is called. The clear background lets whatever lies behind
// the page show through.
std::shared_ptr<kit::Label> AboutMeController::addLabel(
    kit::Rect frame, const char* text, kit::TextAlignment alignment, kit::Font font)
{
    auto label = std::make_shared<kit::Label>(frame);
    label->setBackgroundColor(kit::Color::clearColor());
    label->setTextColor(kit::Color::whiteColor());
    label->setNumberOfLines(0);
    label->setLineBreakMode(kit::LineBreakMode::WordWrap);
    label->setTextAlignment(alignment);
    label->setFont(font);
    label->setText(text);
    _scrollView->addSubview(label);
    return label;
}

std::shared_ptr<kit::ImageView> AboutMeController::addPicture(double x, double y, const char* image, double widthLess)
{
    kit::Image picture = kit::Image::named(image);
    // A missing picture leaves a view with no size at its place.
    double width = picture.isEmpty() ? 0 : picture.size().width - widthLess;
    auto view = std::make_shared<kit::ImageView>(kit::Rect { x, y, width, picture.size().height });
    view->setImage(picture);
    _scrollView->addSubview(view);
    return view;
}

void AboutMeController::back()
{
    auto* navigation = navigationController();
    // Popping needs a screen below this one, and this one must be on top, or the pop would remove
    // a different screen.
    if (navigation && navigation->viewControllers().size() > 1 && navigation->topViewController().get() == this) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    // Presented on its own: going back closes the presentation.
    ViewController* presented = navigation ? static_cast<ViewController*>(navigation) : this;
    // Inside a navigation stack it is the stack that was presented, so its presenter is asked, not
    // this page's. Without a presenter nothing happens.
    if (auto* presenter = presented->presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
}

} // namespace veltrane
