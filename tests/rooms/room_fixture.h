// Rooms measured and labelled until the room commands come: the test entry point VANOPROVA
// runs the road of a room command on the current drawing as a user meets it (the label dialog,
// then "\nPunto interno al vano da calcolare oppure [Polilinea]:", then the label's insertion
// point), flat ceiling or, as VANOPROVAV, under the roof pitches of the floor level. The example
// house is drawn by the console host from examples/casa.scr, with functional lines closing the
// curved room and a pillar standing free in the first room.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "dxf/OdDxf.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "rooms/label_types.h"
#include "rooms/roof_volume.h"
#include "rooms/room_calc.h"
#include "rooms/room_tables.h"
#include "tests/cadhost/cadhost_helpers.h"

namespace roomtest {

inline std::string source(const std::string& rel) { return std::string(EDFX_SOURCE_DIR) + "/" + rel; }

// The support folders of a room run: the module's, its label types and the object library.
inline std::string supportPath()
{
    return source("support/tab") + ";" + source("support/LIBRERIA/APERTURE") + ";" +
           source("support/LIBRERIA/STRUTTURE") + ";" + source("support");
}

inline std::vector<std::string> hostSupportArgs()
{
    return {"--support", source("support/tab"), "--support", source("support/LIBRERIA/APERTURE"), "--support",
            source("support/LIBRERIA/STRUTTURE")};
}

// What the test adds to the example house: the curved room closed by functional lines from
// the ends of its inner face, and a pillar 30 x 40 free in the first room at (350, 250).
inline const char* kHouseExtras = "-LAYER\nMake\nEDFX2DLFUN$0\n\n"
                                  "LINE\n1100,215\n1100,585\n1300,585\n\n"
                                  "-LAYER\nSet\n0\n\n"
                                  "OGGETTO\nPILASTRO_R\n350,250\n\n";

// The example house drawn once per test program by the console host.
inline const std::string& houseDrawing()
{
    static const std::string dxf = [] {
        std::ifstream in(source("examples/casa.scr"), std::ios::binary);
        std::stringstream script;
        script << in.rdbuf();
        const std::string path = cadhost_test::scratchDir() + "/casa_vani.dxf";
        std::vector<std::string> extra = hostSupportArgs();
        extra.push_back("--save");
        extra.push_back(path);
        const cadhost_test::HostRun r = cadhost_test::runModuleScript("casa_vani", script.str() + kHouseExtras, extra);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return path;
    }();
    return dxf;
}

// UTF-8 text written as the 8-bit support file it stands for (Windows-1252, CR LF).
inline void writeSupportText(const std::filesystem::path& path, const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    std::ofstream(path, std::ios::binary) << encodeTextLines(lines);
}

inline int setupShortOr(int item, int fallback)
{
    int v = fallback;
    return getSetupShort(item, v) ? v : fallback;
}

inline void setField(CCALCVANI& room, int variable, const std::string& text)
{
    if (CDefEti* f = room.fields.findField(variable)) f->value = text;
}
inline std::string fieldText(const CCALCVANI& room, int variable)
{
    const CDefEti* f = room.fields.findField(variable);
    return f ? f->value : std::string();
}

// The road of a room command: the label type of NOMEFILEUA, its fields prepared and shown,
// the point, the measurement, the contour polyline when GENPOLICONT asks, the label.
inline int roomCommand(bool flatCeiling)
{
    CCALCVANI room;
    std::string type;
    getSetupString(19, type);
    room.labelType = mapOldLabelAttributeTag(type);
    getSetupReal(kSetupSQPAV, room.floorLevel);
    room.flatCeiling = flatCeiling;
    if (!flatCeiling) room.roofPlanes = collectRoofPlanes(room.floorLevel);
    if (!room.readLabelTypeFile() || !room.readLabelFieldDefinitions()) return RTNORM;
    setField(room, kVarRoomHeight, formatCFixed(getStoreyHeightAtLevel(room.floorLevel), 2));
    std::string use, table;
    getSetupString(183, use);
    getSetupString(101, table);
    setField(room, kVarRoomUse, use);
    setField(room, kVarRoomNumber, std::to_string(setupShortOr(102, 0) + 1));
    setField(room, kVarTableName, table);
    if (!room.editLabelFields()) return RTCAN;
    room.roomUse = fieldText(room, kVarRoomUse);
    room.tableName = fieldText(room, kVarTableName);
    room.roomNumber = std::atoi(fieldText(room, kVarRoomNumber).c_str());
    room.areaToNetArea = std::atoi(fieldText(room, kVarAreaSwitch).c_str()) == 0;
    // Room tables are made by their own commands: here a table's head is only looked for.
    if (!room.tableHeadDefinition.empty()) findRoomTable(room);

    double p[3];
    gcedInitGet(1, "Polilinea");
    const int got = gcedGetPoint(nullptr, "\nPunto interno al vano da calcolare oppure [Polilinea]:", p);
    if (got == RTKWORD) {
        room.contourHandle.clear();
        if (!room.measureRoomFromPolyline()) return RTNORM;
        if (gcedGetPoint(nullptr, "\nPunto interno alla polilinea", p) != RTNORM) return RTCAN;
        room.roomPoint = OdGePoint3d(p[0], p[1], room.floorLevel);
        room.fromPolyline = true;
        (room.areaToNetArea ? room.netArea : room.otherArea) = room.polylineArea;
        room.perimeter = room.polylinePerimeter;
        room.lightingSurface = room.openingArea = room.plasterDeductions = 0.0;
    } else if (got == RTNORM) {
        CFACCIATE graph;
        buildRoomGraph(graph, room.floorLevel);
        if (!room.measureRoomAtPoint(OdGePoint3d(p[0], p[1], room.floorLevel), graph)) return RTNORM;
        if (setupShortOr(130, 0)) room.updateContourPolyline(graph.visited);
    } else {
        return RTCAN;
    }
    if (!room.insertRoomLabel(true)) return RTNORM;
    setSetupShort(102, static_cast<int16_t>(room.roomNumber));
    setSetupString(183, room.roomUse);
    setSetupString(101, room.tableName);
    return RTNORM;
}

inline int roomCommandFlat() { return roomCommand(true); }
inline int roomCommandUnderRoofs() { return roomCommand(false); }

// A host with the drawing of a file (or a new one) bound to the current document, the room
// commands of the tests registered and the room support folders on the path.
class RoomDrawing : public ::testing::Test {
protected:
    void SetUp() override { open(""); }
    void TearDown() override
    {
        session.reset();
        gch::unregisterHostCommand("VANOPROVA");
        gch::unregisterHostCommand("VANOPROVAV");
        gchSetSupportPath("");
        gch::resetHost();
    }
    void open(const std::string& dxf)
    {
        session.reset();
        gch::resetHost();
        gchSetSupportPath(supportPath());
        if (!dxf.empty()) gcDocManager->appendDocument(dxf);
        session = std::make_unique<gch::ScriptedSession>();
        double unit = 1.0;
        if (!getSetupReal(kSetupSFTMTCM, unit)) unit = 1.0;
        setGeometricTolerance(unit);
        gch::registerHostCommand("VANOPROVA", &roomCommandFlat);
        gch::registerHostCommand("VANOPROVAV", &roomCommandUnderRoofs);
    }
    void run(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines) session->input().push(l);
        gch::runCommandLoop();
    }
    void save(const std::string& dxf) { ASSERT_EQ(odDxfWriteFile(gchWorkingDatabase(), dxf), eOk); }
    std::string output() const { return session->output(); }
    std::unique_ptr<gch::ScriptedSession> session;
};

} // namespace roomtest
