// Layout resources are property lists that describe a screen's views. A damaged resource must give
// no view or a partial one, never a crash, whatever its classes, frames, fonts or nesting.
#include "Kit/LayoutLoader.h"
#include "Kit/LayoutOwner.h"
#include "Platform/PlistValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Binds every outlet and action the resource names, so that those paths run too.
class EveryNameOwner final : public veltrane::kit::LayoutOwner {
public:
    void setOutlet(const std::string&, const std::shared_ptr<veltrane::kit::View>& view) override { _last = view; }
    std::function<void(veltrane::kit::Control&)> actionNamed(const std::string&) override
    {
        return [](veltrane::kit::Control&) {};
    }

private:
    std::shared_ptr<veltrane::kit::View> _last;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto root = veltrane::PlistValue::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root)
        return 0;
    EveryNameOwner owner;
    auto view = veltrane::kit::LayoutLoader::build(*root, &owner);
    if (view)
        view->layoutIfNeeded();
    return 0;
}
