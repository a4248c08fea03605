/*
 * Tests that HintLineEdit draws its hint exactly as a QLineEdit draws the same placeholder. It
 * also checks that assistive technology gets the field's name and typed value but never the hint.
 */
#include "widgets/HintLineEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace quillon {
namespace {

/// `field` as drawn at `size`.
QImage drawn(QLineEdit& field, QSize size)
{
    // Both fields get the same size before capture, so the two images compare pixel for pixel.
    field.resize(size);
    return field.grab().toImage();
}

TEST(HintLineEdit, DrawsItsHintAsAPlaceholderIsDrawn)
{
    struct Case {
        const char* hint;
        const char* text;
        QSize size;
        Qt::Alignment alignment;
    };
    // The long hint overflows its 120-wide field, and the aligned rows move the hint to corners
    // and edges. The last row has text, so both fields must hide the hint alike.
    const Case cases[] = {
        {"30", "", {56, 24}, Qt::AlignLeft | Qt::AlignVCenter},
        {"Search installed apps", "", {160, 26}, Qt::AlignLeft | Qt::AlignVCenter},
        {"Letter (blank to clear) and then some more words", "", {120, 24}, Qt::AlignLeft | Qt::AlignVCenter},
        {"addr", "", {160, 40}, Qt::AlignRight | Qt::AlignTop},
        {"addr", "", {160, 40}, Qt::AlignHCenter | Qt::AlignBottom},
        {"addr", "sig", {160, 24}, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const Case& c : cases) {
        QLineEdit plain{QString::fromUtf8(c.text)};
        plain.setPlaceholderText(QString::fromUtf8(c.hint));
        plain.setAlignment(c.alignment);
        HintLineEdit hinted{QString::fromUtf8(c.text)};
        hinted.setHint(QString::fromUtf8(c.hint));
        hinted.setAlignment(c.alignment);
        EXPECT_EQ(drawn(hinted, c.size), drawn(plain, c.size)) << c.hint << " / " << c.text;
    }
    // The hint does show: an empty field without one is drawn otherwise.
    HintLineEdit hinted;
    hinted.setHint(QStringLiteral("30"));
    HintLineEdit bare;
    EXPECT_NE(drawn(hinted, {56, 24}), drawn(bare, {56, 24}));
}

TEST(HintLineEdit, AScreenReaderHearsTheNameAndNeverTheHint)
{
    // Qt's own field offers its placeholder as its description.
    QLineEdit plain;
    plain.setPlaceholderText(QStringLiteral("30"));
    plain.setAccessibleName(QStringLiteral("Duration"));
    // ASSERT stops the test here if Qt's own field no longer does this, since the contrast below
    // rests on it.
    ASSERT_EQ(QAccessible::queryAccessibleInterface(&plain)->text(QAccessible::Description),
              QStringLiteral("30"));

    HintLineEdit field;
    field.setHint(QStringLiteral("30"));
    field.setAccessibleName(QStringLiteral("Duration"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&field);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Duration"));
    EXPECT_EQ(face->text(QAccessible::Description), QString());
    // Value stays empty while only the hint shows, and it reports the typed text once there is
    // some.
    EXPECT_EQ(face->text(QAccessible::Value), QString());
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    field.setText(QStringLiteral("45"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("45"));
}

} // namespace
} // namespace quillon
