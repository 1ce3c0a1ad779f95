// A gallery of Kit components shown as the app's root until the tab shell lands: both hosts, the
// renderer and the window-host test have something real to draw and to click.
#include "App/Veltrane/ApplicationRoot.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Kit/PageControl.h"
#include "Kit/Screen.h"
#include "Kit/ScrollView.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/TextField.h"
#include "Kit/ViewController.h"
#include "Kit/WebView.h"
#include "Kit/Window.h"
#include "Platform/PlistValue.h"

#include <string>

namespace veltrane::app {

namespace {

    using namespace veltrane::kit;

    // A small picture made in code: a vertical colour ramp, so image drawing shows without artwork.
    Image rampImage()
    {
        Bitmap bitmap;
        bitmap.width = 120;
        bitmap.height = 80;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                bitmap.rgba.insert(bitmap.rgba.end(),
                    { static_cast<std::uint8_t>(40 + x), static_cast<std::uint8_t>(90 + y), 200, 255 });
        return Image::fromBitmap(std::move(bitmap), 2);
    }

    class GalleryViewController final : public ViewController {
    public:
        GalleryViewController() { setTitle("组件库"); }

        void viewDidLoad() override
        {
            auto root = view();
            root->setBackgroundColor(Color::rgb255(219, 226, 237));
            double width = root->bounds().width();
            auto scroll = make<ScrollView>(root->bounds());
            scroll->setAutoresizingMask(FlexibleSize);
            root->addSubview(scroll);
            double y = 12;

            auto heading = make<Label>(Rect { 16, y, width - 32, 24 });
            heading->setText("Veltrane 组件库");
            heading->setFont(Font::boldSystemFont(20));
            scroll->addSubview(heading);
            y += 32;

            auto paragraph = make<Label>(Rect { 16, y, width - 32, 0 });
            paragraph->setText("这里展示界面组件：文字、按钮、图片和滚动视图。Text wraps by word, CJK by character.");
            paragraph->setNumberOfLines(0);
            paragraph->setLineBreakMode(LineBreakMode::WordWrap);
            paragraph->setFont(Font::systemFont(14));
            paragraph->setTextColor(Color::darkGrayColor());
            paragraph->sizeToFit();
            paragraph->setFrame({ 16, y, width - 32, paragraph->frame().height() });
            scroll->addSubview(paragraph);
            y += paragraph->frame().height() + 12;

            _button = make<Button>(ButtonType::RoundedRect, Rect { 16, y, width - 32, 44 });
            _button->setTitle("点击这里");
            _button->setTag(101);
            std::weak_ptr<GalleryViewController> weakSelf = self<GalleryViewController>();
            _button->addAction(
                [weakSelf](Control&) {
                    if (auto strong = weakSelf.lock())
                        strong->buttonTapped();
                },
                ControlEventTouchUpInside);
            scroll->addSubview(_button);
            y += 52;

            _counter = make<Label>(Rect { 16, y, width - 32, 22 });
            _counter->setText("尚未点击");
            _counter->setTag(102);
            _counter->setTextAlignment(TextAlignment::Center);
            scroll->addSubview(_counter);
            y += 30;

            auto picture = make<ImageView>(Rect { 16, y, 120, 80 });
            picture->setImage(rampImage());
            picture->setContentMode(ContentMode::ScaleAspectFill);
            picture->setClipsToBounds(true);
            picture->mutableLayer().cornerRadius = 8;
            scroll->addSubview(picture);

            auto card = make<View>(Rect { 152, y, width - 168, 80 });
            card->setBackgroundColor(Color::whiteColor());
            card->mutableLayer().cornerRadius = 10;
            card->mutableLayer().borderWidth = 1;
            card->mutableLayer().borderColor = Color::lightGrayColor();
            card->mutableLayer().shadowOpacity = 0.4;
            card->mutableLayer().shadowOffset = { 0, 2 };
            auto cardText = make<Label>(Rect { 8, 8, card->frame().width() - 16, 64 });
            cardText->setText("圆角、边框和阴影 Rounded card");
            cardText->setNumberOfLines(3);
            cardText->setLineBreakMode(LineBreakMode::WordWrap);
            cardText->setFont(Font::systemFont(13));
            card->addSubview(cardText);
            scroll->addSubview(card);
            y += 96;

            _address = make<Label>(Rect { 16, y, width - 32, 40 });
            _address->setText("启动地址：无");
            _address->setTag(103);
            _address->setNumberOfLines(2);
            _address->setFont(Font::systemFont(12));
            scroll->addSubview(_address);
            y += 48;

            auto toggle = make<Switch>(Rect { 16, y, 79, 27 });
            toggle->setOn(true);
            scroll->addSubview(toggle);
            auto segments = make<SegmentedControl>(std::vector<std::string> { "公网", "专网", "全部" });
            segments->setFrame({ 108, y, width - 124, 30 });
            segments->setSelectedSegmentIndex(0);
            scroll->addSubview(segments);
            y += 40;

            auto field = make<TextField>(Rect { 16, y, width - 72, 31 });
            field->setBorderStyle(TextBorderStyle::RoundedRect);
            field->setPlaceholder("请输入激活码");
            field->setTag(104);
            scroll->addSubview(field);
            auto spinner = make<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
            spinner->setFrame({ width - 44, y + 5, 20, 20 });
            spinner->startAnimating();
            scroll->addSubview(spinner);
            y += 40;

            auto dots = make<PageControl>(Rect { 16, y, width - 32, 20 });
            dots->setNumberOfPages(5);
            dots->setCurrentPage(2);
            dots->setPageIndicatorColor(Color::white(0, 0.25));
            dots->setCurrentPageIndicatorColor(Color::darkGrayColor());
            scroll->addSubview(dots);
            y += 28;

            auto page = make<WebView>(Rect { 0, y, width, 300 });
            page->scrollView()->setScrollEnabled(false);
            page->loadHTMLString("<h3>企业新闻</h3><p>这是一段<b>加粗</b>和<i>斜体</i>的正文，"
                                 "<a href=\"http://example.invalid/\">链接</a>。</p>"
                                 "<ul><li>第一项</li><li>第二项</li></ul><ol><li>步骤一</li><li>步骤二</li></ol>"
                                 "<table border=\"1\"><tr><th>月份</th><th>流量</th></tr><tr><td>2013-05</td><td>1.2 "
                                 "MB</td></tr></table>");
            scroll->addSubview(page);
            y += 308;

            // Enough rows to scroll.
            for (int row = 0; row < 12; ++row) {
                auto stripe = make<Label>(Rect { 0, y, width, 36 });
                stripe->setBackgroundColor(row % 2 ? Color::whiteColor() : Color::rgb255(240, 243, 248));
                stripe->setText("  第 " + std::to_string(row + 1) + " 行 · Row " + std::to_string(row + 1));
                scroll->addSubview(stripe);
                y += 36;
            }
            scroll->setContentSize({ width, y + 12 });
        }

