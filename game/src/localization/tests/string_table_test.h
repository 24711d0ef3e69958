/*
 * Test support that gives each test its own temporary "strings.xml" and a fixed sequence of random
 * numbers. The fixture mounts its folder when constructed, so a test first scripts the draws it
 * expects, then calls load with the file's text and works on the returned table. The string table,
 * PhysicsFS, the log capture and the random source are shared by the process, so the destructors
 * undo what the test set up.
 */
#pragma once

#include "game/src/localization/string_base.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// Draws of the shared generator given by the test; a draw beyond them fails the test.
class ScriptedDraws
{
public:
    ScriptedDraws()
    {
        // The source captures this, so the object must outlive its installation: the destructor
        // replaces the source, and copying is deleted.
        Random15::setSource([this] {
            if (draws_.empty())
            {
                // The failure doesn't stop the test, so 0 is returned to let the drawing code
                // carry on.
                ADD_FAILURE() << "an unscripted draw";
                return 0;
            }
            const int value = draws_.front();
            draws_.pop_front();
            return value;
        });
    }
    ~ScriptedDraws() { Random15::setSource({}); }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    // Replaces what is left of an earlier script. After script({4, 1}) the draws give 4, then 1,
    // and a third one fails the test.
    void script(std::deque<int> draws) { draws_ = std::move(draws); }
    std::size_t left() const { return draws_.size(); }

private:
    std::deque<int> draws_;
};

// "strings.xml" written into a folder mounted as the root of the virtual
// file system, and the table read from it for one test.
class StringTableTest : public ::testing::Test
{
protected:
    StringTableTest()
    {
        log().clear();
        EXPECT_NE(PHYSFS_init(nullptr), 0);
        // The null mount point is the root, so the file is found as "strings.xml".
        EXPECT_NE(PHYSFS_mount(folder_.path().c_str(), nullptr, 1), 0);
    }
    ~StringTableTest() override
    {
        // Tests that never load have no table to shut down.
        if (loaded_)
            StringBase::shutdown();
        PHYSFS_deinit();
    }

    void writeStrings(const std::string& text) const
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before a load reads it.
        std::ofstream(folder_ / "strings.xml", std::ios::binary) << text;
    }
    void removeStrings() const { std::filesystem::remove(folder_ / "strings.xml"); }

    StringBase& load(const std::string& text)
    {
        writeStrings(text);
        return loadWritten();
    }

    StringBase& loadWritten()
    {
        StringBase::initialize();
        loaded_ = true;
        return *StringBase::instance();
    }

    static LogCapture& log() { return LogCapture::instance(); }

    TemporaryFolder folder_;
    ScriptedDraws draws_;

private:
    bool loaded_ = false;
};
