#include "Traffic/Screens/DataPlanView.h"

#include "Traffic/DataPlan.h"

#include <algorithm>

namespace veltrane {

namespace {

    constexpr double inset = 12;
    constexpr double trackHeight = 8;

    std::shared_ptr<kit::Label> rowLabel(double size, kit::Color color, kit::TextAlignment alignment)
    {
        auto label = kit::make<kit::Label>();
        label->setFont(kit::Font::systemFont(size));
        label->setTextColor(color);
        label->setTextAlignment(alignment);
        label->setBackgroundColor(kit::Color::clearColor());
        label->setUserInteractionEnabled(false);
        return label;
    }

} // namespace

DataPlanView::DataPlanView(double width)
    : Control(kit::Rect(0, 0, width, rowHeight))
{
    setBackgroundColor(kit::Color::whiteColor());
    mutableLayer().cornerRadius = 6;
    mutableLayer().borderWidth = 1;
    mutableLayer().borderColor = kit::Color::white(0.85, 1);

    _title = rowLabel(15, kit::Color::darkGrayColor(), kit::TextAlignment::Left);
    _title->setText(titleText);
    _title->setFrame(kit::Rect(inset, 0, width / 2, rowHeight));
    addSubview(_title);
    _value = rowLabel(15, kit::Color::grayColor(), kit::TextAlignment::Right);
    _value->setFrame(kit::Rect(width / 2, 0, width / 2 - inset - 12, rowHeight));
    addSubview(_value);
    auto chevron = rowLabel(15, kit::Color::lightGrayColor(), kit::TextAlignment::Right);
    chevron->setText("›");
    chevron->setFrame(kit::Rect(width - inset - 10, 0, 10, rowHeight));
    addSubview(chevron);

    _track = kit::make<kit::View>(kit::Rect(inset, rowHeight, width - 2 * inset, trackHeight));
    _track->setBackgroundColor(kit::Color::white(0.9, 1));
    _track->mutableLayer().cornerRadius = trackHeight / 2;
    _track->setClipsToBounds(true);
    _track->setUserInteractionEnabled(false);
    addSubview(_track);
    _fill = kit::make<kit::View>(kit::Rect(0, 0, 0, trackHeight));
    _track->addSubview(_fill);
    _usage = rowLabel(11, kit::Color::grayColor(), kit::TextAlignment::Left);
    _usage->setFrame(kit::Rect(inset, rowHeight + trackHeight + 2, width - 2 * inset, 16));
    addSubview(_usage);
}

kit::Color DataPlanView::fillColorFor(int percent)
{
    if (percent >= DataPlan::fullPercent)
        return kit::Color::rgb255(0xd9, 0x3a, 0x2b);
    if (percent >= DataPlan::warningPercent)
        return kit::Color::rgb255(0xef, 0x8a, 0x17);
    return kit::Color::rgb255(0x3d, 0xa3, 0x4f);
}

void DataPlanView::update(std::optional<std::uint64_t> limit, const std::optional<MonthFlowData>& month)
{
    _value->setText(limit ? DataPlan::amountText(*limit) : noPlanText);
    bool hasPlan = limit.has_value();
    _track->setHidden(!hasPlan);
    _usage->setHidden(!hasPlan);
    kit::Rect frame = this->frame();
    frame.size.height = heightFor(hasPlan);
    setFrame(frame);
    if (!hasPlan)
        return;
    std::uint64_t used = month ? DataPlan::cellularUse(*month) : 0;
    int percent = static_cast<int>(std::min<std::uint64_t>(used * 100 / *limit, 999));
    double fraction = std::min(1.0, static_cast<double>(used) / static_cast<double>(*limit));
    _fill->setFrame(kit::Rect(0, 0, _track->bounds().width() * fraction, trackHeight));
    _fill->setBackgroundColor(fillColorFor(percent));
    _usage->setText("本月蜂窝数据已用 " + DataPlan::amountText(used) + " / " + DataPlan::amountText(*limit) + " ("
        + std::to_string(percent) + "%)");
}

} // namespace veltrane
