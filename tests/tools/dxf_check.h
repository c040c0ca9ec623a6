// Independent DXF readers for tests: ezdxf (through tests/tools/ezdxf_check.py), dime's
// dxf2vrml and LibreCAD, started as tests/tools/programs.h starts programs. Header-only; for
// tests in files named *_e2e_test.cpp.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/programs.h"

namespace dxfcheck {

inline std::string script() { return std::string(EDFX_TEST_TOOLS) + "/ezdxf_check.py"; }

inline bool haveEzdxf()
{
    static int have = -1;
    if (have < 0) have = python({"-c", "import ezdxf"}).ok() ? 1 : 0;
    return have == 1;
}
inline bool haveDime() { return fileExists("/usr/bin/dxf2vrml"); }
inline bool haveLibreCad() { return fileExists("/usr/bin/librecad"); }
inline bool haveGdal() { return fileExists("/usr/bin/ogrinfo"); }

// Opens strict and audits: ok only when ezdxf finds no error and fixes nothing; out is the
// drawing's content as JSON (see the script).
inline Run ezdxfCheck(const std::string& dxf) { return python({script(), "check", dxf}); }
inline Run ezdxfDump(const std::string& dxf) { return python({script(), "dump", dxf}); }
// Strict open and audit; out holds one line per LINE and ARC of model space (see the script).
inline Run ezdxfFaces(const std::string& dxf) { return python({script(), "faces", dxf}); }
// The same lines, each followed by the face's xdata as JSON.
inline Run ezdxfFacesWithXdata(const std::string& dxf) { return python({script(), "facesx", dxf}); }
// Strict open and audit; one JSON line per INSERT with its block's faces (see the script).
inline Run ezdxfInserts(const std::string& dxf) { return python({script(), "inserts", dxf}); }
inline Run ezdxfResave(const std::string& in, const std::string& out) { return python({script(), "resave", in, out}); }
// A sample drawing written by ezdxf: version "R12", "R2000" ... "R2018".
inline Run ezdxfMake(const std::string& version, const std::string& out)
{
    return python({script(), "make", version, out});
}
// Several at once: (version, file) pairs, in one start of the interpreter.
inline Run ezdxfMake(const std::vector<std::pair<std::string, std::string>>& versionsAndFiles)
{
    std::vector<std::string> argv{script(), "make"};
    for (const auto& [v, f] : versionsAndFiles) {
        argv.push_back(v);
        argv.push_back(f);
    }
    return python(argv);
}
// Strict open and audit of several files: ok only when every one is clean.
inline Run ezdxfAudit(const std::vector<std::string>& files)
{
    std::vector<std::string> argv{script(), "audit"};
    argv.insert(argv.end(), files.begin(), files.end());
    return python(argv);
}
// A facts script for ezdxf, given as code, run on a drawing and any further arguments. It prints
// "AUDIT errors fixes" from doc.audit(), then lines of its own, each led by a tag: `row` gets
// each such tag and a stream of the rest of its line. Returns "" when the script ran and ezdxf
// found no error and fixed nothing; otherwise the AUDIT line, or what went wrong.
template <class Row>
std::string ezdxfFacts(const char* code, const std::vector<std::string>& args, Row row)
{
    std::vector<std::string> argv{"-c", code};
    argv.insert(argv.end(), args.begin(), args.end());
    const Run r = python(argv);
    if (!r.ok()) return "facts script failed: " + r.err;
    std::string audit = "facts script printed no AUDIT line";
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string tag;
        w >> tag;
        if (tag == "AUDIT") {
            int errors = -1, fixes = -1;
            w >> errors >> fixes;
            audit = errors == 0 && fixes == 0 ? "" : line;
        } else {
            row(tag, w);
        }
    }
    return audit;
}
// dime's strict tag-stream check: non-zero with the line number on a malformed file.
inline Run dimeCheck(const std::string& dxf, const std::string& vrmlOut)
{
    return run({"dxf2vrml", dxf, "-o", vrmlOut});
}
// GDAL's summary of a drawing read by its DXF driver: one layer "entities" with its
// "Feature Count: N" (a POLYLINE with its vertices is one feature).
inline Run ogrSummary(const std::string& dxf) { return run({"ogrinfo", "-ro", "-al", "-so", dxf}); }
// The PDF LibreCAD prints a drawing to: beside it, with the same name (its -o is not
// reliable).
inline std::string pdfBeside(const std::string& dxf)
{
    std::string p = dxf;
    size_t dot = p.rfind('.');
    if (dot != std::string::npos && p.find('/', dot) == std::string::npos) p.erase(dot);
    return p + ".pdf";
}
// LibreCAD's importer prints the drawing to pdfBeside(dxf); exit 124 (timeout) means it
// rejected the file (it then waits behind an error dialog).
inline Run librecadPdf(const std::string& dxf)
{
    return run({"timeout", "60", "librecad", "dxf2pdf", "-a", "-o", pdfBeside(dxf), dxf},
               {"QT_QPA_PLATFORM=offscreen"});
}

} // namespace dxfcheck
