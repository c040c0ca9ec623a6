// Component labels of a user opening through the console host: a series of labels from one
// dialog, one changed to a hole, Escape halfway, a typed thickness that is no number.
#include <gtest/gtest.h>

#include <string>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

// A frame of 100 x 150 with a glass of 80 x 130 inside it.
const char* kFrame = "LINE\n0,0\n100,0\n100,150\n0,150\nC\nLINE\n10,10\n90,10\n90,140\n10,140\nC\n";

const char* kLabels = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print(len(doc.audit().errors))
for e in doc.modelspace().query("INSERT"):
    x = e.get_xdata("EDFX7$_$INFOETINFISSI-")
    texts = [b.dxf.text for b in doc.blocks[e.dxf.name] if b.dxftype() == "TEXT"]
    print("%.0f,%.0f" % (e.dxf.insert[0], e.dxf.insert[1]), x[0].value, "%.2f" % x[1].value, "%.2f" % x[2].value,
          x[3].value, "%.0f,%.0f" % (x[4].value[0], x[4].value[1]), "|".join(texts))
)PY";

std::string labels(const std::string& dxf)
{
    const std::string py = cadhost_test::scratchDir() + "/etichette_infissi_" + std::to_string(::getpid()) + ".py";
    cadhost_test::writeFile(py, kLabels);
    const dxfcheck::Run r = dxfcheck::python({py, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
}

TEST(OpeningLabels, ASeriesOfLabelsFromOneDialogThenOneMadeAHole)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string dxf = cadhost_test::scratchDir() + "/etinf.dxf";
    const std::string script = std::string(kFrame) +
                               "ETINF\n@set 1258 3DFINESTRE_V\n@set 1030 4\n@ok\n5,75\n-50,75\n50,75\n150,75\n\n";
    cadhost_test::HostRun r = cadhost_test::runModuleScript("etinf", script, {"--save", dxf});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(labels(dxf), "0\n"
                           "5,75 3DFINESTRE_V 4.00 10.00 1 -50,75 3DFINESTRE_V|4|10\n"
                           "50,75 3DFINESTRE_V 4.00 10.00 1 150,75 3DFINESTRE_V|4|10\n");

    // The glass becomes a hole; without values the label is its name alone, its text where it was.
    const std::string changed = cadhost_test::scratchDir() + "/metinf.dxf";
    r = cadhost_test::runModuleScript("metinf", "METINF\n50,75\n@set 1258 VUOTO\n@check 1250 0\n@ok\n\n",
                                      {"--save", changed, dxf});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(labels(changed), "0\n"
                               "5,75 3DFINESTRE_V 4.00 10.00 1 -50,75 3DFINESTRE_V|4|10\n"
                               "50,75 VUOTO 4.00 10.00 0 150,75 VUOTO\n");
}

TEST(OpeningLabels, EscapeHalfwayAndANonNumberWriteNothingHalfMade)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string dxf = cadhost_test::scratchDir() + "/etinf_esc.dxf";
    // A thickness that is no number keeps the dialog open; then one label, then Escape at the
    // second label's text point.
    const std::string script = std::string(kFrame) + "ETINF\n@set 1030 abc\n@ok\n@set 1030 2\n@ok\n5,75\n-50,75\n50,75\n*cancel*\n";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("etinf_esc", script, {"--save", dxf});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Valore non valido"), std::string::npos) << r.out;
    const std::string out = labels(dxf);
    EXPECT_EQ(out.substr(0, 2), "0\n");
    EXPECT_EQ(out.substr(2), "5,75 3DFINESTRE 2.00 10.00 1 -50,75 3DFINESTRE|2|10\n") << out;
}

} // namespace
