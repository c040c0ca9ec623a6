// Rooms measured and labelled in the test process by the room commands, registered with the
// host as the module registers them. What the example house of examples/casa.scr gets besides:
// functional lines closing the curved room and a pillar standing free in the first room.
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
#include "rooms/room_commands.h"
#include "rooms/roof_volume.h"
#include "rooms/room_calc.h"
#include "rooms/room_tables.h"

namespace roomtest {

inline std::string source(const std::string& rel) { return std::string(EDFX_SOURCE_DIR) + "/" + rel; }

// The support folders of a room run: the module's, its label types and the object library.
inline std::string supportPath()
{
    return source("support/tab") + ";" + source("support/LIBRERIA/APERTURE") + ";" +
           source("support/LIBRERIA/STRUTTURE") + ";" + source("support");
}

// What the test adds to the example house: the curved room closed by functional lines from
// the ends of its inner face, and a pillar 30 x 40 free in the first room at (350, 250).
inline const char* kHouseExtras = "-LAYER\nMake\nEDFX2DLFUN$0\n\n"
                                  "LINE\n1100,215\n1100,585\n1300,585\n\n"
                                  "-LAYER\nSet\n0\n\n"
                                  "OGGETTO\nPILASTRO_R\n350,250\n\n";

// UTF-8 text written as the 8-bit support file it stands for (Windows-1252, CR LF).
inline void writeSupportText(const std::filesystem::path& path, const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    std::ofstream(path, std::ios::binary) << encodeTextLines(lines);
}

template <void (*Handler)()>
int hostCommand()
{
    Handler();
    return RTNORM;
}
struct RoomCommand {
    const char* name;
    int (*run)();
};
inline constexpr RoomCommand kRoomCommands[] = {
    {"UNITAMB", hostCommand<cmdUNITAMB>},       {"UNITAMBV", hostCommand<cmdUNITAMBV>},
    {"UNITAMBR", hostCommand<cmdUNITAMBR>},     {"MODETI", hostCommand<cmdMODETI>},
    {"RINETIVANI", hostCommand<cmdRINETIVANI>}, {"ETIFIX", hostCommand<cmdETIFIX>},
    {"CNOMETAB", hostCommand<cmdCNOMETAB>},     {"MTABELLA", hostCommand<cmdMTABELLA>},
    {"TOTAB", hostCommand<cmdTOTAB>},           {"ESTRAIV", hostCommand<cmdESTRAIV>},
    {"DETRAIPOLI", hostCommand<cmdDETRAIPOLI>}, {"VPIANO", hostCommand<cmdVPIANO>},
    {"INFOVANO", hostCommand<cmdINFOVANO>},     {"DEFETI", hostCommand<cmdDEFETI>},
};

// A host with the drawing of a file (or a new one) bound to the current document, the room
// commands of the tests registered and the room support folders on the path.
class RoomDrawing : public ::testing::Test {
protected:
    void SetUp() override { open(""); }
    void TearDown() override
    {
        session.reset();
        for (const RoomCommand& c : kRoomCommands) gch::unregisterHostCommand(c.name);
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
        for (const RoomCommand& c : kRoomCommands) gch::registerHostCommand(c.name, c.run);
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
