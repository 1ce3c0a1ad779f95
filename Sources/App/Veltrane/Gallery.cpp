// A gallery of Kit components (`veltrane --gallery`): both hosts, the renderer and the host
// programs' tests have something fixed to draw and to click, whatever the app's screens become. It dresses the
// components in the app's own artwork (Resources/), so its pictures look the way the app will.
#include "App/Veltrane/ApplicationRoot.h"

#include "Kit/ActivityIndicatorView.h"
#include "Kit/BarButtonItem.h"
#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Kit/PageControl.h"
#include "Kit/Screen.h"
#include "Kit/ScrollView.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/TableView.h"
#include "Kit/TableViewCell.h"
#include "Kit/TextField.h"
#include "Kit/ViewController.h"
#include "Kit/WebView.h"
#include "Kit/Window.h"
#include "Platform/PlistValue.h"

#include <array>
#include <string>

namespace veltrane::app {

namespace {

    using namespace veltrane::kit;

    // A small picture made in code: a vertical colour ramp, so image drawing shows without artwork.
    Image rampImage()
    {
        // Red rises with x from 40 to 159 and green with y from 90 to 169, so both sums fit in a
        // byte. Pixels are appended row by row from y = 0, four bytes apiece, 38400 in all; the
        // size of `rgba` must match width × height × 4.
        Bitmap bitmap;
        bitmap.width = 120;
        bitmap.height = 80;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                bitmap.rgba.insert(bitmap.rgba.end(),
                    { static_cast<std::uint8_t>(40 + x), static_cast<std::uint8_t>(90 + y), 200, 255 });
        return Image::fromBitmap(std::move(bitmap), 2);
    }

    // The navy of the bars, as the settings screens tint them.
    const Color barTint = Color::rgb255(32, 40, 70);

    // The label is 20 points high with a 16 point margin on both sides. It does not move the
    // caller's `y`: the sections below add 26 themselves, which leaves 6 points under the title.
    std::shared_ptr<Label> sectionTitle(const std::string& text, double y, double width)
    {
        auto title = make<Label>(Rect { 16, y, width - 32, 20 });
        title->setText(text);
        title->setFont(Font::boldSystemFont(15));
        title->setTextColor(barTint);
        return title;
    }

    // The frame takes the image's own size, so a caller gives just the origin and reads the frame
    // back to place what follows, as addTraffic does with the heights of its strips.
    std::shared_ptr<ImageView> picture(const std::string& name, Point origin)
    {
        auto view = make<ImageView>(Image::named(name));
        view->setFrame({ origin, view->image().size() });
        return view;
    }

    // A button dressed in a picture that carries its own caption.
    std::shared_ptr<Button> pictureButton(const std::string& name, Point origin)
    {
        // The button is sized from the picture it will carry, so callers can step to the next one
        // by its frame width.
        auto button = make<Button>(ButtonType::Custom, Rect { origin, Image::named(name).size() });
        button->setBackgroundImage(Image::named(name));
        return button;
    }

