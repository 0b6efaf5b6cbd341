#include "widgets/background_work.h"

#include <QCoreApplication>

#include "services/serial_worker.h"

namespace kassolto {

namespace {

// The one thread that drops what releaseLater is handed, in the order it was handed.
SerialWorker& releaser() {
    static SerialWorker worker;
    return worker;
}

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
    // Without an application there is no window to keep responsive.
    if (!QCoreApplication::instance()) return;
    // Not taken, it is dropped here as the task goes.
    releaser().post([data = std::move(data)]() mutable { data.reset(); });
}

void BackgroundWork::waitForReleases() { releaser().wait(); }

void BackgroundWork::finish(quint64 run) {
    if (auto it = m_threads.find(run); it != m_threads.end()) {
        // The thread's last act was posting its outcome; it is ending now.
        if (it->second.joinable()) it->second.join();
        m_threads.erase(it);
    }
}

}  // namespace kassolto