        void buttonTapped()
        {
            ++_taps;
            _counter->setText("已点击 " + std::to_string(_taps) + " 次");
        }

        void showLaunchAddress(const std::string& address)
        {
            view();
            _address->setText("启动地址：" + address);
        }

    private:
        std::shared_ptr<Button> _button;
        std::shared_ptr<Label> _counter;
        std::shared_ptr<Label> _address;
        int _taps = 0;
    };

    class GalleryDelegate final : public ApplicationDelegate {
    public:
        bool didFinishLaunchingWithOptions(Application& app, const PlistDictionary& options) override
        {
            (void)app;
            _gallery = std::make_shared<GalleryViewController>();
            _navigation = std::make_shared<NavigationController>(_gallery);
            _window = std::make_shared<Window>(Screen::main().bounds());
            _window->setBackgroundColor(Color::blackColor());
            _window->setRootViewController(_navigation);
            _window->makeKeyAndVisible();
            if (const PlistValue* address = options.find("UIApplicationLaunchOptionsURLKey"))
                _gallery->showLaunchAddress(address->text());
            return true;
        }

        bool handleOpenURL(Application& app, const std::string& url) override
        {
            (void)app;
            if (_gallery)
                _gallery->showLaunchAddress(url);
            return true;
        }

    private:
        std::shared_ptr<Window> _window;
        std::shared_ptr<NavigationController> _navigation;
        std::shared_ptr<GalleryViewController> _gallery;
    };

} // namespace

std::shared_ptr<kit::ApplicationDelegate> makeApplicationDelegate()
{
    return std::make_shared<GalleryDelegate>();
}

bool isApplicationBusy()
{
    return false;
}

} // namespace veltrane::app
