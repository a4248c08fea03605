#include "ui/SettingsWindowController.h"

#include "input/HotkeyFormat.h"
#include "permissions/AccessibilityPermission.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "support/AtomicFile.h"
#include "support/DS.h"
#include "support/KeyNames.h"
#include "support/Symbols.h"
#include "ui/SettingsModel.h"
#include "ui/SettingsPaneView.h"
#include "ui/SidebarScroll.h"
#include "ui/StandardShortcuts.h"
#include "widgets/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace quillon {

namespace {

constexpr int sidebarWidth = 280;
constexpr int rowWidth = sidebarWidth - 20;
constexpr int designedWidth = 934;
constexpr int designedHeight = 648;
constexpr int firstRowY = 4;

/// One hand-drawn sidebar row: tint square, label, hot-key chip, on-dot and
/// tour progress. A button to assistive technology; a press selects. Only
/// the selected row takes the keyboard focus, and Up and Down move it (and
/// the selection) along the rows, the way a list of tabs behaves.
class SidebarRow final : public QAbstractButton {
public:
    struct Progress {
        int index = 0;
        int total = 0;
    };

    SidebarRow(SettingsPane pane, QWidget* parent)
        : QAbstractButton(parent)
        , m_pane(pane)
    {
        setObjectName(QStringLiteral("row-") + pane.rawValue());
        setFixedSize(rowWidth, 28);
        setFocusPolicy(Qt::NoFocus);
        setText(pane.title());
        const QStringList keys = pane.hotkeys();
        if (!keys.isEmpty())
            m_hotkey = KeyNames::label(keys.first());
        m_chip = m_hotkey;
        nameForAssistiveTech();
        // An assistive press arrives as a click; the mouse selects on press.
        QObject::connect(this, &QAbstractButton::clicked, this, [this] {
            if (onClick)
                onClick();
        });
    }

    SettingsPane pane() const { return m_pane; }
    std::function<void()> onClick;
    /// Up (-1) or Down (+1) on the focused row.
    std::function<void(int)> onStep;

    void setOn(bool on)
    {
        if (on == m_on)
            return;
        m_on = on;
        nameForAssistiveTech();
        update();
    }
    /// The tour's progress in place of the hot-key chip; none clears it.
    void setProgress(std::optional<Progress> progress)
    {
        if (!progress && !m_progress)
            return;
        m_progress = progress;
        m_chip = progress ? QStringLiteral("%1/%2").arg(progress->index).arg(progress->total) : m_hotkey;
        nameForAssistiveTech();
        update();
    }
    bool isOn() const { return m_on; }
    void setSelected(bool selected)
    {
        m_selected = selected;
        setFocusPolicy(selected ? Qt::StrongFocus : Qt::NoFocus);
        update();
    }
    /// The chip is drawn whole in the room the row leaves it.
    bool chipFits() const
    {
        return m_chip.isEmpty() || QFontMetrics(chipFont()).horizontalAdvance(m_chip) <= chipRoom();
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        if (onClick)
            onClick();
    }
    void mouseReleaseEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->modifiers() == Qt::NoModifier &&
            (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            if (onStep)
                onStep(event->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool active = !window() || window()->isActiveWindow();
        const bool emphasised = m_selected && active;
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
            p.drawRoundedRect(rect(), 5, 5);
        }
        const QRectF square(8, 4, 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(m_pane.tint());
        p.drawRoundedRect(square, 5, 5);
        if (m_pane == SettingsPane::notch) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 64), 1));
            p.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
        }
        if (const auto icon = m_pane.icon()) {
            const QImage glyph = Symbols::render(*icon, QSize(24, 24), Qt::white);
            p.drawImage(QRectF(12, 8, 12, 12), glyph);
        }
        const QColor text =
            m_selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
        p.setFont(labelFont());
        p.setPen(text);
        p.drawText(QRect(36, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, m_pane.title());
        if (!m_chip.isEmpty()) {
            p.setFont(chipFont());
            p.setPen(m_selected ? palette().color(QPalette::HighlightedText) : DS::secondaryText(palette()));
            const int room = chipRoom();
            const QString chip = QFontMetrics(chipFont()).elidedText(m_chip, Qt::ElideLeft, room);
            p.drawText(QRect(chipRight() - room, 0, room, height()), Qt::AlignVCenter | Qt::AlignRight, chip);
        }
        if (m_on) {
            p.setPen(Qt::NoPen);
            p.setBrush(emphasised ? palette().color(QPalette::HighlightedText) : DS::accent());
            p.drawEllipse(QRectF(width() - 14, 11, 6, 6));
        }
        if (m_progress && m_progress->total >= 1) {
            const QRectF track(8, height() - 12, width() - 16, 4);
            QColor trackColour = emphasised ? QColor(Qt::white) : palette().color(QPalette::PlaceholderText);
            trackColour.setAlphaF(0.35f);
            p.setPen(Qt::NoPen);
            p.setBrush(trackColour);
            p.drawRoundedRect(track, 2, 2);
            const double fraction =
                m_progress->index > 0 ? std::clamp(double(m_progress->index) / m_progress->total, 0.0, 1.0) : 0;
            p.setBrush(emphasised ? QColor(Qt::white) : DS::accent());
            p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(std::max(4.0, fraction * track.width()), 4)), 2,
                              2);
        }
    }

