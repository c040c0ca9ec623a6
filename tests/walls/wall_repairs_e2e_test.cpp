// Walls drawn through the console host as a user types them, on inputs that used to go wrong
// (a repeated point, a wall beside a parallel face, typed arc values equal to earlier ones, a
// tangent arc, a corner on a face end, a bad thickness, a damaged wall-type file, an
// impossible triangle). Each case runs at several origins, angles and thicknesses; the saved
// drawing is read back by ezdxf and its faces must be sound: no zero-length face, no collinear
// overlap, every face end inside the walls drawn, the corners joined.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/drawing_frame.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEps = 1e-6;

using drawing_frame::Pt;
double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Face {
    bool arc = false;
    std::string layer;
    Pt a, b;                      // the two ends (an arc's from its angles)
    Pt c;                         // arc centre
    double r = 0, a1 = 0, a2 = 0; // arc radius and angles (degrees)
};

std::vector<Face> parseFaces(const std::string& text)
{
    std::vector<Face> v;
    std::istringstream in(text);
    std::string kind;
    while (in >> kind) {
        Face f;
        in >> f.layer;
        if (kind == "LINE") {
            in >> f.a.x >> f.a.y >> f.b.x >> f.b.y;
        } else {
            f.arc = true;
            in >> f.c.x >> f.c.y >> f.r >> f.a1 >> f.a2;
            f.a = {f.c.x + f.r * std::cos(f.a1 * kPi / 180), f.c.y + f.r * std::sin(f.a1 * kPi / 180)};
            f.b = {f.c.x + f.r * std::cos(f.a2 * kPi / 180), f.c.y + f.r * std::sin(f.a2 * kPi / 180)};
        }
        v.push_back(f);
    }
    return v;
}

// A case drawn in its own frame, with the thickness of its walls.
struct Frame : drawing_frame::Frame {
    double t = 30;
    std::string thickness() const
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.12g", t);
        return buf;
    }
    // MURO with the options dialog: thickness t at both ends, the path on the axis.
    std::string muro() const { return "MURO\n@set 1066 " + thickness() + "\n@focus 1067\n@click 1073\n"; }
};

struct Drawn {
    cadhost_test::HostRun run;
    std::vector<Face> faces;
    std::string dxfBytes;
};

Drawn draw(const std::string& name, const std::string& script, const std::vector<std::string>& extraArgs = {})
{
    Drawn d;
    const std::string dir = cadhost_test::scratchDir();
    const std::string scr = dir + "/" + name + ".scr", dxf = dir + "/" + name + ".dxf";
    cadhost_test::writeFile(scr, script);
    std::filesystem::remove(dxf);
    std::vector<std::string> args = {"--module", EDFX_MODULE, "--script", scr, "--save", dxf};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    d.run = cadhost_test::runCadhost(args);
    d.dxfBytes = cadhost_test::readFile(dxf);
    dxfcheck::Run r = dxfcheck::ezdxfFaces(dxf);
    EXPECT_TRUE(r.ok()) << name << ": " << r.err;
    d.faces = parseFaces(r.out);
    return d;
}

double sweepDeg(const Face& f)
{
    double s = std::fmod(f.a2 - f.a1, 360.0);
    return s < 0 ? s + 360.0 : s;
}

