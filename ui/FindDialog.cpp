/*
 * Builds the find dialog and turns the state of its controls into a TFindSettings; it does no
 * searching itself. A click on the find button goes out as the Find signal, and the receiver then
 * reads the text, direction and case choice through Settings. Cancel only hides the dialog, so the
 * controls keep their contents for the next use.
 */
#include "ui/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

TFindDialog::TFindDialog(QWidget* Owner) : QDialog(Owner) {
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Find what:"), this);
    FFindText = new QLineEdit(this);
    FFindText->setObjectName(QStringLiteral("edtFindText"));
    label->setBuddy(FFindText);

    FWholeWord = new QCheckBox(QStringLiteral("Match whole word only"), this);
    FWholeWord->setEnabled(false);
    FMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    FMatchCase->setObjectName(QStringLiteral("chkMatchCase"));

    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    FUp = new QRadioButton(QStringLiteral("Up"), direction);
    FUp->setObjectName(QStringLiteral("rbtUp"));
    FDown = new QRadioButton(QStringLiteral("Down"), direction);
    FDown->setObjectName(QStringLiteral("rbtDown"));
    // Both radio buttons have the group box as parent, which makes them exclusive: checking one
    // clears the other. That is why Settings reads FDown alone.
    FDown->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(FUp);
    directionLayout->addWidget(FDown);

    FFindButton = new QPushButton(QStringLiteral("Find Next"), this);
    FFindButton->setObjectName(QStringLiteral("btnFindNext"));
    FFindButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(FFindText, 0, 1, 1, 2);
    grid->addWidget(FFindButton, 0, 3);
    grid->addWidget(FWholeWord, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2, 2, 1);
    grid->addWidget(cancel, 1, 3);
    grid->addWidget(FMatchCase, 2, 0, 1, 2);

    connect(FFindButton, &QPushButton::clicked, this, &TFindDialog::Find);
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    connect(FFindText, &QLineEdit::textChanged, this, [this](const QString& Text) { FFindButton->setEnabled(!Text.isEmpty()); });
    // The edit starts empty and textChanged comes only with a change, so the first state has to be
    // set by hand.
    FFindButton->setEnabled(false);
}

TFindSettings TFindDialog::Settings() const {
    TFindSettings settings;
    settings.FindText = FFindText->text().toStdString();
    settings.Down = FDown->isChecked();
    settings.MatchCase = FMatchCase->isChecked();
    return settings;
}

// The text is taken as UTF-8, the encoding Settings gives back. A change made here also reaches
// textChanged, so the find button follows it.
void TFindDialog::SetFindText(const std::string& Text) {
    FFindText->setText(QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
}

}  // namespace velmora
