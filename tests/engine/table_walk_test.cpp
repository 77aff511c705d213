#include "engine/table_walk.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

TEST(TableWalk, EachHelperIsGivenAProcessorOfItsOwnBesideTheCallingThreads) {
    struct Case {
        std::vector<int> allowed;
        int here;
        unsigned index;
        int expected;
    };
    const Case cases[] = {
        {{0, 1}, 0, 1, 1},          // the one other processor
        {{0, 1}, 1, 1, 0},          //
        {{2, 5, 7}, 5, 1, 2},       // the calling thread's is skipped
        {{2, 5, 7}, 5, 2, 7},       //
        {{2, 5, 7}, 5, 3, -1},      // more helpers than processors
        {{4}, 4, 1, -1},            // one processor: nowhere else to go
        {{3, 4}, 9, 2, 4},          // the calling thread outside the set
        {{3, 4}, -1, 1, 3},         // its processor unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::helperProcessor(c.allowed, c.here, c.index), c.expected)
            << "helper " << c.index << " beside processor " << c.here;
}

TEST(TableWalk, AMovedHelperMayStillRunOnEveryProcessorAllowed) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::promise<void> done;
    std::thread helper([finished = done.get_future()]() mutable { finished.wait(); });
    engine::startElsewhere(helper, 1);
    cpu_set_t after;
    const int got = pthread_getaffinity_np(helper.native_handle(), sizeof after, &after);
    done.set_value();
    helper.join();
    ASSERT_EQ(got, 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

}  // namespace
