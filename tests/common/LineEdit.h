#pragma once

#include "BuildInfoValues.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <vector>

namespace quillon::testing {

/// The line-edit test program, focused once it says it is ready; `text`
/// and `caret` follow what it holds. Another text field that speaks the same
/// lines (the GTK one of tests/tools) runs with `command`.
struct LineEdit {
    QProcess process;
    QString text;
    /// The caret's position, in characters from the start; -1 until told.
    int caret = -1;
    bool ready = false;
    /// Its window, as it says when ready.
    unsigned window = 0;
    int tabs = 0;
    /// The key events of a field that tells them (the GTK one), in order.
    struct Key {
        bool press = false;
        /// The X key code and the X modifier state the event carried.
        int code = 0;
        int state = 0;
    };
    std::vector<Key> keys;
    explicit LineEdit(QStringList command = {QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-lineedit")})
    {
        const QString program = command.takeFirst();
        process.start(program, command);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).chopped(1);
                if (line.startsWith("text "))
                    text = line.mid(5);
                else if (line.startsWith("caret "))
                    caret = line.mid(6).toInt();
                else if (line.startsWith("ready")) {
                    window = line.section(' ', 1, 1).toUInt();
                    ready = true;
                } else if (line == "key tab") {
                    ++tabs;
                } else if (line.startsWith("press ") || line.startsWith("release ")) {
                    keys.push_back({line.startsWith("press "), line.section(' ', 1, 1).toInt(),
                                    line.section(' ', 2, 2).toInt()});
                }
            }
        });
    }
    ~LineEdit()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

} // namespace quillon::testing
