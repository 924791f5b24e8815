// Real files for the unit tests: a temporary directory of each test's own,
// and files written or read whole, byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "calendar/calendar.h"
#include "console/console.h"
#include "menu/menu.h"

// False when the file could not be written.
inline bool write_file(const std::string& name, const std::string& bytes) {
    return static_cast<bool>(std::ofstream(name, std::ios::binary) << bytes);
}

// The whole file, or "<missing>" when it cannot be opened.
inline std::string file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh directory, removed after it; enter() makes it the
// current directory until the test ends.
class TemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ruxmenu-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override {
        if (!old_dir.empty()) std::filesystem::current_path(old_dir);
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    void enter() {
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }

    std::string dir;
    std::filesystem::path old_dir;
};

// A schedule file in the test's directory, and the line buffer start-up
// would have allocated.
class ScheduleFileTest : public TemporaryDirectory {
protected:
    void SetUp() override {
        TemporaryDirectory::SetUp();
        line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));
    }
    void TearDown() override {
        free(line_buffer);
        line_buffer = nullptr;
        TemporaryDirectory::TearDown();
    }
    // Writes bytes to a file of the directory and makes it the schedule file.
    void use_file(const std::string& bytes, const char* file_name = "date.dat") {
        path = dir + "/" + file_name;
        ASSERT_TRUE(write_file(path, bytes));
        name = path;
        schedule_file_name = name.data();
    }

    std::string path;
    std::string name;   // the schedule file name points into it
};

// The launch file in the test's directory, written for the menu file MENU.BAT.
class LaunchFileTest : public TemporaryDirectory {
protected:
    void SetUp() override {
        TemporaryDirectory::SetUp();
        path = dir + "/_T.BAT";
        path_storage = path;
        launch_file_path = path_storage.data();
        opened_menu_file_name = "MENU.BAT";
    }

    std::string path;
    std::string path_storage;   // launch_file_path points into it
};
