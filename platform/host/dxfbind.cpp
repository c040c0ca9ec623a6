// The host reads and writes drawing files through the platform's DXF reader and writer: a
// drawing opened by name, -INSERT of a drawing file, SAVEAS and WBLOCK.
#include "dxf/OdDxf.h"
#include "host/gcdb.h"
#include "host/gced.h"

GchDrawingReader gchDxfDrawingReader()
{
    return [](const std::string& path, OdSmartPtr<OdDbDatabase>& db) {
        OdDxfError err;
        if (odDxfReadFile(path, db, &err) == eOk)
            return true;
        if (!err.message.empty())
            gcutPrintf("\n%s", err.message.c_str());
        return false;
    };
}

GchDrawingWriter gchDxfDrawingWriter()
{
    // Every format is written as the platform's one DXF version.
    return [](const std::string& path, OdDbDatabase* db, const std::string&) {
        OdDxfError err;
        if (odDxfWriteFile(db, path, &err) == eOk)
            return true;
        if (!err.message.empty())
            gcutPrintf("\n%s", err.message.c_str());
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

}  // namespace
