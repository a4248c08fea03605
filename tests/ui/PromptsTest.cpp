/*
 * Tests the two prompts: the parsers AwakeDurationPrompt::answer and JumpLetterPrompt::letter, and
 * the dialogs built by their make functions. The dialog tests find fields by object name
 * ("duration", "unit", "letter"), send keys with `press`, and read the parsed result back through
 * answerOf or letterOf. Each dialog test owns a FakePlatform that outlives the dialogs made in its
 * body.
 */
#include "ui/Prompts.h"
#include "fakes/FakePlatform.h"
#include "widgets/HintLineEdit.h"

#include <QAccessible>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace quillon {
namespace {

TEST(Prompts, DurationAnswers)
{
    // Spaces are trimmed and a leading plus is accepted; empty input, zero, negatives, decimals
    // and inner spaces are refused. Hours are multiplied by 60, so 2 hours gives 120. The limit is
    // int: 2147483647 minutes passes and 2147483648 fails. Likewise 35791394 hours is 2147483640
    // minutes and passes, while 35791395 hours would be 2147483700, past the int maximum.
    const std::tuple<const char*, bool, std::optional<int>> cases[] = {
        {" 90 ", false, 90},
        {"90", true, 5400},
        {"2", true, 120},
        {"+3", false, 3},
        {"1", false, 1},
        {"", false, std::nullopt},
        {"abc", false, std::nullopt},
        {"0", false, std::nullopt},
        {"-5", false, std::nullopt},
        {"1.5", false, std::nullopt},
        {"3 0", false, std::nullopt},
        {"12345678901234567890", false, std::nullopt},
        {"2147483647", false, 2147483647},
        {"2147483648", false, std::nullopt},
        {"35791395", true, std::nullopt},
        {"35791394", true, 35791394 * 60},
    };
    for (const auto& [text, hours, expected] : cases)
        EXPECT_EQ(AwakeDurationPrompt::answer(text, hours), expected) << text << (hours ? " hours" : "");
}

TEST(Prompts, LetterAnswers)
{
    // The first letter after any non-letters is taken and lower-cased: "  9B" gives "b" and "Éa"
    // gives "é". Input with no letter gives none.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"  9B", QString("b")}, {"x", QString("x")}, {"Éa", QString("é")},
        {"9", std::nullopt},    {"", std::nullopt},  {" ;: ", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(JumpLetterPrompt::letter(text), expected) << text;
}

struct PromptDialogs : ::testing::Test {
    static void press(QWidget* target, int key)
    {
        // The press and its release are both sent straight to the target, so focus does not decide
        // which widget receives them.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }
    fakes::FakePlatform fake;
};

TEST_F(PromptDialogs, DurationDialogGivesMinutesOrHours)
{
    std::unique_ptr<QDialog> dialog(AwakeDurationPrompt::make());
    auto* field = dialog->findChild<HintLineEdit*>("duration");
    auto* unit = dialog->findChild<QComboBox*>("unit");
    ASSERT_TRUE(field && unit);
    // The field shows "30" as a hint only; an empty field still parses as no answer.
    EXPECT_EQ(field->hint(), "30");
    EXPECT_EQ(field->width(), 56);
    EXPECT_EQ(unit->count(), 2);
    EXPECT_EQ(field->parentWidget()->size(), QSize(172, 24));
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("How long should the computer stay awake?")) << texts.join('|').toStdString();

    dialog->show();
    dialog->activateWindow();
    dialog->setFocus();
    // Focusing the dialog must pass focus on to the duration field.
    EXPECT_EQ(dialog->focusWidget(), field);
    field->setText("2");
    // Index 1 selects hours, so the "2" typed in the field becomes 120 minutes.
    unit->setCurrentIndex(1);
    // Return pressed in the field accepts the dialog.
    press(field, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(AwakeDurationPrompt::answerOf(*dialog), 120);
}

TEST_F(PromptDialogs, EscapeCancels)
{
    std::unique_ptr<QDialog> duration(AwakeDurationPrompt::make());
    duration->show();
    duration->findChild<QLineEdit*>("duration")->setText("45");
    press(duration.get(), Qt::Key_Escape);
    EXPECT_EQ(duration->result(), QDialog::Rejected);
    // A rejected dialog gives no answer even though its field holds 45.
    EXPECT_EQ(AwakeDurationPrompt::answerOf(*duration), std::nullopt);

    std::unique_ptr<QDialog> letter(JumpLetterPrompt::make("Firefox"));
    letter->show();
    press(letter.get(), Qt::Key_Escape);
    EXPECT_EQ(letter->result(), QDialog::Rejected);
}

TEST_F(PromptDialogs, LetterDialogNamesTheAppAndTheKey)
{
    std::unique_ptr<QDialog> dialog(JumpLetterPrompt::make("Firefox"));
    QString informative;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().contains("Firefox"))
            informative = label->text();
    }
    // The letter dialog's informative text must name the app it was made for.
    EXPECT_TRUE(informative.startsWith("Right Ctrl + this letter will always switch to Firefox"))
        << informative.toStdString();
    auto* field = dialog->findChild<HintLineEdit*>("letter");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->hint(), "Letter (blank to clear)");
    // Named, as the duration field is, and the hint not read as what it holds.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    EXPECT_EQ(face->text(QAccessible::Name), "Letter");
    EXPECT_EQ(face->text(QAccessible::Description), "");
    QStringList buttons;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains("Set") && buttons.contains("Cancel"));
    // letterOf parses the field's text the same way letter does, so "  9B" gives "b".
    field->setText("  9B");
    EXPECT_EQ(JumpLetterPrompt::letterOf(*dialog), QString("b"));
}

} // namespace
} // namespace quillon
