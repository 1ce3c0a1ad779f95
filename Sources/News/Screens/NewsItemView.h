#pragma once

#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/ScrollView.h"
#include "Kit/ViewController.h"
#include "News/NewsItem.h"

#include <memory>

namespace veltrane {

// A plain scrolling page for one news record: headline, byline ("source  date"), a rule and the
// body text. The notification detail shows its notices with it.
class NewsItemView : public kit::ScrollView {
public:
    NewsItemView(NewsItem item, kit::Rect frame);
    const char* className() const override { return "NewsItemView"; }

    const NewsItem& item() const { return _item; }
    // Bold 18 for the headline, 14 for the byline and `size` for the body; lays out again.
    void setFontSize(double size);
    double fontSize() const { return contentLabel->font().pointSize(); }

    std::weak_ptr<kit::ViewController> controller() const { return _controller; }
    void setController(std::weak_ptr<kit::ViewController> controller) { _controller = std::move(controller); }

    void layoutSubviews() override;

    static constexpr double defaultBodyFontSize = 18;
    static constexpr double margin = 10;
    static constexpr double bylineHeight = 30;
    static constexpr double bylineShortening = 60;
    static constexpr double maximumTextHeight = 1000;

    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::Label> authorLabel;
    std::shared_ptr<kit::ImageView> line;
    std::shared_ptr<kit::Label> contentLabel;

private:
    void layoutItem();

    NewsItem _item;
    std::weak_ptr<kit::ViewController> _controller;
};

} // namespace veltrane
