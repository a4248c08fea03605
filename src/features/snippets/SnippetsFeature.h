#pragma once

#include "core/Feature.h"
#include "features/snippets/SnippetIndex.h"
#include "features/snippets/SnippetPicker.h"
#include "features/snippets/SnippetStore.h"
#include "input/TransientKeyTap.h"
#include "platform/MainQueue.h"
#include "widgets/ListMenu.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class Settings;

/// Stored texts inserted by name from a picker: the picker opens at the
/// pointer over whatever window has the focus, narrows as the person types,
/// and pastes the chosen snippet there with the caret placed.
class SnippetsFeature final : public Feature {
public:
    explicit SnippetsFeature(Settings& settings);
    ~SnippetsFeature() override;

    bool isActive() const override { return m_active; }
    void activate() override;
    void deactivate() override;

    /// An inserted snippet could only be put on the clipboard, not pasted.
    std::function<void()> onCopiedWithoutPaste;
    /// Something the person should know: a snippet that could not be
    /// pasted where it was picked.
    std::function<void(const QString&)> onNotice;

    /// Opens the picker, or closes it when it is open; nothing while off.
    void showPicker();

    /// The one snippet store; the settings panes use it whether or not the
    /// feature is switched on.
    SnippetStore& store() { return m_store; }

    /// The picker's row of a snippet.
    static ListMenu::Item item(const Snippet& snippet);
    static std::vector<ListMenu::Item> items(const std::vector<Snippet>& snippets);

    // For tests: the open picker.
    bool isOpen() const { return m_menu.isOpen(); }
    bool keyTapArmed() const { return m_keyTap.isArmed(); }
    const QString& query() const { return m_state.query; }
    std::vector<Snippet> visible() const;
    ListMenu& menu() { return m_menu; }

private:
    bool handleKey(const TransientKeyTap::KeyEvent& key);
    void close();
    void scheduleRefresh();
    void refresh();
    void setVisible(std::vector<std::size_t> positions);
    const Snippet& visibleSnippet(int row) const;
    ListMenu::ItemSource itemSource();
    void highlight(int index);
    void insert(const Snippet& snippet);
    void insertExpanded(const SnippetStore::Expansion& expansion);
    void paste(qsizetype lefts);
    ListMenu::Header header();
    void installDismissMonitors();
    void removeDismissMonitors();

    [[maybe_unused]] Settings& m_settings;
    SnippetStore m_store;
    ListMenu m_menu;
    TransientKeyTap m_keyTap;
    std::optional<int> m_outsideClickMonitor;
    std::optional<int> m_appSwitchToken;
    SnippetPicker::State m_state;
    /// The snippets the open picker searches, and the positions in it of
    /// those listed; shared with the menu, which builds rows from them.
    std::shared_ptr<const std::vector<Snippet>> m_library = std::make_shared<const std::vector<Snippet>>();
    std::shared_ptr<const std::vector<std::size_t>> m_visible =
        std::make_shared<const std::vector<std::size_t>>();
    /// The open picker's search over `m_library`.
    SnippetIndex m_index;
    bool m_active = false;
    /// The bound on waiting for the pasted text to be fetched.
    platform::WorkItem m_caretWait;
    /// A key changed the query and the list has not caught up yet.
    bool m_refreshDue = false;
    /// Queued work and monitors hold this weakly and do nothing once the
    /// feature is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillon
