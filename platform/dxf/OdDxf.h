// Whole drawings as DXF text files: AutoCAD R12 and R14 to 2013 written; those versions,
// R12 and R2000-R2018 files of other programs read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "db/OdDbDatabase.h"

// What a failed read or write found: the status, and a message naming the line.
struct OdDxfError {
    OdResult status = eOk;
    int line = 0;        // line of the file where reading stopped (0 when none)
    std::string message; // "line 12: 'abc' is not a number (group 10)"
    // What a successful read mended, one line each (an owner that is not in the file).
    std::vector<std::string> repairs;
};

// Reads a drawing into a new database. On success db receives it; on any fault db is left
// as it was (nothing half-loaded) and err tells why.
OdResult odDxfReadText(std::string_view text, OdDbDatabasePtr& db, OdDxfError* err = nullptr);
OdResult odDxfReadFile(const std::string& path, OdDbDatabasePtr& db, OdDxfError* err = nullptr);

// Writes the drawing. A file is written to a temporary file beside it and renamed over
// the target only when complete, so a failed write leaves the old file in place.
OdResult odDxfWriteText(OdDbDatabase* db, std::string& text, OdDxfError* err = nullptr);
// version is the file's $ACADVER, AutoCAD R14 (AC1014) to 2013 (AC1027): the same groups,
// texts in Windows-1252 before 2007 (AC1021), a character outside it as \U+XXXX.
inline constexpr const char* kOdDxfVersion2013 = "AC1027";
OdResult odDxfWriteFile(OdDbDatabase* db, const std::string& path, OdDxfError* err = nullptr,
                        const char* version = kOdDxfVersion2013);
// The $ACADVER of a version as a user names it ("R14", "2000" ... "2013"); null for none written.
const char* odDxfVersionNamed(std::string_view name);

// The same as an AutoCAD R12 (AC1009) file, texts in Windows-1252; kinds R12 lacks are
// converted (LWPOLYLINE to POLYLINE, MTEXT to TEXT lines, HATCH and LEADER to their lines).
OdResult odDxfWriteFileR12(OdDbDatabase* db, const std::string& path, OdDxfError* err = nullptr);
