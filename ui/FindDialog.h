// The find dialog: modeless, with the find text, the direction, Match case and a
// whole-word box that is shown disabled. It keeps its settings between uses.
#pragma once

#include <QDialog>

#include "ui/WindowSystem.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* Owner);

    TFindSettings Settings() const;
    void SetFindText(const std::string& Text);
    QPushButton* FindButton() const { return FFindButton; }
    QLineEdit* FindEdit() const { return FFindText; }
    QRadioButton* UpButton() const { return FUp; }
    QCheckBox* MatchCaseBox() const { return FMatchCase; }

signals:
    // The find button was pressed.
    void Find();

private:
    QLineEdit* FFindText;
    QRadioButton* FUp;
    QRadioButton* FDown;
    QCheckBox* FMatchCase;
    QCheckBox* FWholeWord;
    QPushButton* FFindButton;
};

}  // namespace velmora