// Sound faces: none of zero length, no two collinear lines (or equal arcs) overlapping, every
// end inside the box of the walls, and exactly `freeEnds` ends that meet no other face.
void expectSound(const std::string& what, const std::vector<Face>& faces, const std::vector<Pt>& extent, double t,
                 int freeEnds)
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (Pt p : extent) {
        minX = std::fmin(minX, p.x - t), maxX = std::fmax(maxX, p.x + t);
        minY = std::fmin(minY, p.y - t), maxY = std::fmax(maxY, p.y + t);
    }
    for (const Face& f : faces) {
        EXPECT_GT(f.arc ? sweepDeg(f) * f.r : dist(f.a, f.b), kEps) << what << ": a face of zero length";
        for (Pt p : {f.a, f.b})
            EXPECT_TRUE(p.x >= minX - kEps && p.x <= maxX + kEps && p.y >= minY - kEps && p.y <= maxY + kEps)
                << what << ": a face end outside the walls at " << p.x << "," << p.y;
    }
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t j = i + 1; j < faces.size(); ++j) {
            const Face &f = faces[i], &g = faces[j];
            if (f.arc != g.arc) continue;
            if (f.arc) {
                EXPECT_FALSE(dist(f.c, g.c) < kEps && std::fabs(f.r - g.r) < kEps && std::fabs(f.a1 - g.a1) < 1e-6 &&
                             std::fabs(f.a2 - g.a2) < 1e-6)
                    << what << ": a doubled arc";
                continue;
            }
            const double len = dist(f.a, f.b);
            if (len < kEps) continue;
            const double ux = (f.b.x - f.a.x) / len, uy = (f.b.y - f.a.y) / len;
            auto off = [&](Pt p) { return std::fabs((p.x - f.a.x) * uy - (p.y - f.a.y) * ux); };
            auto along = [&](Pt p) { return (p.x - f.a.x) * ux + (p.y - f.a.y) * uy; };
            if (off(g.a) > kEps || off(g.b) > kEps) continue;
            const double lo = std::fmax(0.0, std::fmin(along(g.a), along(g.b)));
            const double hi = std::fmin(len, std::fmax(along(g.a), along(g.b)));
            EXPECT_LE(hi - lo, kEps) << what << ": collinear faces overlap, " << f.a.x << "," << f.a.y << " " << f.b.x
                                     << "," << f.b.y << " and " << g.a.x << "," << g.a.y << " " << g.b.x << ","
                                     << g.b.y;
        }
    int free = 0;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (Pt p : {faces[i].a, faces[i].b}) {
            bool met = false;
            for (std::size_t j = 0; j < faces.size() && !met; ++j)
                met = j != i && (dist(p, faces[j].a) < kEps || dist(p, faces[j].b) < kEps);
            free += met ? 0 : 1;
        }
    EXPECT_EQ(free, freeEnds) << what << ": ends that meet no other face";
}

int countArcsCentredAt(const std::vector<Face>& faces, Pt c)
{
    int n = 0;
    for (const Face& f : faces) n += f.arc && dist(f.c, c) < kEps ? 1 : 0;
    return n;
}

// An arc of the wall path: from s, chord of length c at angle deg, rise h, counter-clockwise (it
// bulges to the right of the chord).
struct ArcGeom {
    Pt e, bulge, c;
};
ArcGeom arcGeom(Pt s, double deg, double chord, double h)
{
    const double ux = std::cos(deg * kPi / 180), uy = std::sin(deg * kPi / 180);
    const Pt m{s.x + ux * chord / 2, s.y + uy * chord / 2};
    const double r = (chord * chord / 4 + h * h) / (2 * h);
    return {
        {s.x + ux * chord, s.y + uy * chord}, {m.x + uy * h, m.y - ux * h}, {m.x - uy * (r - h), m.y + ux * (r - h)}};
}
const ArcGeom kArc1 = arcGeom({0, 500}, 0, 400, 50);
const ArcGeom kArc2 = arcGeom({kArc1.e.x + 400, kArc1.e.y}, 0, 400, 50);

struct Case {
    const char* name;
    // The script in a frame; the extent of the walls drawn (typed points and arc bulges).
    std::function<std::string(const Frame&)> script;
    std::vector<Pt> extent;
    int faces;
    int freeEnds;
    std::function<void(const Frame&, const Drawn&, const std::string&)> more;
};

const std::vector<Frame> kFrames = {
    {{0, 0, 0}, 30},
    {{2500, -1300, 30}, 12.5},
    {{-700, 400, 135}, 40},
};