    // The shell's bottom bar as it will look: five tabs of 49 points over the bar's picture, the first
    // selected (highlight behind it, selected icon, white title).
    std::shared_ptr<View> tabBar(Rect frame)
    {
        struct Tab {
            const char* icon;
            const char* title;
        };
        // `icon` is the stem of a picture name; the selected tab adds "_selected" to it, so "News"
        // loads "News_selected" while the other four load the plain name.
        const std::array<Tab, 5> tabs { { { "News", "终端资讯" }, { "Apps", "应用推荐" }, { "Contacts", "通讯录" },
            { "FlowData", "流量监控" }, { "More", "更多" } } };
        auto bar = make<ImageView>(frame);
        bar->setImage(Image::named("TabbarBackground"));
        bar->setContentMode(ContentMode::ScaleToFill);
        // The bar stretches with its parent's width and keeps to the bottom edge when the height
        // changes. The slots inside are computed once from the frame given here.
        bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        // A 320 point bar gives five slots of 64 points; the slot at index 2 starts at 128.
        double width = frame.width() / tabs.size();
        for (std::size_t index = 0; index < tabs.size(); ++index) {
            bool selected = index == 0;
            Rect slot { width * index, 0, width, frame.height() };
            if (selected) {
                // The highlight goes in before the icon and the title so that it lies behind them;
                // added later, it would cover them.
                auto highlight = make<ImageView>(slot);
                highlight->setImage(Image::named("TabSelectedMask"));
                highlight->setContentMode(ContentMode::ScaleToFill);
                bar->addSubview(highlight);
            }
            // In a 64 × 49 slot the icon's box is 50 × 29 and ends at 34, while the title starts
            // at 33. The two boxes share one point, so enlarging either makes them overlap
            // further.
            auto icon = make<ImageView>(Rect { slot.x() + 7, 5, width - 14, frame.height() - 20 });
            icon->setImage(Image::named(std::string(tabs[index].icon) + (selected ? "_selected" : "")));
            icon->setContentMode(ContentMode::ScaleAspectFit);
            // The selected icon is half transparent too; selection shows in the highlight, the
            // other picture and the white title.
            icon->setAlpha(0.5);
            bar->addSubview(icon);
            auto title = make<Label>(Rect { slot.x() + 2, frame.height() - 16, width - 4, 15 });
            title->setText(tabs[index].title);
            title->setFont(Font::systemFont(11));
            title->setTextAlignment(TextAlignment::Center);
            title->setTextColor(selected ? Color::whiteColor() : Color::grayColor());
            bar->addSubview(title);
        }
        return bar;
    }

    // A few rows of the company directory: row pictures, names, the standard accessories.
    class DirectorySource final : public TableViewDataSource {
    public:
        // The section is ignored. The count comes from the array itself, so it follows a change in
        // `_people`, but addDirectory's fixed table height does not.
        int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(_people.size()); }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override
        {
            // A dequeued cell may still show another person, so the picture, both texts and the
            // accessory are set again on every call, whether the cell is new or reused. Leaving
            // one out would let old content through.
            auto cell = table.dequeueReusableCellWithIdentifier("person");
            if (!cell)
                cell = make<TableViewCell>(TableViewCellStyle::Subtitle, "person");
            // `path.row` indexes the array directly, so it must be below what
            // numberOfRowsInSection returned.
            const auto& person = _people[static_cast<std::size_t>(path.row)];
            cell->imageView()->setImage(Image::named(person.picture));
            cell->textLabel()->setText(person.name);
            cell->detailTextLabel()->setText(person.detail);
            // Row 1 gets the checkmark and rows 0 and 2 the disclosure arrow, so one short table
            // shows both accessories.
            cell->setAccessoryType(
                path.row == 1 ? TableViewCellAccessory::Checkmark : TableViewCellAccessory::DisclosureIndicator);
            return cell;
        }

    private:
        struct Person {
            const char* picture;
            const char* name;
            const char* detail;
        };
        std::array<Person, 3> _people { { { "0", "张伟", "市场部 · 13800000001" },
            { "1", "李娜", "研发中心 · 13800000002" }, { "2", "王芳", "客户服务 · 13800000003" } } };
    };

    // The screen is a single column inside a scroll view, with the tab bar fixed below it.
    // viewDidLoad and the add... methods share a running `y`: each piece is placed at it and then
    // moves it past its own height and a gap. The views kept as members are the ones reached again
    // after loading or needed by the button's action.
    class GalleryViewController final : public ViewController {
    public:
        GalleryViewController() { setTitle("组件库"); }

