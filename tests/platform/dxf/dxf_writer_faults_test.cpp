// What every DXF writer does alike when it cannot write a drawing: the status and the message it
// gives, what was there before (a file, a text) left as it was and nothing left beside it; and a
// write that succeeds after a failed one clears the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/OdDbEntities.h"
#include "dxf/OdDxf.h"
#include "sample_drawing.h"
#include "tests/tools/test_files.h"

namespace fs = std::filesystem;

namespace {

// A line whose fields cannot be written: the database library's fault in the middle of a file.
class UnwritableLine : public OdDbLine {
public:
    void dxfOutFields(OdDbDxfFiler*) const override { throw OdError(eInvalidInput); }
};

OdDbDatabasePtr soundDrawing()
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbLinePtr l = OdDbLine::createObject();
    l->setEndPoint(OdGePoint3d(300, 0, 0));
    sample::add(db, db->getModelSpaceId(), l.get());
    return db;
}

OdDbDatabasePtr unwritableDrawing()
{
    OdDbDatabasePtr db = soundDrawing();
    OdSmartPtr<UnwritableLine> l(new UnwritableLine);
    l->setEndPoint(OdGePoint3d(0, 300, 0));
    sample::add(db, db->getModelSpaceId(), l.get());
    return db;
}

// One way of writing: it writes db over what out holds (a file's bytes or a text) and leaves
// out as the file or the text then is.
struct Writer {
    const char* name;
    const char* acadver;
    std::function<OdResult(OdDbDatabase*, std::string&, OdDxfError*)> write;
};

std::string scratchFolder(const std::string& name)
{
    const fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "writerfaults" / name;
    fs::create_directories(dir);
    return dir.string();
}

// The file writers write over a file that holds out; out receives what the file holds after.
std::function<OdResult(OdDbDatabase*, std::string&, OdDxfError*)>
toFile(const std::string& folder, std::function<OdResult(OdDbDatabase*, const std::string&, OdDxfError*)> write)
{
    return [folder, write](OdDbDatabase* db, std::string& out, OdDxfError* err) {
        const std::string path = folder + "/disegno.dxf";
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << out;
        }
        const OdResult r = write(db, path, err);
        out = testfiles::readFile(path);
        return r;
    };
}

std::vector<Writer> writers()
{
    return {
        {"text", "AC1027",
         [](OdDbDatabase* db, std::string& out, OdDxfError* err) { return odDxfWriteText(db, out, err); }},
        {"file_2013", "AC1027",
         toFile(scratchFolder("2013"),
                [](OdDbDatabase* db, const std::string& p, OdDxfError* err) { return odDxfWriteFile(db, p, err); })},
        {"file_R14", "AC1014",
         toFile(scratchFolder("R14"),
                [](OdDbDatabase* db, const std::string& p, OdDxfError* err) {
                    return odDxfWriteFile(db, p, err, odDxfVersionNamed("R14"));
                })},
        {"file_R12", "AC1009",
         toFile(scratchFolder("R12"),
                [](OdDbDatabase* db, const std::string& p, OdDxfError* err) { return odDxfWriteFileR12(db, p, err); })},
    };
}

TEST(DxfWriterFaults, EveryWriterReportsTheFaultAndLeavesWhatWasThere)
{
    const OdDbDatabasePtr unwritable = unwritableDrawing(), sound = soundDrawing();
    const struct {
        const char* what;
        OdDbDatabase* db;
        OdResult status;
        std::string message;
    } faults[] = {
        {"no drawing", nullptr, eNoDatabase, "no drawing to write"},
        {"an object that cannot be written", unwritable.get(), eInvalidInput,
         "the drawing could not be written: error " + std::to_string(eInvalidInput)},
    };
    for (const Writer& w : writers()) {
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(w.name) + ", " + f.what);
            std::string out = "il disegno di prima\n";
            OdDxfError err;
            EXPECT_EQ(w.write(f.db, out, &err), f.status);
            EXPECT_EQ(err.status, f.status);
            // A file writer may say which file first.
            EXPECT_TRUE(err.message.size() >= f.message.size() &&
                        err.message.compare(err.message.size() - f.message.size(), f.message.size(), f.message) == 0)
                << err.message;
            EXPECT_EQ(err.line, 0);
            EXPECT_EQ(out, "il disegno di prima\n");
            // The same without a place for the message.
            EXPECT_EQ(w.write(f.db, out, nullptr), f.status);
            EXPECT_EQ(out, "il disegno di prima\n");
            // The sound drawing then: the fault forgotten, the file begun as its version begins.
            EXPECT_EQ(w.write(sound.get(), out, &err), eOk);
            EXPECT_EQ(err.status, eOk);
            EXPECT_EQ(err.message, "");
            EXPECT_EQ(out.rfind(std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n") + w.acadver + "\n", 0),
                      0u)
                << out.substr(0, 80);
            EXPECT_EQ(out.substr(out.size() - 8), "  0\nEOF\n");
        }
    }
    for (const char* folder : {"2013", "R14", "R12"})
        for (const auto& e : fs::directory_iterator(scratchFolder(folder)))
            EXPECT_EQ(e.path().filename(), "disegno.dxf") << "left beside the file: " << e.path();
}

} // namespace
