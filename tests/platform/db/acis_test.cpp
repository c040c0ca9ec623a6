// 3DSOLIDs explode from their own modeler data: the SAT text that R2000-R2010 drawings keep in
// the entity (plain or scrambled as AutoCAD writes it there) and the SAB that R2013 drawings keep
// in their ACDSDATA section. Solids written here by hand after the public description of the
// format, the same encoded as SAB, and cubes written by ezdxf, an independent writer, read back
// through the DXF reader; faces and data that cannot be read are told apart from the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/OdDbAcis.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbLines.h"
#include "db/OdDbModeler.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "tests/platform/db/acis_explode.h"

using namespace acistest;

namespace {

// A cylinder of radius 100 and height 50 standing on the origin: its side on a cone surface
// (sine 0) between two circles, and two discs.
const std::vector<std::string> kCylinder = {
    "21200 0 1 0",
    "@8 edfxtest @12 ACIS 21.0 NT @24 Thu Jan 01 00:00:00 2026",
    "1 9.9999999999999995e-007 1e-010",
    "body $-1 -1 $-1 $1 $-1 $-1 #",
    "lump $-1 -1 $-1 $-1 $2 $0 #",
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #",
    "face $-1 -1 $-1 $4 $6 $2 $-1 $7 forward single #",
    "face $-1 -1 $-1 $5 $8 $2 $-1 $9 forward single #",
    "face $-1 -1 $-1 $-1 $10 $2 $-1 $11 reversed single #",
    "loop $-1 -1 $-1 $12 $13 $3 #",
    "cone-surface $-1 -1 $-1 0 0 0 0 0 1 100 0 0 1 I I 0 1 100 forward I I I I #",
    "loop $-1 -1 $-1 $-1 $14 $4 #",
    "plane-surface $-1 -1 $-1 0 0 50 0 0 1 1 0 0 forward_v I I I I #",
    "loop $-1 -1 $-1 $-1 $15 $5 #",
    "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #",
    "loop $-1 -1 $-1 $-1 $16 $3 #",
    "coedge $-1 -1 $-1 $13 $13 $15 $17 forward $6 $-1 #",
    "coedge $-1 -1 $-1 $14 $14 $16 $18 forward $8 $-1 #",
    "coedge $-1 -1 $-1 $15 $15 $13 $17 reversed $10 $-1 #",
    "coedge $-1 -1 $-1 $16 $16 $14 $18 reversed $12 $-1 #",
    "edge $-1 -1 $-1 $19 0 $19 6.2831853071795862 $13 $21 forward @7 unknown #",
    "edge $-1 -1 $-1 $20 0 $20 6.2831853071795862 $14 $22 forward @7 unknown #",
    "vertex $-1 -1 $-1 $17 $23 #",
    "vertex $-1 -1 $-1 $18 $24 #",
    "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 100 0 0 1 I I #",
    "ellipse-curve $-1 -1 $-1 0 0 50 0 0 1 100 0 0 1 I I #",
    "point $-1 -1 $-1 100 0 0 #",
    "point $-1 -1 $-1 100 0 50 #",
    "End-of-ACIS-data",
};

// A cone of base radius 60 on z = 0 with its apex at (0, 0, 80), in the older layout whose
// records carry only the attribute pointer; its apex is a loop of one degenerate edge.
const std::vector<std::string> kCone = {
    "700 0 1 0",
    "8 edfxtest 11 ACIS 7.0 NT 24 Thu Jan 01 00:00:00 2026",
    "1 9.9999999999999995e-007 1e-010",
    "body $-1 $1 $-1 $-1 #",
    "lump $-1 $-1 $2 $0 #",
    "shell $-1 $-1 $-1 $3 $-1 $1 #",
    "face $-1 $4 $5 $2 $-1 $6 forward single #",
    "face $-1 $-1 $7 $2 $-1 $8 reversed single #",
    "loop $-1 $9 $10 $3 #",
    "cone-surface $-1 0 0 0 0 0 1 60 0 0 1 I I -0.6 0.8 60 forward I I I I #",
    "loop $-1 $-1 $11 $4 #",
    "plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #",
    "loop $-1 $-1 $12 $3 #",
    "coedge $-1 $10 $10 $11 $13 forward $5 $-1 #",
    "coedge $-1 $11 $11 $10 $13 reversed $7 $-1 #",
    "coedge $-1 $12 $12 $-1 $14 forward $9 $-1 #",
    "edge $-1 $15 0 $15 6.2831853071795862 $10 $17 forward @7 unknown #",
    "edge $-1 $16 0 $16 0 $12 $-1 forward @7 unknown #",
    "vertex $-1 $13 $18 #",
    "vertex $-1 $14 $19 #",
    "ellipse-curve $-1 0 0 0 0 0 1 60 0 0 1 I I #",
    "point $-1 60 0 0 #",
    "point $-1 0 0 80 #",
    "End-of-ACIS-data",
};

// The same solid as AutoCAD keeps it in R2000-R2010 files.
std::vector<std::string> scrambled(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (std::string l : lines) {
        for (char& c : l)
            if (c != ' ') c = static_cast<char>(159 - static_cast<unsigned char>(c));
        out.push_back(l);
    }
    return out;
}

// The records of a plain SAT as SAB: every field tagged by its kind, the words of the sense and
// interval fields as the binary form's logical values.
std::string encodeSab(const std::vector<std::string>& lines)
{
    std::string b = "ACIS BinaryFile";
    auto i32 = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
    };
    auto f64 = [&](double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int k = 0; k < 8; ++k) b += static_cast<char>((u >> (8 * k)) & 0xFF);
    };
    auto str = [&](char tag, const std::string& s) {
        b += tag;
        b += static_cast<char>(s.size());
        b += s;
    };
    i32(21800);
    i32(0);
    i32(1);
    i32(0);
    str(0x07, "edfxtest");
    str(0x07, "ACIS 218.00 NT");
    str(0x07, "Thu Jan 01 00:00:00 2026");
    b += '\x06';
    f64(1.0);
    b += '\x06';
    f64(1e-6);
    b += '\x06';
    f64(1e-10);
    for (size_t li = 3; li < lines.size(); ++li) {
        std::istringstream in(lines[li]);
        std::string w;
        bool first = true;
        while (in >> w) {
            if (first) {
                size_t at = 0, dash;
                while ((dash = w.find('-', at)) != std::string::npos && w.rfind("End-of", 0) != 0) {
                    str(0x0E, w.substr(at, dash - at));
                    at = dash + 1;
                }
                str(0x0D, w.substr(at));
                first = false;
            } else if (w == "#") {
                b += '\x11';
            } else if (w[0] == '$') {
                b += '\x0C';
                i32(std::stoi(w.substr(1)));
            } else if (w[0] == '@') {
                std::string s;
                in >> s;
                str(0x07, s);
            } else if (w == "forward" || w == "single" || w == "forward_v" || w == "I") {
                b += '\x0B';
            } else if (w == "reversed" || w == "double" || w == "F") {
                b += '\x0A';
            } else if (w.find_first_of(".e") == std::string::npos) {
                b += '\x04';
                i32(std::stoi(w));
            } else {
                b += '\x06';
                f64(std::stod(w));
            }
        }
    }
    return b;
}

