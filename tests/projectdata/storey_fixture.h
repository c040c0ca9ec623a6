// A settings drawing that the host's own commands (-LAYER, VPLAYER ...) work on as well.
#pragma once

#include "host/gcdb.h"
#include "tests/projectdata/settings_fixture.h"

class StoreyDrawing : public SettingsDrawing {
protected:
    void SetUp() override
    {
        SettingsDrawing::SetUp();
        gchSetWorkingDatabase(db.get());
    }
    void TearDown() override
    {
        gchSetWorkingDatabase(nullptr);
        SettingsDrawing::TearDown();
    }
};
