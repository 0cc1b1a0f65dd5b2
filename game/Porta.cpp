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
    if (!pool_) {
        work();
        return;
    }
    ++inCorso_;
    pool_->start([this, work = std::move(work)] {
        work();
        --inCorso_;
    });
}

void Porta::Rispondi(std::function<void()> answer) {
    if (!pool_) {
        answer();
        return;
    }
    ++inCorso_;  // counted until handed, so that Finisci waits for it too
    QMetaObject::invokeMethod(
        owner_.get(),
        [this, answer = std::move(answer)] {
            --inCorso_;
            answer();
        },
        Qt::QueuedConnection);
}

void Porta::Finisci() {
    if (!pool_) {
        return;
    }
    // An answer may give the door more work: wait until nothing is left of either.
    while (inCorso_ > 0) {
        pool_->waitForDone();
        QCoreApplication::sendPostedEvents(owner_.get(), QEvent::MetaCall);
    }
}

}  // namespace Numerella
