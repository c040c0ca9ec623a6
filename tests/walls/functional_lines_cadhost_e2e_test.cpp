// LFUN and LNMURO through the console host on rooms drawn with MURO and left open on one side:
// the chain closes each room (by picked lines and by snapping), and the wall-face graph of the
// saved drawing then traces each room's contour. The chain's own rules (Escape, "Annulla",
// Enter, a point near two lines) by the lines they leave; TLFUN and LTETTI without covering
// elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "walls/facade/facciate.h"

using namespace wallgraph_test;
using savedlines::seg;

namespace {

const char* kOuterWall = "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n";

// A room 600 x 400 at x0 whose top side is left open.
std::string openRoom(double x0)
{
    char b[160];
    std::snprintf(b, sizeof b, "%g,400\n%g,0\n%g,0\n%g,400\n\n", x0, x0, x0 + 600, x0 + 600);
    return std::string(kOuterWall) + b;
}

std::string runHost(const std::string& name, const std::string& script, std::string* out = nullptr)
{
    const std::string dxf = cadhost_test::scratchDir() + "/fun_" + name + ".dxf";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("fun_" + name, script, {"--save", dxf});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out) *out = r.out + r.err;
    return dxf;
}

TEST(FunctionalLinesThroughTheConsoleHost, ChainsCloseOpenRoomsForTheWallFaceGraph)
{
    const std::string script = openRoom(0) + openRoom(2000) +
                               // By picked lines: the nearer end of each inner face, distance 0.
                               "LFUN\n\n0,390\n0\nSelezione\n600,390\n0\n" +
                               // By snapping, as wall lines on the layer chosen in the picker.
                               "LNMURO\n@select 1452 2DMURI\n2000,400\n2600,400\n";
    const std::string dxf = runHost("rooms", script);
    EXPECT_EQ(savedlines::linesOnLayer(dxf, "EDFX2DLFUN$0", false),
              (std::multiset<std::string>{seg(0, 400, 600, 400)}));
    EXPECT_EQ(savedlines::linesOnLayer(dxf, "EDFX2DMURI$0", false),
              (std::multiset<std::string>{seg(2000, 400, 2600, 400)}));

    savedlines::openSavedDrawing(dxf);
    {
        gch::ScriptedSession session;
        CFACCIATE g;
        g.buildFromWallLines(false, false);
        g.insertPilastroOutlines();
        g.splitFacadesAtJunctions();
        g.addFunctionalLines();
        for (const P& inside : {P{300, 200, 0}, P{2300, 200, 0}}) {
            SCOPED_TRACE(inside[0]);
            double dir = 0, corr = 0;
            Facciata* f = g.findNearestFacadeFromPoint(inside, dir);
            ASSERT_NE(f, nullptr);
            bool closed = false;
            VertexNode* c = g.traceContourFromFace(dir, f, corr, 1, &closed);
            EXPECT_TRUE(closed);
            EXPECT_NEAR(contourArea(c, corr), 600.0 * 400.0, 1e-6);
            freeVertexList(c);
            g.visited = freeVisitedFacadeList(g.visited);
        }
    }
    gch::resetHost();
}

TEST(FunctionalLinesThroughTheConsoleHost, EscapeAnnullaEnterAndSnapping)
{
    std::string out;
    const std::string script = openRoom(0) +
                               // Escape erases the whole chain.
                               "LFUN\n5000,0\n5100,0\n5200,0\n*cancel*\n"
                               // "Annulla" takes back the last line and asks for its end again;
                               // Enter ends the chain keeping its lines.
                               "LFUN\n5000,100\n5100,100\n5200,100\nAnnulla\n5300,100\n\n"
                               // Near two lines (an inner corner) the point does not snap.
                               "LFUN\n3,3\n100,100\n\n"
                               // Near one line it does: the first point moves onto it, the last
                               // ends the chain there.
                               "LFUN\n300,5\n300,200\n5,200\n"
                               // A pick that is no line asks again.
                               "LNMURO\n@select 1452 2DMURI\n\n5000,100\n*cancel*\n"
                               "TLFUN\n\nLTETTI\n\n";
    const std::string dxf = runHost("chains", script, &out);
    EXPECT_EQ(savedlines::linesOnLayer(dxf, "EDFX2DLFUN$0", false),
              (std::multiset<std::string>{seg(5000, 100, 5100, 100), seg(5100, 100, 5300, 100), seg(3, 3, 100, 100),
                                          seg(300, 0, 300, 200), seg(300, 200, 0, 200)}));
    EXPECT_NE(out.find("L'entità non è una linea o non appartiene ai muri."), std::string::npos) << out;
    size_t messages = 0;
    for (size_t at = out.find("Nel disegno non ci sono elementi di copertura validi"); at != std::string::npos;
         at = out.find("Nel disegno non ci sono elementi di copertura validi", at + 1))
        ++messages;
    EXPECT_EQ(messages, 2u) << out;
}

} // namespace