        // Frames are worked out from the width the root view has at this moment. The order of the
        // blocks is the order on screen, since every block starts where the previous one left `y`.
        void viewDidLoad() override
        {
            auto root = view();
            root->setBackgroundColor(Color::rgb255(219, 226, 237));
            double width = root->bounds().width();
            // The scroll view stops 49 points short of the bottom, exactly where the tab bar
            // begins, so the end of the column is never hidden behind the bar.
            auto scroll = make<ScrollView>(Rect { 0, 0, width, root->bounds().height() - tabBarHeight });
            scroll->setAutoresizingMask(FlexibleSize);
            root->addSubview(scroll);
            double y = 12;

            auto heading = make<Label>(Rect { 16, y, width - 32, 24 });
            heading->setText("Veltrane 组件库");
            heading->setFont(Font::boldSystemFont(20));
            scroll->addSubview(heading);
            y += 32;

            // The height starts at 0 because it depends on how the text wraps. Zero lines means no
            // limit, and sizeToFit then measures the wrapped text.
            auto paragraph = make<Label>(Rect { 16, y, width - 32, 0 });
            paragraph->setText("这里展示界面组件：文字、按钮、图片和滚动视图。Text wraps by word, CJK by character.");
            paragraph->setNumberOfLines(0);
            paragraph->setLineBreakMode(LineBreakMode::WordWrap);
            paragraph->setFont(Font::systemFont(14));
            paragraph->setTextColor(Color::darkGrayColor());
            paragraph->sizeToFit();
            // Fitting can also narrow the label, so the full width is put back and just the
            // measured height is kept; `y` then advances by that height.
            paragraph->setFrame({ 16, y, width - 32, paragraph->frame().height() });
            scroll->addSubview(paragraph);
            y += paragraph->frame().height() + 12;

            _button = make<Button>(ButtonType::RoundedRect, Rect { 16, y, width - 32, 44 });
            _button->setTitle("点击这里");
            // Tags let the views be found from outside without a pointer: 101 is this button, 102
            // the tap counter, 103 the address label and 104 the text field. Changing a number
            // breaks whoever looks it up.
            _button->setTag(101);
            // The controller owns the button and the button owns this action. Capturing a strong
            // pointer would close a circle and keep both alive for good; the weak one is locked
            // for the length of the call, and a tap after the controller is gone does nothing.
            std::weak_ptr<GalleryViewController> weakSelf = self<GalleryViewController>();
            _button->addAction(
                [weakSelf](Control&) {
                    if (auto strong = weakSelf.lock())
                        strong->buttonTapped();
                },
                ControlEventTouchUpInside);
            scroll->addSubview(_button);
            y += 52;

            // This must exist before a tap arrives, since buttonTapped writes to it without a
            // check. The 22 point height plus 8 of space makes the step of 30.
            _counter = make<Label>(Rect { 16, y, width - 32, 22 });
            _counter->setText("尚未点击");
            _counter->setTag(102);
            _counter->setTextAlignment(TextAlignment::Center);
            scroll->addSubview(_counter);
            y += 30;

            // This local name hides the free function `picture` for the rest of the method, so
            // that helper cannot be called from here.
            auto picture = make<ImageView>(Rect { 16, y, 120, 80 });
            picture->setImage(rampImage());
            picture->setContentMode(ContentMode::ScaleAspectFill);
            // Aspect fill may draw past the frame and the corners are rounded below; clipping
            // trims the picture to that shape.
            picture->setClipsToBounds(true);
            picture->mutableLayer().cornerRadius = 8;
            scroll->addSubview(picture);

            // The card sits beside the picture: 16 + 120 + 16 gives 152, and width - 168 leaves 16
            // at the right. At 320 points it is 152 wide and ends at 304. Both are 80 high, so one
            // step of 96 passes them together.
            auto card = make<View>(Rect { 152, y, width - 168, 80 });
            card->setBackgroundColor(Color::whiteColor());
            card->mutableLayer().cornerRadius = 10;
            card->mutableLayer().borderWidth = 1;
            card->mutableLayer().borderColor = Color::lightGrayColor();
            // The shadow falls outside the card's bounds, so clipping is not turned on here as it
            // is for the picture.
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

            // The text stands until showLaunchAddress replaces it; two lines leave room for a long
            // address.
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
            // The switch ends at 95, so the segments start 13 points after it; at 320 points they
            // are 196 wide and end at 304, in line with the right margin.
            segments->setFrame({ 108, y, width - 124, 30 });
            segments->setSelectedSegmentIndex(0);
            scroll->addSubview(segments);
            y += 40;

            // The field leaves room for the spinner on the same line: at 320 points it ends at 264
            // and the spinner covers 276 to 296. The offset of 5 roughly centres 20 points in 31.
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
            // The page has a fixed height of 300 inside the outer scroll view. With its own
            // scrolling off, drags are left to the outer one, but anything taller than 300 would
            // stay out of reach.
            page->scrollView()->setScrollEnabled(false);
            page->loadHTMLString("<h3>企业新闻</h3><p>这是一段<b>加粗</b>和<i>斜体</i>的正文，"
                                 "<a href=\"http://example.invalid/\">链接</a>。</p>"
                                 "<ul><li>第一项</li><li>第二项</li></ul><ol><li>步骤一</li><li>步骤二</li></ol>"
                                 "<table border=\"1\"><tr><th>月份</th><th>流量</th></tr><tr><td>2013-05</td><td>1.2 "
                                 "MB</td></tr></table>");
            scroll->addSubview(page);
            y += 308;

            // The artwork continues from the current `y` and hands back the end of the column. The
            // content size can be set only after that, because the paragraph's and the pictures'
            // heights are not known beforehand.
            y = addArtwork(*scroll, y, width);
            scroll->setContentSize({ width, y + 12 });

            // The bar is added to the root and not to the scroll view, so it stays in place while
            // the column moves.
            auto tabs = tabBar({ 0, root->bounds().height() - tabBarHeight, width, tabBarHeight });
            root->addSubview(tabs);
        }

