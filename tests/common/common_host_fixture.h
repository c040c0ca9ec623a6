// A fresh host with one document bound to a test drawing, a queue for the user's answers and
// the command line in a string; the settings readers answer from a small table.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "projectdata/settings_link.h"
#include "db/OdDbDatabase.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/gcdb.h"

class CommonHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session_ = std::make_unique<gch::ScriptedSession>();
        setCommonSettingsReaders({
            [this](int i, int16_t& v) {
                auto it = shorts.find(i);
                if (it == shorts.end()) return false;
                v = it->second;
                return true;
            },
            [this](int i, double& v) {
                auto it = reals.find(i);
                if (it == reals.end()) return false;
                v = it->second;
                return true;
            },
            [this](int i, std::string& v) {
                auto it = texts.find(i);
                if (it == texts.end()) return false;
                v = it->second;
                return true;
            },
            [this](std::vector<std::string>& names) {
                names = wallLayers;
                return true;
            },
        });
    }
    void TearDown() override
    {
        setCommonSettingsReaders({});
        session_.reset();
        gch::resetHost();
    }
    void feed(std::initializer_list<std::string> lines) { session_->feed(lines); }
    const std::string& output() const { return session_->output(); }
    OdDbDatabase* db() const { return gchWorkingDatabase(); } // the host's drawing of the document

    std::map<int, int16_t> shorts;
    std::map<int, double> reals;
    std::map<int, std::string> texts;
    std::vector<std::string> wallLayers{"2DMURI"};

private:
    std::unique_ptr<gch::ScriptedSession> session_;
};
