/*
 * Checks on real threads when BackgroundWork hands back outcomes, drops them, or frees data. Reads
 * are held at promise gates, so the tests and not the scheduler decide which one finishes first.
 * Callbacks arrive through the event loop of the test's thread, which is why the tests wait with
 * qWaitFor() instead of blocking. Counters and flags in the test record which callbacks ran.
 */
#include "widgets/background_work.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kassolto {
namespace {

// An owner as the screens have it: the work is a member and goes with it.
struct Owner : QObject {
    // As a member it is destroyed before the QObject base whose pointer it was given.
    BackgroundWork work{this};
};

// Each load reads until its gate opens, so a test decides the order they finish in.
class BackgroundWorkTest : public ::testing::Test {
  protected:
    // Numbers start at 1 and must be started in order, because finishLoad() finds the gate by
    // position: load 3 waits at index 2.
    void startLoad(int number) {
        auto gate = std::make_shared<std::promise<void>>();
        m_gates.push_back(gate);
        // A shared_future can be copied, so the lambda that captures it stays copyable; a plain
        // future would make it move-only.
        std::shared_future<void> opened = gate->get_future().share();
        m_owner->work.load<int>(
            [opened, number] {
                opened.wait();
                return number;
            },
            [this](int result) { m_applied.push_back(result); },
            [this](std::exception_ptr) { ++m_failures; });
    }
    // Opens one load's gate and waits until its outcome came back.
    void finishLoad(int number) {
        // Read before the gate opens, so the wait compares with a count that still includes this
        // load.
        const int runningBefore = m_owner->work.running();
        m_gates.at(number - 1)->set_value();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_owner->work.running() < runningBefore; }));
    }

    std::unique_ptr<Owner> m_owner = std::make_unique<Owner>();
    std::vector<std::shared_ptr<std::promise<void>>> m_gates;
    std::vector<int> m_applied;
    int m_failures = 0;
};

TEST_F(BackgroundWorkTest, OnlyTheNewestStartedLoadIsApplied) {
    struct Case {
        const char* name;
        int loads;
        std::vector<int> finishOrder;
    };
    const Case cases[] = {
        {"one load", 1, {1}},
        {"the newest finishes last", 2, {1, 2}},
        {"an older one finishes after the newest", 2, {2, 1}},
        {"the newest finishes between older ones", 3, {1, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // loadsStarted() is compared with the case's own number of loads, so each case needs an
        // owner that has started nothing yet.
        m_owner = std::make_unique<Owner>();
        m_gates.clear();
        m_applied.clear();
        for (int number = 1; number <= c.loads; ++number) startLoad(number);
        for (int number : c.finishOrder) finishLoad(number);
        // All loads start before the first one finishes, so in the order 1, 3, 2 load 1 is already
        // outdated when it returns. Only 3 is applied, and 2 is dropped after it.
        EXPECT_EQ(m_applied, std::vector<int>{c.loads});
        EXPECT_EQ(m_failures, 0);
        EXPECT_EQ(m_owner->work.loadsStarted(), static_cast<quint64>(c.loads));
        EXPECT_EQ(m_owner->work.running(), 0);
    }
}

TEST_F(BackgroundWorkTest, WhatTheReadThrowsReachesTheFailureAndNotTheResult) {
    std::exception_ptr failure;
    m_owner->work.load<int>([]() -> int { throw std::runtime_error("Datei gesperrt"); },
                            [this](int result) { m_applied.push_back(result); },
                            [&failure](std::exception_ptr error) { failure = error; });
    // The exception_ptr keeps the exception alive after its thread has moved on, so its type and
    // text can be checked here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure != nullptr; }));
    EXPECT_TRUE(m_applied.empty());
    try {
        std::rethrow_exception(failure);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Datei gesperrt");
    }
    // A failure of an older load is dropped like its result.
    bool olderFailed = false;
    Owner owner;
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    owner.work.load<int>(
        [opened]() -> int {
            // Held back until the newer load has been applied, so this failure is certain to come
            // from an outdated load.
            opened.wait();
            throw std::runtime_error("alt");
        },
        [](int) {}, [&olderFailed](std::exception_ptr) { olderFailed = true; });
    int newest = 0;
    owner.work.load<int>([] { return 7; }, [&newest](int result) { newest = result; },
                         [](std::exception_ptr) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest == 7; }));
    gate->set_value();
    // With nothing running any more, an unset flag means the failure was dropped and not that it
    // is still on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.work.running() == 0; }));
    EXPECT_FALSE(olderFailed);
}

