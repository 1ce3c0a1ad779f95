#pragma once

#include "Kit/TableViewCell.h"

namespace veltrane {

// A row of the notification list: title, "发布者：… 时间：…", the read mark and a separator line
// drawn by the row itself (the table draws none).
class NotificationCell : public kit::TableViewCell {
public:
    explicit NotificationCell(std::string reuseIdentifier);
    const char* className() const override { return "NotificationCell"; }

    // Only the first call has an effect.
    void setSeperatorLineImage(const kit::Image& image);
    const std::shared_ptr<kit::ImageView>& seperatorLine() const { return _seperatorLine; }

    void layoutSubviews() override;

private:
    std::shared_ptr<kit::ImageView> _seperatorLine;
};

} // namespace veltrane
