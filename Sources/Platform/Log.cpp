#include "Platform/Log.h"

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>

namespace veltrane {

namespace {

struct Logging {
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> recent = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(512);
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::logger> logger;

    Logging()
    {
        recent->set_pattern("%v");
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        logger = std::make_shared<spdlog::logger>("veltrane", spdlog::sinks_init_list{console, recent});
        logger->set_level(spdlog::level::info);
    }
};

Logging& logging()
{
    static Logging* instance = new Logging();
    return *instance;
}

} // namespace

void Log::info(const std::string& line) { logging().logger->info(line); }
void Log::warning(const std::string& line) { logging().logger->warn(line); }
void Log::error(const std::string& line) { logging().logger->error(line); }

std::vector<std::string> Log::recentLines() { return logging().recent->last_formatted(); }

void Log::clearRecentLines()
{
    auto& instance = logging();
    auto fresh = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(512);
    fresh->set_pattern("%v");
    auto& sinks = instance.logger->sinks();
    for (auto& sink : sinks)
        if (sink == instance.recent)
            sink = fresh;
    instance.recent = fresh;
}

void Log::setConsoleLevelWarning() { logging().console->set_level(spdlog::level::warn); }

} // namespace veltrane