private:
    QFont labelFont() const
    {
        QFont f = font();
        f.setPixelSize(13);
        return f;
    }
    QFont chipFont() const
    {
        QFont f = font();
        f.setPixelSize(11);
        return f;
    }
    int chipRight() const { return width() - 20; }
    int chipRoom() const
    {
        const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(m_pane.title());
        return std::max(0, chipRight() - (36 + labelWidth + 8));
    }
    void nameForAssistiveTech()
    {
        QString name = m_pane.title();
        if (m_progress)
            name += QStringLiteral(", %1 of %2 done").arg(m_progress->index).arg(m_progress->total);
        else if (m_on)
            name += QStringLiteral(", on");
        setAccessibleName(name);
        setAccessibleDescription(m_progress ? QString() : m_hotkey);
    }

    SettingsPane m_pane;
    std::optional<Progress> m_progress;
    QString m_hotkey;
    QString m_chip;
    bool m_on = false;
    bool m_selected = false;
};

} // namespace

/// The sidebar (search, rows) and the selected pane's view.
class SettingsWindowController::Window final : public QWidget {
public:
    Window(SettingsWindowController& owner, SettingsModel& model)
        : m_owner(owner)
        , m_model(model)
    {
        resize(designedWidth, designedHeight);
        setMinimumSize(minimumWindowSize);
        installStandardShortcuts(*this);

        m_sidebar = new QWidget(this);
        m_sidebar->setFixedWidth(sidebarWidth);
        auto* sideColumn = new QVBoxLayout(m_sidebar);
        sideColumn->setContentsMargins(0, 10, 0, 8);
        sideColumn->setSpacing(6);

        m_search = new QLineEdit(m_sidebar);
        m_search->setObjectName(QStringLiteral("search"));
        m_search->setFixedSize(rowWidth, 26);
        m_search->setPlaceholderText(QStringLiteral("Search"));
        m_search->setAccessibleName(QStringLiteral("Search settings"));
        m_search->setClearButtonEnabled(true);
        m_search->setFocusPolicy(Qt::StrongFocus);
        m_search->installEventFilter(&m_searchKeys);
        m_searchKeys.onKey = [this](int key) { return searchKey(key); };
        QObject::connect(m_search, &QLineEdit::textChanged, m_search, [this] { searchChanged(); });
        // The search field and About line up with the rows, whose scroll bar
        // may widen the sidebar on the right.
        const auto lineUp = [sideColumn](QWidget* widget) {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(10, 0, 0, 0);
            line->addWidget(widget);
            line->addStretch(1);
            sideColumn->addLayout(line);
        };
        lineUp(m_search);

        // The rows scroll when the window is shorter than the list.
        m_rowScroll = new QScrollArea(m_sidebar);
        m_rowScroll->setFrameShape(QFrame::NoFrame);
        m_rowScroll->setFocusPolicy(Qt::NoFocus);
        m_rowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_rowScroll->setWidgetResizable(false);
        m_rowArea = new QWidget;
        m_rowArea->setFixedWidth(sidebarWidth);
        m_rowScroll->setWidget(m_rowArea);
        m_sidebarScroll = new SidebarScroll(*m_rowScroll, *m_sidebar, sidebarWidth);
        sideColumn->addWidget(m_rowScroll, 1);

        m_caption = new QLabel(QStringLiteral("FEATURES"), m_rowArea);
        QFont caption = font();
        caption.setPixelSize(11);
        caption.setWeight(QFont::DemiBold);
        m_caption->setFont(caption);
        m_caption->setForegroundRole(QPalette::PlaceholderText);
        m_caption->adjustSize();
        m_noResults = new QLabel(QStringLiteral("No results"), m_rowArea);
        m_noResults->setObjectName(QStringLiteral("noResults"));
        m_noResults->setFixedWidth(rowWidth - 16);
        m_noResults->hide();

        for (const SettingsPane pane : SettingsPane::allCases()) {
            auto* row = new SidebarRow(pane, pane == SettingsPane::about ? m_sidebar : m_rowArea);
            row->onClick = [this, pane] { m_owner.select(pane); };
            row->onStep = [this](int delta) { step(delta, false); };
            m_rows.push_back(row);
        }
        auto* separator = new QFrame(m_sidebar);
        separator->setFrameShape(QFrame::HLine);
        separator->setFrameShadow(QFrame::Plain);
        separator->setForegroundRole(QPalette::Mid);
        sideColumn->addWidget(separator);
        lineUp(row(SettingsPane::about));

        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setForegroundRole(QPalette::Mid);

        m_detail = new QWidget(this);
        m_layout = new QHBoxLayout(m_detail);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);

