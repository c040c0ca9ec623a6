// Parametric objects of a saved drawing as ezdxf reads them, for the tests of the commands that
// edit many objects at once: each INSERT's handle, block, the items of its parameters and what
// its block holds.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace objedits {

// One line per object: handle, block, definition, class, index, fixed point x y, class point
// x y z, flag point y z, marks (block entities on EDFX_PFISSI_X), block entity count, layer,
// the dimension-text height of its own ("-" without), the first TEXT of its block ("-"), then
// the parameter pairs as number=value.
inline const char* kReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
if len(doc.audit().errors):
    print("AUDIT", len(doc.audit().errors))
for e in doc.modelspace().query("INSERT"):
    if not e.has_xdata("EDFX5$_$PARAMETRI-"):
        continue
    x = list(e.get_xdata("EDFX5$_$PARAMETRI-"))
    i = next(k for k, t in enumerate(x) if t.code == 1000)
    name, cls, idx, fp, cp, flag = x[i].value, x[i + 2].value, x[i + 3].value, x[i + 4].value, x[i + 6].value, x[i + 7].value
    blk = doc.blocks[e.dxf.name]
    marks = sum(1 for b in blk if b.dxf.layer.upper() == "EDFX_PFISSI_X")
    pairs = []
    k = i + 8
    while k + 1 < len(x) and x[k].code == 1070:
        v = x[k + 1].value
        pairs.append("%d=%s" % (x[k].value, ("%.4f" % v) if isinstance(v, float) else v))
        k += 2
    h = "-"
    if e.has_xdata("EDFX16CAD$_$HTESTOQUOTE-"):
        h = "".join("%.4f" % t.value for t in e.get_xdata("EDFX16CAD$_$HTESTOQUOTE-") if t.code == 1040) or "0"
    texts = [b.dxf.text for b in blk if b.dxftype() == "TEXT"]
    print(e.dxf.handle, e.dxf.name, name, cls, idx, "%.4f %.4f" % (fp[0], fp[1]),
          "%.4f %.4f %.4f" % (cp[0], cp[1], cp[2]), "%.4f %.4f" % (flag[1], flag[2]), marks, len(blk),
          e.dxf.layer, h, texts[0] if texts else "-", " ".join(pairs))
)PY";

struct Object {
    std::string handle, block, definition, layer, textHeight, firstText;
    int objectClass = 0, index = 0, marks = 0, entities = 0;
    double fixed[2]{}, classPoint[3]{}, flag[2]{};
    std::map<int, std::string> parameters;
};

inline std::vector<Object> readObjects(const std::string& dxf, int* auditErrors = nullptr)
{
    const std::string py = cadhost_test::scratchDir() + "/oggetti_lettore_" + std::to_string(::getpid()) + ".py";
    cadhost_test::writeFile(py, kReader);
    const dxfcheck::Run r = dxfcheck::python({py, dxf});
    EXPECT_TRUE(r.ok()) << r.err << r.out;
    std::vector<Object> out;
    std::istringstream lines(r.out);
    if (auditErrors) *auditErrors = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        Object o;
        in >> o.handle;
        if (o.handle == "AUDIT") {
            if (auditErrors) in >> *auditErrors;
            continue;
        }
        in >> o.block >> o.definition >> o.objectClass >> o.index >> o.fixed[0] >> o.fixed[1] >> o.classPoint[0] >>
            o.classPoint[1] >> o.classPoint[2] >> o.flag[0] >> o.flag[1] >> o.marks >> o.entities >> o.layer >> o.textHeight >> o.firstText;
        for (std::string pair; in >> pair;) {
            const auto eq = pair.find('=');
            o.parameters[std::stoi(pair.substr(0, eq))] = pair.substr(eq + 1);
        }
        out.push_back(o);
    }
    return out;
}

inline const Object* byDefinition(const std::vector<Object>& objects, const std::string& name, int nth = 0)
{
    for (const Object& o : objects)
        if (o.definition == name && nth-- == 0) return &o;
    return nullptr;
}
inline const Object* byHandle(const std::vector<Object>& objects, const std::string& handle)
{
    for (const Object& o : objects)
        if (o.handle == handle) return &o;
    return nullptr;
}

} // namespace objedits
