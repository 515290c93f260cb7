#include "platform/qt/single_window.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int AnswerWithinMilliseconds = 1000;
const QByteArray BroughtToFront = "at the front\n";

} // namespace

SingleWindow::SingleWindow(std::function<void()> bringToFront)
    : bringToFront_(std::move(bringToFront)) {}

SingleWindow::~SingleWindow() = default;

CatalogueClaim SingleWindow::Claim(const QString& key) {
    // A start that lost the race to listen asks the one that won.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QLocalSocket holder;
        holder.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        holder.connectToServer(key);
        if (holder.waitForConnected(AnswerWithinMilliseconds)) {
            QByteArray answer;
            while (answer.size() < BroughtToFront.size() &&
                   holder.waitForReadyRead(AnswerWithinMilliseconds)) {
                answer += holder.readAll();
            }
            return answer.startsWith(BroughtToFront) ? CatalogueClaim::HandedOver
                                                     : CatalogueClaim::Unanswered;
        }
        server_ = std::make_unique<QLocalServer>();
        server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (server_->listen(key)) {
            AnswerLaterStarts();
            return CatalogueClaim::Granted;
        }
        if (server_->serverError() != QAbstractSocket::AddressInUseError) {
            server_.reset();
            return CatalogueClaim::Granted; // no guard to be had: open as before
        }
    }
    return CatalogueClaim::Unanswered;
}

void SingleWindow::AnswerLaterStarts() {
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
        while (QLocalSocket* later = server_->nextPendingConnection()) {
            bringToFront_();
            QObject::connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
            later->write(BroughtToFront);
            later->disconnectFromServer();
        }
    });
}
