// A host with a queue for input and a string for the command line.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/gced.h"
#include "host/hostinput.h"
#include "host/statusbar.h"
#include "host/sysvars.h"

// Gives each test a reset host whose input comes from a queue and whose output gathers in a
// string. TearDown takes the source and sink away again because both refer to members of the
// fixture.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetCommandState();
        gcDocManager->closeAll();
        gch::resetSysVars();
        gch::setInputSource(&input);
        gch::setOutputSink([this](std::string_view s) { out.append(s); });
        gch::setQuiet(false);
        // Drops keywords and flags an earlier test may have left for the next input call.
        gcedInitGet(0, nullptr);
        gch::clearTempVectors();
    }
    void TearDown() override
    {
        gch::resetCommandState();
        gch::setInputSource(nullptr);
        gch::setOutputSink(nullptr);
        gcDocManager->closeAll();
        gch::resetSysVars();
    }
    void feed(std::initializer_list<std::string> lines) { input.push(lines); }

    gch::QueueInput input;
    std::string out;
};