        auto* columns = new QHBoxLayout(this);
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(0);
        columns->addWidget(m_sidebar);
        columns->addWidget(divider);
        columns->addWidget(m_detail, 1);

        const auto shortcut = [this](QKeySequence keys, std::function<void()> action) {
            auto* s = new QShortcut(keys, this);
            s->setContext(Qt::WindowShortcut);
            QObject::connect(s, &QShortcut::activated, this, std::move(action));
        };
        shortcut(QKeySequence::Find, [this] {
            m_search->setFocus(Qt::ShortcutFocusReason);
            m_search->selectAll();
        });
        for (const auto& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
            shortcut(keys, [this] { step(1, true); });
        for (const auto& keys :
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
            shortcut(keys, [this] { step(-1, true); });
        new FocusRing(*this);
        layoutSidebar();
    }

    static constexpr QSize minimumWindowSize{780, 520};

    SettingsPaneView* paneView() const { return m_pane; }
    SidebarRow* row(SettingsPane pane) const { return m_rows[std::size_t(SettingsPane::Case(pane))]; }

    /// A new view for every selection: the pane starts with fresh local state.
    void showPane(SettingsPane pane)
    {
        setWindowTitle(pane.title());
        const bool rowHadFocus = dynamic_cast<SidebarRow*>(QApplication::focusWidget()) != nullptr;
        for (SidebarRow* row : m_rows)
            row->setSelected(row->pane() == pane);
        if (rowHadFocus)
            row(pane)->setFocus(Qt::OtherFocusReason);
        m_sidebarScroll->keepInView(row(pane));
        auto* view = new SettingsPaneView(m_model, pane);
        // Hiding the old pane would hand its focus to the next Tab stop, the
        // search field, which keeps Return and the arrows for itself.
        const bool paneHadFocus = m_pane && m_pane->isAncestorOf(QApplication::focusWidget());
        if (m_pane) {
            // Later: the selection may come from inside the old pane.
            // The layout hands back the old pane's item, which is ours to free.
            delete m_layout->replaceWidget(m_pane, view);
            m_pane->hide();
            m_pane->deleteLater();
        } else {
            m_layout->addWidget(view, 1);
        }
        m_pane = view;
        if (paneHadFocus) {
            if (row(pane)->isVisible())
                row(pane)->setFocus(Qt::OtherFocusReason);
            else
                view->setFocus(Qt::OtherFocusReason);
        }
        // The pane's controls follow the sidebar in the Tab order.
        QWidget::setTabOrder(row(SettingsPane::about), view);
    }

    void syncRowStates()
    {
        row(SettingsPane::tour)->setProgress(std::nullopt);
        for (SidebarRow* row : m_rows)
            row->setOn(row->pane() == SettingsPane::notch || m_model.master(row->pane()).get());
    }

    void layoutSidebar()
    {
        row(SettingsPane::tour)->hide();
        if (m_owner.m_selected == SettingsPane::tour)
            m_owner.select(SettingsPane::general);
        int y = firstRowY;
        const auto place = [&y](SidebarRow* row) {
            if (row->isHidden())
                return;
            row->move(10, y);
            y += row->height() + 2;
        };
        place(row(SettingsPane::general));
        m_caption->move(18, y + 10);
        y += 30;
        for (const SettingsPane pane : SettingsPane::features())
            place(row(pane));
        m_noResults->setVisible(matches().empty());
        if (m_noResults->isVisibleTo(m_rowArea)) {
            m_noResults->move(18, y + 4);
            y += 30;
        }
        m_rowArea->setFixedHeight(y + 4);
    }

    /// The feature rows the search leaves, in order; all of them without a query.
    std::vector<SettingsPane> matches() const
    {
        std::vector<SettingsPane> found;
        for (const SettingsPane pane : SettingsPane::features()) {
            if (!row(pane)->isHidden())
                found.push_back(pane);
        }
        return found;
    }

    void searchChanged()
    {
        const QString query = m_search->text().trimmed();
        for (const SettingsPane pane : SettingsPane::features())
            row(pane)->setVisible(query.isEmpty() || pane.matches(query));
        layoutSidebar();
    }

    /// Keys typed in the search field: Return opens the selected match (the
    /// first unless the arrows moved on), Up and Down move through the matches.
    bool searchKey(int key)
    {
        // Without a query there is nothing to open or move through.
        if (m_search->text().trimmed().isEmpty())
            return false;
        const std::vector<SettingsPane> found = matches();
        if (found.empty())
            return key == Qt::Key_Return || key == Qt::Key_Enter;
        const auto at = std::find(found.begin(), found.end(), m_owner.m_selected);
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int count = int(found.size());
            int index = at == found.end() ? (key == Qt::Key_Down ? 0 : count - 1)
                                          : int(at - found.begin()) + (key == Qt::Key_Down ? 1 : -1);
            m_owner.select(found[std::size_t(std::clamp(index, 0, count - 1))]);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const SettingsPane open = at == found.end() ? found.front() : *at;
            m_owner.select(open);
            row(open)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }

    /// The next (+1) or previous (-1) shown pane, wrapping round for the
    /// window-wide keys and stopping at the ends for the sidebar's arrows.
    void step(int delta, bool wrap)
    {
        std::vector<SettingsPane> shown;
        for (SidebarRow* r : m_rows) {
            if (!r->isHidden())
                shown.push_back(r->pane());
        }
        if (shown.empty())
            return;
        const int count = int(shown.size());
        const auto at = std::find(shown.begin(), shown.end(), m_owner.m_selected);
        int index = at == shown.end() ? (delta > 0 ? -1 : count) : int(at - shown.begin());
        index += delta;
        index = wrap ? (index + count) % count : std::clamp(index, 0, count - 1);
        m_owner.select(shown[std::size_t(index)]);
        row(shown[std::size_t(index)])->setFocus(Qt::OtherFocusReason);
    }

    void redrawRows()
    {
        for (SidebarRow* row : m_rows)
            row->update();
    }

    bool chipsFit() const
    {
        return std::all_of(m_rows.begin(), m_rows.end(), [](const SidebarRow* r) { return r->chipFits(); });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        m_model.resume();
        QWidget::showEvent(event);
        // The keyboard starts on the selected pane's row, not in the search
        // field (where Return and the arrows are the search's).
        if (!focusWidget() || focusWidget() == m_search)
            row(m_owner.m_selected)->setFocus(Qt::ActiveWindowFocusReason);
    }
    void hideEvent(QHideEvent* event) override
    {
        m_owner.stopFrontmostTracking();
        m_model.pause();
        QWidget::hideEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange) {
            if (isActiveWindow()) {
                m_model.features.permission.refresh();
                m_model.refresh();
            }
            redrawRows();
        }
        QWidget::changeEvent(event);
    }

private:
    /// Hands the search field's navigation keys to the window.
    class SearchKeys final : public QObject {
    public:
        std::function<bool(int)> onKey;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
                    if (onKey && onKey(key->key()))
                        return true;
                }
            }
            return QObject::eventFilter(watched, event);
        }
    };

    SettingsWindowController& m_owner;
    SettingsModel& m_model;
    SearchKeys m_searchKeys;
    QWidget* m_sidebar = nullptr;
    QLineEdit* m_search = nullptr;
    QScrollArea* m_rowScroll = nullptr;
    SidebarScroll* m_sidebarScroll = nullptr;
    QWidget* m_rowArea = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_noResults = nullptr;
    std::vector<SidebarRow*> m_rows;
    QWidget* m_detail = nullptr;
    QHBoxLayout* m_layout = nullptr;
    SettingsPaneView* m_pane = nullptr;
};

