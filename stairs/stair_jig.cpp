#include "stairs/stair_jig.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "common/geom.h"
#include "common/sysvars.h"
#include "db/OdDbEntities.h"
#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "stairs/stair_define.h"

namespace {

constexpr int kItemSnapDrag = 170; // SETSCA_SNAPDRAG
constexpr int kItemWidth = 171;    // SETSCA_LARSCALA
constexpr int kItemTread = 172;    // SETSCA_PEDSCALA
constexpr int kItemDecimals = 16;  // CIFRE_COMPUTO
constexpr double kTiny = 1.0 / (1 << 23);
constexpr int kColourSides = 1;
constexpr int kColourSteps = 2;

const char* const kAlignmentWords[] = {"Sinistra", "Centro", "Destra"};

OdGePoint3d flat(const OdGePoint3d& p) { return OdGePoint3d(p.x, p.y, 0.0); }

OdGePoint3d moved(const OdGePoint3d& p, double angle, double distance)
{
    return OdGePoint3d(p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), 0.0);
}

bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b) { return arePointsCoincident(a, b, 1) != 0; }

bool sameSide(const FlightSide& a, const FlightSide& b)
{
    return samePoint(a.start, b.start) && samePoint(a.end, b.end);
}

bool sameSegment(const StairSegment& a, const StairSegment& b)
{
    return (samePoint(a.a, b.a) && samePoint(a.b, b.b)) || (samePoint(a.a, b.b) && samePoint(a.b, b.a));
}

bool makeEntity(resbuf* list, ads_name out)
{
    OdRbList l(list);
    if (gcdbEntMake(l.get()) != RTNORM) return false;
    return gcdbEntLast(out) == RTNORM;
}

bool makeLine(const OdGePoint3d& a, const OdGePoint3d& b, int colour, ads_name out)
{
    return makeEntity(odutBuildList(RTDXF0, "LINE", 8, "0", 62, colour, 39, 0.0, 10, xyz(a), 11, xyz(b), RTNONE), out);
}

} // namespace

// ---- the preview entity -----------------------------------------------------------------------

EDFX_DEFINE_MODULE_CLASS(EDFX_OBJ_SCALAJ, OdDbEntity)
EDFX_OBJ_SCALAJ::~EDFX_OBJ_SCALAJ() = default;

bool EDFX_OBJ_SCALAJ::subWorldDraw(OdGiWorldDraw* wd) const
{
    if (!wd) return false;
    OdGiGeometry& g = wd->geometry();
    for (const StairFlight& f : flights) {
        if (!f.valid) continue;
        wd->subEntityTraits().setColor(kColourSides);
        for (const FlightSide* s : {&f.side1, &f.side2}) {
            if (f.kind == 0) {
                const OdGePoint3d pts[2] = {s->start, s->end};
                g.polyline(2, pts);
            } else {
                const StairArc& a = s->arc;
                g.circularArc(a.pointAt(a.startAngle), a.pointAt(a.startAngle + a.sweep() / 2), a.pointAt(a.endAngle));
            }
        }
        wd->subEntityTraits().setColor(kColourSteps);
        for (const StairSegment& st : f.steps) {
            const OdGePoint3d pts[2] = {st.a, st.b};
            g.polyline(2, pts);
        }
    }
    return true;
}

// ---- the jig -------------------------------------------------------------------------------------

AJIG_CMD_SCALA::AJIG_CMD_SCALA() : preview(EDFX_OBJ_SCALAJ::createObject())
{
    savedAngdir = sysVarInt("ANGDIR", 0);
    setSysVarInt("ANGDIR", 0);
    savedAngbase = sysVarReal("ANGBASE", 0.0);
    setSysVarReal("ANGBASE", 0.0);
    int snapSetting = 0;
    getSetupShort(kItemSnapDrag, snapSetting);
    snap = snapSetting > 0;
    getSetupReal(kItemWidth, width);
    getSetupReal(kItemTread, tread);
    savedElevation = sysVarReal("ELEVATION", 0.0);
    setSysVarReal("ELEVATION", 0.0);
}

AJIG_CMD_SCALA::~AJIG_CMD_SCALA()
{
    setSysVarInt("ANGDIR", savedAngdir);
    setSysVarReal("ANGBASE", savedAngbase);
    setSysVarReal("ELEVATION", savedElevation);
    setSetupShort(kItemSnapDrag, static_cast<int16_t>(snap ? 1 : 0));
    setSetupReal(kItemWidth, width);
    setSetupReal(kItemTread, tread);
}

