#include "Render/InstanceChannel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

namespace veltrane {
namespace {

    using render::InstanceChannel;

    class InstanceChannelTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            char pattern[] = "/tmp/veltrane-channel-XXXXXX";
            _home = mkdtemp(pattern);
            _socket = InstanceChannel::socketPathInHome(_home);
        }
        void TearDown() override { std::filesystem::remove_all(_home); }

        // Hands `address` over from another thread while this one serves the channel.
        bool handOverWhileServing(
            InstanceChannel& channel, const std::string& address, std::vector<std::string>& received)
        {
            auto sent = std::async(std::launch::async, [&] { return InstanceChannel::handOver(_socket, address); });
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10); // safety bound only
            while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready
                && std::chrono::steady_clock::now() < deadline) {
                for (auto& line : channel.receive())
                    received.push_back(line);
            }
            for (auto& line : channel.receive())
                received.push_back(line);
            return sent.get();
        }

        std::filesystem::path _home;
        std::filesystem::path _socket;
    };

    TEST_F(InstanceChannelTest, AddressesReachTheListenerAndTheSocketIsOwnerOnly)
    {
        InstanceChannel channel;
        ASSERT_TRUE(channel.listen(_socket));
        struct stat info { };
        ASSERT_EQ(stat(_socket.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0077, 0u);
        std::vector<std::string> received;
        EXPECT_TRUE(handOverWhileServing(channel, "zefa://10.1.2.3:80?code=5", received));
        EXPECT_EQ(received, std::vector<std::string> { "zefa://10.1.2.3:80?code=5" });
        // A line break inside an address is refused before anything is sent.
        EXPECT_FALSE(InstanceChannel::handOver(_socket, "zefa://a\nzefa://b"));
    }

    TEST_F(InstanceChannelTest, OneListenerPerHomeAndStaleSocketsAreReplaced)
    {
        EXPECT_FALSE(InstanceChannel::handOver(_socket, "zefa://x")); // nobody listens
        {
            InstanceChannel first;
            ASSERT_TRUE(first.listen(_socket));
            InstanceChannel second;
            EXPECT_FALSE(second.listen(_socket)); // the first is alive
        }
        EXPECT_FALSE(std::filesystem::exists(_socket)); // removed on the way out
        // A file left behind by a crashed instance does not block the next one.
        std::ofstream(_socket) << "stale";
        InstanceChannel next;
        EXPECT_TRUE(next.listen(_socket));
    }

} // namespace
} // namespace veltrane