TEST(WallRepairs, SoundFacesDrawnThroughTheConsoleHost)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::vector<Case> cases = {
        {"point typed twice",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(1000, 0) + "\n" + f.pt(1000, 0) + "\n" + f.pt(1000, 600) +
                    "\n\n";
         },
         {{0, 0}, {1000, 0}, {1000, 600}},
         4,
         4,
         [](const Frame&, const Drawn& d, const std::string& what) {
             EXPECT_NE(d.run.out.find("Punto coincidente con l'inizio del muro"), std::string::npos) << what;
         }},
        {"start clicked again before closing",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(1000, 0) + "\n" + f.pt(1000, 800) + "\n" + f.pt(0, 800) + "\n" +
                    f.pt(0, 0) + "\nChiusura\n";
         },
         {{0, 0}, {1000, 0}, {1000, 800}, {0, 800}},
         8,
         0,
         nullptr},
        {"last point typed twice, then closing",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(1000, 0) + "\n" + f.pt(1000, 800) + "\n" + f.pt(0, 800) + "\n" +
                    f.pt(0, 800) + "\nChiusura\n";
         },
         {{0, 0}, {1000, 0}, {1000, 800}, {0, 800}},
         8,
         0,
         nullptr},
        {"wall beside a parallel face",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(1000, 0) + "\n\nMUROD\n" + f.pt(500, f.t * 2 / 3) + "\n" +
                    f.pt(800, f.t * 2 / 3) + "\n\n";
         },
         {{0, 0}, {1000, 0}, {500, 28}, {800, 28}},
         4,
         8,
         nullptr},
        {"wall ending beside a parallel face",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(1000, 0) + "\n\nMUROD\n" + f.pt(-300, f.t * 2 / 3) + "\n" +
                    f.pt(500, f.t * 2 / 3) + "\n\n";
         },
         {{0, 0}, {1000, 0}, {-300, 0}, {-300, 28}, {500, 28}},
         4,
         8,
         nullptr},
        {"arc rotations equal to earlier values",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(0, 500) + "\nARco\n400\n50\n" + f.angle(0) + "\n" +
                    f.pt(kArc1.e.x + 400, kArc1.e.y) + "\nARco\n400\n50\n" + f.angle(0) + "\n\n";
         },
         {{0, 0}, {0, 500}, kArc1.bulge, kArc1.e, {kArc1.e.x + 400, kArc1.e.y}, kArc2.bulge, kArc2.e},
         8,
         4,
         [](const Frame& f, const Drawn& d, const std::string& what) {
             // Both chords run east, as typed: neither north (the segment before the first) nor
             // the direction of the segment before the second.
             EXPECT_EQ(countArcsCentredAt(d.faces, f.at(kArc1.c.x, kArc1.c.y)), 2) << what;
             EXPECT_EQ(countArcsCentredAt(d.faces, f.at(kArc2.c.x, kArc2.c.y)), 2) << what;
         }},
        {"tangent arc after a straight wall",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(200, 0) + "\nARco\n400\n200\n" + f.angle(90) + "\n\n";
         },
         {{0, 0}, {200, 0}, {400, 200}, {200, 400}},
         4,
         4,
         [](const Frame& f, const Drawn& d, const std::string& what) {
             EXPECT_EQ(countArcsCentredAt(d.faces, f.at(200, 200)), 2) << what;
         }},
        {"wall started on the end of a face",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(1000, 0) + "\n\nMUROD\n" + f.pt(1000, f.t / 2) + "\n" +
                    f.pt(1000, 600) + "\n\n";
         },
         {{0, 0}, {1000, 0}, {1000, 600}},
         4,
         4,
         nullptr},
        {"wall started on a picked face, at distance 0 from its end",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(1000, 0) + "\n\nMUROD\n\n" + f.pt(990, f.t / 2) + "\n0\n" +
                    f.pt(1000, 600) + "\n\n";
         },
         {{0, 0}, {1000, 0}, {1000, 600}},
         4,
         4,
         nullptr},
        {"wall ended on the end of a face",
         [](const Frame& f) {
             return f.muro() + f.pt(0, 0) + "\n" + f.pt(1000, 0) + "\n\nMUROD\n" + f.pt(1000, 600) + "\n" +
                    f.pt(1000, f.t / 2) + "\n\n";
         },
         {{0, 0}, {1000, 0}, {1000, 600}},
         4,
         4,
         nullptr},
        {"thickness not a number, then zero",
         [](const Frame& f) {
             return "MURO\n@set 1066 abc\n@focus 1067\n@click 1073\n@set 1066 0\n@focus 1067\n@click 1073\n@set 1066 " +
                    f.thickness() + "\n@focus 1067\n@click 1073\n" + f.pt(0, 0) + "\n" + f.pt(500, 0) + "\n\n";
         },
         {{0, 0}, {500, 0}},
         2,
         4,
         [](const Frame& f, const Drawn& d, const std::string& what) {
             std::size_t at = 0;
             int refusals = 0;
             while ((at = d.run.out.find("Valore non valido", at)) != std::string::npos) ++refusals, ++at;
             EXPECT_EQ(refusals, 2) << what << d.run.out;
             ASSERT_EQ(d.faces.size(), 2u);
             EXPECT_NEAR(dist(d.faces[0].a, d.faces[1].a), f.t, kEps) << what;
         }},
        {"impossible triangle end",
         [](const Frame& f) {
             // Sides 300 and 500 (to the diagonal end): a diagonal of 900 is refused, one of 400
             // puts the end on 300,0.
             return f.muro() + f.pt(-400, 0) + "\n" + f.pt(0, 0) + "\nTRiangolo\n" + f.pt(300, 0) + "\n" +
                    f.pt(300, 400) + "\n" + f.pt(300, 1300) + "\n" + f.pt(300, 0) + "\n\n";
         },
         {{-400, 0}, {300, 0}},
         4,
         4,
         [](const Frame&, const Drawn& d, const std::string& what) {
             EXPECT_NE(d.run.out.find("Triangolo impossibile"), std::string::npos) << what << d.run.out;
         }},
    };
    int n = 0;
    for (const Case& c : cases)
        for (const Frame& f : kFrames) {
            const std::string what =
                std::string(c.name) + " at " + f.pt(0, 0) + " turned " + f.angle(0) + ", thickness " + f.thickness();
            Drawn d = draw("repair" + std::to_string(++n), c.script(f));
            ASSERT_EQ(d.run.status, 0) << what << d.run.out << d.run.err;
            std::vector<Pt> extent;
            for (Pt p : c.extent) extent.push_back(f.at(p.x, p.y));
            EXPECT_EQ(static_cast<int>(d.faces.size()), c.faces) << what << "\n" << d.run.out;
            expectSound(what, d.faces, extent, f.t, c.freeEnds);
            if (c.more) c.more(f, d, what);
        }
}

