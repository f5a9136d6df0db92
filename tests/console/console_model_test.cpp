#include <gtest/gtest.h>

#include "console/console_model.h"

namespace keldo {
namespace {

TEST(ConsoleModel, StartsBlankInLightGreyOnBlack) {
    ConsoleModel model;
    EXPECT_EQ(model.cell(1, 1), (Cell{' ', 0x07}));
    EXPECT_EQ(model.viewportBottom(), 24);
}

}  // namespace
}  // namespace keldo
