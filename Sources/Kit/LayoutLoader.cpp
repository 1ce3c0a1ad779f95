#include "Kit/LayoutLoader.h"

namespace veltrane::kit {

std::shared_ptr<View> LayoutLoader::load(const std::string&, ViewController*) { return nullptr; }

} // namespace veltrane::kit
