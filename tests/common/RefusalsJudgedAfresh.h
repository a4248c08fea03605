#pragma once

#include "fakes/FakePlatform.h"
#include "support/AppFiles.h"

#include <gtest/gtest.h>

namespace quillon::testing {

/// For a test that has Quillon refuse folders: when it ends, the refusals
/// are judged again as a start over folders that are all the user's judges
/// them, which refuses nothing. They belong to the process, so the tests
/// that run after it in the same process start without them.
struct RefusalsJudgedAfresh {
    RefusalsJudgedAfresh() = default;
    RefusalsJudgedAfresh(const RefusalsJudgedAfresh&) = delete;
    RefusalsJudgedAfresh& operator=(const RefusalsJudgedAfresh&) = delete;
    ~RefusalsJudgedAfresh()
    {
        const fakes::FakePlatform fresh;
        EXPECT_TRUE(AppFiles::refuseOthersFolders().isEmpty());
    }
};

} // namespace quillon::testing
