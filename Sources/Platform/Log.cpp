/*
 * Sends each line through one spdlog logger to two sinks, a coloured stderr console and a bounded
 * in-memory list. The console's level can be changed on its own, so quieting it leaves the recent
 * lines complete. Everything is built on the first call that needs it.
 */
#include "Platform/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>

namespace veltrane {

namespace {

    // The last lines logged, for tests; clearing takes the sink's own lock, so it is safe while others log.
    class RecentLinesSink final : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<std::string> lines()
        {
            std::lock_guard guard(mutex_);
            return { _lines.begin(), _lines.end() };
        }
        void clear()
        {
            std::lock_guard guard(mutex_);
            _lines.clear();
        }

    protected:
        // The base class already holds mutex_ when it calls this, so locking it again here would
        // deadlock. The payload is the bare message, without the console's time and level. Once
        // 512 lines are held, the next one pushes out the oldest.
        void sink_it_(const spdlog::details::log_msg& message) override
        {
            _lines.emplace_back(message.payload.data(), message.payload.size());
            if (_lines.size() > capacity)
                _lines.pop_front();
        }
        void flush_() override { }

    private:
        static constexpr std::size_t capacity = 512;
        std::deque<std::string> _lines;
    };

    struct Logging {
        std::shared_ptr<RecentLinesSink> recent = std::make_shared<RecentLinesSink>();
        std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console
            = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        std::shared_ptr<spdlog::logger> logger;

        // The sinks are member initialisers, so both exist before the logger takes them. Its info
        // level drops anything lower before either sink sees it.
        Logging()
        {
            console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
            logger = std::make_shared<spdlog::logger>("veltrane", spdlog::sinks_init_list { console, recent });
            logger->set_level(spdlog::level::info);
        }
    };

    Logging& logging()
    {
        // Never deleted, so code that runs during static destruction can still log.
        static Logging* instance = new Logging();
        return *instance;
    }

} // namespace

void Log::info(const std::string& line)
{
    logging().logger->info(line);
}
void Log::warning(const std::string& line)
{
    logging().logger->warn(line);
}
void Log::error(const std::string& line)
{
    logging().logger->error(line);
}

// The recent lines get the warning either way. With the console at error or off, the direct print
// takes its place, so stderr shows the text once.
void Log::notice(const std::string& line)
{
    auto& current = logging();
    current.logger->warn(line);
    if (!current.console->should_log(spdlog::level::warn))
        std::fprintf(stderr, "note: %s\n", line.c_str());
}

std::vector<std::string> Log::recentLines()
{
    return logging().recent->lines();
}

void Log::clearRecentLines()
{
    logging().recent->clear();
}

void Log::setConsoleShown(bool shown)
{
    auto level = shown ? spdlog::level::info : spdlog::level::off;
    // A non-empty VELTRANE_LOG overrides the argument. The parser returns off for unknown names,
    // hence the second test: "1" parses as off but is not "off", so it becomes info.
    if (const char* named = std::getenv("VELTRANE_LOG"); named && *named) {
        level = spdlog::level::from_str(named);
        // A name spdlog does not know (VELTRANE_LOG=1) still asks for the log.
        if (level == spdlog::level::off && std::string_view(named) != "off")
            level = spdlog::level::info;
    }
    logging().console->set_level(level);
}

} // namespace veltrane
