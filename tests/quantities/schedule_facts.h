// What ezdxf reads of a drawing with opening schedules and data tables: the openings with their
// schedule data and their own parameters, the schedule heads, rows and totals with their
// attributes, the data-table heads, rows and totals; the audit's findings. And the console host
// run over a copy of the module's table definitions (a head placed asks its parameters, which
// the engine keeps as the definition's new defaults).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/test_files.h"

namespace scheduletest {

inline constexpr const char* kScheduleFacts = R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors) + len(aud.fixes))
def w(x):
    return str(x).replace(" ", "_") if str(x) != "" else "-"
for l in doc.layers:
    print("LAYER", w(l.dxf.name))
def attribs(e):
    return " ".join(a.dxf.tag + "=" + w(a.dxf.text) for a in e.attribs)
for e in doc.modelspace().query("INSERT"):
    h = e.dxf.handle
    if e.has_xdata("EDFX6$_$ABINFISSI_OBJ-"):
        items = [t.value for t in e.get_xdata("EDFX6$_$ABINFISSI_OBJ-")]
        pars = [t.value for t in e.get_xdata("EDFX5$_$PARAMETRI-")][8:]
        p = dict(zip(pars[0::2], pars[1::2]))
        print("OPEN", h, w(e.dxf.layer), w(items[0]), w(items[1]), w(items[6]), items[7], items[10], items[12],
              p.get(38, 0), p.get(39, 0), p.get(37, 0), p.get(8, 0))
    for app, kind in (("EDFX6$_$ABINFISSI_TAB-", "HEAD"), ("EDFX6$_$ABINFISSI_ETI-", "ROW"),
                      ("EDFX6$_$ABINFISSI_TOT-", "TOT"), ("EDFX6$_$ABGENERICI_TAB-", "GHEAD"),
                      ("EDFX6$_$ABGENERIEP_TAB-", "GHEAD"), ("EDFX6$_$ABGENERICI_ETI-", "GROW"),
                      ("EDFX6$_$ABGENERICI_TOT-", "GTOT")):
        if e.has_xdata(app):
            items = [w(t.value) for t in e.get_xdata(app)]
            print(kind, h, w(e.dxf.layer), "|".join(items), attribs(e))
)PY";

struct Insert {
    std::string kind, handle, layer;
    std::vector<std::string> items;
    std::map<std::string, std::string> attribs;
    const std::string& attrib(const std::string& tag) const
    {
        static const std::string none = "?";
        auto it = attribs.find(tag);
        return it == attribs.end() ? none : it->second;
    }
};

struct Opening {
    std::string handle, layer, definition, family, prefix;
    int code = 0;
    double glass = 0, lighting = 0, p38 = 0, p39 = 0, p37 = 0, p8 = 0;
    // The opening's clear width and height from its own parameters.
    double width() const
    {
        if (definition == "FINANGOLO") return p38 + p39;
        if (definition == "VANOARCO") return p8;
        return p38;
    }
    double height() const { return p37; }
};

struct Facts {
    int audit = -1;
    std::vector<Opening> openings;
    std::vector<Insert> inserts;
    std::vector<std::string> layers;
    bool hasLayer(const std::string& name) const
    {
        for (const std::string& l : layers)
            if (l == name) return true;
        return false;
    }
    std::vector<const Insert*> of(const std::string& kind) const
    {
        std::vector<const Insert*> out;
        for (const Insert& i : inserts)
            if (i.kind == kind) out.push_back(&i);
        return out;
    }
};

inline Facts readFacts(const std::string& dxf)
{
    static const std::string script = [] {
        const std::string p = testfiles::scratchDir() + "/schedule_facts.py";
        testfiles::writeFile(p, kScheduleFacts);
        return p;
    }();
    const dxfcheck::Run r = dxfcheck::python({script, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    Facts f;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        if (kind == "AUDIT") {
            w >> f.audit;
        } else if (kind == "LAYER") {
            std::string name;
            w >> name;
            f.layers.push_back(name);
        } else if (kind == "OPEN") {
            Opening o;
            w >> o.handle >> o.layer >> o.definition >> o.family >> o.prefix >> o.code >> o.glass >> o.lighting >>
                o.p38 >> o.p39 >> o.p37 >> o.p8;
            f.openings.push_back(o);
        } else {
            Insert i;
            i.kind = kind;
            std::string items;
            w >> i.handle >> i.layer >> items;
            std::istringstream s(items);
            for (std::string x; std::getline(s, x, '|');) i.items.push_back(x);
            for (std::string a; w >> a;) {
                const std::size_t eq = a.find('=');
                if (eq != std::string::npos) i.attribs[a.substr(0, eq)] = a.substr(eq + 1);
            }
            f.inserts.push_back(i);
        }
    }
    return f;
}

inline std::string fixed(double v, int decimals)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

#ifdef EDFX_MODULE
// The support arguments of a run: copies of the module's table definitions and of the library's
// openings and structures in `dir`, and whatever `extra` folders come first.
inline std::vector<std::string> supportArgs(const std::filesystem::path& dir, const std::vector<std::string>& extra = {})
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "tab");
    std::filesystem::copy(std::string(EDFX_SOURCE_DIR) + "/support/tab", dir / "tab",
                          std::filesystem::copy_options::recursive);
    std::vector<std::string> args;
    for (const std::string& e : extra) args.insert(args.end(), {"--support", e});
    args.insert(args.end(), {"--support", (dir / "tab").string()});
    const std::vector<std::string> library = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"}, dir);
    args.insert(args.end(), library.begin(), library.end());
    return args;
}

// The script run by the console host on `drawing` (empty: a new one), saved as name.dxf in the
// scratch folder; what the host said in `said`.
inline std::string hostRun(const std::string& name, const std::string& script, const std::string& drawing,
                           const std::vector<std::string>& support, std::string* said = nullptr)
{
    const std::string dxf = testfiles::scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    std::vector<std::string> extra = support;
    extra.insert(extra.end(), {"--save", dxf});
    if (!drawing.empty()) extra.push_back(drawing);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, extra);
    EXPECT_EQ(r.status, 0) << name << r.out << r.err;
    if (said) *said = r.out;
    return dxf;
}
#endif

// The records of a csv file as Python's csv module reads them (semicolons), the cells joined by
// "|" on the way; the blank lines between records left out.
inline std::vector<std::vector<std::string>> readCsv(const std::string& csv)
{
    static const std::string script = [] {
        const std::string p = testfiles::scratchDir() + "/schedule_csv.py";
        testfiles::writeFile(p, R"PY(
import csv, sys
with open(sys.argv[1], newline="", encoding="cp1252") as f:
    for row in csv.reader(f, delimiter=";"):
        print("|".join(row))
)PY");
        return p;
    }();
    const dxfcheck::Run r = dxfcheck::python({script, csv});
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream s(line);
        for (std::string x; std::getline(s, x, '|');) cells.push_back(x);
        if (line.empty()) continue; // the template's own line end leaves a blank line between records
        if (line.back() == '|') cells.push_back("");
        rows.push_back(cells);
    }
    return rows;
}

} // namespace scheduletest
