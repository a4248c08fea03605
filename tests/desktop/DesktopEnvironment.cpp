// Every test here needs the virtual desktop. Without it the program fails
// before its first test, naming what is missing: a run that tested nothing
// must not pass, nor count its tests as skipped (GoogleTest skips them all
// when a global set-up fails, and ctest would take that for a skip).
#include "common/Desktop.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString missing = quillon::testing::missingDesktop();
        if (missing.isEmpty())
            return;
        ADD_FAILURE() << "no virtual desktop: " << missing.toStdString();
        std::exit(EXIT_FAILURE);
    }
};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

} // namespace
