// A fresh host for the module's lifecycle: a queue for input, a string for the command line,
// and the module unloaded after every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/entry_point.h"
#include "frame/lifecycle.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        gch::setInputSource(&input);
        gch::setOutputSink([this](std::string_view s) { out.append(s); });
        gch::setQuiet(false);
        // Not at the start of a line, where the host drops a leading line end.
        gch::hostWrite("|");
        out.clear();
        gchSetLispDispatcher(&gcrxEntryPoint, &appId);
    }
    void TearDown() override
    {
        if (loaded) gcrxEntryPoint(kEdfxUnloadAppMsg, &appId);
        gchSetLispDispatcher(nullptr);
        gch::setUndoHooks({});
        gch::setInputSource(nullptr);
        gch::setOutputSink(nullptr);
        gch::resetHost();
        gchSetSupportPath("");
    }
    void load()
    {
        gcrxEntryPoint(kEdfxInitAppMsg, &appId);
        loaded = true;
    }
    void unload()
    {
        gcrxEntryPoint(kEdfxUnloadAppMsg, &appId);
        loaded = false;
    }

    int appId = 0; // its address is the application id
    bool loaded = false;
    gch::QueueInput input;
    std::string out;
};