SettingsWindowController::SettingsWindowController(AppFeatures features)
    : m_features(features)
    , m_model(std::make_unique<SettingsModel>(features))
    , m_self(std::make_shared<SettingsWindowController*>(this))
{
}

SettingsWindowController::~SettingsWindowController()
{
    // The window's hide handler reaches back here: it goes while we are whole.
    m_window.reset();
}

QWidget* SettingsWindowController::window() const
{
    return m_window.get();
}

SettingsPaneView* SettingsWindowController::paneView() const
{
    return m_window ? m_window->paneView() : nullptr;
}

namespace {

/// Room kept above the window for the window manager's title bar and frame,
/// which are not known until the window is mapped.
constexpr int frameAllowance = 40;

/// The designed size where the screen's work area allows, else the most of
/// it; centred, with the top left where the title bar stays on screen.
void placeOnPrimaryScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size(
        std::max(window.minimumWidth(), std::min(designedWidth, area.width() - 8)),
        std::max(window.minimumHeight(), std::min(designedHeight, area.height() - frameAllowance)));
    window.resize(size);
    const int x = area.left() + std::max(0, (area.width() - size.width()) / 2);
    const int y = area.top() + std::max(0, (area.height() - size.height() - frameAllowance) / 2);
    window.move(x, y);
}

} // namespace