bool AJIG_CMD_SCALA::askWidth(const char* text, double& value)
{
    int decimals = 2;
    getSetupShort(kItemDecimals, decimals);
    if (decimals < 0 || decimals > 12) decimals = 2;
    char format[32], question[160];
    std::snprintf(format, sizeof format, "%%s<%%.%df>:", decimals);
    std::snprintf(question, sizeof question, format, text, value);
    gcedInitGet(6, nullptr);
    double d = 0.0;
    if (gcedGetDist(nullptr, question, &d) != RTNORM) return false;
    value = d;
    return true;
}

void AJIG_CMD_SCALA::applyStraightKeyword(const std::string& kw)
{
    if (kw == "Genera") {
        state = StairJigState::Generate;
    } else if (kw == "Larghezza") {
        askWidth("\nNuova larghezza scala", width);
    } else if (kw == "PEdata") {
        askWidth("\nNuovo valore per la pedata", tread);
    } else if (kw == "ALlineamento") {
        char question[120];
        std::snprintf(question, sizeof question, "%s<%s>:", "\nPunti di inserimento a[Sinistra/Centro/Destra]",
                      kAlignmentWords[static_cast<int>(alignment)]);
        gcedInitGet(0, "Sinistra Centro Destra");
        std::string answer;
        if (gcedGetKword(question, answer) == RTNORM)
            for (int i = 0; i < 3; ++i)
                if (answer == kAlignmentWords[i]) alignment = static_cast<StairAlignment>(i);
    } else if (kw == "Disattiva") {
        snap = false;
    } else if (kw == "ATtiva") {
        snap = true;
    } else if (kw == "PIanerottolo") {
        flightMode = false;
    } else if (kw == "Rampa") {
        flightMode = true;
    } else if (kw == "Annulla") {
        state = StairJigState::Undo;
    }
    const char* snapWord = snap ? "Disattiva" : "ATtiva";
    const char* modeWord = flightMode ? "PIanerottolo" : "Rampa";
    keywords = std::string("Genera Larghezza PEdata ALlineamento ") + snapWord + " " + modeWord + " Annulla";
    prompt = std::string("\n[Genera/Larghezza/PEdata/ALlineamento/") + snapWord + " Snap/" + modeWord + "/Annulla]" +
             (firstPointPending ? "Dal punto:" : "Al punto:");
    setKeywordList(keywords.c_str());
    setDispPrompt("%s", prompt.c_str());
}

std::string AJIG_CMD_SCALA::straightKeywordText(DragStatus status) const
{
    switch (status) {
    case kKW1: return "Genera";
    case kKW2: return "Larghezza";
    case kKW3: return "PEdata";
    case kKW4: return "ALlineamento";
    case kKW5: return snap ? "Disattiva" : "ATtiva";
    case kKW6: return flightMode ? "PIanerottolo" : "Rampa";
    case kKW7: return "Annulla";
    default: return "";
    }
}

void AJIG_CMD_SCALA::startStraightFlight(const OdGePoint3d& at)
{
    StairFlight f;
    f.kind = 0;
    f.startPoint = flat(at);
    f.width = width;
    f.tread = flightMode ? tread : -1.0;
    preview->flights.push_back(f);
    dragged = f.startPoint;
    firstPointPending = false;
}

void AJIG_CMD_SCALA::setStraightSides(StairFlight& f, const OdGePoint3d& to) const
{
    const OdGePoint3d s = f.startPoint, p = flat(to);
    const double a = stairAngle(s, p), w = f.width;
    const double right = a - gPi / 2, left = a + gPi / 2;
    switch (alignment) {
    case StairAlignment::Left:
        f.side2 = {s, p, {}};
        f.side1 = {moved(s, right, w), moved(p, right, w), {}};
        break;
    case StairAlignment::Centre:
        f.side1 = {moved(s, right, w / 2), moved(p, right, w / 2), {}};
        f.side2 = {moved(s, left, w / 2), moved(p, left, w / 2), {}};
        break;
    case StairAlignment::Right:
        f.side1 = {s, p, {}};
        f.side2 = {moved(s, left, w), moved(p, left, w), {}};
        break;
    }
    f.valid = s.distanceTo(p) >= kTiny;
}

