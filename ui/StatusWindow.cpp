#include "ui/StatusWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

namespace velmora {

TfrmStatus::TfrmStatus(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus) {
    // It only tells; the main window keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status"));
    setModal(false);
    setFixedSize(313, 137);
    FLabel = new QLabel(QStringLiteral("Converting XML Schema Diagram"), this);
    FLabel->setObjectName(QStringLiteral("lblStatus"));
    FLabel->setGeometry(8, 48, 297, 41);
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
}

void TfrmStatus::ShowOverOwner() {
    if (!FPlaced) {
        if (QWidget* owner = parentWidget()) {
            const QRect frame = owner->frameGeometry();
            move(frame.center() - QPoint(width() / 2, height() / 2));
        }
        FPlaced = true;
    }
    show();
    raise();
    // Let the new window appear before the run takes the thread; no user input is handled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmStatus::SetStatus(const QString& Text) {
    FLabel->setText(Text);
    FLabel->repaint();
}

void TfrmStatus::closeEvent(QCloseEvent* Event) { Event->ignore(); }

void TfrmStatus::reject() {}

}  // namespace velmora
