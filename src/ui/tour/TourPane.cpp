/*
 * Builds the getting-started tour widget: a header with title, counter and progress line, a
 * scrolling card area, and a footer of Back, Skip, Next and Done buttons. reload reads the stored
 * tour index through TourState and rebuilds the card only when that index changes (showCard). It
 * then updates the header and buttons and, on a step card, the card's live parts. welcomeCard,
 * finaleCard and featureCard fill member pointers (heading, demo row, permission block, switch,
 * sample) that showCard clears before each rebuild and that updateFeatureCard refreshes. New steps
 * slide in through one QVariantAnimation unless reduced motion is set. While the pane is shown, an
 * application-wide event filter turns Return and Enter into a click on the default button.
 */
#include "ui/tour/TourPane.h"

#include "platform/MotionPreference.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/AppIcon.h"
#include "support/DS.h"
#include "support/KeyNames.h"
#include "support/Log.h"
#include "support/Symbols.h"
#include "ui/SettingsModel.h"
#include "ui/controls/Glyph.h"
#include "ui/controls/RowLabel.h"
#include "ui/panes/PaneKit.h"
#include "ui/panes/TextRows.h"
#include "ui/tour/ShelfDragSample.h"
#include "ui/tour/TourHeader.h"
#include "ui/tour/TourSample.h"
#include "widgets/HeadingLabel.h"
#include "widgets/ToggleSwitch.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

namespace quillon {

namespace {

// The horizontal margin shared by the header, card area and footer; the slide shifts the card's
// margins around it and restores it when done.
constexpr int cardMargin = 30;
/// How strongly the demonstration's plate tints the card.
constexpr double demoPlateFill = 0.045;
/// Text must stand out 4.5 times from what is behind it; a little over,
/// so the blending of the drawn glyphs never takes it under.
constexpr double captionContrast = 4.6;
// A sliding card starts this many pixels to the right of its place and moves in as it fades in.
constexpr int slideDistance = 24;
const QColor orange(255, 149, 0);

/// A divider with 4 above and below.
QWidget* paddedDivider()
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(hairline());
    return box;
}

QWidget* symbolLine(const QString& symbol, const QString& text)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(glyphLabel(symbol, 13, QColor(128, 128, 128)), 0, Qt::AlignVCenter);
    layout->addWidget(paneLabel(text, 12.5, QFont::Normal, true), 1);
    return line;
}

/// The tinted square with the pane's glyph in white.
QLabel* paneTile(SettingsPane pane)
{
    auto* label = new QLabel;
    label->setFixedSize(40, 40);
    // Drawn at twice the label's size and marked with a pixel ratio of 2, so the 80-pixel pixmap
    // fills the 40-pixel label sharply on high-density screens.
    QPixmap pixmap(80, 80);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pane.tint());
        painter.drawRoundedRect(QRectF(0, 0, 80, 80), 18, 18);
        if (const auto icon = pane.icon())
            Symbols::paint(painter, *icon, QRectF(18, 18, 44, 44), Qt::white);
    }
    pixmap.setDevicePixelRatio(2);
    label->setPixmap(pixmap);
    return label;
}

