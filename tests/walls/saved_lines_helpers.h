// The LINEs of a saved drawing as ezdxf reads them: with their layer and xdata, or as plan
// segments of one layer rounded to 1e-6 for comparing sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/geom.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/tools/dxf_check.h"

namespace savedlines {

struct SavedLine {
    std::string layer;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string xdata = {}; // compact JSON by application
};

inline std::vector<SavedLine> savedLines(const std::string& dxf)
{
    dxfcheck::Run r = dxfcheck::ezdxfFacesWithXdata(dxf);
    EXPECT_TRUE(r.ok()) << dxf << ": " << r.err;
    std::vector<SavedLine> v;
    std::istringstream in(r.out);
    std::string kind;
    while (in >> kind) {
        SavedLine l;
        in >> l.layer;
        if (kind == "LINE") in >> l.x1 >> l.y1 >> l.x2 >> l.y2;
        std::getline(in, l.xdata);
        if (kind == "LINE") v.push_back(l);
    }
    return v;
}

inline std::string seg(double x1, double y1, double x2, double y2)
{
    char b[128];
    std::snprintf(b, sizeof b, "%.6f,%.6f %.6f,%.6f", x1 + 0.0, y1 + 0.0, x2 + 0.0, y2 + 0.0);
    return b;
}

// With `unordered` each segment is written from its lower-left end.
inline std::multiset<std::string> linesOnLayer(const std::string& dxf, const std::string& layer, bool unordered)
{
    std::multiset<std::string> v;
    for (SavedLine l : savedLines(dxf)) {
        if (l.layer != layer) continue;
        if (unordered && (l.x1 > l.x2 || (l.x1 == l.x2 && l.y1 > l.y2))) {
            std::swap(l.x1, l.x2);
            std::swap(l.y1, l.y2);
        }
        v.insert(seg(l.x1, l.y1, l.x2, l.y2));
    }
    return v;
}

// A saved drawing as the current one of a fresh host, with its own tolerance.
inline void openSavedDrawing(const std::string& dxf)
{
    gch::resetHost();
    gcDocManager->appendDocument(dxf);
    double unit = 1.0;
    if (!getSetupReal(kSetupSFTMTCM, unit)) unit = 1.0;
    setGeometricTolerance(unit);
}

inline void saveCurrentDrawing(const std::string& dxf)
{
    ASSERT_EQ(odDxfWriteFile(gchDocumentDatabase(gcDocManager->curDocument()), dxf), eOk);
}

} // namespace savedlines
