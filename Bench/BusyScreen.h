#pragma once

// The renderer's busy screen at 320 × 480: a navigation bar, a 20-row table (each row two labels, a
// picture and a disclosure mark), the shell's tab bar with five icons and titles, and a progress
// overlay: 58 views. The render bench draws it; others draw it beside their own screens.
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Kit/ProgressHUD.h"
#include "Kit/Screen.h"
#include "Kit/TableView.h"
#include "Kit/TableViewCell.h"
#include "Kit/ViewController.h"
#include "Kit/Window.h"
#include "Platform/RunLoop.h"
#include "Render/FrameRenderer.h"

#include <memory>
#include <string>

namespace veltrane::bench {

using namespace veltrane::kit;

inline Image picture(int seed)
{
    Bitmap bitmap;
    bitmap.width = 88;
    bitmap.height = 88;
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 88; ++x)
            bitmap.rgba.insert(
                bitmap.rgba.end(), { std::uint8_t(x * 2 + seed * 9), std::uint8_t(y * 2), std::uint8_t(150), 255 });
    return Image::fromBitmap(std::move(bitmap), 2);
}

class NewsRows final : public TableViewDataSource {
public:
    explicit NewsRows(bool pictures)
        : _pictures(pictures)
    {
    }
    int numberOfRowsInSection(TableView&, int) override { return 20; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("news");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "news");
        cell->textLabel()->setText("企业新闻第 " + std::to_string(path.row + 1) + " 条：季度工作会议召开");
        cell->detailTextLabel()->setText("2013-05-" + std::to_string(path.row % 28 + 1) + " 公司办公室");
        if (_pictures)
            cell->imageView()->setImage(picture(path.row));
        cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
        return cell;
    }

private:
    bool _pictures;
};

class ListController final : public ViewController {
public:
    explicit ListController(bool pictures)
        : _rows(std::make_shared<NewsRows>(pictures))
    {
    }
    void viewDidLoad() override
    {
        setTitle("新闻");
        auto root = view();
        _table = std::make_shared<TableView>(Rect { 0, 0, root->bounds().width(), root->bounds().height() - 49 });
        _table->setRowHeight(60);
        _table->setDataSource(_rows);
        root->addSubview(_table);
        // The shell's tab bar: five items with an icon and a title.
        auto bar = std::make_shared<View>(Rect { 0, root->bounds().height() - 49, root->bounds().width(), 49 });
        bar->setBackgroundColor(Color::white(0.1, 1));
        const char* titles[] = { "新闻", "应用", "通知", "通讯录", "更多" };
        for (int i = 0; i < 5; ++i) {
            auto icon = std::make_shared<ImageView>(Rect { i * 64.0 + 20, 4, 24, 24 });
            icon->setImage(picture(i));
            bar->addSubview(icon);
            auto label = std::make_shared<Label>(Rect { i * 64.0, 31, 64, 14 });
            label->setText(titles[i]);
            label->setFont(Font::boldSystemFont(10));
            label->setTextColor(Color::white(0.7, 1));
            label->setTextAlignment(TextAlignment::Center);
            bar->addSubview(label);
        }
        root->addSubview(bar);
    }
    std::shared_ptr<NewsRows> _rows;
    std::shared_ptr<TableView> _table;
};

struct BusyScreen {
    enum class Pictures { Shown, None };
    // Key: the window the application shows (the render bench); Aside: drawn without taking the
    // key window from an app running beside it.
    enum class Window { Key, Aside };

    BusyScreen(Pictures pictures, Window kind)
    {
        list = std::make_shared<ListController>(pictures == Pictures::Shown);
        navigation = std::make_shared<NavigationController>(list);
        window = std::make_shared<kit::Window>(Screen::main().bounds());
        window->setRootViewController(navigation);
        if (kind == Window::Key) {
            window->makeKeyAndVisible();
            RunLoop::main().advance(1);
        }
        window->layoutIfNeeded();
        hud = ProgressHUD::showHUDAddedTo(*navigation->view(), false);
        if (kind == Window::Key)
            RunLoop::main().advance(1);
        frames.setTimeText([] { return std::string("09:41"); });
        frames.render(*window, 0);
    }
    std::shared_ptr<ListController> list;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<ProgressHUD> hud;
    render::FrameRenderer frames { { 320, 480 }, 2 };
};

} // namespace veltrane::bench
