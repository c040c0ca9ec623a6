// A fresh host with one document bound to a test drawing, a queue for the user's answers and
// the command line in a string; the settings readers answer from a small table.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/settings_link.h"
#include "db/OdDbDatabase.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#if __has_include("host/gcdb.h")
#include "host/gcdb.h"
#define EDFX_TEST_HOST_BINDS_DATABASES 1
#endif

class CommonHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session_ = std::make_unique<gch::ScriptedSession>();
#ifndef EDFX_TEST_HOST_BINDS_DATABASES
        db_ = OdDbDatabase::createObject();
        gcDocManager->curDocument()->setDatabase(db_.get());
#endif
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
#ifndef EDFX_TEST_HOST_BINDS_DATABASES
        if (gcDocManager->curDocument()) gcDocManager->curDocument()->setDatabase(nullptr);
#endif
        session_.reset();
        gch::resetHost();
    }
    void feed(std::initializer_list<std::string> lines) { session_->feed(lines); }
    const std::string& output() const { return session_->output(); }
#ifdef EDFX_TEST_HOST_BINDS_DATABASES
    OdDbDatabase* db() const { return gchWorkingDatabase(); }  // the host's drawing of the document
#else
    OdDbDatabase* db() const { return db_.get(); }
#endif

    std::map<int, int16_t> shorts;
    std::map<int, double> reals;
    std::map<int, std::string> texts;
    std::vector<std::string> wallLayers{"2DMURI"};

private:
    std::unique_ptr<gch::ScriptedSession> session_;
    OdSmartPtr<OdDbDatabase> db_;
};