TEST_F(BackgroundWorkTest, NothingIsAppliedOnceTheOwnerIsGoneButOrphanedWorkHears) {
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    bool applied = false;
    bool done = false;
    bool orphaned = false;
    m_owner->work.load<int>(
        [opened] {
            opened.wait();
            return 1;
        },
        [&applied](int) { applied = true; }, [&applied](std::exception_ptr) { applied = true; });
    m_owner->work.run([opened] { opened.wait(); }, [&done] { done = true; },
                      [&orphaned] { orphaned = true; });
    // The gate has to open before the owner goes: its destruction joins the threads, and they
    // would wait at a closed gate forever.
    gate->set_value();
    // Going joins both threads, so their outcomes are posted but not yet delivered.
    m_owner.reset();
    // Pending events are delivered before the flags are checked, so a flag that is still false was
    // not merely read too early.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return orphaned; }));
    EXPECT_FALSE(applied);
    EXPECT_FALSE(done);
}

TEST_F(BackgroundWorkTest, ARunsDoneComesOnTheUiThreadAfterItsWork) {
    const auto uiThread = std::this_thread::get_id();
    std::thread::id workThread;
    std::thread::id doneThread;
    bool workFinished = false;
    bool finishedBeforeDone = false;
    m_owner->work.run(
        [&] {
            workThread = std::this_thread::get_id();
            workFinished = true;
        },
        [&] {
            doneThread = std::this_thread::get_id();
            // Noted inside the callback, because a look after the wait could not tell which of the
            // two came first.
            finishedBeforeDone = workFinished;
        });
    // A default-constructed id stands for no thread, so it changes as soon as the callback has
    // run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return doneThread != std::thread::id(); }));
    EXPECT_NE(workThread, uiThread);
    EXPECT_EQ(doneThread, uiThread);
    EXPECT_TRUE(finishedBeforeDone);
    EXPECT_EQ(m_owner->work.running(), 0);
}

// Handed data is freed off the caller's thread, in the order it was handed, and only once
// nobody else shares it; a share kept elsewhere frees it where it goes last.
TEST(BackgroundWorkReleaseTest, FreesElsewhereInOrderOnlyWhatNobodyElseHolds) {
    struct Freed {
        int number;
        std::thread::id thread;
    };
    std::vector<Freed> freed;
    // Stays an aggregate despite its destructor. Creating it through make_shared with plain
    // arguments relies on C++20, which allows aggregates to be initialised with parentheses.
    struct Tracked {
        int number;
        std::vector<Freed>* freed;
        ~Tracked() { freed->push_back({number, std::this_thread::get_id()}); }
    };
    const auto uiThread = std::this_thread::get_id();
    auto kept = std::make_shared<const Tracked>(2, &freed);
    BackgroundWork::releaseLater(std::make_shared<const Tracked>(1, &freed));
    // Hands over a copy of the pointer, so number 2 outlives the release and is missing from the
    // first two entries.
    BackgroundWork::releaseLater(kept);
    BackgroundWork::releaseLater(std::make_shared<const Tracked>(3, &freed));
    BackgroundWork::releaseLater(nullptr);
    // The destructors append to the vector from another thread without a lock, so it may be read
    // only after this wait.
    BackgroundWork::waitForReleases();
    ASSERT_EQ(freed.size(), 2u);
    EXPECT_EQ(freed[0].number, 1);
    EXPECT_EQ(freed[1].number, 3);
    for (const Freed& f : freed) EXPECT_NE(f.thread, uiThread);
    EXPECT_EQ(kept->number, 2);
    // Drops the last share, so the destructor runs right here and adds number 2 as the third
    // entry, on this thread.
    kept.reset();
    ASSERT_EQ(freed.size(), 3u);
    EXPECT_EQ(freed[2].thread, uiThread);
}

}  // namespace
}  // namespace kassolto
