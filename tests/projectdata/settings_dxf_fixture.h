// A drawing whose every settings object holds values other than its defaults.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/settings_fixture.h"

// Fills the drawing supplied by its base class so that a file test can tell saved values from
// defaults. Each object is opened, changed through its write accessor and closed again before the
// next. The values are repeated as expectations in the test that reads the file back, so the two
// must change together.
class SettingsDxfFile : public SettingsDrawing {
protected:
    // Fills every object with values other than its defaults.
    void fillDrawing()
    {
        ASSERT_TRUE(setSetupReal(0, 300.0));
        // The accented letter also puts the file's text encoding to the test.
        ASSERT_TRUE(setSetupString(10, "Articoli è"));
        ASSERT_TRUE(setSetupPoint(267, {1, 2, 3}));
        ASSERT_TRUE(setSetupShort(95, 100));
        double v = 12.5;
        // The factor is passed by reference, in both directions, hence the variable instead of a
        // literal.
        ASSERT_TRUE(accessPrintScaleFactor(100, 3, v, true));
        EDFX_GENGRUPPO* gg = openGenGruppoObject();
        // Appended after the default "*", so readers find two entries.
        gg->generateForWrite().push_back("PIANO*");
        gg->close();
        EDFX_IFCPROPERTYSET* ps = openIfcPropertySetObject();
        IfcPropertySetNode set;
        initIfcPropertySetNode(set, "2O2Fr$t4X7Zf8NOew3FNr2", "Pset", "d");
        IfcPropertyNode p;
        initIfcPropertyNode(p, "1O2Fr$t4X7Zf8NOew3FNr2", "Nota", "", 0, 0, "valore");
        p.type = kIfcText;
        set.properties.push_back(p);
        ps->setsForWrite().push_back(set);
        ps->close();
        EDFX_LAYERMURI* lm = openLayerMuriObject();
        lm->listForWrite().push_back("MURI_B");
        lm->close();
        EDFX_LAYEROMBRA* lo = openLayerOmbraObject();
        // Assignment replaces the whole list, unlike the appends above.
        lo->listForWrite() = {"OMBRA*"};
        lo->close();
        EDFX_LIBOBJOPT* lib = openLibObjOptObject();
        lib->listForWrite() = {"C:\\Lib"};
        lib->close();
        EDFX_MATPOV* mp = openMatPovObject();
        mp->rowsForWrite().push_back({"", "LAYER_X", "Mat", 1.5, 2});
        mp->close();
        // Opened with false because it will be changed; the file test passes true to read.
        EDFX_PIANI* pi = openPianiObject(false);
        pi->storeysForWrite().push_back({300, 280, 0, 3, {"A", "B"}});
        pi->close();
        EDFX_SPESSMURI* sp = openSpessMuriObject();
        sp->thicknessesForWrite()[4] = 45;
        sp->close();
    }
};