        // The bar belongs to the navigation controller, so it is dressed when this screen is about
        // to appear and not while its view loads. Without a navigation controller the pointer is
        // null and the step is skipped.
        void viewWillAppear(bool animated) override
        {
            ViewController::viewWillAppear(animated);
            if (auto* navigation = navigationController()) {
                auto bar = navigation->navigationBar();
                bar->setBackgroundImage(Image::named("Navibar"));
                bar->setTintColor(barTint);
            }
        }

        // viewDidLoad uses this for the scroll view's height and for the bar's frame; the two must
        // agree or a gap or an overlap appears.
        static constexpr double tabBarHeight = 49;

    private:
        // The app's pictures on the components that will carry them.
        double addArtwork(View& scroll, double y, double width)
        {
            // Each section takes the `y` where it may start and returns the one where the next may
            // start. Dropping a return value would draw two sections over each other.
            y = addFeatured(scroll, y, width);
            y = addApnButtons(scroll, y, width);
            y = addDirectory(scroll, y, width);
            y = addTraffic(scroll, y, width);
            y = addNotices(scroll, y, width);
            y = addIntroduction(scroll, y, width);
            return y;
        }

        // The news carousel's picture with its caption strip and the pull-to-refresh arrow.
        double addFeatured(View& scroll, double y, double width)
        {
            scroll.addSubview(sectionTitle("终端资讯", y, width));
            y += 26;
            auto header = make<ImageView>(Rect { 0, y, width, 180 });
            header->setImage(Image::named("NewsHeader"));
            header->setContentMode(ContentMode::ScaleAspectFill);
            header->setClipsToBounds(true);
            // The strip is a child of the header, so its position counts from the header's top:
            // 148 + 32 = 180 puts it on the lower edge.
            auto strip = make<ImageView>(Rect { 0, 148, width, 32 });
            strip->setImage(Image::named("DescFrame"));
            auto caption = make<Label>(Rect { 10, 0, width - 20, 32 });
            caption->setText("公司发布新一代移动办公平台");
            caption->setFont(Font::systemFont(14));
            caption->setTextColor(Color::whiteColor());
            strip->addSubview(caption);
            header->addSubview(strip);
            scroll.addSubview(header);
            y += 188;
            scroll.addSubview(picture("PullArrow", { 20, y }));
            auto pull = make<Label>(Rect { 60, y + 10, width - 76, 36 });
            pull->setText("下拉可以刷新");
            pull->setFont(Font::systemFont(13));
            pull->setTextColor(Color::darkGrayColor());
            scroll.addSubview(pull);
            return y + 64;
        }

        // The APN home's three picture buttons and the arrows and buttons of the other screens.
        double addApnButtons(View& scroll, double y, double width)
        {
            scroll.addSubview(sectionTitle("按钮", y, width));
            y += 26;
            // 280 is taken as the joint width of the three pictures: at 320 points they start at
            // 20. The loop steps by the real widths, so pictures of another size would still touch
            // but no longer be centred.
            double x = (width - 280) / 2;
            for (const char* name : { "button_left", "button_middle", "button_right" }) {
                auto button = pictureButton(name, { x, y });
                scroll.addSubview(button);
                x += button->frame().width();
            }
            y += 68;
            x = 12;
            for (const char* name : { "back", "BackIcon", "Install", "Test" }) {
                auto button = pictureButton(name, { x, y });
                // Converting to std::string compares the characters; comparing two `const char*`
                // values would compare addresses.
                if (std::string(name) == "Test") {
                    button->setTitle("测试");
                    button->setTitleColor(Color::whiteColor());
                }
                scroll.addSubview(button);
                x += button->frame().width() + 8;
            }
            return y + 48;
        }

