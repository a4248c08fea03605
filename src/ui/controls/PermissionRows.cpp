/*
 * Builds rows that show whether a permission is granted and what can be done about it.
 * PermissionRow puts a title and subtitle on the left and a right-hand part that is rebuilt
 * whenever the grant changes. PermissionGate wraps one such row in a form section that hides once
 * the grant is given, using the accessibility settings page as its open action. AboutPermissionRow
 * is the About pane's two-line form, built once from an item. All three choose their content the
 * same way: a granted state, or a note that nothing is available when there is neither an allowed
 * request nor an open action, or else buttons.
 */
#include "ui/controls/PermissionRows.h"

#include "platform/Platform.h"
#include "platform/SystemSettings.h"
#include "support/DS.h"
#include "ui/controls/Glyph.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/SystemSettingsLink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

namespace {

QString text(const char* words)
{
    return QString::fromUtf8(words);
}

// The action is wrapped so that an empty std::function makes a click do nothing. Link buttons are
// flat and take the palette's link colour for their text, and a pixelSize of 0 keeps the default
// font.
QPushButton* button(const QString& title, const std::function<void()>& action, bool link, int pixelSize = 0)
{
    auto* result = new QPushButton(title);
    result->setAccessibleName(title);
    result->setCursor(Qt::PointingHandCursor);
    if (link) {
        result->setFlat(true);
        result->setForegroundRole(QPalette::Link);
        QPalette palette = result->palette();
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
        result->setPalette(palette);
    }
    if (pixelSize > 0) {
        QFont font = result->font();
        font.setPixelSize(pixelSize);
        result->setFont(font);
    }
    QObject::connect(result, &QPushButton::clicked, result, [action] {
        if (action)
            action();
    });
    return result;
}

// Reads direct children only, in creation order. Button texts are always included, while labels
// with empty text are skipped.
QStringList textsIn(const QWidget* widget)
{
    QStringList texts;
    for (const QObject* child : widget->findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
        if (const auto* pushButton = qobject_cast<const QPushButton*>(child))
            texts << pushButton->text();
        else if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

/// The state of a grant that no button here can change: the session gives
/// it or not.
QLabel* stateLabel(const QString& words, int pixelSize = 0)
{
    auto* label = new QLabel(words);
    if (pixelSize > 0) {
        QFont font = label->font();
        font.setPixelSize(pixelSize);
        label->setFont(font);
    }
    return label;
}

/// A request only where a person can be asked; here the session grants.
bool canAsk(const std::function<void()>& request)
{
    // False for an empty request. Also false whenever the platform says grants cannot be asked
    // for, even if a request exists.
    return request && platform::platform().permissions().grantsCanBeAsked();
}

QHBoxLayout* row(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

PermissionRow::PermissionRow(const QString& title, bool granted, const QString& sub,
                             std::function<void()> request, std::function<void()> open, QWidget* parent)
    : QWidget(parent)
    , m_granted(granted)
    , m_request(std::move(request))
    , m_open(std::move(open))
{
    auto* layout = row(this, 12);
    layout->addWidget(new RowLabel(title, sub), 1);
    // The label takes the spare width (stretch 1), and rebuild appends the right-hand part after
    // it.
    rebuild();
}

void PermissionRow::setGranted(bool granted)
{
    // When the state is unchanged, there is no rebuild and the existing buttons stay in place.
    if (granted == m_granted)
        return;
    m_granted = granted;
    rebuild();
}

void PermissionRow::rebuild()
{
    // The previous right-hand part is deleted before a new one is made, so the row never holds
    // two.
    delete m_right;
    m_right = new QWidget;
    auto* layout = row(m_right, 10);
    const bool ask = canAsk(m_request);
    // For example, not granted with both actions gives "Request Access" followed by a link-styled
    // "Open Settings" at 11 px. Without a request, "Open Settings" is a plain button at the
    // default size.
    if (m_granted) {
        layout->addWidget(stateLabel(text("Granted")));
    } else if (!ask && !m_open) {
        layout->addWidget(stateLabel(text("Not available in this session")));
    } else {
        if (ask)
            layout->addWidget(button(text("Request Access"), m_request, false));
        if (m_open)
            layout->addWidget(button(text("Open Settings"), m_open, ask, ask ? 11 : 0));
    }
    // Added with zero stretch, aligned right, after the label that takes the spare width.
    static_cast<QHBoxLayout*>(this->layout())->addWidget(m_right, 0, Qt::AlignRight | Qt::AlignVCenter);
}

QStringList PermissionRow::content() const
{
    return textsIn(m_right);
}

PermissionGate::PermissionGate(const QString& title, const QString& sub, bool granted,
                               std::function<void()> request, QWidget* parent)
    : FormSection(text("Needed to work"), {}, parent)
{
    // The open action is empty where the desktop has no accessibility page, which leaves either
    // Request Access or the unavailable note.
    m_row = new PermissionRow(title, granted, sub, std::move(request),
                              SystemSettingsLink::opener(platform::SettingsPage::accessibility, this));
    addRow(m_row);
    // Hidden from the start when granted. setGranted keeps the row and the section in step
    // afterwards.
    setSectionHidden(granted);
}

void PermissionGate::setGranted(bool granted)
{
    m_row->setGranted(granted);
    setSectionHidden(granted);
}

AboutPermissionRow::AboutPermissionRow(const AboutPermItem& item, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = row(this, 12);
    layout->setContentsMargins(14, 10, 14, 10);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* title = new QLabel(item.title);
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    title->setFont(titleFont);
    labels->addWidget(title);
    auto* sub = new QLabel(item.sub);
    sub->setWordWrap(true);
    QFont subFont = sub->font();
    subFont.setPixelSize(11);
    sub->setFont(subFont);
    QPalette subPalette = sub->palette();
    subPalette.setColor(QPalette::WindowText, DS::secondaryText(subPalette));
    sub->setPalette(subPalette);
    labels->addWidget(sub);
    // Each side is aligned on its own: aligning the whole row would hold it to
    // the height of one line of its wrapping reason.
    layout->addLayout(labels, 1);

    auto* right = new QWidget;
    // Named so that content() can find this part again without keeping a member for it.
    right->setObjectName(QStringLiteral("content"));
    auto* rightLayout = row(right, 8);
    const bool ask = canAsk(item.request);
    // Granted shows a green check glyph and a green 11 px "Granted" at tighter spacing. In the
    // button case, Open comes before Request here, the reverse of PermissionRow's order.
    if (item.granted) {
        const QColor green = DS::success(palette());
        rightLayout->setSpacing(4);
        rightLayout->addWidget(glyphLabel(QStringLiteral("checkmark.circle.fill"), 11, green));
        auto* granted = new QLabel(text("Granted"));
        QFont font = granted->font();
        font.setPixelSize(11);
        granted->setFont(font);
        QPalette palette = granted->palette();
        palette.setColor(QPalette::WindowText, green);
        granted->setPalette(palette);
        rightLayout->addWidget(granted);
    } else if (!ask && !item.open) {
        rightLayout->addWidget(stateLabel(text("Not available in this session"), 11));
    } else {
        if (item.open)
            rightLayout->addWidget(button(text("Open"), item.open, ask, 11));
        if (ask)
            rightLayout->addWidget(button(text("Request"), item.request, false, 11));
    }
    // Top-aligned so the buttons sit level with the first line of a reason that wraps.
    layout->addWidget(right, 0, Qt::AlignTop);
}

QStringList AboutPermissionRow::content() const
{
    return textsIn(findChild<QWidget*>(QStringLiteral("content")));
}

} // namespace quillon
