#pragma once

// xclip, a program nobody here wrote, as the clipboard's owner in a desktop
// test. Include only from tests/desktop.

#include "common/Desktop.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace quillon::testing {

class ClipboardOwner {
public:
    ~ClipboardOwner() { stop(); }
    /// Owns the clipboard with the bytes of `file` (or `text`); answers once
    /// it does.
    bool holdFile(const QString& file)
    {
        return start({"-quiet", "-selection", "clipboard", "-i", file}, {});
    }
    bool holdText(const QByteArray& text) { return start({"-quiet", "-selection", "clipboard", "-i"}, text); }
    /// Files as a file manager's Ctrl+C leaves them: a URI list.
    bool holdUriList(const QByteArray& uris)
    {
        return start({"-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i"}, uris);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    bool start(const QStringList& arguments, const QByteArray& text)
    {
        stop();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("xclip", arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        m_process.write(text);
        m_process.closeWriteChannel();
        // Said once xclip owns the selection, which is after it has read all
        // its input: the owner before it may offer text as well.
        QByteArray said;
        return waitFor([&] {
            said += m_process.readAll();
            return said.contains("Waiting for selection request");
        });
    }

    QProcess m_process;
};

} // namespace quillon::testing
