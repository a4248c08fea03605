/*
 * Implements PdfPages in the main program by forwarding each call to the function of the same job
 * that the media module exports. When the module or the function cannot be found, join reports an
 * error and returns 0, and sizes returns an empty list.
 */
#include "shelf/PdfPages.h"

#include "support/MediaModule.h"

namespace quillon {

int PdfPages::join(const std::vector<Source>& sources, const std::string& output, std::string& error)
{
    using Join = int (*)(const std::vector<Source>&, const std::string&, std::string&);
    // The lookup is a function-local static, so it runs once, on the first call. A failed lookup
    // stays null for every later call.
    static const auto join = MediaModule::function<Join>("quillon_pdf_join");
    if (!join) {
        error = "the media module is missing";
        return 0;
    }
    return join(sources, output, error);
}

std::vector<std::pair<double, double>> PdfPages::sizes(const std::string& path)
{
    using Sizes = void (*)(const std::string&, std::vector<std::pair<double, double>>&);
    static const auto sizes = MediaModule::function<Sizes>("quillon_pdf_sizes");
    std::vector<std::pair<double, double>> result;
    if (sizes)
        sizes(path, result);
    return result;
}

} // namespace quillon
