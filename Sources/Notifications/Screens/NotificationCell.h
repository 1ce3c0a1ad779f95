#pragma once

#include "Widgets/SeparatorLineCell.h"

namespace veltrane {

// A row of the notification list: title, "发布者：… 时间：…", the read mark and a separator line
// drawn by the row itself (the table draws none).
class NotificationCell : public SeparatorLineCell {
public:
    explicit NotificationCell(std::string reuseIdentifier);
    const char* className() const override { return "NotificationCell"; }
};

} // namespace veltrane
