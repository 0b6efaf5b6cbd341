#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kassolto {

// One lasting thread that runs the tasks it is handed, one after another, in order; what a
// task holds is dropped on that thread too. The thread starts with the first task and is
// joined when the application goes (at exit without one), after what is queued has run.
class SerialWorker {
  public:
    SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;
    ~SerialWorker();

    // False when no thread takes it (none starts, or it is being joined): the caller then runs
    // or drops it itself.
    bool post(std::function<void()> task);
    // Returns once every task posted before has run.
    void wait();
    void stop();

  private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace kassolto
