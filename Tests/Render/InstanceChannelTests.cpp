/*
 * Exercises the Unix-socket channel through which one program instance hands an address to another
 * that is already listening. The fixture makes a fresh temporary directory for each test and
 * derives the socket path from it, so tests cannot meet each other's listeners. Hand-overs to a
 * live listener run on a second thread, while the test thread polls receive() and collects the
 * lines that arrive.
 */
#include "Render/InstanceChannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

namespace veltrane {
namespace {

    using render::InstanceChannel;

    class InstanceChannelTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // mkdtemp replaces the X characters in place, so the template has to be a writable
            // array. Assigning the result to the path member copies it before the array goes out
            // of scope.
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
            // One more poll after the sender has finished picks up a line that arrived after the
            // last pass of the loop.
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
        // The mask keeps the group and other permission bits: mode 0600 gives 0, while 0755 would
        // give 0055.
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

    TEST_F(InstanceChannelTest, ASenderThatTricklesItsBytesHoldsUpNobodyAndIsCutAtTheDeadline)
    {
        InstanceChannel channel;
        ASSERT_TRUE(channel.listen(_socket));
        // One byte at a time, never a line break, for far longer than the channel waits.
        auto trickled = std::async(std::launch::async, [&] {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // The struct starts zeroed and at most size - 1 bytes are copied, so the path stays
            // null-terminated.
            std::strncpy(address.sun_path, _socket.c_str(), sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                return false;
            bool cut = false;
            for (int sent = 0; sent < 200 && !cut; ++sent) {
                // MSG_NOSIGNAL makes a send to a closed peer return an error; without it, SIGPIPE
                // would kill the test process. 200 sends 50 ms apart allow about 10 seconds for
                // the cut to show.
                cut = ::send(fd, "z", 1, MSG_NOSIGNAL) != 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ::close(fd);
            return cut;
        });
        std::vector<std::string> received;
        EXPECT_TRUE(handOverWhileServing(channel, "zefa://10.1.2.3:80?code=7", received));
        EXPECT_EQ(received, std::vector<std::string> { "zefa://10.1.2.3:80?code=7" });
        EXPECT_TRUE(trickled.get()) << "the channel kept reading a sender that never finished";
        // The trickled bytes never formed a line, so they must not surface as an address.
        EXPECT_TRUE(channel.receive().empty());
    }

} // namespace
} // namespace veltrane
