/*
 * Stands in for the file manager's selection with the files on the clipboard: isFrontmost compares
 * the frontmost app's id with the default file manager's, and read, only while that holds, asks
 * the pasteboard for its URI list and keeps the local files named in it.
 */
#include "linux/ClipboardFileManagerSelection.h"

#include "platform/Platform.h"
#include "platform/UriList.h"

namespace quillon::platform::linux_ {

bool ClipboardFileManagerSelection::isFrontmost()
{
    const auto front = platform().workspace().frontmostApp();
    if (!front)
        return false;
    const QString manager = platform().appDirectory().defaultFileManager();
    return !manager.isEmpty() && front->appId == manager;
}

void ClipboardFileManagerSelection::read(std::function<void(Answer)> done)
{
    if (!isFrontmost()) {
        // Posted rather than called, so `done` is not run from inside read.
        platform().mainQueue().post([done = std::move(done)] { done({}); });
        return;
    }
    const QString uriList = Pasteboard::uriListType;
    platform().pasteboard().read({uriList},
                                 [uriList, done = std::move(done)](const PasteboardContents& contents) {
                                     Answer answer;
                                     // No types at all counts as a failed read; types without a
                                     // URI list give no files and no error.
                                     if (contents.types.isEmpty())
                                         answer.error = QStringLiteral("the clipboard did not answer");
                                     else if (const auto text = contents.string(uriList))
                                         answer.files = localFilesOfUriList(text->toUtf8());
                                     done(answer);
                                 });
}

} // namespace quillon::platform::linux_
