// frmStatus: names the phase of a conversion run. Not modal, and the user cannot close it.
#pragma once

#include <QDialog>

class QLabel;

namespace velmora {

class TfrmStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStatus(QWidget* Owner);

    // Shows the window: centred over its owner the first time, where it was later on.
    void ShowOverOwner();
    // Sets the label's text and repaints it at once (the run blocks the event loop).
    void SetStatus(const QString& Text);
    QLabel* lblStatus() const { return FLabel; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

private:
    QLabel* FLabel;
    bool FPlaced = false;
};

}  // namespace velmora
