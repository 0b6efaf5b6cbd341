#include "widgets/background_work.h"

#include <QCoreApplication>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <vector>

namespace kassolto {

namespace {

// The one thread that drops what releaseLater is handed, in the order it was handed.
class Releaser {
  public:
    static Releaser& instance() {
        static Releaser releaser;
        return releaser;
    }
    ~Releaser() { stop(); }

    void hand(std::shared_ptr<const void> data) {
        std::unique_lock lock(m_mutex);
        // Dropped here then, as the parameter goes, after the lock.
        if (!QCoreApplication::instance() || m_stopping) return;
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { drop(); });
            } catch (const std::system_error&) {
                return;
            }
            qAddPostRoutine([] { instance().stop(); });
        }
        m_queue.push_back(std::move(data));
        m_changed.notify_all();
    }

    void wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_dropping; });
    }

    void stop() {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable()) return;
        m_stopping = true;
        m_changed.notify_all();
        std::thread thread = std::move(m_thread);
        lock.unlock();
        thread.join();  // what is still queued is dropped first
        lock.lock();
        m_stopping = false;
    }

  private:
    void drop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            std::vector<std::shared_ptr<const void>> batch;
            batch.swap(m_queue);
            m_dropping = true;
            lock.unlock();
            batch.clear();
            lock.lock();
            m_dropping = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<const void>> m_queue;
    bool m_dropping = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace

BackgroundWork::BackgroundWork(QObject* owner) : m_owner(owner) {}

BackgroundWork::~BackgroundWork() {
    // A run still going may read through its owner's storage; its outcome is dropped.
    for (auto& [id, thread] : m_threads) {
        if (thread.joinable()) thread.join();
    }
}

void BackgroundWork::run(std::function<void()> work, std::function<void()> done,
                         std::function<void()> orphaned) {
    const quint64 id = m_runsStarted + 1;
    QPointer<QObject> owner = m_owner;
    std::weak_ptr<char> alive = m_alive;
    std::thread thread([this, id, owner, alive, work = std::move(work), done = std::move(done),
                        orphaned = std::move(orphaned)] {
        work();
        // Posted to the application, not the owner, so orphaned still runs once it is gone.
        QMetaObject::invokeMethod(
            qApp,
            [this, id, owner, alive, done, orphaned] {
                if (!owner || alive.expired()) {
                    if (orphaned) orphaned();
                    return;
                }
                finish(id);
                if (done) done();
            },
            Qt::QueuedConnection);
    });
    m_runsStarted = id;
    m_threads.emplace(id, std::move(thread));
}

void BackgroundWork::releaseLater(std::shared_ptr<const void> data) {
    if (!data) return;
    Releaser::instance().hand(std::move(data));
}

void BackgroundWork::waitForReleases() { Releaser::instance().wait(); }

void BackgroundWork::finish(quint64 run) {
    if (auto it = m_threads.find(run); it != m_threads.end()) {
        // The thread's last act was posting its outcome; it is ending now.
        if (it->second.joinable()) it->second.join();
        m_threads.erase(it);
    }
}

}  // namespace kassolto
