/*
 * Queues tasks and runs them on one background thread. post starts the thread when none is there
 * and appends under m_mutex; work takes a task out, releases the lock while it runs and then
 * signals wait. stop lets the queue drain and joins, after which a later post can start a new
 * thread.
 */
#include "services/serial_worker.h"

#include <QCoreApplication>
#include <algorithm>
#include <system_error>
#include <vector>

namespace kassolto {

namespace {

// The workers with a thread, stopped together as the application goes.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<SerialWorker*>& registry() {
    static std::vector<SerialWorker*> workers;
    return workers;
}

void stopAll() {
    std::vector<SerialWorker*> workers;
    {
        std::lock_guard lock(registryMutex());
        workers.swap(registry());
    }
    // Runs after the registry lock is released: post takes m_mutex before the registry mutex and
    // stop takes m_mutex, so holding the registry here could deadlock.
    for (SerialWorker* worker : workers) worker->stop();
}

}  // namespace

SerialWorker::SerialWorker() {
    // Made first, so they outlast a worker that is a static itself.
    registryMutex();
    registry();
}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(registryMutex());
        auto& workers = registry();
        workers.erase(std::remove(workers.begin(), workers.end(), this), workers.end());
    }
    stop();
}

bool SerialWorker::post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            return false;
        }
        if (QCoreApplication::instance()) {
            std::lock_guard registered(registryMutex());
            if (registry().empty()) qAddPostRoutine(stopAll);
            registry().push_back(this);
        }
    }
    m_queue.push_back(std::move(task));
    m_changed.notify_all();
    return true;
}

// Called from inside a task it would not return, as m_running stays set until that task ends.
void SerialWorker::wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_running; });
}

void SerialWorker::stop() {
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable()) return;
    m_stopping = true;
    m_changed.notify_all();
    // Moved out under the lock, so a second stop finds nothing to join, while m_stopping makes
    // post refuse.
    std::thread thread = std::move(m_thread);
    lock.unlock();
    thread.join();  // what is queued runs first
    lock.lock();
    m_stopping = false;
}

void SerialWorker::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // Waking with an empty queue means stopping; tasks still queued are run before the thread
        // ends.
        if (m_queue.empty()) return;
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        m_running = true;
        lock.unlock();
        task();
        task = nullptr;  // what it holds goes here too
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

}  // namespace kassolto
