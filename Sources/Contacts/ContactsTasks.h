#pragma once

namespace veltrane {

// The contact engine's task types (backup, restore, count) on its shared instance, which the
// shared loader makes when it is made.
class ContactsTasks {
public:
    static void install();
};

} // namespace veltrane