        double addDirectory(View& scroll, double y, double width)
        {
            scroll.addSubview(sectionTitle("企业通讯录", y, width));
            y += 26;
            // Three rows of 56 points give 168. With scrolling off, the height must cover every
            // row of DirectorySource, so adding a person means changing the 3 as well.
            auto table = make<TableView>(Rect { 0, y, width, 3 * 56 });
            table->setRowHeight(56);
            table->setScrollEnabled(false);
            // The source is set before reloadData, which needs it to ask for rows. The controller
            // holds the source as a member, so it lives at least as long as the controller.
            table->setDataSource(_directory);
            table->reloadData();
            scroll.addSubview(table);
            return y + table->frame().height() + 12;
        }

        // The traffic screen's month bar and its Wi-Fi and cellular rows.
        double addTraffic(View& scroll, double y, double width)
        {
            scroll.addSubview(sectionTitle("流量监控", y, width));
            y += 26;
            // The strips are taken to be 302 points wide, which leaves 9 on either side at 320.
            double x = (width - 302) / 2;
            auto month = picture("FlowGroupBar", { x, y });
            auto monthText = make<Label>(Rect { 12, 0, 278, month->frame().height() });
            monthText->setText("2013-05");
            monthText->setFont(Font::boldSystemFont(15));
            monthText->setTextColor(Color::whiteColor());
            month->addSubview(monthText);
            scroll.addSubview(month);
            // No gap is added here or between the rows, so the month bar and the rows join into
            // one block; the space comes after the last row.
            y += month->frame().height();
            struct Row {
                const char* background;
                const char* icon;
                const char* text;
            };
            const std::array<Row, 2> rows { { { "FlowRow0", "wifiup", "Wi-Fi 发送  12.4 MB" },
                { "FlowRow1", "3gdown", "蜂窝网络 接收  3.1 MB" } } };
            for (const auto& row : rows) {
                auto strip = picture(row.background, { x, y });
                auto icon = picture(row.icon, { 10, 0 });
                // This replaces the size and origin that `picture` gave: the icon becomes a 24
                // point square centred in the strip. In a strip 44 high it would sit at 10. The
                // text starts at 44, 10 points past the icon.
                icon->setFrame({ 10, (strip->frame().height() - 24) / 2, 24, 24 });
                strip->addSubview(icon);
                auto text = make<Label>(Rect { 44, 0, 250, strip->frame().height() });
                text->setText(row.text);
                text->setFont(Font::systemFont(14));
                strip->addSubview(text);
                scroll.addSubview(strip);
                y += strip->frame().height();
            }
            return y + 12;
        }

        // The bell with its count, read and unread marks, the settings rows' pictures.
        double addNotices(View& scroll, double y, double width)
        {
            scroll.addSubview(sectionTitle("通知与设置", y, width));
            y += 26;
            auto bell = picture("Notification", { 16, y });
            // The badge is a child of the bell and starts 4 points above its top edge, so the bell
            // must not clip its contents.
            auto badge = picture("NumBackground", { 14, -4 });
            auto count = make<Label>(Rect { 0, 0, 18, 18 });
            count->setText("3");
            count->setFont(Font::boldSystemFont(11));
            count->setTextColor(Color::whiteColor());
            count->setTextAlignment(TextAlignment::Center);
            badge->addSubview(count);
            bell->addSubview(badge);
            scroll.addSubview(bell);
            scroll.addSubview(picture("Unread", { 64, y - 3 }));
            scroll.addSubview(picture("Read", { 104, y - 3 }));
            scroll.addSubview(picture("Icon", { width - 73, y - 10 }));
            y += 40;
            double x = 16;
            // Each array holds the background picture, the icon and the text, in that order; all
            // three are plain strings, so swapping two would compile and load the wrong pictures.
            for (auto [cell, icon, text] : { std::array<const char*, 3> { "SettingCell", "Setting", "设置" },
                     std::array<const char*, 3> { "AboutCell", "About", "关于" } }) {
                auto row = picture(cell, { x, y });
                row->addSubview(picture(icon, { 10, (row->frame().height() - 20) / 2 }));
                auto label = make<Label>(Rect { 38, 0, 70, row->frame().height() });
                label->setText(text);
                label->setFont(Font::systemFont(15));
                label->setTextColor(Color::whiteColor());
                row->addSubview(label);
                scroll.addSubview(row);
                x += row->frame().width() + 8;
            }
            return y + 54;
        }