// A wall-type file that fails to load (a body cut short, a layer name with a control character)
// is refused whole: its layer reaches neither the wall-layer list nor the saved drawing.
TEST(WallRepairs, NothingOfADamagedWallTypeFileReachesTheDrawing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string support = cadhost_test::scratchDir() + "/damaged_mxt";
    std::filesystem::remove_all(support);
    std::filesystem::create_directories(support);
    cadhost_test::writeFile(support + "/edfxDconfig.cfg", "\r\n");
    cadhost_test::writeFile(support + "/rotto.mxt", "Rotto\r\nrotto\r\n2\r\n0\r\n2DMU\x07RI\r\n");
    cadhost_test::writeFile(support + "/rotto2.mxt",
                            "Rotto due\r\nrotto2\r\n2\r\n0\r\n2DROTTO\r\nSTRATIFICAZIONE100\r\n");
    cadhost_test::writeFile(support + "/buono.mxt", "Buono\r\nbuono\r\n2\r\n0\r\n2DBUONO\r\n");
    Drawn d = draw("damaged_mxt", "MURO\n@select 1001 Buono\n@set 1066 20\n@focus 1067\n@click 1073\n0,0\n400,0\n\n",
                   {"--support", support});
    ASSERT_EQ(d.run.status, 0) << d.run.out << d.run.err;
    EXPECT_NE(d.run.out.find("Errore nel file: rotto"), std::string::npos) << d.run.out;
    EXPECT_NE(d.run.out.find("Errore nel file: rotto2"), std::string::npos) << d.run.out;
    EXPECT_EQ(d.dxfBytes.find("2DMU\x07RI"), std::string::npos);
    EXPECT_EQ(d.dxfBytes.find("2DROTTO"), std::string::npos);
    EXPECT_NE(d.dxfBytes.find("2DBUONO"), std::string::npos);
    ASSERT_EQ(d.faces.size(), 2u);
    EXPECT_NE(d.faces[0].layer.find("2DBUONO"), std::string::npos) << d.faces[0].layer;
}

} // namespace
