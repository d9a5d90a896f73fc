/*
 * Checks a shared decode-memory budget of 100. take refuses anything over the total, grants a zero
 * request even when all is held, and blocks another thread until give_back frees enough. The
 * budget is released in two halves of 50, so the thread asking for 60 stays blocked after the
 * first half and only runs after the second.
 */
#include "tiles/decode_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace mosavo {
namespace {

TEST(DecodeMemory, RefusesMoreThanTheTotalAndWaitsForWhatOthersHold) {
    DecodeMemory memory(100);
    EXPECT_FALSE(memory.take(101)) << "more than the total is never given";
    ASSERT_TRUE(memory.take(100));
    EXPECT_TRUE(memory.take(0)) << "a streaming decode needs nothing";

    std::atomic<bool> taken = false;
    std::thread other([&] {
        EXPECT_TRUE(memory.take(60));
        taken = true;
        memory.give_back(60);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken) << "waits while the whole total is held";
    memory.give_back(50);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken) << "waits until enough is free";
    memory.give_back(50);
    other.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(memory.take(100)) << "everything was given back";
}

}  // namespace
}  // namespace mosavo
