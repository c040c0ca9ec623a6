// CRASTER and SCALAF as a user runs them in the console host, the saved drawings read back by
// ezdxf (audit clean) and, when it is installed, opened by LibreCAD: a PNG 2000 pixels wide
// attached 400 wide is an IMAGE of 0.2 per pixel at the picked point, tied to its IMAGEDEF in the
// image dictionary through the IMAGEDEF_REACTOR it owns; the name in use, Escape and a missing
// file leave the drawing without an image; viewports take the scale of the print scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/drafting/drafting_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

std::string run(const std::string& name, const std::string& script, std::string* out = nullptr,
                const std::string& drawing = "")
{
    return drafting_test::runScript(name, script, out, drawing);
}

// A PNG of w x h pixels, written by python's zlib.
std::string picture(const std::string& name, int w, int h)
{
    const std::string path = cadhost_test::scratchDir() + "/" + name + ".png";
    const dxfcheck::Run r = dxfcheck::python({"-c", R"(
import sys, zlib, struct
w, h = int(sys.argv[2]), int(sys.argv[3])
rows = b''.join(b'\x00' + b''.join(bytes([x * 255 // w, 120, 200]) for x in range(w)) for y in range(h))
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
open(sys.argv[1], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                              chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
)", path, std::to_string(w), std::to_string(h)});
    EXPECT_TRUE(r.ok()) << r.err;
    return path;
}

// "IMAGE x y z ux uy w h file linked" per image, "DICT names" of the image dictionary.
std::string images(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
print("AUDIT %d" % (len(a.errors) + len(a.fixes)))
for e in d.modelspace().query("IMAGE"):
    idef = d.entitydb[e.dxf.image_def_handle]
    reactor = d.entitydb[e.dxf.image_def_reactor_handle]
    linked = reactor.dxf.owner == e.dxf.handle and reactor.dxf.handle in idef.reactors.get()
    print("IMAGE %g %g %g %g %g %g %g %s %d" % (*e.dxf.insert, e.dxf.u_pixel[0], e.dxf.u_pixel[1],
          e.dxf.image_size[0], e.dxf.image_size[1], idef.dxf.filename.split('/')[-1], linked))
names = list(d.rootdict["ACAD_IMAGE_DICT"].keys()) if "ACAD_IMAGE_DICT" in d.rootdict else []
print("DICT " + " ".join(names))
)", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    return r.out;
}

TEST(RasterImage, APngIsAttachedScaledAtThePointAndLinkedToItsDefinition)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string png = picture("foto_raster", 2000, 8);
    std::string out;
    // Attached once; the same name again is refused.
    const std::string dxf = run("craster", "CRASTER\n" + png + "\n100,200\n400\nCRASTER\n" + png + "\n", &out);
    EXPECT_NE(out.find("Nome file immagine già in uso, non è possibile caricare l'immagine: foto_raster"),
              std::string::npos)
        << out;
    EXPECT_EQ(images(dxf), "AUDIT 0\nIMAGE 100 200 0 0.2 0 2000 8 foto_raster.png 1\nDICT foto_raster\n");
    if (dxfcheck::haveLibreCad()) {
        const dxfcheck::Run lc = dxfcheck::librecadPdf(dxf);
        EXPECT_EQ(lc.exitCode, 0) << lc.out << lc.err;
        EXPECT_TRUE(std::filesystem::exists(dxfcheck::pdfBeside(dxf)));
    }
}

TEST(RasterImage, EscapeAMissingFileAndRefusedWidthsLeaveNoImage)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string png = picture("foto_escape", 40, 4);
    struct Row {
        const char* name;
        std::string script;
    };
    const Row rows[] = {
        {"craster_escape_point", "CRASTER\n" + png + "\n*cancel*\n"},
        {"craster_escape_width", "CRASTER\n" + png + "\n10,10\n0\n-5\nlarga\n*cancel*\n"},
        {"craster_missing", "CRASTER\n" + cadhost_test::scratchDir() + "/manca.png\n*cancel*\n"},
        {"craster_no_file", "CRASTER\n*cancel*\n"},
    };
    testrows::forEachRow(rows, [](const Row& r) { return r.name; },
                         [&](const Row& r) { EXPECT_EQ(images(run(r.name, r.script)), "AUDIT 0\nDICT \n"); });
}

TEST(ViewportScale, ViewportsTakeThePrintScaleAndOtherEntitiesStay)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string layout = cadhost_test::scratchDir() + "/scalaf_layout.dxf";
    const dxfcheck::Run made = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.new("R2013")
d.modelspace().add_line((0, 0), (1000, 0))
l = d.layouts.new("Tavola")
l.add_viewport(center=(150, 100), size=(200, 150), view_center_point=(500, 0), view_height=300)
l.add_line((0, 0), (10, 10))
d.layouts.set_active_layout("Tavola")
d.header["$TILEMODE"] = 0
d.saveas(sys.argv[1])
)", layout});
    ASSERT_TRUE(made.ok()) << made.err;
    const std::string show = R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
print("AUDIT %d" % (len(a.errors) + len(a.fixes)))
for e in d.layouts.get("Tavola"):
    if e.dxftype() == "VIEWPORT" and e.dxf.id > 1:
        print("VIEWPORT %g" % (e.dxf.height / e.dxf.view_height))
    elif e.dxftype() == "LINE":
        print("LINE %g %g %g %g" % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
)";
    std::string out;
    // 1:100 in a centimetre drawing: 10 / (1 x 100).
    const dxfcheck::Run scaled = dxfcheck::python({"-c", show, run("scalaf", "SCALAF\n0\n-4\n100\nALL\n\n", &out, layout)});
    EXPECT_EQ(scaled.out, "AUDIT 0\nVIEWPORT 0.1\nLINE 0 0 10 10\n") << out;
    // From the model tab: refused, nothing changed.
    const dxfcheck::Run model = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
d.header["$TILEMODE"] = 1
d.saveas(sys.argv[2])
)", layout, layout + ".model.dxf"});
    ASSERT_TRUE(model.ok());
    const std::string unchanged = run("scalaf_model", "SCALAF\n", &out, layout + ".model.dxf");
    EXPECT_NE(out.find("Non è possibile usare questo comando nella scheda modello"), std::string::npos) << out;
    EXPECT_EQ(dxfcheck::python({"-c", show, unchanged}).out, "AUDIT 0\nVIEWPORT 0.5\nLINE 0 0 10 10\n");
}

} // namespace