/// `ink` drawn at `alpha` over the opaque `under`, as a painter blends it.
QColor blended(const QColor& ink, double alpha, const QColor& under)
{
    // Each channel mixes linearly and the result is opaque: black at 0.045 over white gives 0.955
    // in each channel.
    return QColor::fromRgbF(float(ink.redF() * alpha + under.redF() * (1 - alpha)),
                            float(ink.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(ink.blueF() * alpha + under.blueF() * (1 - alpha)));
}

double luminance(const QColor& c)
{
    const auto channel = [](double v) {
        // sRGB values are turned into linear light before weighting, and green carries the largest
        // weight.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 for equal colours to 21 for black against white, (1 + 0.05) / (0 +
    // 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QVBoxLayout* column(QWidget* owner, int spacing, const QMargins& margins = {})
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

TourPane::TourPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
    , demoFor(model.features.tourDemo)
    , sampleImage([] { return TourSample::imageURL(); })
{
    // The pane stacks header, hairline, scrolling card area, hairline and footer; only the scroll
    // area takes extra height.
    auto* layout = column(this, 0);

    m_header = new TourHeader(QMargins(cardMargin, 22, cardMargin, 16));
    auto* header = m_header;
    // The title row is laid out inside textMargins, which leaves room below it for the line the
    // header paints.
    auto* headerLayout = column(header, 0, header->textMargins());
    auto* titleRow = new QHBoxLayout;
    m_title = paneLabel(QString(), 15, QFont::DemiBold);
    m_title->setWordWrap(false);
    m_counter = paneLabel(QString(), 12, QFont::Normal, true);
    m_counter->setWordWrap(false);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_counter);
    headerLayout->addLayout(titleRow);
    layout->addWidget(header);
    layout->addWidget(hairline());

    auto* scroll = new QScrollArea;
    // Not an unnamed Tab stop of its own; a focused control scrolls into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    m_cardLayout = column(content, 0, QMargins(cardMargin, 26, cardMargin, 26));
    // A row that showCard later inserts each card into, at position 0 with stretch 1 and a capped
    // width.
    m_cardHolder = new QWidget;
    auto* holderLayout = new QHBoxLayout(m_cardHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addStretch(0);
    m_cardLayout->addWidget(m_cardHolder);
    m_cardLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    layout->addWidget(hairline());

    auto* footer = new QWidget;
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(cardMargin, 14, cardMargin, 14);
    footerLayout->setSpacing(10);
    m_back = new QPushButton(QStringLiteral("Back"));
    m_back->setAccessibleName(m_back->text());
    // Back and Next only move the stored position; the card itself changes when the model's
    // refresh reaches reload.
    connect(m_back, &QPushButton::clicked, this, [this] { step(-1); });
    footerLayout->addWidget(m_back);
    footerLayout->addStretch(1);
    m_skip = new QPushButton(QStringLiteral("Skip the tour"));
    m_skip->setAccessibleName(m_skip->text());
    m_skip->setFlat(true);
    m_skip->setCursor(Qt::PointingHandCursor);
    // The flat Skip button takes the palette's link colour for its text, so it reads as a link
    // beside the real buttons.
    QPalette link = m_skip->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    m_skip->setPalette(link);
    // Skip and Done both end the tour; the flag records whether it was left early.
    connect(m_skip, &QPushButton::clicked, this, [this] { finish(true); });
    footerLayout->addWidget(m_skip);
    m_next = prominentButton(QStringLiteral("Next"));
    connect(m_next, &QPushButton::clicked, this, [this] { step(1); });
    footerLayout->addWidget(m_next);
    m_done = prominentButton(QStringLiteral("Done"));
    connect(m_done, &QPushButton::clicked, this, [this] { finish(false); });
    footerLayout->addWidget(m_done);
    layout->addWidget(footer);

    // A single animation serves every step: 180 ms easing from 0 to 1, restarted by slideIn.
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(180);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        if (auto* effect = m_card ? qobject_cast<QGraphicsOpacityEffect*>(m_card->graphicsEffect()) : nullptr)
            effect->setOpacity(t);
        // At t = 0.5 the offset is 12, so the card's margins are 42 on the left and 18 on the
        // right; their sum stays the same while the card moves.
        const int offset = int((1.0 - t) * slideDistance);
        m_cardLayout->setContentsMargins(cardMargin + offset, 26, cardMargin - offset, 26);
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        // Removing the effect deletes it, so the settled card paints directly again.
        if (m_card)
            m_card->setGraphicsEffect(nullptr);
        m_cardLayout->setContentsMargins(cardMargin, 26, cardMargin, 26);
        cardInPlace();
    });
}

TourPane::~TourPane()
{
    // The filter sits on the application object, which outlives the pane, so it is removed here as
    // well as on hide.
    qApp->removeEventFilter(this);
}

TourState TourPane::currentState() const
{
    return TourState::at(TourState::storedIndex(model().features.settings));
}

void TourPane::step(int delta)
{
    // The note belongs to the card being left, so it is cleared before the step and the next card
    // starts without it.
    m_demoNote.reset();
    TourState::step(model().features.settings, delta);
    // An unchanged position notifies nobody; the cleared note still shows.
    model().refresh();
}

void TourPane::finish(bool dismissed)
{
    // The window takes the tour away on a later turn. Until then the card
    // stands as it is: showing the finale would move the keyboard to its
    // heading, and hiding the pressed button would hand it to the next Tab
    // stop, each read out to a listener just before the tour goes.
    m_ending = true;
    // m_ending makes reload return early, so the refresh that follows this settings change leaves
    // the card untouched. The posted task clears the flag and reloads once the window has had its
    // turn; the guarded pointer skips that if the pane is already gone.
    TourState::finish(model().features.settings, dismissed, model().onTourFinished);
    QPointer<TourPane> self(this);
    platform::platform().mainQueue().post([self] {
        if (self) {
            self->m_ending = false;
            self->reload();
        }
    });
}

QColor TourPane::captionInk(const QPalette& palette, bool secondary)
{
    const QColor ink = palette.color(QPalette::WindowText);
    const QColor back = blended(ink, demoPlateFill, palette.color(QPalette::Window));
    // The caption keeps its lighter tone before a demonstration where that
    // tone is readable, and is darkened just enough where it is not.
    double alpha = secondary ? 0.55 : 0.3;
    // Raised by 0.01 until the caption reaches the contrast or full opacity. For black ink on a
    // white window, the tertiary tone starts at 0.3, about 2.1 : 1, and stops near 0.55.
    while (alpha < 1 && contrast(blended(ink, alpha, back), back) < captionContrast)
        alpha = std::min(1.0, alpha + 0.01);
    QColor tone = ink;
    tone.setAlphaF(float(alpha));
    return tone;
}

QPushButton* TourPane::defaultButton() const
{
    // Return presses Done on the finale and Next everywhere else; eventFilter still checks that
    // the button is shown and enabled.
    return currentState().card.kind == Tour::Card::Kind::finale ? m_done : m_next;
}

bool TourPane::isAnimating() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void TourPane::reload()
{
    if (m_ending)
        return;
    // Everything below follows from the stored index: the state built from it drives the header,
    // the buttons and the card.
    const qint64 index = TourState::storedIndex(model().features.settings);
    const TourState state = TourState::at(index);
    // The new card first: its heading takes the keyboard from a button this
    // card no longer offers (Next on the last step) before that button
    // hides, which would hand the keyboard to the window's next Tab stop.
    if (m_shownIndex != index)
        showCard(index, state);
    m_title->setText(state.title);
    m_counter->setText(state.counter);
    m_header->setProgress(state.progress);
    m_back->setEnabled(state.backEnabled);
    // A button shows only while the state lists it.
    const auto offers = [&state](TourButton button) {
        return std::find(state.buttons.begin(), state.buttons.end(), button) != state.buttons.end();
    };
    m_skip->setVisible(offers(TourButton::skip));
    m_next->setVisible(offers(TourButton::next));
    m_done->setVisible(offers(TourButton::done));
    // The base reload runs once the buttons are set. Then the step card's live parts are brought
    // up to date; welcome and finale cards have none.
    PaneView::reload();
    if (state.card.kind == Tour::Card::Kind::step)
        updateFeatureCard(*state.card.pane);
}

void TourPane::showCard(qint64 index, const TourState& state)
{
    // The first card appears without sliding; later ones slide unless reduced motion is set.
    const bool first = !m_shownIndex.has_value();
    m_shownIndex = index;
    // A running slide is stopped and the margins are reset, so a step taken mid-animation starts
    // the new card from rest.
    m_slide->stop();
    // Every pointer into the old card is cleared before the new one is built: updateFeatureCard
    // tests them for null, and the old card's widgets are only deleted later.
    QWidget* const old = std::exchange(m_card, nullptr);
    m_heading = nullptr;
    m_demo.reset();
    m_showMe = nullptr;
    m_demoText = nullptr;
    m_permission = nullptr;
    m_permissionTitle = nullptr;
    m_permissionReason = nullptr;
    m_grant = nullptr;
    m_openSettings = nullptr;
    m_switch = nullptr;
    m_sample = nullptr;
    m_cardLayout->setContentsMargins(cardMargin, 26, cardMargin, 26);

    switch (state.card.kind) {
    case Tour::Card::Kind::welcome:
        m_card = welcomeCard();
        break;
    case Tour::Card::Kind::finale:
        m_card = finaleCard();
        break;
    case Tour::Card::Kind::step:
        m_card = featureCard(*state.card.pane);
        break;
    }
    // Each card builder calls cardHeading, so m_heading is set by now.
    m_heading->setAccessibleName(state.spokenTitle());
    m_card->setMaximumWidth(560);
    static_cast<QHBoxLayout*>(m_cardHolder->layout())->insertWidget(0, m_card, 1);
    // Shown now, not when the layout would from the event loop: the focus
    // below goes to a heading a screen reader finds on screen.
    m_card->show();
    // A step taken from inside the tour puts the keyboard on the new card's
    // heading, so a screen reader says where the tour went ("Snap, 2 of
    // 14"); and before the old card hides, which would hand the keyboard to
    // whatever Tab stop follows it and have that spoken first.
    const QWidget* focus = QApplication::focusWidget();
    // Focus moves only when it was already in this pane or on its parent; arriving at the tour
    // from elsewhere leaves the keyboard where it is.
    if (focus && (isAncestorOf(focus) || focus == parentWidget()))
        m_heading->setFocus(Qt::OtherFocusReason);
    if (old) {
        // The old card goes only after focus has moved; deleteLater lets handlers of the old card
        // that are still running finish first.
        old->hide();
        old->deleteLater();
    }
    if (!first && !platform::platform().motionPreference().reduceMotion())
        slideIn();
    else
        cardInPlace();
}

QWidget* TourPane::arrivalFocus() const
{
    // The current card's heading, so arriving at the pane lands on the step the tour is at.
    return m_heading;
}

HeadingLabel* TourPane::cardHeading(const QString& text, double pixelSize)
{
    // Recorded for showCard's focus and spoken title; each card builder calls this exactly once.
    m_heading = new HeadingLabel(text);
    m_heading->setWordWrap(true);
    m_heading->setFont(pixelFont(m_heading->font(), pixelSize, QFont::DemiBold));
    return m_heading;
}

void TourPane::cardInPlace()
{
    // Nothing is logged before a first card has been shown.
    if (m_shownIndex)
        Log::debug([&] { return QStringLiteral("Tour: card %1 in place").arg(*m_shownIndex); });
}

void TourPane::slideIn()
{
    // The effect starts invisible and the card starts slideDistance to the right; the animation's
    // valueChanged brings both to rest together.
    auto* effect = new QGraphicsOpacityEffect(m_card);
    effect->setOpacity(0);
    m_card->setGraphicsEffect(effect);
    m_cardLayout->setContentsMargins(cardMargin + slideDistance, 26, cardMargin - slideDistance, 26);
    m_slide->start();
}

QWidget* TourPane::welcomeCard()
{
    auto* card = new QWidget;
    auto* layout = column(card, 14);
    layout->addWidget(iconLabel(AppIcon::icon(), 72));
    layout->addWidget(cardHeading(QStringLiteral("Welcome to Quillon"), 22));
    layout->addWidget(paneLabel(
        QStringLiteral(
            "Fourteen small utilities in one tray app — window snapping, a clipboard history, a file "
            "shelf, screen OCR, eye breaks and more. Everything is off until you turn it on, and anything "
            "left off costs nothing at all."),
        13.5, QFont::Normal, true));
    layout->addWidget(paddedDivider());
    layout->addWidget(
        paneLabel(QStringLiteral("This short tour introduces them one at a time. Each one shows you "
                                 "what it actually does, then you decide whether to keep it. Press "
                                 "Next to start."),
                  13, QFont::Normal, true));
    return card;
}

QWidget* TourPane::finaleCard()
{
    auto* card = new QWidget;
    auto* layout = column(card, 14);
    layout->addWidget(glyphLabel(QStringLiteral("checkmark.seal.fill"), 34, DS::accent()));
    layout->addWidget(cardHeading(QStringLiteral("That's all of it."), 21));
    layout->addWidget(
        paneLabel(QStringLiteral("Everything you switched on is running now. Everything you left off "
                                 "costs nothing at all — no timer, no watcher, no memory."),
                  13.5, QFont::Normal, true));
    layout->addWidget(paddedDivider());
    layout->addWidget(symbolLine(QStringLiteral("arrow.counterclockwise"),
                                 QStringLiteral("Run it again any time from General → Getting Started.")));
    layout->addWidget(
        symbolLine(QStringLiteral("keyboard"), paneText("r⌘ r⌥ ~ opens this window from anywhere.")));
    return card;
}

QWidget* TourPane::featureCard(SettingsPane pane)
{
    auto* card = new QWidget;
    auto* layout = column(card, 0);

    auto* top = new QHBoxLayout;
    top->setSpacing(13);
    top->addWidget(paneTile(pane), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(cardHeading(pane.title(), 19));
    // The shortcut line appears only for panes that TourState gives a first key.
    if (const QString key = TourState::firstKey(pane); !key.isEmpty()) {
        auto* keyLabel = new QLabel(key);
        keyLabel->setFont(monospacedFont(11.5));
        keyLabel->setForegroundRole(QPalette::PlaceholderText);
        names->addWidget(keyLabel);
    }
    top->addLayout(names, 1);
    layout->addLayout(top);

    layout->addSpacing(14);
    layout->addWidget(paneLabel(KeyNames::label(pane.blurb()), 13.5, QFont::Normal, true));

    // The demonstration plate is optional. The permission block is added only where the step asks
    // for a permission, and updateFeatureCard decides whether it shows.
    if (QWidget* demo = makeDemoBlock(pane)) {
        layout->addSpacing(20);
        layout->addWidget(demo);
    }
    if (Tour::ask(pane) == Tour::Ask::permission)
        layout->addWidget(makePermissionBlock());

    layout->addSpacing(18);
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    const QString title = pane.title();
    switchRow->addWidget(new RowLabel(QStringLiteral("Turn ") + title + QStringLiteral(" on"),
                                      QStringLiteral("you can change your mind any time in ") + title +
                                          QStringLiteral("'s own pane")),
                         1);
    m_switch = new ToggleSwitch(QStringLiteral("Turn ") + title + QStringLiteral(" on"));
    // The switch is bound to the pane's master setting, so turning it on here switches the feature
    // itself on.
    m_switch->bind(model().master(pane));
    switchRow->addWidget(m_switch, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(switchRow);
    return card;
}

QWidget* TourPane::makeDemoBlock(SettingsPane pane)
{
    QWidget* content = nullptr;
    // There are three kinds of demonstration: the shelf's drag sample, a Show me button for panes
    // that have a demo, and a plain sentence for focus. Any other pane gets no plate.
    if (pane == SettingsPane::shelf) {
        // A drag stores the sample's note in m_demoNote, so updateFeatureCard shows it again on
        // later updates until the next step clears it.
        m_sample = new ShelfDragSample(sampleImage, [this] {
            m_demoNote = QString::fromUtf8(ShelfDragSample::dragNote);
            if (m_sample)
                m_sample->setNote(m_demoNote);
        });
        content = m_sample;
    } else if ((m_demo = demoFor ? demoFor(pane) : std::nullopt)) {
        content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        m_showMe = new QPushButton(QStringLiteral("Show me"));
        m_showMe->setAccessibleName(m_showMe->text());
        if (const auto play = Symbols::image(QStringLiteral("play.circle.fill")))
            m_showMe->setIcon(QIcon(QPixmap::fromImage(Symbols::render(*play, QSize(28, 28), DS::accent()))));
        connect(m_showMe, &QPushButton::clicked, this, [this, pane] { runDemo(pane); });
        row->addWidget(m_showMe, 0, Qt::AlignVCenter);
        // The caption starts empty; updateFeatureCard fills it and sets its tone.
        m_demoText = paneLabel(QString(), 11.5);
        row->addWidget(m_demoText, 1, Qt::AlignVCenter);
    } else if (pane == SettingsPane::focus) {
        content =
            paneLabel(QStringLiteral("Turn it on and everything behind the window you're working in dims — "
                                     "including behind this one."),
                      11.5, QFont::Normal, true);
    }
    if (!content)
        return nullptr;
    // Only existing content gets the lightly tinted plate, and captionInk measures contrast
    // against this same fill.
    auto* block = new Plate(10, demoPlateFill);
    auto* layout = column(block, 10, QMargins(14, 14, 14, 14));
    layout->addWidget(content);
    return block;
}

QWidget* TourPane::makePermissionBlock()
{
    // Spaced from above by its own margin, so a hidden block leaves no gap.
    m_permission = new QWidget;
    auto* outer = column(m_permission, 0, QMargins(0, 16, 0, 0));
    // The warning plate is tinted orange, more strongly than the demonstration plate.
    auto* plate = new Plate(9, 0.09, 0, orange);
    outer->addWidget(plate);
    auto* layout = column(plate, 8, QMargins(12, 12, 12, 12));

    auto* top = new QHBoxLayout;
    top->setSpacing(7);
    top->addWidget(glyphLabel(QStringLiteral("exclamationmark.triangle.fill"), 11, orange), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Title and reason stay empty until updateFeatureCard fills them from m_need.
    m_permissionTitle = paneLabel(QString(), 12.5, QFont::Medium);
    m_permissionReason = paneLabel(QString(), 11.5, QFont::Normal, true);
    texts->addWidget(m_permissionTitle);
    texts->addWidget(m_permissionReason);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_grant = prominentButton(QStringLiteral("Grant Access"), true);
    // The request may be absent, but the refresh always follows, so the block is checked against
    // the grant again.
    connect(m_grant, &QPushButton::clicked, this, [this] {
        if (m_need.request)
            m_need.request();
        model().refresh();
    });
    buttons->addWidget(m_grant);
    m_openSettings = compactButton(QStringLiteral("Open Settings"));
    auto* open = m_openSettings;
    // Opens the step's settings page, when it has one.
    connect(open, &QPushButton::clicked, this, [this] {
        if (m_need.open)
            m_need.open();
    });
    buttons->addWidget(open);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return m_permission;
}

void TourPane::updateFeatureCard(SettingsPane pane)
{
    if (m_showMe && m_demo) {
        // The row's enabled state, caption and tone come from the demo, the feature's on/off
        // setting and any note left by a run or a drag.
        const TourDemoRow row =
            TourState::demoRow(*m_demo, pane.title(), model().master(pane).get(), m_demoNote);
        m_showMe->setEnabled(row.enabled);
        m_demoText->setText(row.text);
        // Beside the tone property, the palette colour is worked out again from the application
        // palette, so the caption keeps its contrast on the plate.
        m_demoText->setProperty("tone", row.secondary ? "secondary" : "tertiary");
        QPalette palette = m_demoText->palette();
        palette.setColor(QPalette::WindowText, captionInk(QApplication::palette(), row.secondary));
        m_demoText->setPalette(palette);
    }
    if (m_permission) {
        // Asked at every redraw: a grant made meanwhile takes the block away.
        m_need = TourPermission::need(pane, model());
        // TourState decides visibility from the pane and the grant just read; the texts are
        // refreshed even while the block is hidden.
        m_permission->setVisible(TourState::showsPermissionBlock(pane, m_need.granted));
        m_permissionTitle->setText(m_need.title + QStringLiteral(" needed"));
        m_permissionReason->setText(m_need.reason);
        // Only what can change the grant here: a request the desktop can
        // answer, a settings page it has.
        m_grant->setVisible(bool(m_need.request) && platform::platform().permissions().grantsCanBeAsked());
        m_openSettings->setVisible(bool(m_need.open));
    }
    if (m_sample)
        m_sample->setNote(m_demoNote);
}

void TourPane::runDemo(SettingsPane pane)
{
    if (!m_demo)
        return;
    // Copied before running: run is handed the model, and showCard resets m_demo whenever it
    // builds a card.
    const TourDemo demo = *m_demo;
    if (demo.run)
        demo.run(model());
    // The note saying what to watch for is set after the run and stays until the next step clears
    // it.
    m_demoNote = demo.watchFor;
    updateFeatureCard(pane);
}

void TourPane::showEvent(QShowEvent* event)
{
    PaneView::showEvent(event);
    // Return handling is active only while the pane is shown; hideEvent and the destructor remove
    // it.
    qApp->installEventFilter(this);
}

void TourPane::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    PaneView::hideEvent(event);
}

bool TourPane::eventFilter(QObject* watched, QEvent* event)
{
    // Anything but a key press goes to the base filter.
    if (event->type() != QEvent::KeyPress)
        return PaneView::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only a plain Return or Enter counts, with the keypad allowed; any other modifier passes the
    // key on.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // The key must come from a widget in this pane's window, with that window active and the pane
    // visible, so other windows keep their Return.
    if (!target || !isVisible() || target->window() != window() || !window()->isActiveWindow())
        return false;
    // The sidebar's search field keeps its Return.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && !isAncestorOf(field))
        return false;
    // A held key presses once, not once per repeat.
    if (!key->isAutoRepeat()) {
        QPushButton* button = defaultButton();
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    }
    // The key is consumed even when it repeats or the button is hidden or disabled, so no other
    // widget also acts on it.
    return true;
}

} // namespace quillon
