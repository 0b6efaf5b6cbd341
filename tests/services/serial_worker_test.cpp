#include "services/serial_worker.h"

#include <gtest/gtest.h>

#include <vector>

namespace kassolto {
namespace {

TEST(SerialWorkerTest, RunsInOrderOnOneThreadAndStopsOnlyAfterWhatIsQueued) {
    struct Ran {
        int number;
        std::thread::id thread;
    };
    std::vector<Ran> ran;  // written by the worker only, read after stop or wait
    SerialWorker worker;
    for (int number = 1; number <= 3; ++number) {
        ASSERT_TRUE(worker.post([&ran, number] {
            ran.push_back({number, std::this_thread::get_id()});
        }));
    }
    worker.stop();
    ASSERT_EQ(ran.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)].number, i + 1);
    EXPECT_NE(ran[0].thread, std::this_thread::get_id());
    EXPECT_EQ(ran[1].thread, ran[0].thread);
    EXPECT_EQ(ran[2].thread, ran[0].thread);

    // A stopped worker starts again with the next task.
    ASSERT_TRUE(worker.post([&ran] { ran.push_back({4, std::this_thread::get_id()}); }));
    worker.wait();
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_NE(ran[3].thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace kassolto
