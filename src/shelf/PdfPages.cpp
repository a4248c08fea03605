// Built into the media module only (support/MediaModule.h); quillon reaches
// it through PdfPagesCalls.cpp.
#include "shelf/PdfPages.h"

#include "support/MediaModule.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <memory>

namespace quillon {

// Joins the pages of every source that can be read into one new document written to output. It
// returns the number of pages written; it returns 0 with error set when no page could be read or
// the write failed.
int PdfPages::join(const std::vector<Source>& sources, const std::string& output, std::string& error)
{
    try {
        QPDF joined;
        // emptyPDF starts a document with no pages, so every page in the result comes from a
        // source.
        joined.emptyPDF();
        QPDFPageDocumentHelper target(joined);
        // Pages copied from another document need it until the write.
        std::vector<std::unique_ptr<QPDF>> open;
        for (const Source& source : sources) {
            auto document = std::make_unique<QPDF>();
            document->setSuppressWarnings(true);
            try {
                // Empty bytes mean the source is read from its path. Otherwise the bytes are
                // parsed and the path is only the name qpdf gives that memory file.
                if (source.bytes.empty())
                    document->processFile(source.path.c_str());
                else
                    document->processMemoryFile(source.path.c_str(), source.bytes.data(),
                                                source.bytes.size());
                // An encrypted source, or one that throws while it loads, is skipped instead of
                // failing the join, so the other sources still go in.
                if (document->isEncrypted())
                    continue;
                for (auto& page : QPDFPageDocumentHelper(*document).getAllPages())
                    target.addPage(page, false);
            } catch (const std::exception&) {
                continue;
            }
            // Only sources whose pages were added are kept open, and they stay open until
            // writer.write() below.
            open.push_back(std::move(document));
        }
        // The count is of pages, not of sources. For example, readable sources of 3 and 2 pages
        // give 5.
        const int count = int(target.getAllPages().size());
        if (count == 0) {
            error = "no readable page";
            return 0;
        }
        QPDFWriter writer(joined, output.c_str());
        writer.write();
        return count;
    } catch (const std::exception& failure) {
        error = failure.what();
        // A write that failed part way may have left a file behind, and it is deleted.
        std::remove(output.c_str());
        return 0;
    }
}

// Width and height of each page's MediaBox in PDF units, in page order. Any failure gives an empty
// list rather than a partial one.
std::vector<std::pair<double, double>> PdfPages::sizes(const std::string& path)
{
    std::vector<std::pair<double, double>> result;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processFile(path.c_str());
        for (auto& page : QPDFPageDocumentHelper(document).getAllPages()) {
            const auto box = page.getMediaBox().getArrayAsRectangle();
            // The size comes from the corners. For example, a box from (0, 0) to (612, 792) gives
            // (612, 792).
            result.emplace_back(box.urx - box.llx, box.ury - box.lly);
        }
    } catch (const std::exception&) {
        // Pages measured before the failure are dropped as well.
        result.clear();
    }
    return result;
}

} // namespace quillon

// These exports are what PdfPagesCalls.cpp looks up by name in the media module; each one only
// forwards to PdfPages.
QUILLON_MEDIA_EXPORT int quillon_pdf_join(const std::vector<quillon::PdfPages::Source>& sources,
                                          const std::string& output, std::string& error)
{
    return quillon::PdfPages::join(sources, output, error);
}

QUILLON_MEDIA_EXPORT void quillon_pdf_sizes(const std::string& path,
                                            std::vector<std::pair<double, double>>& out)
{
    out = quillon::PdfPages::sizes(path);
}
