// What the module does to a drawing when the console host opens it: foreign "ASC_BOUNDS"
// xdata of application ACAD is cleared (case-sensitive), everything else stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "db/OdDb.h"
#include "dxf/OdDxf.h"

namespace {

// Writes a DXF drawing with two marked lines, has the console host open and save it with the
// module loaded, then reads the saved copy back and compares the xdata texts. The host runs as a
// separate process, so the test learns of its work from the output file and the captured log. A
// nonzero exit status adds a marker line to that log, which the test looks for before it reads the
// result.
std::string runCadhost(const std::string& args)
{
    std::string cmd = std::string(EDFX_CADHOST) + " --module " + EDFX_MODULE + " " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        if (pclose(p) != 0) out += "\n[exit status not 0]";
    }
    return out;
}

OdDbObjectId addLine(OdDbDatabase* db, double y, const char* acadText)
{
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(0, y, 0));
    line->setEndPoint(OdGePoint3d(10, y, 0));
    OdDbObjectId id;
    EXPECT_EQ(ms->appendOdDbEntity(id, line), eOk);
    // Each 1001 starts the data of one application: ACAD gets the given text and the integer 7,
    // EDFX_PROVA a fixed text that must survive.
    resbuf* xd = odutBuildList(1001, "ACAD", 1000, acadText, 1070, 7, 1001, "EDFX_PROVA", 1000, "resta", 0);
    EXPECT_EQ(line->setXData(xd), eOk);
    odutRelRb(xd);
    line->close();
    return id;
}

std::string firstText(const OdDbObject* o, const char* app)
{
    // Stops at the first 1000 group and copies its text before the list is released. An empty
    // result means that no text was found.
    resbuf* xd = o->xData(app);
    std::string t;
    for (resbuf* r = xd; r; r = r->rbnext)
        if (r->restype == 1000) {
            t = r->resval.rstring;
            break;
        }
    odutRelRb(xd);
    return t;
}

TEST(DrawingLoad, AscBoundsXdataIsClearedOnlyWhenItIsExactlyThatText)
{
    const std::filesystem::path dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "asc_bounds.dxf").string(), out = (dir / "asc_bounds_out.dxf").string();
    {
        OdDbDatabasePtr db = OdDbDatabase::createObject();
        db->registerApp("ACAD");
        db->registerApp("EDFX_PROVA");
        addLine(db.get(), 0, "ASC_BOUNDS");
        addLine(db.get(), 10, "asc_bounds");
        ASSERT_EQ(odDxfWriteFile(db.get(), in), eOk);
    }
    std::string log = runCadhost(in + " -c QUIT --save " + out);
    ASSERT_EQ(log.find("[exit status not 0]"), std::string::npos) << log;
    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadFile(out, back), eOk);
    OdDbObjectPointer<OdDbBlockTableRecord> ms(back->getModelSpaceId(), OdDb::kForRead);
    std::vector<std::string> acad, other;
    for (OdDbObjectId id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        acad.push_back(firstText(e.object(), "ACAD"));
        other.push_back(firstText(e.object(), "EDFX_PROVA"));
    }
    // The line at y 0 has lost its text; the one at y 10 differs only in case and keeps it.
    EXPECT_EQ(acad, (std::vector<std::string>{"", "asc_bounds"}));
    EXPECT_EQ(other, (std::vector<std::string>{"resta", "resta"}));
}

} // namespace
