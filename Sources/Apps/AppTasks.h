#pragma once

namespace veltrane {

// The application catalogue's task type: the catalogue, kept as the loader's appsDictionary and
// as the offline cache it takes up again at launch.
class AppTasks {
public:
    static void install();
};

} // namespace veltrane
