#pragma once

#include "platform/DragProbe.h"

#include <QByteArray>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

class X11Connection;

/// The drag probe of X11: XFixes reports every new owner of the drag
/// selection (XdndSelection), and the selection is converted on a window of
/// the probe's own connection to see what the drag carries.
class X11DragProbe final : public DragProbe {
public:
    /// Opens its own connection; without an X server it sees no drags.
    X11DragProbe();
    ~X11DragProbe() override;

    int changeCount() override;
    bool carriesFiles() override;
    QList<QUrl> fileURLs() override;
    QStringList types() override;
    void noteOwnDrag(const QList<QUrl>& urls) override;
    void endOwnDrag() override;

    /// How long a conversion may wait for the drag source's answer.
    static constexpr int answerWaitMs = 100;
    /// How many more times a drag is studied after a study in which the
    /// source left a question unanswered.
    static constexpr int unansweredRetries = 3;

    /// What a drag carries.
    struct Study {
        bool carries = false;
        QList<QUrl> files;
        QStringList types;
    };
    /// What the drag source's answers tell: the names of its TARGETS (none
    /// when it gave no list of atoms), its XdndTypeList (read only when the
    /// targets name no type) and its text/uri-list (asked for only when the
    /// types allow files).
    static Study studyOf(const std::optional<QStringList>& targets,
                         const std::function<QStringList()>& typeList,
                         const std::function<std::optional<QByteArray>()>& uriList);
    /// The atoms of a property's value, as the server sends a list of them.
    static std::vector<xcb_atom_t> atomsOf(const QByteArray& value);

private:
    void handle(const xcb_generic_event_t* event);
    /// Works out what the current drag carries, once per drag.
    void study();
    /// The drag selection converted to `target`; none when the source
    /// refuses or does not answer in time.
    std::optional<QByteArray> convert(xcb_atom_t target, xcb_atom_t* type = nullptr);
    QStringList atomNames(const std::vector<xcb_atom_t>& atoms);
    QStringList ownerTypeList();

    std::unique_ptr<X11Connection> m_x;
    int m_handler = 0;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    uint8_t m_selectionNotify = 0;
    int m_changes = 0;
    xcb_window_t m_owner = XCB_WINDOW_NONE;

    int m_studied = -1;
    /// The drag whose studies may still be retried, and how many times.
    int m_retriesFor = -1;
    int m_retriesLeft = 0;
    /// The drag whose slow source earned its questions again.
    int m_lateAnswerFor = -1;
    /// A conversion of the current study went unanswered.
    bool m_unanswered = false;
    bool m_carries = false;
    QList<QUrl> m_files;
    QStringList m_types;
    std::optional<QList<QUrl>> m_own;

    xcb_atom_t m_awaited = XCB_ATOM_NONE;
    xcb_atom_t m_awaitedProperty = XCB_ATOM_NONE;
    /// Questions asked so far: picks each one's answer property.
    unsigned m_questions = 0;
    std::optional<xcb_selection_notify_event_t> m_answer;
};

} // namespace quillon::platform::linux_
