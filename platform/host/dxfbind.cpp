// The host reads and writes drawing files through the platform's DXF reader and writer: a
// drawing opened by name, -INSERT of a drawing file, SAVEAS and WBLOCK.
#include "dxf/OdDxf.h"
#include "host/gcdb.h"
#include "host/gced.h"

GchDrawingReader gchDxfDrawingReader()
{
    return [](const std::string& path, OdSmartPtr<OdDbDatabase>& db) {
        OdDxfError err;
        if (odDxfReadFile(path, db, &err) == eOk) return true;
        if (!err.message.empty()) gcutPrintf("\n%s", err.message.c_str());
        return false;
    };
}

GchDrawingWriter gchDxfDrawingWriter()
{
    // R12 has its own writer; every other format is written as AutoCAD 2013 DXF, and an older
    // version asked for is said so, as the file does not have it.
    return [](const std::string& path, OdDbDatabase* db, const std::string& format) {
        const bool r12 = format.find("R12") != std::string::npos;
        if (!r12 && format != "DXF" && format.rfind("DXF", 0) == 0 && format.find("2013") == std::string::npos)
            gcutPrintf("\nDXF %s is not written here; %s is written as AutoCAD 2013 DXF.", format.c_str() + 4,
                       path.c_str());
        OdDxfError err;
        if ((r12 ? odDxfWriteFileR12(db, path, &err) : odDxfWriteFile(db, path, &err)) == eOk) return true;
        if (!err.message.empty()) gcutPrintf("\n%s", err.message.c_str());
        return false;
    };
}

namespace {

struct DxfFiles {
    DxfFiles()
    {
        gchSetDrawingReader(gchDxfDrawingReader());
        gchSetDrawingWriter(gchDxfDrawingWriter());
    }
};

const DxfFiles gDxfFiles;

} // namespace
