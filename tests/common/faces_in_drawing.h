// A fresh host whose current document holds a new drawing of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "db/OdDb.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"

class FacesInDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        db = OdDbDatabase::createObject();
        gcDocManager->curDocument()->setDatabase(db.get());
    }
    void TearDown() override
    {
        gcDocManager->curDocument()->setDatabase(nullptr);
        session.reset();
    }
    std::unique_ptr<gch::ScriptedSession> session;
    OdSmartPtr<OdDbDatabase> db;
};
