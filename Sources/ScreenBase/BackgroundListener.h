#pragma once

namespace veltrane {

// A screen that wants to hear the application entering the background. The shell passes the call
// to the selected stack's first controller when that controller is one of these (the APN home).
class BackgroundListener {
public:
    virtual ~BackgroundListener() = default;
    virtual void applicationDidEnterBackground() = 0;
};

} // namespace veltrane
