// Wall commands run through the console host from a script and the drawing saved; the LINEs
// of the saved drawing as ezdxf reads them, of the wall layers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"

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

using savedlines::SavedLine;

// MURO's options for an outer wall of 30 with its inner face on the points drawn.
inline constexpr const char* kOuterWall30 =
    "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n";

// Every LINE of model space on layers beginning with `layerPrefix`.
inline std::vector<SavedLine> savedLines(const std::string& dxf, const std::string& layerPrefix = "")
{
    std::vector<SavedLine> v;
    for (const SavedLine& l : savedlines::savedLines(dxf))
        if (l.layer.rfind(layerPrefix, 0) == 0) v.push_back(l);
    return v;
}

// The drawing opened in this process (savedlines::openSavedDrawing), saved again under a
// scratch name for the host to run on.
inline std::string saveOpened(const std::string& name)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    EXPECT_EQ(odDxfWriteFile(gchDocumentDatabase(gcDocManager->curDocument()), dxf), eOk);
    return dxf;
}

} // namespace wallhost_test
