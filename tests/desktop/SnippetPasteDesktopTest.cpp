// Snippets pasted by a running quillon into real text fields: the caret lands
// where the snippet says in GTK 3 and Qt 6 fields, which fetch a paste each
// on its own time; a window that never fetches it gets no caret keys; a
// terminal gets its own paste key, or, in xterm, which has none, nothing;
// and a picker over a large library takes every key typed fast.
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/KeyWindow.h"
#include "common/LineEditRun.h"
#include "common/SnippetPickerRig.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;

constexpr uint8_t x4 = 13;

const QByteArray settings = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                "snippets.isEnabled": {"type": "bool", "value": true}})";

QStringList gtkEntry(const QStringList& args)
{
    return QStringList{"/usr/bin/python3", QUILLON_SOURCE_DIR "/tests/tools/gtk-entry.py"} + args;
}
QStringList qtLineEdit(const QStringList& args)
{
    return QStringList{QUILLON_TEST_BIN_DIR "/quillon-test-lineedit"} + args;
}

class SnippetPasteDesktop : public SnippetPickerRig {
protected:
    void SetUp() override { QUILLON_REQUIRE_DESKTOP(); }

    /// Quillon with these snippets (trigger, body), over a text field of
    /// `command` that has the focus.
    void start(const std::vector<std::pair<QString, QString>>& snippets, const QStringList& command)
    {
        QJsonArray list;
        for (const auto& [trigger, body] : snippets)
            list.append(QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                    {"trigger", trigger},
                                    {"body", body}});
        QDir().mkpath(home.path() + "/data/Quillon");
        QFile file(home.path() + "/data/Quillon/Snippets.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
        file.close();
        quillon.emplace(home, settings);
        ASSERT_TRUE(quillon->start());
        ASSERT_TRUE(waitFor([&] { return quillon->log().contains("Snippets activated"); }))
            << quillon->log().toStdString();
        ASSERT_TRUE(quillon->waitForSettingsWindow());
        if (!command.isEmpty()) {
            ASSERT_TRUE(openFocusedEdit(edit, command));
        }
        typist.moveTo(pointerX, pointerY);
    }
};

TEST_F(SnippetPasteDesktop, CaretLandsInsideTheTextInGtkAndQtFields)
{
    struct Field {
        const char* name;
        QStringList command;
    };
    // "ABCDEF" with the caret after "ABC": text on both sides of it.
    const Field fields[] = {
        {"GTK 3 entry", gtkEntry({"ABCDEF", "3"})},
        {"Qt 6 line edit", qtLineEdit({"ABCDEF", "3"})},
    };
    start({{"tag", "<{cursor}>!"}, {"dear", "Dear {cursor},"}}, {});
    if (HasFatalFailure())
        return;
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        ASSERT_TRUE(openFocusedEdit(edit, field.command));
        ASSERT_TRUE(waitFor([&] { return edit->caret == 3; })) << edit->caret;
        openPicker();
        type({xT, xA, xG});
        ASSERT_TRUE(waitFor([&] { return picker() && picker()->height() == 99; }))
            << quillon->log().toStdString();
        typist.tap(xReturn);
        ASSERT_TRUE(waitFor([&] { return edit->text == "ABC<>!DEF"; }))
            << edit->text.toStdString() << quillon->log().toStdString();
        // The caret goes two characters back from the end of the paste, and
        // stays there.
        EXPECT_TRUE(waitFor([&] { return edit->caret == 4; })) << edit->caret;
        // What is typed next lands at the caret.
        typist.tap(xE);
        ASSERT_TRUE(waitFor([&] { return edit->text == "ABC<e>!DEF"; })) << edit->text.toStdString();
        // The field tells of its text and then of its caret, in two lines.
        EXPECT_TRUE(waitFor([&] { return edit->caret == 5; })) << edit->caret;
        edit.reset();
    }
}

// xterm reads Ctrl+V as a key and never asks for the text; the key window
// does the same and shows each key it gets.
TEST_F(SnippetPasteDesktop, AWindowThatNeverFetchesGetsNoCaretKeys)
{
    start({{"dear", "Dear {cursor},"}}, {});
    if (HasFatalFailure())
        return;
    KeyWindow window;
    ASSERT_TRUE(window.waitReady());
    openPicker();
    type({xD, xE});
    typist.tap(xReturn);
    ASSERT_TRUE(waitFor([&] { return window.count("press", xV) == 1; })) << quillon->log().toStdString();
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains("caret left alone"); }))
        << quillon->log().toStdString();
    // Every key posted before this one has arrived once it has.
    typist.tap(xQ);
    ASSERT_TRUE(window.waitReleased(xQ));
    EXPECT_EQ(window.count("press", xLeft), 0);
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_EQ(text, "Dear ,");
}

