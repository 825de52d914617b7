// The built plug-in, loaded once through the stand-in host as the host loads it, and a fixture
// that starts every test from a clean host and fails it on a leak, a bad free, a size mismatch or
// any allocation during perform.
#pragma once

#include "plugin_record.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the plug-in posted when it was loaded.
inline const std::vector<std::string> &bounce_load_lines() {
    static std::vector<std::string> lines;
    return lines;
}

// Loads the plug-in on first use; its console lines are kept, not printed.
inline t_class *bounce_class() {
    static t_class *const c = [] {
        standin::capture_console(true);
        std::string error;
        const bool loaded = standin::load_plugin(BOUNCE_PLUGIN_PATH, &error);
        const_cast<std::vector<std::string> &>(bounce_load_lines()) = standin::console_lines();
        standin::capture_console(false);
        if (!loaded) {
            ADD_FAILURE() << error;
            return static_cast<t_class *>(nullptr);
        }
        return standin::find_class("box", "tovi.bounce~");
    }();
    return c;
}

class plugin_test : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(bounce_class(), nullptr);
        standin::reset();
        standin::capture_console(true);
    }
    void TearDown() override {
        standin::reset();
        const standin::memory_stats m = standin::memory();
        EXPECT_EQ(m.live_blocks, 0u) << "leaked blocks";
        EXPECT_EQ(m.size_mismatches, 0u);
        EXPECT_EQ(m.double_frees + m.unknown_frees, 0u);
        EXPECT_EQ(m.allocations_in_perform + m.frees_in_perform, 0u);
        EXPECT_EQ(m.unreleased_signal_states, 0);
        standin::capture_console(false);
    }
};