        // The four introduction pages a new user swipes through, side by side and smaller.
        double addIntroduction(View& scroll, double y, double width)
        {
            scroll.addSubview(sectionTitle("使用引导", y, width));
            y += 26;
            constexpr int pages = 4;
            // At 320 points the step is 152, so a page is 144 wide and 216 high. The first two
            // cover 8 to 152 and 160 to 304, and 8 points of the third show at the edge as a hint
            // that the strip scrolls.
            double pageWidth = (width - 16) / 2;
            double pageHeight = (pageWidth - 8) * 1.5; // the pages' 320 × 480 shape
            auto strip = make<ScrollView>(Rect { 0, y, width, pageHeight });
            strip->setShowsHorizontalScrollIndicator(false);
            for (int page = 0; page < pages; ++page) {
                auto intro = make<ImageView>(Rect { 8 + page * pageWidth, 0, pageWidth - 8, pageHeight });
                // The loop counts from 0 but the pictures from 1, so page 0 loads Wizard1 and page
                // 3 loads Wizard4.
                intro->setImage(Image::named("WizardImages/Wizard" + std::to_string(page + 1)));
                intro->setContentMode(ContentMode::ScaleAspectFit);
                intro->mutableLayer().borderWidth = 1;
                intro->mutableLayer().borderColor = Color::lightGrayColor();
                strip->addSubview(intro);
            }
            // With four steps of 152 the content is 624 wide, 16 past the last page's end at 608.
            // Its height equals the strip's, which leaves nothing to scroll vertically.
            strip->setContentSize({ 16 + pages * pageWidth, strip->frame().height() });
            scroll.addSubview(strip);
            return y + strip->frame().height() + 12;
        }

    public:
        void buttonTapped()
        {
            // The count is kept in the controller and the label is rewritten from it, so the text
            // is never parsed back.
            ++_taps;
            _counter->setText("已点击 " + std::to_string(_taps) + " 次");
        }

        void showLaunchAddress(const std::string& address)
        {
            // Asking for the view makes it load if it has not yet. `_address` is null until
            // viewDidLoad has run, so without this call an early address would write through a
            // null pointer.
            view();
            _address->setText("启动地址：" + address);
        }

    private:
        // Made with the controller, before the view loads, because addDirectory hands it to the
        // table.
        std::shared_ptr<DirectorySource> _directory = std::make_shared<DirectorySource>();
        std::shared_ptr<Button> _button;
        std::shared_ptr<Label> _counter;
        std::shared_ptr<Label> _address;
        int _taps = 0;
    };

    class GalleryDelegate final : public ApplicationDelegate {
    public:
        bool didFinishLaunchingWithOptions(Application&, const PlistDictionary& options) override
        {
            // Built from the inside out, since each object takes the previous one. The members
            // keep the window, the navigation controller and the gallery alive after this method
            // returns.
            _gallery = std::make_shared<GalleryViewController>();
            _navigation = std::make_shared<NavigationController>(_gallery);
            _window = std::make_shared<Window>(Screen::main().bounds());
            _window->setBackgroundColor(Color::blackColor());
            _window->setRootViewController(_navigation);
            _window->makeKeyAndVisible();
            // The launch address takes the same way as one that arrives later through
            // handleOpenURL; without the key the label keeps its first text.
            if (const PlistValue* address = options.find(Application::launchOptionsURLKey))
                _gallery->showLaunchAddress(address->text());
            return true;
        }

        bool handleOpenURL(Application&, const std::string& url) override
        {
            // `_gallery` is null until launch. A URL that comes earlier is not shown, yet the
            // result is true in both cases.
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

// Nothing is put on screen here; the window and its controllers are made when the application
// launches the delegate.
std::shared_ptr<kit::ApplicationDelegate> makeGalleryDelegate()
{
    return std::make_shared<GalleryDelegate>();
}

} // namespace veltrane::app
