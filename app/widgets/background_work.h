#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace kassolto {

// Work a screen runs off the UI thread. Each run has a thread of its own; its outcome comes back
// on the UI thread only while the owner exists. Of the loads, only the newest started one is
// applied: an older one finishing later is dropped. The threads are joined when this goes, so it
// is a member of its owner and outlives nothing the work reads.
class BackgroundWork {
  public:
    explicit BackgroundWork(QObject* owner);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // work on its own thread, then done on the UI thread while the owner exists, or orphaned
    // (also on the UI thread) once it is gone. Throws when no thread starts.
    void run(std::function<void()> work, std::function<void()> done,
             std::function<void()> orphaned = {});

    // read on its own thread; its result goes to apply, what it throws to failed (so does a
    // thread that does not start), both on the UI thread and only for the newest load.
    template <class Result>
    void load(std::function<Result()> read, std::function<void(Result)> apply,
              std::function<void(std::exception_ptr)> failed);

    // Drops data on a thread of its own, so freeing a large load (about 20 ms for 100,000
    // bookings) does not stall the UI thread. Whatever else still shares it keeps it. Without an
    // application, or without a thread, it is dropped at once; the thread is joined as the
    // application goes.
    static void releaseLater(std::shared_ptr<const void> data);
    // Returns once everything handed to releaseLater before is dropped.
    static void waitForReleases();

    quint64 loadsStarted() const { return m_loadsStarted; }
    // Runs whose outcome has not come back yet.
    int running() const { return static_cast<int>(m_threads.size()); }

  private:
    void finish(quint64 run);

    QPointer<QObject> m_owner;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    quint64 m_runsStarted = 0;
    quint64 m_loadsStarted = 0;
    std::map<quint64, std::thread> m_threads;
};

template <class Result>
void BackgroundWork::load(std::function<Result()> read, std::function<void(Result)> apply,
                          std::function<void(std::exception_ptr)> failed) {
    const quint64 id = ++m_loadsStarted;
    auto result = std::make_shared<std::optional<Result>>();
    auto failure = std::make_shared<std::exception_ptr>();
    // Only called while the owner, and so this, exists.
    auto deliver = [this, id, result, failure, apply = std::move(apply),
                    failed = std::move(failed)] {
        if (id != m_loadsStarted) return;  // a newer load is on its way
        if (*failure) {
            failed(*failure);
        } else {
            apply(std::move(**result));
        }
    };
    try {
        run(
            [read = std::move(read), result, failure] {
                try {
                    result->emplace(read());
                } catch (...) {
                    *failure = std::current_exception();
                }
            },
            deliver);
    } catch (...) {
        // No thread to read with: reported like a failed read.
        *failure = std::current_exception();
        QMetaObject::invokeMethod(m_owner.data(), deliver, Qt::QueuedConnection);
    }
}

}  // namespace kassolto