void AJIG_CMD_SCALA::buildStraightFlightSteps(StairFlight& f, bool first) const
{
    f.steps.clear();
    if (first) f.steps.push_back({f.side1.start, f.side2.start});
    if (f.tread <= 0.0 || f.side1.length() < kTiny || f.side2.length() < kTiny) return;
    // Along side 2 from the later of the two starts to the earlier of the two ends.
    const OdGeVector3d u = (f.side2.end - f.side2.start) / f.side2.length();
    const double length2 = f.side2.length();
    const double from = std::max(0.0, (f.side1.start - f.side2.start).dotProduct(u));
    const double to = std::min(length2, (f.side1.end - f.side2.start).dotProduct(u));
    const double right = stairAngle(f.side2.start, f.side2.end) - gPi / 2;
    // A step line every tread; a flight this long has no more of them than its length allows.
    for (int k = first ? 1 : 0;; ++k) {
        const double t = from + k * f.tread;
        if (t > to - gTolerance) break;
        const OdGePoint3d q = f.side2.start + u * t;
        f.steps.push_back({q, moved(q, right, f.width)});
    }
}

void AJIG_CMD_SCALA::joinToPrevious()
{
    StairFlight* f = current();
    StairFlight* p = previous();
    if (!f || !p || f->kind != 0 || p->kind != 0) return;
    for (int k = 0; k < 2; ++k) {
        FlightSide& was = k == 0 ? p->side1 : p->side2;
        FlightSide& now = k == 0 ? f->side1 : f->side2;
        OdGePoint3d x;
        if (gcdbInters(xyz(was.start), xyz(was.end), xyz(now.start), xyz(now.end), 0, xyz(x)) == RTNORM) {
            was.end = flat(x);
            now.start = flat(x);
        } else {
            now.start = was.end;
        }
    }
    buildStraightFlightSteps(*p, preview->flights.size() == 2);
}

AJIG_CMD_SCALA::DragStatus AJIG_CMD_SCALA::sampler()
{
    StairFlight* f = current();
    if (!f) return kCancel;
    setUserInputControls(kNullResponseAccepted);
    OdGePoint3d p;
    const DragStatus st = acquirePoint(p, f->startPoint);
    if (st != kNormal) return st;
    p = flat(p);
    if (snap && tread > 0.0 && flightMode) {
        const double d = f->startPoint.distanceTo(p);
        const double whole = std::floor(d / tread + 1e-9) * tread;
        if (d > 0.0) p = f->startPoint + (p - f->startPoint) * (whole / d);
    }
    if (samePoint(p, dragged) && f->valid) return kNoChange;
    dragged = p;
    return kNormal;
}

bool AJIG_CMD_SCALA::update()
{
    StairFlight* f = current();
    if (!f) return false;
    f->width = width;
    f->tread = flightMode ? tread : -1.0;
    setStraightSides(*f, dragged);
    joinToPrevious();
    buildStraightFlightSteps(*f, preview->flights.size() == 1);
    return true;
}

void AJIG_CMD_SCALA::closeFlight()
{
    StairFlight* f = current();
    if (!f) return;
    f->width = width;
    f->tread = flightMode ? tread : -1.0;
}

void AJIG_CMD_SCALA::dropLastFlight()
{
    auto& list = preview->flights;
    if (list.size() > 1) list.pop_back();
    StairFlight* f = current();
    if (f) {
        width = f->width;
        flightMode = f->tread >= 0.0;
        if (flightMode) tread = f->tread;
        f->valid = false;
        dragged = f->startPoint;
    }
    state = StairJigState::Straight;
}

bool AJIG_CMD_SCALA::finishFlights()
{
    auto& list = preview->flights;
    if (list.empty()) return false;
    const OdGePoint3d end = list.back().startPoint;
    list.pop_back();
    if (list.empty()) return false;
    // The last closed flight ends where the dropped one began.
    StairFlight& last = list.back();
    const bool savedMode = flightMode;
    const double savedWidth = width, savedTread = tread;
    width = last.width;
    flightMode = last.tread >= 0.0;
    if (flightMode) tread = last.tread;
    setStraightSides(last, end);
    joinToPrevious();
    buildStraightFlightSteps(last, list.size() == 1);
    flightMode = savedMode;
    width = savedWidth;
    tread = savedTread;
    return last.valid;
}

