/*
 * Builds the app's two modal text prompts, a keep-awake duration and a switcher letter, on one
 * shared alert layout. Each prompt has make() to build the dialog, a parser for the field's text,
 * a reader that finds the fields by the object names make() gave them, and run() to tie the three
 * together. The dialog has no parent; run() holds it in a unique_ptr, so it is deleted on return.
 */
#include "ui/Prompts.h"

#include "platform/Platform.h"
#include "support/KeyNames.h"
#include "ui/panes/PaneKit.h"
#include "widgets/HintLineEdit.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <climits>

namespace quillon {

namespace {

/// The alert layout: a bold message, the informative text, the accessory,
/// then the buttons with the default one on the right. Escape rejects.
QDialog* alert(const QString& message, const QString& informative, QWidget* accessory, const QString& okTitle)
{
    auto* dialog = new QDialog;
    dialog->setWindowTitle(message);
    dialog->setModal(true);
    auto* title = new QLabel(message);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    auto* text = new QLabel(informative);
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(okTitle, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // The OK button is the default so Return accepts, and the reject role lets Escape cancel.
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(accessory, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(300);
    return dialog;
}

bool runModal(QDialog& dialog, QWidget& field)
{
    // A menu-bar utility's prompt must come up in front of whatever has focus.
    dialog.show();
    // The dialog is shown first so there is a window to raise, then the field is focused, then
    // exec() blocks until the dialog is accepted or rejected.
    platform::platform().appShell().bringToFront(dialog);
    field.setFocus();
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

std::optional<int> AwakeDurationPrompt::answer(const QString& text, bool hours)
{
    // After trimming, only an optional sign followed by digits passes: " 45 " passes, while "1.5",
    // "2h" and "" do not.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!integer.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // Zero and negative values are refused, and ok is false when the digits overflow a qlonglong.
    if (!ok || value < 1)
        return std::nullopt;
    // Hours are capped at INT_MAX / 60 so the product still fits an int; "2" in hours answers 120
    // minutes.
    const qlonglong limit = hours ? INT_MAX / 60 : INT_MAX;
    if (value > limit)
        return std::nullopt;
    return int(hours ? value * 60 : value);
}

QDialog* AwakeDurationPrompt::make()
{
    auto* accessory = new QWidget;
    accessory->setFixedSize(172, 24);
    auto* field = new HintLineEdit(QString(), accessory);
    field->setObjectName(QStringLiteral("duration"));
    field->setHint(QStringLiteral("30"));
    // The field has no label beside it; a screen reader would read only "30".
    field->setAccessibleName(QStringLiteral("Duration"));
    // The field sits at x 0 with width 56, and the unit box at x 64 with width 108 ends at 172,
    // the accessory's fixed width, leaving an 8-pixel gap between them.
    field->setGeometry(0, 0, 56, 24);
    auto* unit = new ChoiceBox(QStringLiteral("Unit"), accessory);
    unit->setObjectName(QStringLiteral("unit"));
    // Index 1 is Hours, and answerOf reads the unit by that index.
    unit->setChoices({{QStringLiteral("Minutes"), 0}, {QStringLiteral("Hours"), 1}});
    unit->setGeometry(64, 0, 108, 24);
    QDialog* dialog =
        alert(QStringLiteral("Custom Keep-Awake Duration"),
              QStringLiteral("How long should the computer stay awake?"), accessory, QStringLiteral("Start"));
    // Giving the dialog focus passes it on to the field.
    dialog->setFocusProxy(field);
    return dialog;
}

std::optional<int> AwakeDurationPrompt::answerOf(const QDialog& dialog)
{
    // A cancelled dialog answers nothing, whatever the field holds.
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    const auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("duration"));
    const auto* unit = dialog.findChild<QComboBox*>(QStringLiteral("unit"));
    // The unit is looked up as a QComboBox under the name make() gave it.
    return answer(field->text(), unit->currentIndex() == 1);
}

std::optional<int> AwakeDurationPrompt::run()
{
    std::unique_ptr<QDialog> dialog(make());
    // The result of runModal is not used here, because answerOf checks the dialog's result itself.
    runModal(*dialog, *dialog->findChild<QLineEdit*>(QStringLiteral("duration")));
    return answerOf(*dialog);
}

std::optional<QString> JumpLetterPrompt::letter(const QString& text)
{
    // The first letter anywhere in the text wins, lowercased: "3B" answers "b". Text with no
    // letter, blank included, answers nullopt.
    for (const QChar character : text) {
        if (character.isLetter())
            return QString(character).toLower();
    }
    return std::nullopt;
}

QDialog* JumpLetterPrompt::make(const QString& appName)
{
    auto* field = new HintLineEdit;
    field->setObjectName(QStringLiteral("letter"));
    field->setHint(QStringLiteral("Letter (blank to clear)"));
    field->setAccessibleName(QStringLiteral("Letter"));
    field->setFixedSize(172, 24);
    const QString informative =
        QStringLiteral("r⌘ + this letter will always switch to ") + appName +
        QStringLiteral(", launching it if it's closed. Leave blank to clear (it reverts "
                       "to an automatic letter while running).");
    QDialog* dialog = alert(QStringLiteral("Force a Switcher Letter"), KeyNames::label(informative), field,
                            QStringLiteral("Set"));
    dialog->setFocusProxy(field);
    return dialog;
}

std::optional<QString> JumpLetterPrompt::letterOf(const QDialog& dialog)
{
    return letter(dialog.findChild<QLineEdit*>(QStringLiteral("letter"))->text());
}

std::optional<std::optional<QString>> JumpLetterPrompt::run(const QString& appName)
{
    std::unique_ptr<QDialog> dialog(make(appName));
    // An outer nullopt means the dialog was cancelled; an accepted dialog with no letter answers
    // an inner nullopt, which clears the letter.
    if (!runModal(*dialog, *dialog->findChild<QLineEdit*>(QStringLiteral("letter"))))
        return std::nullopt;
    return letterOf(*dialog);
}

} // namespace quillon
