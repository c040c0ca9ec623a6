// Objects generated from small definitions and written as their INSERT: a window with
// attributes and a typology, and objects of many main parameters.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "dis_fixture.h"
#include "parobj/parobj_insert.h"
#include "parobj/varsection.h"

inline const std::string kWindow = "VAR\n"
                            "$5=\"Larghezza:\"0D80\n"
                            "$6=\"Materiale\"1S\"pvc\"\n"
                            "$7=\"Ante\"2I2\n"
                            "$9=\"Vetro doppio\"3B1\n"
                            "$10=\"Inclinazione\"4R0.5\n"
                            "END_VAR\n"
                            "DIS\n"
                            "LINE\n2DINFISSI\n(0 0 0) ($5 0 0)\n"
                            "ATTDEF\n2DTESTI\n(0 -40 0) (STANDARD) (8) (0) (0) (\"A\") (0) (\"CODICE\") (\"Codice\")\n"
                            "ATTDEF\n2DTESTI\n(0 -60 0) (STANDARD) (8) (0) (0) (\"K\") (2) (\"FISSO\") (\"Fisso\")\n"
                            "END\n"
                            "TIPO\nBEGIN\nStretta\n$5 = 60\n$6 = \"legno\"\nEND_TIPO\n";

class ParObjInsertTest : public DisTest {
protected:
    // A window definition loaded and interpreted into a block; its VAR and TIPO read.
    std::unique_ptr<ParObjContext> window()
    {
        writeFile("finestra.txt", kWindow);
        auto c = load("finestra");
        EXPECT_EQ(readVarSection(true, *c), 0) << output();
        EXPECT_EQ(readTipoSection(*c), 1) << output();
        c->objectClass = c->placementClass = 11;
        return c;
    }
    // The window generated and inserted at (500, 300) turned by 90 degrees.
    void insertWindow(ParObjContext& c)
    {
        ASSERT_EQ(findDefinitionSection("DIS", *c.definitionFile, true), 1);
        interpretDisSection(c, layers, nullptr);
        ASSERT_FALSE(c.blockName.empty()) << output();
        c.insertLayer = "0";
        c.insertionPoint[0] = 500;
        c.insertionPoint[1] = 300;
        c.rotation = M_PI / 2;
        ASSERT_EQ(writeParObjInsert(c), 1) << output();
    }
    // An object of `rows` main parameters $20.. "P0".. at positions 0.. with values 0..
    std::unique_ptr<ParObjContext> mainRows(int rows)
    {
        std::string var = "VAR\n";
        for (int n = 0; n < rows; ++n)
            var += "$" + std::to_string(20 + n) + "=\"P" + std::to_string(n) + "\"" + std::to_string(n) + "R" +
                   std::to_string(n) + "\n";
        writeFile("lungo.txt", var + "END_VAR\n");
        auto c = load("lungo");
        if (readVarSection(true, *c) != 0) return nullptr;
        return c;
    }
    static std::string handleOf(const ads_name e)
    {
        OdRbList l(gcdbEntGet(e));
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 5) return r->resval.rstring;
        return {};
    }
    // The first INSERT of model space.
    static bool firstInsert(ads_name out)
    {
        ads_name e{}, next{};
        for (int rc = gcdbEntNext(nullptr, e); rc == RTNORM;
             rc = gcdbEntNext(e, next), e[0] = next[0], e[1] = next[1]) {
            OdRbList l(gcdbEntGet(e));
            for (const resbuf* r = l.get(); r; r = r->rbnext)
                if (r->restype == 0 && std::string(r->resval.rstring) == "INSERT") {
                    out[0] = e[0], out[1] = e[1];
                    return true;
                }
        }
        return false;
    }
};
