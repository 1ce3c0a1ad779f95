#pragma once

#include "DevServer/ServerStore.h"

#include <string>

namespace veltrane::devserver {

// Fills a fresh database with demo data that makes the client look alive: news with pictures,
// a catalogue, notifications with a survey, a 6000-person directory and activation codes.
class DemoSeeder {
public:
    // The well-known activation code a newcomer can type (20 characters).
    static constexpr const char* demoActivationCode = "DEMO0000000000000001";
    static constexpr const char* demoSurveyId = "3f6c2a9e-5d41-4b7a-9c0e-2a1d7b8e4f60";
    static constexpr int directorySize = 6000;

    // Seeds once; later starts find the database seeded and leave it alone.
    static void seedIfNeeded(ServerStore& store);

private:
    static void seedCodes(ServerStore& store);
    static void seedNews(ServerStore& store);
    static void seedApplications(ServerStore& store);
    static void seedNotifications(ServerStore& store);
    static void seedDirectory(ServerStore& store);
    static void seedPictures(ServerStore& store);
};

} // namespace veltrane::devserver
