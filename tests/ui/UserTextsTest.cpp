#include "UiFixture.h"

#include "settings/SettingsKeys.h"
#include "ui/SettingsPaneView.h"
#include "ui/StatusMenuController.h"
#include "ui/tour/TourState.h"
#include "widgets/HintLineEdit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTextDocument>
#include <utility>

namespace quillon {
namespace {

using testing::UiFixture;

/// Every text a person can see or hear in `root`: labels, buttons, entries,
/// placeholders, accessible names and descriptions.
QStringList textsIn(QWidget& root)
{
    QStringList texts;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(&root) && w != &root)
            continue;
        texts << w->accessibleName() << w->accessibleDescription() << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            QTextDocument document;
            document.setHtml(label->text());
            texts << (Qt::mightBeRichText(label->text()) ? document.toPlainText() : label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            texts << button->text();
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
            texts << field->text() << field->placeholderText();
            if (auto* hinted = qobject_cast<HintLineEdit*>(field))
                texts << hinted->hint();
        }
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w))
            texts << face->text(QAccessible::Name) << face->text(QAccessible::Description);
    }
    texts.removeAll(QString());
    return texts;
}

QStringList textsIn(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << action->text() << action->toolTip();
        if (action->menu())
            texts << textsIn(*action->menu());
    }
    texts.removeAll(QString());
    return texts;
}

/// The texts holding a word that belongs to another system, or a key
/// written other than the window's one chord notation ("Right Ctrl + C",
/// keys by name), each with what is wrong with it.
QStringList foreignWords(const QStringList& texts)
{
    static const std::pair<const char*, QRegularExpression> rules[] = {
        {"another system's word",
         QRegularExpression(QStringLiteral(
             "System Settings|menu bar|\\bDock\\b|\\bFinder\\b|\\bMac\\b|macOS|\u2318|\u2325"))},
        // Here it is an X11 session with XTest and XInput, named for what it gives.
        {"the macOS permission's name", QRegularExpression(QStringLiteral("\\bAccessibility\\b"))},
        {"a key glyph, not its name", QRegularExpression(QStringLiteral("\u23CE|\u232B|\u21C4"))},
        {"keys not joined by \" + \"",
         QRegularExpression(
             QStringLiteral("\\b(Ctrl|Alt|Super|Shift)\\+\\S|\\bRight (Ctrl|Alt) [A-Z0-9](?![a-z])"))},
    };
    QStringList found;
    for (const QString& text : texts) {
        for (const auto& [what, rule] : rules) {
            if (rule.match(text).hasMatch())
                found << QStringLiteral("%1: %2").arg(QLatin1String(what), text);
        }
    }
    return found;
}

TEST(UserTexts, NoPaneTrayMenuOrTourCardSpeaksOfAnotherSystemOrWritesAKeyAnotherWay)
{
    UiFixture f;
    // Both sides of the rows that change with a grant or a switch.
    for (const bool granted : {false, true}) {
        f.setTrusted(granted);
        f.fake.permissionsImpl.postEvents = granted;
        for (const SettingsPane pane : SettingsPane::allCases()) {
            if (pane == SettingsPane::tour)
                continue;
            for (const bool on : {false, true}) {
                if (const auto path = pane.enabledKeyPath())
                    path->set(f.settings(), on);
                SettingsPaneView view(*f.model, pane);
                f.fake.queue.drain();
                EXPECT_EQ(foreignWords(textsIn(view)), QStringList())
                    << pane.rawValue().toStdString() << (on ? " on" : " off")
                    << (granted ? " granted" : " not granted");
            }
        }
    }

    // Every card of the tour, from the welcome to the finale.
    for (qint64 index = 0; index <= qint64(TourState::steps().size()) + 1; ++index) {
        f.settings().set(platform::PlistValue(index), SettingsKeys::onboardingIndex);
        SettingsPaneView view(*f.model, SettingsPane::tour);
        f.fake.queue.drain();
        EXPECT_EQ(foreignWords(textsIn(view)), QStringList()) << "tour card " << index;
    }

    StatusMenuController menu;
    menu.rebuild();
    EXPECT_EQ(foreignWords(textsIn(menu.menu())), QStringList());
}

} // namespace
} // namespace quillon
