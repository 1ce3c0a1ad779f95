#pragma once

namespace veltrane {

// Shows the data plan's alerts ("流量提醒") over whatever screen is up, for the life of the process.
// The traffic tab installs it when it is made, before the start-up pass can end.
class DataPlanAlert {
public:
    static void install();

    static constexpr const char* titleText = "流量提醒";
    static constexpr const char* buttonTitle = "知道了";
};

} // namespace veltrane
