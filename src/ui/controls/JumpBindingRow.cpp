/*
 * Builds a clickable row for one application of the jump feature: an optional icon, the elided
 * name and a badge showing the letter the switcher gives it. reload rebuilds the badge from the
 * model's current binding and sets the spoken description to match. badge reads those same widgets
 * back as text. A click runs pin, which asks for a letter and passes the answer to the settings;
 * the badge itself changes only when reload runs again.
 */
#include "ui/controls/JumpBindingRow.h"

#include "features/jump/JumpFeature.h"
#include "settings/Settings.h"
#include "support/DS.h"
#include "ui/Prompts.h"
#include "ui/SettingsModel.h"
#include "ui/controls/Glyph.h"
#include "widgets/ElidedLabel.h"
#include "widgets/Keycap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace quillon {

JumpBindingRow::JumpBindingRow(SettingsModel& model, const QString& appId, const QString& name,
                               const std::optional<QIcon>& icon, QWidget* parent)
    : RowButton(parent)
    , m_model(model)
    , m_appId(appId)
    , m_name(name)
{
    setToolTip(QStringLiteral("Click to pin a permanent letter for ") + name +
               QStringLiteral(" — a pinned letter also ") + QStringLiteral("launches the app when it's closed"));
    setAccessibleName(name);
    contentLayout()->setSpacing(9);
    if (icon)
        contentLayout()->addWidget(iconLabel(*icon, 20), 0, Qt::AlignVCenter);
    auto* label = new ElidedLabel(name);
    label->setMinimumWidth(40);
    contentLayout()->addWidget(label, 1, Qt::AlignVCenter);
    m_badge = new QWidget;
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* badgeLayout = new QHBoxLayout(m_badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->setSpacing(5);
    contentLayout()->addWidget(m_badge, 0, Qt::AlignVCenter);
    reload();
    connect(this, &QAbstractButton::clicked, this, &JumpBindingRow::pin);
}

void JumpBindingRow::reload()
{
    // Only the badge's direct children are deleted, and deleting a widget also takes it out of the
    // layout. The layout itself stays and is reused below.
    qDeleteAll(m_badge->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* layout = static_cast<QHBoxLayout*>(m_badge->layout());
    const auto binding = m_model.features.jump.binding(m_appId);
    // The badge's keycaps are drawings: the row says its letter itself.
    QString said = QStringLiteral("no letter");
    // For example, a pinned binding with letter 'm' reads "letter M", and an automatic one reads
    // "letter M, automatic".
    if (binding)
        said = QStringLiteral("letter ") + QString(binding->letter).toUpper() +
               (binding->isPinned ? QString() : QStringLiteral(", automatic"));
    setAccessibleDescription(said);
    // There are three badge forms: a pinned letter gives a KeyChip, an automatic letter gives a
    // Keycap plus a small secondary "auto" label, and no binding gives a Keycap reading "set".
    if (binding && binding->isPinned) {
        layout->addWidget(new KeyChip(QString(binding->letter).toUpper()));
    } else if (binding) {
        layout->addWidget(new Keycap(QString(binding->letter).toUpper()));
        auto* automatic = new QLabel(QStringLiteral("auto"));
        automatic->setFont(pixelFont(automatic->font(), 10));
        QPalette palette = automatic->palette();
        palette.setColor(QPalette::WindowText, DS::secondaryText(palette));
        automatic->setPalette(palette);
        layout->addWidget(automatic);
    } else {
        layout->addWidget(new Keycap(QStringLiteral("set")));
    }
    // Runs after the badge is filled and reaches every descendant, including the chip's inner
    // parts, so a press anywhere on the badge counts as the row's click.
    for (QWidget* child : m_badge->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QStringList JumpBindingRow::badge() const
{
    QStringList parts;
    // Walks direct children in the order reload added them. An automatic 'm' reads ["M", "auto"],
    // no binding reads ["set"], and a pinned letter reads whatever the chip's parts are.
    for (const QWidget* child : m_badge->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (const auto* chip = qobject_cast<const KeyChip*>(child))
            parts << chip->parts();
        else if (const auto* cap = qobject_cast<const Keycap*>(child))
            parts << cap->label();
        else if (const auto* label = qobject_cast<const QLabel*>(child))
            parts << label->text();
    }
    return parts;
}

void JumpBindingRow::pin()
{
    // The prompt runs its own loop, in which the pane may rebuild and take
    // this row away: everything the write needs is taken first.
    Settings& settings = m_model.features.settings;
    // A copy, not a reference to the member, because the row may already be deleted when the
    // prompt returns.
    const QString appId = m_appId;
    const auto answer = JumpLetterPrompt::run(m_name);
    // Only a prompt that returns no answer stops here; any answer that comes back is stored.
    if (!answer)
        return;
    // Uses only what was taken before the prompt and touches none of the row's members.
    settings.setJumpForced(*answer, appId);
}

} // namespace quillon
