// frmStatus: names the phase of a conversion run and how far it has come, and offers
// Cancel. While it shows, the rest of the program takes no input; the user cannot close
// it other than by cancelling the run.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

class TfrmStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStatus(QWidget* Owner);

    // Shows the window: centred over its owner the first time, where it was later on.
    void ShowOverOwner();
    // The phase's name.
    void SetStatus(const QString& Text);
    // The progress line under it (documents, nodes, classes).
    void SetProgress(const QString& Text);
    QLabel* lblStatus() const { return FLabel; }
    QLabel* lblProgress() const { return FProgress; }
    QPushButton* btnCancel() const { return FCancel; }

signals:
    // Cancel was pressed (or Esc).
    void CancelRequested();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

private:
    QLabel* FLabel;
    QLabel* FProgress;
    QPushButton* FCancel;
    bool FPlaced = false;
};

}  // namespace velmora