// What a terminal's program reads from its tty: tests/tools/tty-bytes.py,
// in raw mode, under the terminal.
class TtyBytes {
public:
    TtyBytes(const QString& terminal, const QString& file)
        : m_file(file)
    {
        m_terminal.start(terminal, {QStringLiteral("-e"), QStringLiteral("/usr/bin/python3"),
                                    QUILLON_SOURCE_DIR "/tests/tools/tty-bytes.py", file});
    }
    ~TtyBytes()
    {
        m_terminal.kill();
        m_terminal.waitForFinished(5000);
    }
    bool ready() const { return lines().value(0) == "ready"; }
    QByteArray bytes() const
    {
        QByteArray all;
        const QList<QByteArray> read = lines();
        for (qsizetype i = 1; i < read.size(); ++i)
            all += QByteArray::fromHex(read[i]);
        return all;
    }

private:
    QList<QByteArray> lines() const
    {
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().split('\n');
    }
    QString m_file;
    QProcess m_terminal;
};

// A snippet with a caret mark picked in a terminal: st takes it whole with
// its own paste key (Ctrl+Shift+V) and no caret keys; xterm has no key for
// the clipboard and gets nothing at all, neither the Ctrl+V that its tty
// would read as "literal next" nor anything else, and the person is told.
TEST_F(SnippetPasteDesktop, InTerminalsTheSnippetGoesInWholeWithTheirKeyOrStaysOnTheClipboard)
{
    struct Terminal {
        const char* program;
        const char* windowClass;
        /// What the tty reads of the paste; empty: nothing.
        QByteArray pasted;
    };
    const Terminal terminals[] = {
        {"xterm", "XTerm", ""},
        {"st", "st-256color", "Dear ,"},
    };
    start({{"dear", "Dear {cursor},"}}, {});
    if (HasFatalFailure())
        return;
    const auto x = quillon::platform::linux_::X11Connection::open();
    for (const Terminal& terminal : terminals) {
        SCOPED_TRACE(terminal.program);
        QGuiApplication::clipboard()->clear();
        TtyBytes tty(QString::fromLatin1(terminal.program),
                     home.path() + QStringLiteral("/tty-%1.txt").arg(terminal.program));
        ASSERT_TRUE(waitFor([&] {
            const auto active = activeWindow(*x);
            return tty.ready() && active && windowClass(*x, active->id) == terminal.windowClass;
        })) << "the terminal never had the focus with its tty raw";
        const QRegularExpression notice("Notice.*: Not pasted: xterm has no paste key");
        const qsizetype notices = quillon->log().count(notice);
        openPicker();
        type({xD, xE});
        typist.tap(xReturn);
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == "Dear ,"; }))
            << QGuiApplication::clipboard()->text().toStdString();
        if (terminal.pasted.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return quillon->log().count(notice) > notices; }))
                << quillon->log().toStdString();
        } else {
            ASSERT_TRUE(waitFor([&] { return tty.bytes().contains(terminal.pasted); }))
                << tty.bytes().toHex().toStdString() << quillon->log().toStdString();
        }
        // Every key posted before this one has reached the tty once it has.
        typist.tap(xQ);
        ASSERT_TRUE(waitFor([&] { return tty.bytes().endsWith('q'); })) << tty.bytes().toHex().toStdString();
        EXPECT_EQ(tty.bytes(), terminal.pasted + "q") << tty.bytes().toHex().toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "Dear ,");
    }
}

TEST_F(SnippetPasteDesktop, PickerOverTenThousandSnippetsTakesEveryKeyTypedFast)
{
    std::vector<std::pair<QString, QString>> snippets;
    for (int i = 0; i < 10000; ++i)
        snippets.emplace_back(QStringLiteral("t%1").arg(i), QStringLiteral("body number %1").arg(i));
    start(snippets, gtkEntry({}));
    if (HasFatalFailure())
        return;
    openPicker();
    // Keys back to back, with a Delete among them: ":t1234" lists one.
    type({xT, x1, x2, x3, xBackSpace, x3, x4});
    ASSERT_TRUE(waitFor([&] { return picker() && picker()->height() == 99; }))
        << (picker() ? picker()->height() : -1) << quillon->log().toStdString();
    typist.tap(xEscape);
    ASSERT_TRUE(waitFor([&] { return !picker().has_value(); }));
    // A key typed after the picker closed reaches the field, and every key
    // typed before it has arrived by then.
    typist.tap(xQ);
    ASSERT_TRUE(waitFor([&] { return !edit->text.isEmpty(); }));
    EXPECT_EQ(edit->text, "q") << "keys typed into the picker reached the window below";
}

} // namespace
