#include "Widgets/ViewClearing.h"

namespace veltrane {

void removeSubviews(kit::View& view)
{
    // Work on a copy: each removal edits the list being walked.
    auto children = view.subviews();
    for (auto& child : children)
        child->removeFromSuperview();
}

} // namespace veltrane
