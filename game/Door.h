// The one door to the class folder. Whatever reads or writes the folder (a share that may
// be slow, or gone for a while) is a job given to the door: the door runs its jobs one at
// a time, in the order they were given, on a thread of its own, and hands each answer to
// the thread that built it (the window's) through that thread's event loop. So the
// window's thread never waits on the share, and two jobs never meet on a file.
//
// A door Mode::Inline runs each job at once on the caller's thread and answers at once:
// the PC's own files are used that way, as are the programs without a window (the tests,
// the class player).
#pragma once

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace Numerella {

class Door {
  public:
    enum class Mode { Inline, Worker };
    explicit Door(Mode mode);
    // The jobs given finish first; the answers not handed yet are dropped.
    ~Door();
    Door(const Door&) = delete;
    Door& operator=(const Door&) = delete;

    // Whether the jobs run on the door's own thread.
    bool OnWorker() const { return pool_ != nullptr; }
    // Runs work at the door, after every job given before it.
    void Enqueue(std::function<void()> work);
    // Runs work at the door, then answer(its result) on the thread that built the door.
    template <class R>
    void Ask(std::function<R()> work, std::function<void(R)> answer) {
        Enqueue([this, work = std::move(work), answer = std::move(answer)] {
            Answer([result = work(), answer] { answer(result); });
        });
    }
    // Waits until every job given so far has run, then hands their answers: at the end of
    // a run, and for the tests. Called on the thread that built the door.
    void Finish();

  private:
    // Runs answer on the thread that built the door (at once for a door Mode::Inline).
    void Answer(std::function<void()> answer);

    std::atomic<int> pending_{0};     // jobs given and answers posted, not yet done
    std::unique_ptr<QObject> owner_;  // lives on the thread that built the door
    std::unique_ptr<QThreadPool> pool_;
};

}  // namespace Numerella
