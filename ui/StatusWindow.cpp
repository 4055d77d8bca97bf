#include "ui/StatusWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace velmora {

TfrmStatus::TfrmStatus(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status"));
    // A run blocks every other window of the program: its result would replace what the
    // user changed meanwhile.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(313, 137);
    FLabel = new QLabel(QStringLiteral("Converting XML Schema Diagram"), this);
    FLabel->setObjectName(QStringLiteral("lblStatus"));
    FLabel->setGeometry(8, 24, 297, 41);
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    FProgress = new QLabel(this);
    FProgress->setObjectName(QStringLiteral("lblProgress"));
    FProgress->setGeometry(8, 68, 297, 20);
    FProgress->setAlignment(Qt::AlignCenter);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    FCancel->setGeometry(119, 100, 75, 25);
    FCancel->setDefault(true);
    connect(FCancel, &QPushButton::clicked, this, &TfrmStatus::CancelRequested);
}

void TfrmStatus::ShowOverOwner() {
    if (!FPlaced) {
        if (QWidget* owner = parentWidget()) {
            const QRect frame = owner->frameGeometry();
            move(frame.center() - QPoint(width() / 2, height() / 2));
        }
        FPlaced = true;
    }
    FProgress->clear();
    show();
    raise();
    FCancel->setFocus();
    // Let the new window appear before the run starts; no user input is handled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmStatus::SetStatus(const QString& Text) {
    FLabel->setText(Text);
    FLabel->repaint();
}

void TfrmStatus::SetProgress(const QString& Text) { FProgress->setText(Text); }

void TfrmStatus::closeEvent(QCloseEvent* Event) { Event->ignore(); }

// Esc cancels the run; the window stays until the run has ended.
void TfrmStatus::reject() { emit CancelRequested(); }

}  // namespace velmora