void SettingsWindowController::show()
{
    if (!m_window) {
        m_window = std::make_unique<Window>(*this, *m_model);
        std::weak_ptr<SettingsWindowController*> weak = m_self;
        m_model->onRefresh = [weak] {
            if (auto self = weak.lock(); self && (*self)->m_window)
                (*self)->m_window->syncRowStates();
        };
        m_model->targetPID = [weak] {
            auto self = weak.lock();
            return self ? (*self)->m_targetPID : std::nullopt;
        };
        m_model->onRestartTour = [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            Settings& settings = (*self)->m_features.settings;
            settings.set(platform::PlistValue(0), SettingsKeys::onboardingIndex);
            settings.set(platform::PlistValue(false), SettingsKeys::onboardingDismissed);
            (*self)->m_window->layoutSidebar();
            (*self)->select(SettingsPane::tour);
        };
        m_model->onTourFinished = [weak] {
            if (auto self = weak.lock()) {
                (*self)->m_window->layoutSidebar();
                (*self)->select(SettingsPane::general);
            }
        };
        m_window->syncRowStates();
        m_window->showPane(m_selected);
        placeOnPrimaryScreen(*m_window);
    }
    startFrontmostTracking();
    m_window->show();
    platform::platform().appShell().bringToFront(*m_window);
}

void SettingsWindowController::startFrontmostTracking()
{
    if (m_workspaceToken)
        return;
    const int32_t ours = int32_t(QCoreApplication::applicationPid());
    auto& workspace = platform::platform().workspace();
    const auto front = workspace.frontmostApp();
    m_targetPID = front && front->pid != ours ? std::optional<int32_t>(front->pid) : std::nullopt;
    std::weak_ptr<SettingsWindowController*> weak = m_self;
    m_workspaceToken =
        workspace.addHandler([weak, ours](platform::AppNotice notice, const platform::RunningApp& app) {
            auto self = weak.lock();
            // Switching to us keeps naming the application the person came from.
            if (self && notice == platform::AppNotice::activated && app.pid != ours)
                (*self)->m_targetPID = app.pid;
        });
}

void SettingsWindowController::stopFrontmostTracking()
{
    if (m_workspaceToken)
        platform::platform().workspace().removeHandler(*m_workspaceToken);
    m_workspaceToken.reset();
}

void SettingsWindowController::select(SettingsPane pane)
{
    m_selected = pane;
    if (m_window)
        m_window->showPane(pane);
}

void SettingsWindowController::debugSnapshot(const QString& directory, std::vector<SettingsPane> only,
                                             std::function<void()> completion)
{
    QDir().mkpath(directory);
    show();
    if (only.empty())
        only.assign(SettingsPane::allCases().begin(), SettingsPane::allCases().end());
    std::weak_ptr<SettingsWindowController*> weak = m_self;
    platform::platform().mainQueue().after(snapshotStartDelay, [weak, directory, only, completion] {
        auto self = weak.lock();
        if (!self)
            return;
        (*self)->select(only.front());
        platform::platform().mainQueue().after(snapshotPaneDelay, [weak, directory, only, completion] {
            if (auto self = weak.lock())
                (*self)->snapshotStep(directory, only, 0, completion);
        });
    });
}

