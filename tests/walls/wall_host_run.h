// Wall commands run through the console host from a script, the drawing saved, and the LINEs
// of the saved drawing as ezdxf reads them.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace wallhost_test {

struct HostResult {
    std::string dxf, out;
};

// Runs the script (on `drawing` when given) and saves to a file of the scratch folder named
// after `name`; the host must succeed.
inline HostResult runAndSave(const std::string& name, const std::string& script, const std::string& drawing = "")
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string scr = dir + "/" + name + ".scr", dxf = dir + "/" + name + ".dxf";
    cadhost_test::writeFile(scr, script);
    std::vector<std::string> args = {"--quiet", "--script", scr, "--save", dxf};
    if (!drawing.empty()) args.push_back(drawing);
    cadhost_test::HostRun r = cadhost_test::runCadhost(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return {dxf, r.out};
}

struct SavedLine {
    std::string layer;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // ends in plan, in the file's order
    std::string xdata;                     // as compact JSON
};

// MURO's options for an outer wall of 30 with its inner face on the points drawn.
inline constexpr const char* kOuterWall30 =
    "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n";

// Every LINE of model space (on layers beginning with `layerPrefix`), read strictly and
// audited, with its xdata.
inline std::vector<SavedLine> savedLines(const std::string& dxf, const std::string& layerPrefix = "")
{
    dxfcheck::Run r = dxfcheck::ezdxfFacesWithXdata(dxf);
    EXPECT_TRUE(r.ok()) << dxf << ": " << r.err;
    std::vector<SavedLine> v;
    std::istringstream in(r.out);
    std::string kind, layer;
    while (in >> kind >> layer) {
        std::string rest;
        if (kind != "LINE") {
            std::getline(in, rest);
            continue;
        }
        SavedLine l;
        l.layer = layer;
        in >> l.x1 >> l.y1 >> l.x2 >> l.y2;
        std::getline(in, rest);
        l.xdata = rest.empty() ? rest : rest.substr(1);
        if (layer.rfind(layerPrefix, 0) == 0) v.push_back(l);
    }
    return v;
}

// A saved drawing opened in this process as the current document, to add what no command
// makes yet; then saved again under a scratch name for the host to run on.
inline void openSaved(const std::string& dxf)
{
    gch::resetHost();
    gcDocManager->appendDocument(dxf);
}
inline std::string saveOpened(const std::string& name)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    EXPECT_EQ(odDxfWriteFile(gchDocumentDatabase(gcDocManager->curDocument()), dxf), eOk);
    return dxf;
}

} // namespace wallhost_test
