/*
 * Builds the settings pane for on-screen text capture: a feature header with help, then a "Needed
 * to work" section whose rows are shown or hidden on every reload. The static state function turns
 * three permission facts into which rows appear. currentState feeds it the launch-time Screen
 * Recording flag, a live platform check and the model's accessibility permission. Both relaunch
 * buttons go through relaunch; if relaunching fails, it sets a flag and refreshes the model so
 * that the warning row shows.
 */
#include "ui/panes/OCRPane.h"

#include "core/FeatureChordTable.h"
#include "permissions/AccessibilityPermission.h"
#include "permissions/ScreenRecordingPermission.h"
#include "platform/Platform.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/SettingsModel.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/MissingPermissions.h"
#include "ui/panes/PaneKit.h"
#include "widgets/Keycap.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

namespace {

QWidget* help()
{
    // The first row puts the OCR feature's chords, drawn as keycaps, to the right of its text; the
    // other two are plain title-and-explanation rows.
    return helpColumn({
        keyedHelpRow(
            QStringLiteral("Capture text"),
            QStringLiteral("hold the right-hand Ctrl and Alt keys, then press T — and drag a box over any "
                           "text on screen"),
            new Hotkeys(FeatureChordTable::chords(SettingsPane::ocr))),
        new RowLabel(
            QStringLiteral("Works on anything"),
            QStringLiteral("a screenshot, a video still, a scanned PDF, an error dialog you can't select — "
                           "if you can see the text, it can copy it")),
        new RowLabel(QStringLiteral("On-device"),
                     QStringLiteral("recognized by Tesseract on this computer — nothing "
                                    "leaves it, and only the box you draw is ever read.")),
    });
}

// Stacks the widgets with no margins and 8 px between them, giving `last` only to the final
// widget, so here the small relaunch button hugs the left edge under the permission row instead of
// stretching.
QWidget* stack(const QList<QWidget*>& widgets, Qt::Alignment last = {})
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, widget == widgets.last() ? last : Qt::Alignment());
    return box;
}

} // namespace

// Worked cases: (false, false, false) shows the section, the permission row and the accessibility
// row; (false, true, true) shows only the one-more-step row; (true, x, true) hides the whole
// section; (true, x, false) keeps the section for the accessibility row alone.
OCRPaneState OCRPane::state(bool grantedAtLaunch, bool grantedNow, bool accessibility)
{
    OCRPaneState state;
    state.showsSection = !(grantedAtLaunch && accessibility);
    if (grantedAtLaunch)
        state.capture = OCRPaneState::Capture::none;
    else if (grantedNow)
        state.capture = OCRPaneState::Capture::relaunchToFinish;
    else
        state.capture = OCRPaneState::Capture::permissionRow;
    state.showsAccessibility = !accessibility;
    return state;
}

OCRPaneState OCRPane::currentState() const
{
    // When permission was already granted at launch, the live platform check is skipped, because
    // state ignores grantedNow in that case.
    const bool atLaunch = ScreenRecordingPermission::grantedAtLaunch;
    return state(atLaunch, atLaunch || platform::platform().permissions().screenCaptureAllowed(),
                 model().features.permission.isGranted());
}

OCRPane::OCRPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
{
    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(model, SettingsPane::ocr, help()));

    // The section and its rows are kept as members so reload can toggle each one.
    m_needed = new FormSection(QStringLiteral("Needed to work"));
    auto* relaunchNow = prominentButton(QStringLiteral("Relaunch Quillon"));
    connect(relaunchNow, &QPushButton::clicked, this, &OCRPane::relaunch);
    m_stepRow = m_needed->addLabeledRow(
        new RowLabel(QStringLiteral("Screen Recording granted — one more step"),
                     paneText("Linux only applies it to a fresh launch. Relaunch to finish.")),
        relaunchNow);

    using platform::SettingsPage;
    // One set of actions serves both permission rows below.
    const PermissionActions actions = permissionRowActions(*this, model, {}, {});
    auto* captureRow = new PermissionRow(
        QStringLiteral("Screen Recording"), false,
        QStringLiteral(
            "until this is granted the crosshair opens but the capture comes back empty — there are "
            "no pixels to read. Relaunch after granting."),
        actions.requestScreenCapture, permissionOpener(actions, SettingsPage::screenCapture));
    auto* relaunchSmall = compactButton(QStringLiteral("Relaunch Quillon"));
    connect(relaunchSmall, &QPushButton::clicked, this, &OCRPane::relaunch);
    // The row returned by addRow wraps the permission row and the small button together, so reload
    // hides or shows both at once.
    m_captureRow = m_needed->addRow(stack({captureRow, relaunchSmall}, Qt::AlignLeft));

    m_accessRow = new PermissionRow(
        AccessibilityPermission::title(), false,
        QStringLiteral(
            "the Right Ctrl + Right Alt + T shortcut needs an X11 session with key grabs — without it "
            "OCR runs but nothing can trigger it"),
        actions.requestAccessibility, permissionOpener(actions, SettingsPage::accessibility));
    m_needed->addRow(m_accessRow);
    m_warning = new WarningRow(QStringLiteral("Couldn't start a new Quillon — quit it and start it again."));
    m_needed->addRow(m_warning);

    placeForm(*this, form, {m_needed});
}

void OCRPane::relaunch()
{
    // On success this process is on its way out; only a failure stays to be seen.
    if (ScreenRecordingPermission::relaunch())
        return;
    // Nothing in this pane clears the flag, so once a relaunch has failed the warning stays on
    // every later reload.
    m_relaunchFailed = true;
    model().refresh();
}

void OCRPane::reload()
{
    // The base reload runs first; the visibility below is then worked out from fresh permission
    // state.
    PaneView::reload();
    const OCRPaneState now = currentState();
    m_stepRow->setVisible(now.capture == OCRPaneState::Capture::relaunchToFinish);
    m_captureRow->setVisible(now.capture == OCRPaneState::Capture::permissionRow);
    // The parent is toggled rather than the row itself, as with the warning row below.
    m_accessRow->parentWidget()->setVisible(now.showsAccessibility);
    m_warning->parentWidget()->setVisible(m_relaunchFailed);
    // The section disappears only when Screen Recording was granted at launch and Accessibility is
    // granted too.
    m_needed->setSectionHidden(!now.showsSection);
}

} // namespace quillon
