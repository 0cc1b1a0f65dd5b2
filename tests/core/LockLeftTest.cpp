// A lock left behind by a copy of the program that was killed is taken over soon, whatever
// step the kill cut: an empty lock (killed between its creation and the writing of its
// owner, as an older version made them), a half-written one, a whole one of a dead process;
// and again after a second kill. A lock this version makes is never seen empty or half
// written by another copy. The kills are real: a child process ends itself with SIGKILL.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "store/FileLock.h"

namespace {

using namespace Numerella;
using Clock = std::chrono::steady_clock;

enum class Left { Empty, HalfWritten, WholeOfADeadCopy };

struct LeftCase {
    const char* name;
    Left left;
};

// A case reads by its name in the test names and in failures.
void PrintTo(const LeftCase& c, std::ostream* os) {
    *os << c.name;
}

// A child that makes the lock the way `left` says and is killed there.
void KilledHolding(const std::string& path, Left left) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (left == Left::WholeOfADeadCopy) {
            FileLock lock(path);
            if (lock.Take(0, {}) == FileLock::Outcome::Taken) {
                ::raise(SIGKILL);
            }
            ::_exit(1);
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0 && left == Left::HalfWritten) {
            const std::string half = FileLock::Contents().substr(0, 9);
            (void)!::write(fd, half.data(), half.size());
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class LockLeft : public ::testing::TestWithParam<LeftCase> {
  protected:
    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/Progressi-Anna.tsv.lock";
};

TEST_P(LockLeft, IsTakenOverWithinTheShortGraceAndAgainAfterASecondKill) {
    ASSERT_TRUE(dir.isValid());
    for (int kill = 1; kill <= 2; ++kill) {
        KilledHolding(path, GetParam().left);
        ASSERT_TRUE(std::ifstream(path).good()) << "no lock left at kill " << kill;
        const auto start = Clock::now();
        {
            FileLock lock(path);
            EXPECT_EQ(lock.Take(FileLock::kHalfWrittenMs + 1'500, {}), FileLock::Outcome::Taken)
                << "kill " << kill;
            const auto waited = Clock::now() - start;
            // Never the 30 s of a lock whose holder cannot be told.
            EXPECT_LT(waited, std::chrono::milliseconds(FileLock::kHalfWrittenMs + 1'000));
            std::ifstream in(path, std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
            EXPECT_EQ(text, FileLock::Contents());  // the older versions' format
        }
        EXPECT_FALSE(std::ifstream(path).good());  // given back
    }
}

INSTANTIATE_TEST_SUITE_P(ByAKilledCopy, LockLeft,
                         ::testing::Values(LeftCase{"Empty", Left::Empty},
                                           LeftCase{"HalfWritten", Left::HalfWritten},
                                           LeftCase{"WholeOfADeadCopy", Left::WholeOfADeadCopy}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(LockMadeWhole, AnotherCopyNeverSeesTheLockEmptyOrHalfWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/Numerella.HoF.lock";
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    std::thread taker([&] {
        while (!stop) {
            FileLock lock(path);
            if (lock.Take(0, {}) == FileLock::Outcome::Taken) {
                ++taken;
            }
        }
    });
    int seen = 0, partial = 0;
    for (const auto end = Clock::now() + std::chrono::milliseconds(400); Clock::now() < end;) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            continue;
        }
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        ++seen;
        if (got != static_cast<ssize_t>(FileLock::Contents().size())) {
            ++partial;
        }
    }
    stop = true;
    taker.join();
    EXPECT_GT(taken.load(), 10);
    EXPECT_GT(seen, 10);
    EXPECT_EQ(partial, 0);
}

}  // namespace
