#pragma once

#include "Apps/Screens/AppItemCell.h"

namespace veltrane {

// A category row: the icon of the category's first application and the category's title, centred
// vertically; no second line.
class AppCatalogItemCell : public AppItemCell {
public:
    explicit AppCatalogItemCell(std::string reuseIdentifier);
    const char* className() const override { return "AppCatalogItemCell"; }

    void layoutSubviews() override;
};

} // namespace veltrane
