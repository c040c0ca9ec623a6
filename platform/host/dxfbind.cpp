// The host reads and writes drawing files through the platform's DXF reader and writer: a
// drawing opened by name, -INSERT of a drawing file, SAVEAS and WBLOCK.
#include "dxf/OdDxf.h"
#include "host/gcdb.h"
#include "host/gced.h"

GchDrawingReader gchDxfDrawingReader()
{
    return [](const std::string& path, OdSmartPtr<OdDbDatabase>& db) {
        OdDxfError err;
        if (odDxfReadFile(path, db, &err) == eOk) {
            for (const std::string& r : err.repairs) gcutPrintf("\n%s: %s", path.c_str(), r.c_str());
            return true;
        }
        if (!err.message.empty()) gcutPrintf("\n%s", err.message.c_str());
        return false;
    };
}

GchDrawingWriter gchDxfDrawingWriter()
{
    // The format as SAVEAS names it: "R14" ... "2013", "DXF", "DXF <version>", "Template".
    return [](const std::string& path, OdDbDatabase* db, const std::string& format) {
        std::string_view name = format;
        if (name.rfind("DXF", 0) == 0) name.remove_prefix(name.size() > 3 && name[3] == ' ' ? 4 : 3);
        OdDxfError err;
        if (name == "R12") {
            if (odDxfWriteFileR12(db, path, &err) == eOk) return true;
        } else {
            const char* version = name.empty() || name == "Template" ? kOdDxfVersion2013 : odDxfVersionNamed(name);
            if (!version) {
                gcutPrintf("\nDXF %s is not written here; %s is written as AutoCAD 2013 DXF.",
                           std::string(name).c_str(), path.c_str());
                version = kOdDxfVersion2013;
            }
            if (odDxfWriteFile(db, path, &err, version) == eOk) return true;
        }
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
