#include "Render/Painters.h"

#include "Kit/Button.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationBar.h"
#include "Kit/ScrollView.h"
#include "Render/ButtonPainter.h"
#include "Render/ImageViewPainter.h"
#include "Render/LabelPainter.h"
#include "Render/NavigationBarPainter.h"
#include "Render/PainterRegistry.h"
#include "Render/ScrollViewPainter.h"

#include <memory>

namespace veltrane::render {

void Painters::registerAll(PainterRegistry& registry)
{
    registry.add<kit::NavigationBar>(std::make_shared<NavigationBarPainter>());
    registry.add<kit::Button>(std::make_shared<ButtonPainter>());
    registry.add<kit::Label>(std::make_shared<LabelPainter>());
    registry.add<kit::ImageView>(std::make_shared<ImageViewPainter>());
    registry.add<kit::ScrollView>(std::make_shared<ScrollViewPainter>());
}

} // namespace veltrane::render
