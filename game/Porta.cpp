#include "Porta.h"

#include <QCoreApplication>

namespace Numerella {

// One thread that never expires: the jobs run in the order given (the pool takes them
// first in, first out), and the thread is not made again for each burst of answers.
Porta::Porta(Modo modo) : owner_(std::make_unique<QObject>()) {
    if (modo == Modo::Thread) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(1);
        pool_->setExpiryTimeout(-1);
    }
}

Porta::~Porta() {
    if (pool_) {
        pool_->waitForDone();
    }
}

void Porta::Manda(std::function<void()> work) {
    if (pool_) {
        pool_->start(std::move(work));
    } else {
        work();
    }
}

void Porta::Rispondi(std::function<void()> answer) {
    if (pool_) {
        QMetaObject::invokeMethod(owner_.get(), std::move(answer), Qt::QueuedConnection);
    } else {
        answer();
    }
}

void Porta::Finisci() {
    if (!pool_) {
        return;
    }
    // An answer may give the door more work: wait until nothing is left of either.
    do {
        pool_->waitForDone();
        QCoreApplication::sendPostedEvents(owner_.get(), QEvent::MetaCall);
    } while (pool_->activeThreadCount() > 0);
}

}  // namespace Numerella