bool AJIG_CMD_SCALA::writeDefinitionEntities(ads_name set, ads_name firstStep)
{
    auto& list = preview->flights;
    // A flight that repeats its neighbour's side adds nothing (a zero-length drag).
    for (std::size_t i = 0; i + 1 < list.size();) {
        if (sameSide(list[i].side1, list[i + 1].side1) || sameSide(list[i].side2, list[i + 1].side2) ||
            !list[i + 1].valid)
            list.erase(list.begin() + static_cast<long>(i + 1));
        else
            ++i;
    }
    if (list.empty() || !list.front().valid) return false;
    auto& first = list.front().steps;
    for (std::size_t i = 1; i < first.size();) {
        if (sameSegment(first[i], first[i - 1]))
            first.erase(first.begin() + static_cast<long>(i));
        else
            ++i;
    }
    set[0] = set[1] = 0;
    firstStep[0] = firstStep[1] = 0;
    bool haveSet = false;
    auto add = [&](const ads_name e) {
        if (!haveSet) {
            haveSet = gcedSSAdd(e, nullptr, set) == RTNORM;
            return;
        }
        gcedSSAdd(e, set, set);
    };
    for (auto f = list.rbegin(); f != list.rend(); ++f) {
        for (const FlightSide* s : {&f->side1, &f->side2}) {
            // A side that a join shrank to a point (the inner corner of a landing) is no line.
            if (f->kind == 0 && s->length() < gTolerance) continue;
            ads_name e;
            if (f->kind == 0 ? makeLine(s->start, s->end, kColourSides, e)
                             : makeEntity(odutBuildList(RTDXF0, "ARC", 8, "0", 62, kColourSides, 39, 0.0, 10,
                                                        xyz(s->arc.centre), 40, s->arc.radius, 50, s->arc.startAngle,
                                                        51, s->arc.endAngle, RTNONE),
                                          e))
                add(e);
        }
        for (std::size_t i = f->steps.size(); i-- > 0;) {
            ads_name e;
            if (!makeLine(f->steps[i].a, f->steps[i].b, kColourSteps, e)) continue;
            if (f == std::prev(list.rend()) && i == 0) {
                firstStep[0] = e[0];
                firstStep[1] = e[1];
            } else {
                add(e);
            }
        }
    }
    return haveSet && (firstStep[0] != 0 || firstStep[1] != 0);
}

// ---- the command -------------------------------------------------------------------------------

void cmdDEFSCALA()
{
    AJIG_CMD_SCALA jig;
    jig.applyStraightKeyword("");
    double p[3];
    for (;;) {
        gcedInitGet(0, jig.keywords.c_str());
        const int st = gcedGetPoint(nullptr, jig.prompt.c_str(), p);
        if (st == RTKWORD) {
            std::string kw;
            gcedGetInput(kw);
            jig.applyStraightKeyword(kw);
            if (jig.state == StairJigState::Generate || jig.state == StairJigState::Undo)
                jig.state = StairJigState::Straight; // nothing drawn yet
            continue;
        }
        if (st != RTNORM) return;
        break;
    }
    jig.startStraightFlight(OdGePoint3d(p[0], p[1], 0.0));
    jig.applyStraightKeyword("");

    for (;;) {
        if (jig.state == StairJigState::Undo) jig.dropLastFlight();
        const GcEdJig::DragStatus st = jig.drag();
        if (st == GcEdJig::kCancel) {
            jig.state = StairJigState::Abort;
            break;
        }
        if (st == GcEdJig::kNull) {
            jig.state = StairJigState::Finish;
            break;
        }
        const std::string kw = jig.straightKeywordText(st);
        if (!kw.empty()) {
            jig.applyStraightKeyword(kw);
            if (jig.state == StairJigState::Generate) break;
            continue;
        }
        if (st == GcEdJig::kNormal) {
            // A point given twice ends no flight.
            if (jig.current() && jig.dragged.distanceTo(jig.current()->startPoint) < gTolerance) continue;
            jig.closeFlight();
            jig.startStraightFlight(jig.dragged);
            jig.applyStraightKeyword("");
        }
    }
    if (jig.state == StairJigState::Abort) return;
    if (!jig.finishFlights()) return;
    ads_name set, first;
    const bool written = jig.writeDefinitionEntities(set, first);
    if (written && jig.state == StairJigState::Generate) createStairFromDefinition(set, first);
    if (set[0] != 0 || set[1] != 0) gcedSSFree(set);
}
