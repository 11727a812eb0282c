// The table of keys and the help: each command has one key, each drag direction's key is held
// by that drag's slot, and the README lists the help window's rows.
#include "viewer/view_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace pv {
namespace {

TEST(ViewKeysTest, EachKeyRunsOneCommandAndDragKeysAreHeldByTheirDragsSlot) {
    std::set<std::string> keys;
    for (const TViewKey& key : ViewKeys())
        EXPECT_TRUE(keys.insert(key.Key).second) << key.Key << " is bound twice";
    struct Case {
        TViewCommand Command;
        std::int32_t Slot;
    };
    const Case cases[] = {
        {TViewCommand::TurnLeft, msRotationZ},
        {TViewCommand::TurnRight, msRotationZ},
        {TViewCommand::TurnUp, msRotationX},
        {TViewCommand::TurnDown, msRotationX},
        {TViewCommand::SpinLeft, msRotationY},
        {TViewCommand::SpinRight, msRotationY},
        {TViewCommand::Nearer, msPositionZ},
        {TViewCommand::Farther, msPositionZ},
        {TViewCommand::Fit, 0},
        {TViewCommand::Front, 0},
        {TViewCommand::PanLeft, 0},
        {TViewCommand::Reset, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotOf(c.Command), c.Slot) << static_cast<int>(c.Command);
}

TEST(ViewKeysTest, ReadmeListsTheHelpWindowsTable) {
    std::ifstream in(POLYVANE_README);
    ASSERT_TRUE(in) << POLYVANE_README;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(HelpTableMarkdown()), std::string::npos)
        << "the README's table of keys differs from the help window's:\n"
        << HelpTableMarkdown();
}

} // namespace
} // namespace pv
