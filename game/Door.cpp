#include "Door.h"

#include <QCoreApplication>

namespace Numerella {

// One thread that never expires: the jobs run in the order given (the pool takes them
// first in, first out), and the thread is not made again for each burst of answers.
Door::Door(Mode mode) : owner_(std::make_unique<QObject>()) {
    if (mode == Mode::Worker) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(1);
        pool_->setExpiryTimeout(-1);
    }
}

Door::~Door() {
    if (pool_) {
        pool_->waitForDone();
    }
}

void Door::Enqueue(std::function<void()> work) {
    if (!pool_) {
        work();
        return;
    }
    ++pending_;
    pool_->start([this, work = std::move(work)] {
        work();
        --pending_;
    });
}

void Door::Answer(std::function<void()> answer) {
    if (!pool_) {
        answer();
        return;
    }
    ++pending_;  // counted until handed, so that Finish waits for it too
    QMetaObject::invokeMethod(
        owner_.get(),
        [this, answer = std::move(answer)] {
            --pending_;
            answer();
        },
        Qt::QueuedConnection);
}

void Door::Finish() {
    if (!pool_) {
        return;
    }
    // An answer may give the door more work: wait until nothing is left of either.
    while (pending_ > 0) {
        pool_->waitForDone();
        QCoreApplication::sendPostedEvents(owner_.get(), QEvent::MetaCall);
    }
}

}  // namespace Numerella
