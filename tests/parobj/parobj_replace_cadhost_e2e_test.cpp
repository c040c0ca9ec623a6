// OGGETTOSOST through the console host on a straight wall of 30 from (0, 0) to (600, 0): a
// library window replaced by a library door keeps its place in the wall, the door inherits the
// width or takes one typed in the dialog and the cut follows it; an arched opening (another
// class) is refused and nothing changes. Each saved drawing is read by ezdxf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::runModuleScript;
using cadhost_test::scratchDir;

// After a strict audit: each object INSERT (definition, position, rotation, width $38 and
// whether it carries the wall-cut data), then the wall faces by side (y) and span.
constexpr const char* kReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    print("AUDIT", len(auditor.errors), len(auditor.fixes))
def n(v):
    return "%g" % (round(v, 3) + 0)
rows = []
for e in doc.modelspace():
    if e.dxftype() == "INSERT" and e.has_xdata("EDFX5$_$PARAMETRI-"):
        x = e.get_xdata("EDFX5$_$PARAMETRI-")
        pairs = {x[k].value: x[k + 1].value for k in range(9, len(x) - 1) if x[k].code == 1070}
        rows.append("%s %s,%s %s W=%s%s" % (x[0].value, n(e.dxf.insert[0]), n(e.dxf.insert[1]), n(e.dxf.rotation),
                                            n(pairs.get(38, 0)), " cut" if e.has_xdata("EDFX5$_$TAG3DISTR-") else ""))
    elif e.dxftype() == "LINE" and e.dxf.layer.startswith("EDFX2DMURI"):
        a, b = sorted([e.dxf.start[0], e.dxf.end[0]])
        rows.append("FACE %s %s-%s" % (n(e.dxf.start[1]), n(a), n(b)))
for r in sorted(rows):
    print(r)
)PY";

const std::string kWall = "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@click 1073\n0,0\n600,0\n\n";
// The library window of 100 on the inner face (y = 15), its jamb 100 from the wall's start.
const std::string kWindow = "OGGETTO\nFINESTRA1\n300,15\n100\n\n";

struct Saved {
    std::string out;
    std::vector<std::string> rows;
};

Saved runAndRead(const std::string& name, const std::string& script)
{
    const std::string reader = scratchDir() + "/replace_reader.py";
    cadhost_test::writeFile(reader, kReader);
    const std::string dxf = scratchDir() + "/replace_" + name + ".dxf";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE"});
    args.insert(args.end(), {"--save", dxf});
    const auto run = runModuleScript("replace_" + name, script, args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const dxfcheck::Run read = dxfcheck::python({reader, dxf});
    EXPECT_TRUE(read.ok()) << read.err;
    Saved s{run.out, {}};
    std::string line;
    for (char ch : read.out) {
        if (ch != '\n') {
            line += ch;
            continue;
        }
        s.rows.push_back(line);
        line.clear();
    }
    return s;
}

TEST(ReplaceThroughHost, AWindowBecomesADoorInItsPlaceAndAnotherClassIsRefused)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    auto faces = [](const char* end) {
        const std::string e = end;
        return std::vector<std::string>{"FACE -15 0-100", "FACE -15 " + e + "-600", "FACE 15 0-100",
                                        "FACE 15 " + e + "-600"};
    };
    auto with = [](std::vector<std::string> v, const std::string& object) {
        v.push_back(object);
        return v;
    };
    struct Case {
        const char* name;
        std::string replacement;
        std::vector<std::string> rows;
        const char* message; // expected on the command line, or null for no refusal
    };
    const Case cases[] = {
        {"window", "", with(faces("200"), "FINESTRA1 200,15 180 W=100 cut"), nullptr},
        {"arch", "OGGETTOSOST\nVANOARCO\nALL\n\n", with(faces("200"), "FINESTRA1 200,15 180 W=100 cut"),
         "Gli oggetti devono appartenere alla stessa classe"},
        // The door inherits the window's width through the equal description "Larghezza".
        {"door", "OGGETTOSOST\nPORTA1A\nALL\n\n@ok\n", with(faces("200"), "PORTA1A 200,15 180 W=100 cut"), nullptr},
        // Narrowed to 80 in the dialog: the window's jamb at 100 stays, the cut ends at 180.
        {"narrow_door", "OGGETTOSOST\nPORTA1A\nALL\n\n@select 1071 Larghezza\n@set 1068 80\n@ok\n",
         with(faces("180"), "PORTA1A 180,15 180 W=80 cut"), nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Saved s = runAndRead(k.name, kWall + kWindow + k.replacement);
        EXPECT_EQ(s.rows, k.rows) << s.out;
        if (k.message) {
            EXPECT_NE(s.out.find(k.message), std::string::npos) << s.out;
        }
        EXPECT_EQ(s.out.find("non sostituit"), std::string::npos) << s.out;
    }
}

} // namespace