void SettingsWindowController::snapshotStep(const QString& directory, std::vector<SettingsPane> panes,
                                            std::size_t index, std::function<void()> completion)
{
    if (index == 0) {
        m_snapshotFailed = false;
        m_snapshotCaptures.clear();
    }
    // The new pane's pending show and layout first, so the capture and the
    // scroll see it as it will be drawn.
    QCoreApplication::sendPostedEvents();
    const QDir folder(directory);
    const QString raw = panes[index].rawValue();
    if (!writePNG(folder.filePath(raw + QStringLiteral(".png"))))
        m_snapshotFailed = true;
    if (!scrollPaneToBottom()) {
        snapshotNext(directory, std::move(panes), index, std::move(completion));
        return;
    }
    std::weak_ptr<SettingsWindowController*> weak = m_self;
    platform::platform().mainQueue().after(snapshotPaneDelay, [weak, directory, panes, index, completion] {
        auto self = weak.lock();
        if (!self)
            return;
        if (!(*self)->writePNG(QDir(directory).filePath(panes[index].rawValue() + QStringLiteral("-bottom.png")),
                               false))
            (*self)->m_snapshotFailed = true;
        (*self)->snapshotNext(directory, panes, index, completion);
    });
}

void SettingsWindowController::snapshotNext(const QString& directory, std::vector<SettingsPane> panes,
                                            std::size_t index, std::function<void()> completion)
{
    if (index + 1 >= panes.size()) {
        finishSnapshot();
        if (completion)
            completion();
        return;
    }
    select(panes[index + 1]);
    std::weak_ptr<SettingsWindowController*> weak = m_self;
    platform::platform().mainQueue().after(snapshotPaneDelay, [weak, directory, panes, index, completion] {
        if (auto self = weak.lock())
            (*self)->snapshotStep(directory, panes, index + 1, completion);
    });
}

void SettingsWindowController::finishSnapshot()
{
    // Panes differ, so captures that are all the same bytes mean the window
    // never drew. Equal sizes alone would fail every good run.
    const auto& captures = m_snapshotCaptures;
    const bool blank =
        captures.size() > 1 && std::all_of(captures.begin(), captures.end(),
                                           [&](const QByteArray& c) { return c == captures.front(); });
    if (blank)
        std::fprintf(
            stderr,
            "settings-png: all %d captures are byte-identical \u2014 the window rendered blank. Unlock the "
            "display (and keep it awake) and re-run.\n",
            int(captures.size()));
    m_snapshotExitStatus = blank || m_snapshotFailed ? 1 : 0;
    m_snapshotCaptures.clear();
}

namespace {

QAbstractScrollArea* firstScrollArea(QWidget& widget)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget))
        return area;
    for (QObject* child : widget.children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // A combo box keeps its list in a pop-up window of its own: not part
        // of the pane, and never the pane's scrolling.
        if (!childWidget || childWidget->isWindow() || childWidget->isHidden())
            continue;
        if (QAbstractScrollArea* area = firstScrollArea(*childWidget))
            return area;
    }
    return nullptr;
}

} // namespace

bool SettingsWindowController::scrollPaneToBottom()
{
    SettingsPaneView* view = paneView();
    QAbstractScrollArea* area = view ? firstScrollArea(*view) : nullptr;
    if (!area)
        return false;
    QScrollBar* bar = area->verticalScrollBar();
    const int overflow = bar->maximum() - bar->minimum();
    if (overflow <= 1)
        return false;
    bar->setValue(bar->maximum());
    return true;
}

bool SettingsWindowController::writePNG(const QString& path, bool record)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QPixmap capture = m_window->grab();
    if (capture.isNull() || !capture.save(&buffer, "PNG")) {
        std::fputs("settings-png: window capture failed\n", stderr);
        return false;
    }
    QString error;
    if (!AtomicFile::write(path, png, &error)) {
        std::fprintf(stderr, "settings-png: %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    if (record)
        m_snapshotCaptures.push_back(png);
    return true;
}

} // namespace quillon
