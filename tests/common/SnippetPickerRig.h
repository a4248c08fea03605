#pragma once

// A running quillon with snippets on, over a text field of the test's own,
// and the snippet picker opened by its leader chord, for desktop tests.

#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/LineEditRun.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

namespace quillon::testing {

class SnippetPickerRig : public ::testing::Test {
protected:
    /// The picker's frame while it shows (the one override-redirect window
    /// of its width).
    std::optional<QRect> picker()
    {
        for (const TopWindow& w : overrideRedirectWindows(typist.x()))
            if (w.geometry.width() == 340)
                return w.geometry;
        return std::nullopt;
    }

    void openPicker()
    {
        {
            std::optional<HeldKeys> leader;
            ASSERT_TRUE(quillon->holdLeader("command", [&] {
                leader.emplace(typist, std::vector{xkeys::xRightCtrl});
            })) << quillon->log().toStdString();
            typist.tap(xkeys::xSemicolon);
        }
        ASSERT_TRUE(waitFor([&] { return picker().has_value(); })) << quillon->log().toStdString();
    }

    void type(std::initializer_list<uint8_t> keys)
    {
        for (const uint8_t key : keys)
            typist.tap(key);
    }

    QTemporaryDir home;
    std::optional<QuillonRun> quillon;
    std::optional<LineEdit> edit;
    Typist typist;
};

} // namespace quillon::testing