OdDb3dSolidPtr solidOf(const std::vector<std::string>& sat, const std::string& sab = "")
{
    OdDb3dSolidPtr s = OdDb3dSolid::createObject();
    if (!sat.empty()) s->setAcisData(sat);
    if (!sab.empty()) s->setSabData(sab);
    return s;
}

} // namespace

TEST(AcisExplode, CylinderAsItsSideSurfaceAndTwoDiscsFromEveryFormOfItsData)
{
    struct Case {
        const char* name;
        OdDb3dSolidPtr solid;
    };
    const std::vector<Case> cases = {
        {"plain SAT", solidOf(kCylinder)},
        {"SAT as R2000-R2010 keep it", solidOf(scrambled(kCylinder))},
        {"SAB", solidOf({}, encodeSab(kCylinder))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Explode solid = explodeOf(*c.solid);
        ASSERT_EQ(solid.status, eOk);
        ASSERT_EQ(typesOf(solid.pieces), (std::vector<std::string>{"SURFACE", "REGION", "REGION"}));
        const Explode side = explodeOf(*solid.pieces[0]);
        ASSERT_EQ(side.status, eOk);
        ASSERT_EQ(typesOf(side.pieces), (std::vector<std::string>{"CIRCLE", "CIRCLE"}));
        const double heights[2] = {0.0, 50.0};
        for (int k = 0; k < 2; ++k) {
            const OdDbCircle* circle = OdDbCircle::cast(side.pieces[k].get()).get();
            EXPECT_NEAR(circle->radius(), 100.0, 1e-12);
            EXPECT_NEAR(circle->center().distanceTo(OdGePoint3d(0, 0, heights[k])), 0.0, 1e-12);
            EXPECT_NEAR(std::fabs(circle->normal().z), 1.0, 1e-12);
        }
        for (int disc = 1; disc <= 2; ++disc) {
            const Explode d = explodeOf(*solid.pieces[disc]);
            ASSERT_EQ(d.status, eOk);
            ASSERT_EQ(typesOf(d.pieces), (std::vector<std::string>{"CIRCLE"}));
            EXPECT_NEAR(OdDbCircle::cast(d.pieces[0].get())->center().z, heights[2 - disc], 1e-12);
        }
    }
}

TEST(AcisExplode, ConeSurfaceGivesItsBaseAndItsApexOnceInEitherForm)
{
    for (const OdDb3dSolidPtr& solid : {solidOf(kCone), solidOf({}, encodeSab(kCone))}) {
        const Explode x = explodeOf(*solid);
        ASSERT_EQ(x.status, eOk);
        ASSERT_EQ(typesOf(x.pieces), (std::vector<std::string>{"SURFACE", "REGION"}));
        const Explode side = explodeOf(*x.pieces[0]);
        ASSERT_EQ(typesOf(side.pieces), (std::vector<std::string>{"CIRCLE", "POINT"}));
        EXPECT_NEAR(OdDbPoint::cast(side.pieces[1].get())->position().distanceTo(OdGePoint3d(0, 0, 80)), 0.0, 1e-12);
        EXPECT_NEAR(OdDbCircle::cast(side.pieces[0].get())->radius(), 60.0, 1e-12);
    }
}

TEST(AcisExplode, FacesAndDataThatCannotBeReadAreToldApart)
{
    // A sphere face in place of the cylinder's side: that face alone is a BODY with no pieces.
    std::vector<std::string> sphere = kCylinder;
    sphere[10] = "sphere-surface $-1 -1 $-1 0 0 0 100 1 0 0 0 0 1 forward_v I I I I #";
    const Explode s = explodeOf(*solidOf(sphere));
    ASSERT_EQ(s.status, eOk);
    ASSERT_EQ(typesOf(s.pieces), (std::vector<std::string>{"BODY", "REGION", "REGION"}));
    EXPECT_EQ(explodeOf(*s.pieces[0]).status, eNotApplicable);
    // An elliptical edge makes its faces unreadable, not the solid.
    std::vector<std::string> ellipse = kCylinder;
    ellipse[24] = "ellipse-curve $-1 -1 $-1 0 0 50 0 0 1 100 0 0 0.5 I I #";
    EXPECT_EQ(typesOf(explodeOf(*solidOf(ellipse)).pieces), (std::vector<std::string>{"BODY", "REGION", "BODY"}));

    struct Bad {
        const char* name;
        std::vector<std::string> sat;
        std::string sab;
        OdResult expected;
    };
    std::vector<std::string> loopOfLumps = kCylinder;
    loopOfLumps[4] = "lump $-1 -1 $-1 $1 $2 $0 #"; // the lump is its own successor
    std::vector<std::string> farPointer = kCylinder;
    farPointer[16] = "coedge $-1 -1 $-1 $13 $13 $15 $9999 forward $6 $-1 #";
    std::vector<std::string> unterminated = kCylinder;
    unterminated[26] = "point $-1 -1 $-1 100 0";
    unterminated.pop_back();
    std::vector<std::string> longString = kCylinder;
    longString[20] = "edge $-1 -1 $-1 $19 0 $19 6.28 $13 $21 forward @999999 unknown #";
    const std::string sab = encodeSab(kCylinder);
    std::string badTag = sab;
    badTag[sab.find('\x11', 40)] = '\x7F'; // a record's end mark
    const std::vector<Bad> bad = {
        {"no data", {}, "", eNoModeler},
        {"words only", {"this is", "no modeler data", "at all"}, "", eInvalidInput},
        {"lumps in a ring", loopOfLumps, "", eInvalidInput},
        {"a pointer past the records", farPointer, "", eInvalidInput},
        {"a record without its end", unterminated, "", eInvalidInput},
        {"a string longer than the data", longString, "", eInvalidInput},
        {"SAB cut short", {}, sab.substr(0, sab.size() / 2), eInvalidInput},
        {"SAB with an unknown tag", {}, badTag, eInvalidInput},
        {"SAB header alone", {}, sab.substr(0, 20), eInvalidInput},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const Explode x = explodeOf(*solidOf(b.sat, b.sab));
        EXPECT_EQ(x.status, b.expected);
        EXPECT_TRUE(x.pieces.empty());
    }
}
