#pragma once

#include "ui/PaneView.h"
#include "ui/tour/Tour.h"
#include "ui/tour/TourState.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace quillon {

class HeadingLabel;
class ShelfDragSample;
class ToggleSwitch;
class TourHeader;

/// The getting-started tour: a welcome card, one card per feature with its
/// demonstration, the permission it needs and its switch, then a finale. The
/// position is the stored "onboarding.index", so the tour resumes wherever
/// it was left.
class TourPane final : public PaneView {
    Q_OBJECT

public:
    explicit TourPane(SettingsModel& model, QWidget* parent = nullptr);
    ~TourPane() override;

    /// The demonstration behind a card's "Show me"; none leaves the row out.
    /// The features' own at first; replaceable, so the cards can be driven by
    /// demonstrations of a test's own.
    std::function<std::optional<TourDemo>(SettingsPane)> demoFor;
    /// The sample file the Shelf card offers for dragging.
    std::function<std::optional<QString>()> sampleImage;

    TourState currentState() const;
    /// Moves the tour by `delta` cards and clears the demonstration's note.
    void step(int delta);
    /// Ends the tour ("Done" or "Skip the tour").
    void finish(bool dismissed);
    void reload() override;

    const std::optional<QString>& demoNote() const { return m_demoNote; }

    // The parts a test looks at.
    QLabel* titleLabel() const { return m_title; }
    QLabel* counterLabel() const { return m_counter; }
    /// The title row over the tour's progress line.
    TourHeader* header() const { return m_header; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* doneButton() const { return m_done; }
    /// What Return presses: Next, or Done on the finale.
    QPushButton* defaultButton() const;
    QWidget* card() const { return m_card; }
    /// The shown card's heading, named with the card's title and place.
    HeadingLabel* heading() const { return m_heading; }
    QWidget* arrivalFocus() const override;
    /// The colour of the "Show me" caption in `palette`: a lighter tone
    /// before a demonstration, the secondary one with its note, each at
    /// least as strong as text needs to be read on the card.
    static QColor captionInk(const QPalette& palette, bool secondary);
    /// The parts of a feature card; none on the other cards or where the
    /// card has no such part.
    QPushButton* showMeButton() const { return m_showMe; }
    QLabel* demoText() const { return m_demoText; }
    QWidget* permissionBlock() const { return m_permission; }
    QLabel* permissionTitle() const { return m_permissionTitle; }
    QPushButton* grantButton() const { return m_grant; }
    ToggleSwitch* cardSwitch() const { return m_switch; }
    ShelfDragSample* shelfSample() const { return m_sample; }
    /// The new card is still sliding in.
    bool isAnimating() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showCard(qint64 index, const TourState& state);
    QWidget* welcomeCard();
    QWidget* finaleCard();
    QWidget* featureCard(SettingsPane pane);
    /// The card's title, kept as the card's heading.
    HeadingLabel* cardHeading(const QString& text, double pixelSize);
    QWidget* makeDemoBlock(SettingsPane pane);
    QWidget* makePermissionBlock();
    void updateFeatureCard(SettingsPane pane);
    void runDemo(SettingsPane pane);
    void slideIn();
    /// Tells the diagnostics log that the shown card has come to rest, where
    /// a press finds its parts.
    void cardInPlace();

    std::optional<QString> m_demoNote;
    std::optional<qint64> m_shownIndex;
    /// Ended by a press, and not yet taken away.
    bool m_ending = false;
    QLabel* m_title = nullptr;
    QLabel* m_counter = nullptr;
    TourHeader* m_header = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QWidget* m_cardHolder = nullptr;
    QWidget* m_card = nullptr;
    HeadingLabel* m_heading = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_done = nullptr;
    QVariantAnimation* m_slide = nullptr;

    // The current feature card's parts.
    std::optional<TourDemo> m_demo;
    QPushButton* m_showMe = nullptr;
    QLabel* m_demoText = nullptr;
    QWidget* m_permission = nullptr;
    QLabel* m_permissionTitle = nullptr;
    QLabel* m_permissionReason = nullptr;
    QPushButton* m_grant = nullptr;
    QPushButton* m_openSettings = nullptr;
    TourPermission::Need m_need;
    ToggleSwitch* m_switch = nullptr;
    ShelfDragSample* m_sample = nullptr;
};

} // namespace quillon
