#include "foundation/locks.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Win32Signal, WaitResultsFollowTheEventState)
{
    win32_signal signal;
    EXPECT_FALSE(signal.isSet());
    EXPECT_EQ(signal.wait(0), 1);
    signal.set();
    EXPECT_EQ(signal.wait(-1), 0);
    EXPECT_EQ(signal.wait(0), 0); // manual reset: stays set
    EXPECT_EQ(signal.wait(0), 0);
    EXPECT_TRUE(signal.isSet());
    signal.reset();
    EXPECT_EQ(signal.wait(0), 1);
}

TEST(Win32Signal, WakesAWaiterOnAnotherThread)
{
    win32_signal signal;
    std::atomic<int> result{-2};
    std::thread waiter([&] { result = signal.wait(-1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    signal.set();
    waiter.join();
    EXPECT_EQ(result.load(), 0);
}

TEST(Win32Lock, OwnerMayEnterAgainAndOthersWait)
{
    win32_lock lock;
    lock.lock();
    lock.lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        life_lock hold(lock);
        entered = true;
    });
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load()); // still held once
    lock.unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(ReadWriteLock, WriterTimesOutWhileAReaderHolds)
{
    read_wirte_lock lock;
    ASSERT_EQ(lock.readLock(-1), 0);
    EXPECT_EQ(lock.writeLock(0), 1);
    lock.readUnlock();
    EXPECT_EQ(lock.writeLock(0), 0);
    EXPECT_EQ(lock.readLock(0), 1); // a writer holds it
    lock.writeUnlock();
    EXPECT_EQ(lock.readLock(0), 0);
    lock.readUnlock();
}

TEST(ReadWriteLock, ScopeHolderReleasesWhenLeftByAnException)
{
    read_wirte_lock lock;
    try {
        life_read_write_lock hold(lock, false, -1);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(lock.readLock(0), 0);
    lock.readUnlock();
}

TEST(ReadWriteLock, ScopeHolderThatTimedOutReleasesNothing)
{
    read_wirte_lock lock;
    ASSERT_EQ(lock.writeLock(-1), 0);
    { life_read_write_lock reader(lock, true, 0); }
    EXPECT_EQ(lock.readLock(0), 1); // the writer still holds it
    lock.writeUnlock();
}

TEST(ReadWriteLock, ReadersAndWritersNeverOverlapUnderStress)
{
    read_wirte_lock lock;
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<bool> violated{false};
    auto reader = [&] {
        for (int i = 0; i < 2000; ++i) {
            life_read_write_lock hold(lock, true, -1);
            ++readers;
            if (writers.load() != 0)
                violated = true;
            --readers;
        }
    };
    auto writer = [&] {
        for (int i = 0; i < 2000; ++i) {
            life_read_write_lock hold(lock, false, -1);
            if (writers.fetch_add(1) != 0 || readers.load() != 0)
                violated = true;
            std::this_thread::yield();
            --writers;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(reader);
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(writer);
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(violated.load());
}

} // namespace
