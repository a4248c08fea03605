// What the real quillon stores is its user's only, whatever the umask it was
// started under, and a history it cannot save is told at the notch, once.
#include "common/Desktop.h"
#include "common/FileModes.h"
#include "common/HeldKeys.h"
#include "common/LineEditRun.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace quillon::testing;

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

const QByteArray clipboardOn = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                   "clipboard.isEnabled": {"type": "bool", "value": true}})";

class StoredFilesDesktop : public ::testing::Test {
protected:
    /// Quillon over the line edit, both started under `mask`.
    void start(mode_t mask)
    {
        ScopedUmask umask(mask);
        ASSERT_TRUE(startOverLineEdit(home, clipboardOn, "Clipboard activated", quillon, edit));
    }
    int logCount(const QString& line) const { return int(quillon->log().count(line)); }
    /// Ctrl and a key, once the clipboard's key tap is armed.
    void chord(uint8_t key)
    {
        const int armed = logCount("Clipboard: paste tap armed");
        HeldKeys ctrl(typist, {xCtrl});
        ASSERT_TRUE(waitFor([&] { return logCount("Clipboard: paste tap armed") > armed; }))
            << quillon->log().toStdString();
        typist.tap(key);
    }
    /// Types the text (made of h and i) over what the line edit holds, then
    /// copies it and waits until it joined the history (saved or not).
    void copy(const char* text)
    {
        chord(xA);
        for (const char* c = text; *c; ++c)
            typist.tap(*c == 'h' ? xH : xI);
        ASSERT_TRUE(waitFor([&] { return edit->text == text; })) << edit->text.toStdString();
        const int joined = logCount("Clipboard: a copy joined the history");
        chord(xA);
        chord(xC);
        ASSERT_TRUE(waitFor([&] { return logCount("Clipboard: a copy joined the history") > joined; }))
            << quillon->log().toStdString();
    }
    QString folder(const char* base) const { return home.path() + "/" + base + "/Quillon"; }
    QString historyFile() const { return folder("data") + "/Clipboard.json"; }
    QStringList history() const
    {
        QFile file(historyFile());
        QStringList texts;
        if (!file.open(QIODevice::ReadOnly))
            return texts;
        for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array())
            texts << entry.toObject().value("text").toString();
        return texts;
    }

    QTemporaryDir home;
    std::optional<QuillonRun> quillon;
    std::optional<LineEdit> edit;
    Typist typist;
};

class StoredFilesUnderUmask : public StoredFilesDesktop, public ::testing::WithParamInterface<mode_t> {};

// The settings the run starts from were written under the test's umask; a
// start narrows them, and what quillon writes itself is private from the
// first byte.
TEST_P(StoredFilesUnderUmask, ACopyIsKeptForItsUserOnly)
{
    QUILLON_REQUIRE_DESKTOP();
    start(GetParam());
    copy("hi");
    ASSERT_TRUE(waitFor([&] { return history() == QStringList{"hi"}; })) << quillon->log().toStdString();
    EXPECT_EQ(modeOf(folder("data")), 0700);
    EXPECT_EQ(modeOf(historyFile()), 0600);
    EXPECT_EQ(openToOthers(folder("data")), (QMap<QString, int>{}));
    EXPECT_EQ(openToOthers(folder("state")), (QMap<QString, int>{}));
    EXPECT_TRUE(waitFor([&] { return openToOthers(folder("config")).isEmpty(); }))
        << "left open: " << QStringList(openToOthers(folder("config")).keys()).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Umasks, StoredFilesUnderUmask, ::testing::Values(mode_t(022), mode_t(077)),
                         [](const auto& info) {
                             return "umask0" + QString::number(info.param, 8).toStdString();
                         });

TEST_F(StoredFilesDesktop, AHistoryThatCannotBeSavedIsToldAtTheNotchOnce)
{
    QUILLON_REQUIRE_DESKTOP();
    QDir().mkpath(historyFile()); // a folder where the file should be
    start(022);
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains("Feature Notch: ON"); }))
        << quillon->log().toStdString();
    const QString notice = "Notice at the notch: Clipboard history can't be saved: it cannot be replaced "
                           "(Is a directory)";
    copy("hi");
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains(notice); })) << quillon->log().toStdString();

    // A second copy fails the same way, untold; once the way is clear the
    // next copy saves the whole history.
    copy("ih");
    QDir(historyFile()).removeRecursively();
    copy("hih");
    ASSERT_TRUE(waitFor([&] {
        return history() == QStringList({"hih", "ih", "hi"});
    })) << quillon->log().toStdString();
    EXPECT_EQ(quillon->log().count(notice), 1);
}

} // namespace
