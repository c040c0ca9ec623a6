// SSOVRA: the two states selected, overlaid and drawn again as demolished, new and common
// parts. A run that stops part-way (Escape, a failure) takes back what it drew and gives back
// the settings it changed for the run.
#include "walls/superimposed/stato_sovrapposto.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/service_registry.h"
#include "common/vertexlist.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbObject.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/hatch_service.h"
#include "projectdata/layers.h"
#include "projectdata/opening_options.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/wallutil.h"
#include "walls/faces/wall_ids.h"

namespace {

constexpr const char* kRemovePrompt = "\nSelezionare oggetti da rimuovere dal set di selezione:";
constexpr const char* kNoLines = "\nNon ci sono linee valide nella selezione";
// Xdata application read on each copied opening; the first string after its name tells
// drawOpeningCopy whether the block is one it must re-layer and regenerate.
constexpr const char* kParametri = "EDFX5$_$PARAMETRI-";
constexpr const char* kHoleDefinition = "$$TEMP$$__$$";
constexpr int kNoDetailsPrintScale = 200;

bool same(const GeomPoint& p, const GeomPoint& q) { return arePointsCoincident(p, q, 1) != 0; }

// Owns the tags read from one state, so an early return or a stopped run still frees them. Each
// stage empties the slot of an opening it has dealt with instead of removing it, because the
// spatial indexes and loops refer to openings by position. Pass it by reference: a copy would free
// the same tags again.
struct OpeningList {
    std::vector<AperturaTag*> items; // null once handled
    ~OpeningList()
    {
        for (AperturaTag* t : items)
            if (t) freeAperturaTagList(t);
    }
    void drop(size_t i)
    {
        if (items[i]) freeAperturaTagList(items[i]);
        items[i] = nullptr;
    }
};

// Shifts the four corners and both jamb outlines in X and Y but leaves the tag's insertion point
// where it was. drawOpeningCopy relies on that: it copies the original entity and works out the
// displacement itself from the unmoved point.
void moveOpening(AperturaTag* t, const GeomPoint& d)
{
    for (GeomPoint* p : {&t->A, &t->B, &t->C, &t->D}) {
        (*p)[0] += d[0];
        (*p)[1] += d[1];
    }
    for (VertexNode* outline : {t->jamb1, t->jamb2})
        for (VertexNode* v = outline; v; v = v->next) {
            v->x += d[0];
            v->y += d[1];
        }
}

// Reversing one of two outlines lets them be joined into a ring that does not cross itself. Jambs
// (0,0)-(0,30) and (80,0)-(80,30), the second reversed, give (0,0), (0,30), (80,30), (80,0);
// without it the long sides would become diagonals.
std::vector<SsPoint> jambPoints(const VertexNode* outline, bool reversed)
{
    std::vector<SsPoint> v;
    for (const VertexNode* n = outline; n; n = n->next) v.push_back({n->x, n->y, n->z});
    if (reversed) std::reverse(v.begin(), v.end());
    return v;
}

// While the run lacks opening details: print scale 200 and only the "*_m" layers generated.
// Given back however the run ends.
class NoDetailsScope {
public:
    explicit NoDetailsScope(bool on)
    {
        if (!on) return;
        // The scale is overwritten only when the old value could be read, so the destructor has
        // something true to put back.
        if (getSetupShort(kSetupSFATSCALA, m_scale)) {
            m_scaleSaved = true;
            setSetupShort(kSetupSFATSCALA, static_cast<int16_t>(kNoDetailsPrintScale));
        }
        if (EDFX_GENGRUPPO* g = openGenGruppoObject()) {
            // Both lists are copied out before being overwritten, and the object is closed at
            // once; the destructor opens it again instead of holding it open while openings are
            // being regenerated.
            m_generate = g->generate();
            m_exclude = g->exclude();
            g->generateForWrite() = {"*_m"};
            g->excludeForWrite().clear();
            g->close();
            m_groupsSaved = true;
        }
    }
    ~NoDetailsScope()
    {
        if (m_scaleSaved) setSetupShort(kSetupSFATSCALA, m_scale);
        if (!m_groupsSaved) return;
        if (EDFX_GENGRUPPO* g = openGenGruppoObject()) {
            g->generateForWrite() = m_generate;
            g->excludeForWrite() = m_exclude;
            g->close();
        }
    }
    // A copy would restore the settings twice, the first time while the run still needs them
    // changed.
    NoDetailsScope(const NoDetailsScope&) = delete;
    NoDetailsScope& operator=(const NoDetailsScope&) = delete;

private:
    int16_t m_scale = 0;
    bool m_scaleSaved = false, m_groupsSaved = false;
    std::vector<std::string> m_generate, m_exclude;
};

// The entities made from here on, erased again when the run does not finish.
class DrawnSince {
public:
    // Remembers the last entity of the drawing as a marker, so it must be constructed after the
    // user's input and just before the first entity is made. In an empty drawing there is no
    // marker, and everything found later counts as made by the run.
    DrawnSince() { m_hadLast = gcdbEntLast(m_last) == RTNORM; }
    void eraseAll()
    {
        // Names are gathered first and erased afterwards, so that the walk never has to step on
        // from an entity it has just erased.
        std::vector<std::array<int64_t, 2>> made;
        ads_name e, next;
        bool first = !m_hadLast;
        if (m_hadLast) std::copy(m_last, m_last + 2, e);
        // A null name asks for the first entity of the database, which is the right start when
        // there was none before the run.
        while (gcdbEntNext(first ? nullptr : e, next) == RTNORM) {
            first = false;
            e[0] = next[0];
            e[1] = next[1];
            made.push_back({e[0], e[1]});
        }
        for (const auto& m : made) {
            ads_name n = {m[0], m[1]};
            gcdbEntDel(n);
        }
    }

private:
    ads_name m_last{0, 0};
    bool m_hadLast = false;
};

// One run over the two overlaid states.
class Superimposition {
public:
    Superimposition(CStatoSovrap& run, SsSegments& ex, SsSegments& de, OpeningList& exO, OpeningList& deO,
                    const GeomPoint& originEx, const GeomPoint& originDe, const GeomPoint& insertion)
        : r(run), ex(ex), de(de), exO(exO), deO(deO)
    {
        oEx = originEx;
        oDe = originDe;
        ins = insertion;
    }

    // False when it stopped part-way (with its message).
    bool draw();

private:
    // The first stop ends all further drawing. Break and Failure both make draw() return false;
    // they differ in that only Break prints the interruption message at the end.
    enum class Stop { None, Break, Failure };

    // Polls for Escape and tells whether to carry on. Once a stop is recorded the keyboard is no
    // longer asked, so the reason stays and every later stage falls through.
    bool go()
    {
        if (stop == Stop::None && gcedUsrBrk()) stop = Stop::Break;
        return stop == Stop::None;
    }
    void fail() { stop = Stop::Failure; }
    void overlay();
    bool makeLayers();
    void line(const GeomPoint& a, const GeomPoint& b, const std::string& layer)
    {
        // Tests the recorded stop without polling for Escape, so the lines that belong to one
        // opening or ring are not cut short by a key press; the loops around them poll through
        // go().
        if (stop != Stop::None) return;
        // Jamb corners that coincide in both states would give a zero-length LINE; skipping it is
        // not a failure.
        if (same(a, b)) return;
        // Colour 256 is BYLAYER, so the layer passed in decides how demolished, new and common
        // parts look.
        OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, static_cast<short>(256), 10, a.data(), 11, b.data(), RTNONE));
        if (gcdbEntMake(l.get()) != RTNORM) {
            gcutPrintf("\nLinea sul layer %s non creata", layer.c_str());
            fail();
        }
    }
    void copy(const AperturaTag* t, bool existing, const std::string& layer)
    {
        if (!go()) return;
        // The origin handed over is the one picked for the state the opening came from; with the
        // other one the copy would land off its wall.
        if (!r.drawOpeningCopy(t, ins, existing ? oEx : oDe, layer)) {
            gcutPrintf("\nCopia dell'apertura non riuscita");
            fail();
        }
    }
    void hatch(const std::vector<SsPoint>& ring, const std::string& layer)
    {
        if (stop == Stop::None) r.hatchOutline(ring, layer);
    }
    // Segments of the list that coincide with a-b in either direction are not drawn again.
    void markDrawn(SsSegments& list, const walls_index::PointHash& ends, const GeomPoint& a, const GeomPoint& b)
    {
        // The hash only proposes segments with an end near a; both ends are then compared. State 1
        // means the line is already in the drawing, and remainingSegments skips it.
        std::vector<int> near;
        ends.near(a, gTolerance, near);
        for (int k : near) {
            SsSegment& s = list[k];
            if (!s.removed && ((same(s.a, a) && same(s.b, b)) || (same(s.a, b) && same(s.b, a)))) s.state = 1;
        }
    }
    static void indexEnds(const SsSegments& list, walls_index::PointHash& ends)
    {
        // Both ends go in under the segment's own position in the list, so the list must not be
        // reordered or shortened once it has been indexed.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].removed) continue;
            ends.insert(static_cast<int>(i), list[i].a);
            ends.insert(static_cast<int>(i), list[i].b);
        }
    }
    bool isCommonEnd(const GeomPoint& p) const
    {
        std::vector<int> near;
        commonEnds.near(p, gTolerance, near);
        for (int k : near)
            if (same(commons[k].a, p) || same(commons[k].b, p)) return true;
        return false;
    }
    void equalOpenings();
    void changedOpenings();
    void jambSide(const AperturaTag* x, const AperturaTag* y, bool second, bool filled);
    void closedOrMadeOpenings(bool existing);
    void openingsInOwnWalls(bool existing);
    void remainingSegments(bool existing);

    // The run, segment lists and opening lists belong to cmdSSOVRA and are changed in place:
    // coordinates are shifted, states set and openings dropped, so one object serves a single
    // draw().
    CStatoSovrap& r;
    SsSegments &ex, &de;
    OpeningList &exO, &deO;
    GeomPoint oEx, oDe, ins;
    std::vector<SsCommonSegment> commons;
    // Holds positions in commons, each stored twice, once per end; isCommonEnd looks them up to
    // tell whether an opening corner meets wall shared by both states.
    walls_index::PointHash commonEnds{walls_index::endPointCell()};
    walls_index::PointHash exEnds{walls_index::endPointCell()}, deEnds{walls_index::endPointCell()};
    // Null until draw() creates them; openingsInOwnWalls and remainingSegments dereference them
    // and so cannot run earlier.
    std::unique_ptr<SsOutlineChainer> exChain, deChain;
    Stop stop = Stop::None;
};

void Superimposition::overlay()
{
    // Each state moves by insertion minus its own origin, which brings both origins onto the
    // insertion point. With origin (100,0) and insertion (500,0) a wall end at (120,40) goes to
    // (520,40). Z stays as it was. Comparisons between the states make sense only after this step.
    const GeomPoint dEx{ins[0] - oEx[0], ins[1] - oEx[1], 0.0}, dDe{ins[0] - oDe[0], ins[1] - oDe[1], 0.0};
    for (auto [list, d] : {std::pair{&ex, dEx}, std::pair{&de, dDe}})
        for (SsSegment& s : *list)
            for (GeomPoint* p : {&s.a, &s.b}) {
                (*p)[0] += d[0];
                (*p)[1] += d[1];
            }
    for (AperturaTag* t : exO.items) moveOpening(t, dEx);
    for (AperturaTag* t : deO.items) moveOpening(t, dDe);
}

bool Superimposition::makeLayers()
{
    // All eight layers are made before anything is drawn, so a layer that cannot be created stops
    // the run with no entity to take back.
    for (std::string* name : {&r.openingExisting, &r.openingDesign, &r.openingCommon, &r.lineExisting, &r.lineDesign,
                              &r.lineCommon, &r.strataExisting, &r.strataDesign})
        if (!ensureLayerExists(*name, r.layerDefs, false, 0.0, false, nullptr)) return false;
    return true;
}

void Superimposition::equalOpenings()
{
    // Design openings are hashed by corner A, already overlaid, so each existing opening is
    // compared in full only with those whose A falls near its own.
    walls_index::PointHash byA(walls_index::endPointCell());
    for (size_t j = 0; j < deO.items.size(); ++j) byA.insert(static_cast<int>(j), deO.items[j]->A);
    std::vector<int> near;
    for (size_t i = 0; i < exO.items.size() && go(); ++i) {
        byA.near(exO.items[i]->A, gTolerance, near);
        for (int j : near) {
            // The index still lists design openings paired in an earlier turn; their slots are
            // null by now, which keeps one design opening from matching two existing ones.
            if (!deO.items[j] || !areOpeningsEqual(exO.items[i], deO.items[j])) continue;
            // One copy stands for both states. Dropping the pair from both lists keeps the later
            // stages from drawing either opening again.
            copy(exO.items[i], true, r.openingCommon);
            exO.drop(i);
            deO.drop(j);
            break;
        }
    }
}

// Draws the strip of wall between the jamb of x (existing) and that of y (design) on one side: A,
// C and jamb1 for the first side, B, D and jamb2 for the second. A filled strip is new masonry on
// the design layers, otherwise it is demolished wall on the existing ones.
void Superimposition::jambSide(const AperturaTag* x, const AperturaTag* y, bool second, bool filled)
{
    // The design jamb runs forward and the existing one backward. With jambs at 110 and 100 in a
    // wall 30 thick the ring is (110,0), (110,30), (100,30), (100,0).
    std::vector<SsPoint> ring = jambPoints(second ? y->jamb2 : y->jamb1, false);
    const std::vector<SsPoint> back = jambPoints(second ? x->jamb2 : x->jamb1, true);
    ring.insert(ring.end(), back.begin(), back.end());
    hatch(ring, filled ? r.strataDesign : r.strataExisting);
    const std::string& layer = filled ? r.lineDesign : r.lineExisting;
    // A filled strip has its face lines in the design walls, a demolished one in the existing
    // walls. Those segments are marked in that list, or remainingSegments would draw them a second
    // time.
    SsSegments& list = filled ? de : ex;
    const walls_index::PointHash& ends = filled ? deEnds : exEnds;
    const GeomPoint &xa = second ? x->B : x->A, &ya = second ? y->B : y->A;
    const GeomPoint &xc = second ? x->D : x->C, &yc = second ? y->D : y->C;
    line(xa, ya, layer);
    line(xc, yc, layer);
    markDrawn(list, ends, xa, ya);
    markDrawn(list, ends, xc, yc);
}

void Superimposition::changedOpenings()
{
    // The design openings by their two faces: only one lying along a face of x can be related.
    walls_index::SegmentIndex faces;
    // Two spans per opening, A-B then C-D, so span k belongs to opening k / 2: spans 6 and 7 are
    // both opening 3. A handled opening still takes its two places, as nulls the index is told to
    // skip, or this division would point at the wrong opening.
    std::vector<std::array<const GeomPoint*, 2>> spans;
    for (AperturaTag* y : deO.items) {
        spans.push_back({y ? &y->A : nullptr, y ? &y->B : nullptr});
        spans.push_back({y ? &y->C : nullptr, y ? &y->D : nullptr});
    }
    faces.build(
        static_cast<int>(spans.size()),
        [&](int i, const GeomPoint*& a, const GeomPoint*& b) {
            a = spans[i][0];
            b = spans[i][1];
            return a != nullptr;
        },
        std::max(gTolerance * 2.0, 1e-9));
    std::vector<int> found, more;
    for (size_t i = 0; i < exO.items.size() && go(); ++i) {
        AperturaTag* x = exO.items[i];
        if (!x) continue;
        faces.along(x->A, x->B, found);
        faces.along(x->C, x->D, more);
        for (int& k : found) k /= 2;
        for (int k : more) found.push_back(k / 2);
        // An opening found along both faces appears twice; sorting and removing duplicates has
        // each candidate classified once, in list order.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (int j : found) {
            AperturaTag* y = deO.items[j];
            if (!y) continue;
            const int code = classifyOpeningPair(x, y);
            // Code 4 means the two are not related, so the search goes on to the next candidate;
            // any other code settles the pair and ends it.
            if (code == 4) continue;
            copy(x, true, r.openingExisting);
            copy(y, false, r.openingDesign);
            for (bool second : {false, true}) {
                const GeomPoint &xa = second ? x->B : x->A, &ya = second ? y->B : y->A;
                const GeomPoint &xc = second ? x->D : x->C, &yc = second ? y->D : y->C;
                // Code 2 fills both sides, code 3 demolishes both, code 0 fills the first and
                // demolishes the second, code 1 the reverse. For code 2, an existing opening from
                // 100 to 180 with a design one from 110 to 170 leaves strips 100-110 and 170-180,
                // both new masonry.
                const bool filled = code == 2 || (code == 0 && !second) || (code == 1 && second);
                // When an opening was narrowed or widened on one side only, the other side's
                // corners coincide and there is no strip to hatch.
                if ((code == 2 || code == 3) && (same(xa, ya) || same(xc, yc))) continue;
                jambSide(x, y, second, filled);
            }
            exO.drop(i);
            deO.drop(j);
            break;
        }
    }
}

// Handles openings present in one state only, in a wall both states share: all four corners must
// be ends of common segments. The opening is copied on its own state's layer, while its area is
// drawn on the layers of the other state, whose wall runs across it.
void Superimposition::closedOrMadeOpenings(bool existing)
{
    OpeningList& list = existing ? exO : deO;
    for (size_t i = 0; i < list.items.size() && go(); ++i) {
        const AperturaTag* t = list.items[i];
        if (!t || !isCommonEnd(t->A) || !isCommonEnd(t->B) || !isCommonEnd(t->C) || !isCommonEnd(t->D)) continue;
        copy(t, existing, existing ? r.openingExisting : r.openingDesign);
        std::vector<SsPoint> ring = jambPoints(t->jamb1, false);
        const std::vector<SsPoint> back = jambPoints(t->jamb2, true);
        ring.insert(ring.end(), back.begin(), back.end());
        // An opening closed in the design is new masonry; one made in an existing wall, demolished.
        hatch(ring, existing ? r.strataDesign : r.strataExisting);
        const std::string& layer = existing ? r.lineDesign : r.lineExisting;
        line(t->A, t->B, layer);
        line(t->C, t->D, layer);
        // The face lines across the gap belong to the wall of the other state, so it is that
        // list's segments which are marked as drawn.
        SsSegments& other = existing ? de : ex;
        const walls_index::PointHash& ends = existing ? deEnds : exEnds;
        markDrawn(other, ends, t->A, t->B);
        markDrawn(other, ends, t->C, t->D);
        list.drop(i);
    }
}

// Takes openings whose wall exists in their own state only, such as a wall demolished or built
// whole. The outline is followed from a wall segment at A and another at B, hatched, and its
// segments are drawn and marked.
void Superimposition::openingsInOwnWalls(bool existing)
{
    OpeningList& list = existing ? exO : deO;
    SsSegments& segs = existing ? ex : de;
    SsOutlineChainer& chain = existing ? *exChain : *deChain;
    const std::string& strata = existing ? r.strataExisting : r.strataDesign;
    const std::string& lines = existing ? r.lineExisting : r.lineDesign;
    std::vector<int> taken;
    for (size_t i = 0; i < list.items.size() && go(); ++i) {
        const AperturaTag* t = list.items[i];
        if (!t) continue;
        const int atA = chain.segmentStartingAt(t->A);
        // Passing atA excludes that segment, so the two sides always start from different ones. If
        // either is missing the opening stays in the list and draw() later copies it without any
        // wall.
        const int atB = atA < 0 ? -1 : chain.segmentStartingAt(t->B, atA);
        if (atA < 0 || atB < 0) continue;
        copy(t, existing, existing ? r.openingExisting : r.openingDesign);
        for (int s : {atA, atB}) {
            // The second side may already be part of the first side's ring (a closed wall).
            if (segs[s].state != 0 || !go()) continue;
            // The ring is followed even when hatching is off, because it also fills taken, the
            // segments whose lines are drawn next.
            const std::vector<SsPoint> ring = chain.chainOutlineAroundOpening(s, taken);
            hatch(ring, strata);
            for (int k : taken) {
                line(segs[k].a, segs[k].b, lines);
                segs[k].state = 1;
            }
        }
        list.drop(i);
    }
}

// Last stage for one state: hatches the closed rings still left, then draws each segment that has
// no line yet.
void Superimposition::remainingSegments(bool existing)
{
    SsSegments& segs = existing ? ex : de;
    SsOutlineChainer& chain = existing ? *exChain : *deChain;
    // Rings are only looked for when they are to be hatched: the search is the costly part.
    if (r.hatchOn)
        for (size_t i = 0; i < segs.size() && go(); ++i)
            if (!segs[i].removed && segs[i].state == 0)
                hatch(chain.chainClosedOutline(static_cast<int>(i)), existing ? r.strataExisting : r.strataDesign);
    for (SsSegment& s : segs)
        if (!s.removed && s.state != 1) line(s.a, s.b, existing ? r.lineExisting : r.lineDesign);
}

// Runs the stages from the most specific match to the least: equal openings, changed ones, those
// closed or made in common walls, those in walls of one state, then what is left. Each stage drops
// the openings and marks the segments it has used, so changing the order would let a looser rule
// claim them first. After a stop the remaining calls do nothing, and the caller erases what was
// drawn.
bool Superimposition::draw()
{
    overlay();
    // Both passes work on the segment lists, so they come before the end indexes, which store list
    // positions and leave out segments marked removed.
    commons = extractCommonSegments(ex, de);
    moveShortBridges(ex, de, r.maxWallThickness);
    for (size_t k = 0; k < commons.size(); ++k) {
        commonEnds.insert(static_cast<int>(k), commons[k].a);
        commonEnds.insert(static_cast<int>(k), commons[k].b);
    }
    indexEnds(ex, exEnds);
    indexEnds(de, deEnds);
    if (!makeLayers()) fail();
    if (go()) equalOpenings();
    if (go()) changedOpenings();
    if (go()) closedOrMadeOpenings(true);
    if (go()) closedOrMadeOpenings(false);
    for (const SsCommonSegment& c : commons) line(c.a, c.b, r.lineCommon);
    // Built only now, so that the opening lists they receive hold nulls for everything the earlier
    // stages have handled.
    exChain = std::make_unique<SsOutlineChainer>(ex, exO.items);
    deChain = std::make_unique<SsOutlineChainer>(de, deO.items);
    if (go()) openingsInOwnWalls(true);
    if (go()) openingsInOwnWalls(false);
    // Openings no stage could place are still copied, each on the layer of its state, so none of
    // those selected goes missing from the result.
    for (size_t i = 0; i < exO.items.size(); ++i)
        if (exO.items[i]) copy(exO.items[i], true, r.openingExisting);
    for (size_t i = 0; i < deO.items.size(); ++i)
        if (deO.items[i]) copy(deO.items[i], false, r.openingDesign);
    if (go()) remainingSegments(false);
    if (go()) remainingSegments(true);
    if (stop == Stop::None && (exChain->gaveUp() || deChain->gaveUp()))
        gcutPrintf("\nContorni troppo intricati da seguire: alcune parti non sono state tratteggiate");
    if (stop == Stop::Break) gcutPrintf("\n*Interrotto*");
    return stop == Stop::None;
}

// The PARASPEC pairs of the copy with those given replacing any of the same number.
void setParaspecPairs(OdDbEntity* e, const std::vector<std::pair<int, std::string>>& texts,
                      const std::vector<std::pair<int, double>>& reals)
{
    // The application name must be registered in the drawing before xdata can be attached under
    // it.
    gcdbRegApp(kAppSpecialParameters);
    // Setting xdata replaces all that the application had on the entity, so the pairs to keep are
    // read here and written out again with the new ones.
    OdRbList old(e->xData(kAppSpecialParameters));
    OdRbList out(odutBuildList(1001, kAppSpecialParameters, RTNONE));
    auto replaced = [&](int n) {
        for (const auto& t : texts)
            if (t.first == n) return true;
        for (const auto& v : reals)
            if (v.first == n) return true;
        return false;
    };
    // Only the pairs are kept, and only those with a text, real or short value.
    for (const ParaspecPair& p : splitParaspecItems(old.get() ? old.get()->rbnext : nullptr)) {
        if (replaced(p.number)) continue;
        const resbuf* v = p.value.get();
        if (v->restype == 1000)
            out.append(odutBuildList(1070, p.number, 1000, v->resval.rstring ? v->resval.rstring : "", RTNONE));
        else if (v->restype == 1040)
            out.append(odutBuildList(1070, p.number, 1040, v->resval.rreal, RTNONE));
        else if (v->restype == 1070)
            out.append(odutBuildList(1070, p.number, 1070, v->resval.rint, RTNONE));
    }
    // Each pair is a 1070 item with the number followed by its value: {10001, 1.0} becomes 1070
    // 10001, 1040 1.0.
    for (const auto& [n, v] : reals) out.append(odutBuildList(1070, static_cast<short>(n), 1040, v, RTNONE));
    for (const auto& [n, t] : texts) out.append(odutBuildList(1070, static_cast<short>(n), 1000, t.c_str(), RTNONE));
    e->setXData(out.get());
}

} // namespace

SsovraOptions readSsovraOptions()
{
    // A setting that is missing or below 1 counts as off.
    auto flag = [](int item) {
        int v = 0;
        return getSetupShort(item, v) && v >= 1;
    };
    SsovraOptions o;
    o.hatchOn = flag(kSetupSET_SSEXECTRATT);
    o.keepOpeningOptions = flag(kSetupSET_SSMANOPZAPER);
    o.noOpeningDetails = flag(kSetupSET_SSNOINFISSI);
    // The pattern, scale and thickness fall back to fixed values, so the command also works in a
    // drawing where they were never set.
    if (!getSetupString(kSetupSET_SSHATPATTERN, o.hatchPattern)) o.hatchPattern = "ANSI31";
    o.hatchScale = getSetupRealOr(kSetupSET_SSHATCHSCALA, 5.0);
    o.maxWallThickness = getSetupRealOr(kSetupDISCMURO, 60.0);
    return o;
}

CStatoSovrap::CStatoSovrap()
    : SsovraOptions(readSsovraOptions()),
      selectExistingPrompt("\nSelezionare le entità che fanno parte dello stato attuale:"),
      originExistingPrompt("\nPunto origine per stato attuale:"),
      selectDesignPrompt("\nSelezionare le entità che fanno parte dello stato di progetto:"),
      originDesignPrompt("\nPunto origine per stato di progetto:"),
      insertionPrompt("\nPunto inserimento stato sovrapposto:")
{
    unitFactor = getSetupRealOr(kSetupSFTMTCM, 1.0);
    readSupportLayerDefs(layerDefs);
}

void CStatoSovrap::hatchOutline(const std::vector<SsPoint>& ring, const std::string& layer)
{
    // Fewer than three points enclose no area. The chainers' results come here unchecked, so an
    // empty or too short ring is dropped at this point without being an error.
    if (!hatchOn || ring.size() < 3) return;
    VertexNode* head = nullptr;
    for (const SsPoint& p : ring) appendVertex(&head, p, 0, nullptr, 0);
    PolygonNode* poly = newPolygonNode(head);
    generateFloorHatch(poly, layer, 0.0, hatchScale, hatchPattern);
    // The vertices were handed to the polygon node with head, so this one call is the only release
    // needed here.
    freePolygonList(poly);
}

// Copies the block with the COPY command, then puts the copy on the given layer and regenerates
// it. False means no copy was made or it could not be opened, and that ends the whole run.
bool CStatoSovrap::drawOpeningCopy(const AperturaTag* opening, const GeomPoint& insertion, const GeomPoint& origin,
                                   const std::string& layer)
{
    const GeomPoint& from = opening->insertion;
    // The same displacement overlay() gave the walls: insertion point (120,40), origin (100,0) and
    // insertion (500,0) give (520,40), so the copy lands in its shifted wall.
    const GeomPoint to{from[0] + insertion[0] - origin[0], from[1] + insertion[1] - origin[1], from[2]};
    ads_name before{0, 0};
    const bool hadLast = gcdbEntLast(before) == RTNORM;
    // Running object snaps could pull the two points passed to COPY onto nearby geometry, so
    // OSMODE is 0 during the command; both variables are put back right after it, before any
    // return.
    const int echo = getSetIntSysVar("CMDECHO", 0), snap = getSetIntSysVar("OSMODE", 0);
    ads_name source = {opening->entity[0], opening->entity[1]};
    gcedCommand(RTSTR, "_COPY", RTENAME, source, RTSTR, "", RT3DPOINT, from.data(), RT3DPOINT, to.data(), RTNONE);
    getSetIntSysVar("CMDECHO", echo);
    getSetIntSysVar("OSMODE", snap);
    ads_name copy;
    // Success is judged by the drawing: if its last entity is still the one from before the
    // command, nothing was copied.
    if (gcdbEntLast(copy) != RTNORM || (hadLast && copy[0] == before[0] && copy[1] == before[1])) return false;

    OdDbObjectId id;
    if (gcdbGetObjectId(id, copy) != eOk) return false;
    {
        // The inner block closes the entity before the regeneration service is called, which gets
        // only its name.
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (!e.object()) return false;
        OdRbList params(e->xData(kParametri));
        const resbuf* name = params.get() ? params.get()->rbnext : nullptr;
        if (!name || name->restype != 1000 || !name->resval.rstring ||
            std::strcmp(name->resval.rstring, kHoleDefinition) == 0)
            return true; // holes and plain blocks keep what they were copied with
        e->setLayer(layer, getWorkingDatabase());
        std::vector<std::pair<int, double>> reals;
        // Unless the user's options are to be kept, five numbered parameters are forced to fixed
        // values; setParaspecPairs leaves the other numbers as the source block had them.
        if (!keepOpeningOptions) reals = {{10001, 1.0}, {10002, 0.0}, {10003, 1.0}, {10004, 1.0}, {10005, 1.0}};
        setParaspecPairs(e.object(), {{11030, layer}}, reals);
    }
    if (auto* engine = findService<ParObjRegenerationService>()) engine->regenerateParObjInsert(copy, layerDefs, {});
    return true;
}

// Fills the two lists and asks for the state's origin. RTNORM is the only result to go on with.
// Openings are added to the caller's list as they are read, so on a cancel or error they are still
// the caller's to free.
int selectStateLines(const std::string& selectPrompt, const std::string& originPrompt, double* origin,
                     std::vector<AperturaTag*>& openings, SsSegments& segments)
{
    // The ":$" mode of gcedSSGet takes these two prompts, the first for adding objects and the
    // second for removing them.
    const char* const prompts[2] = {selectPrompt.c_str(), kRemovePrompt};
    ads_name ss;
    const int st = gcedSSGet(":$", prompts, nullptr, nullptr, ss);
    if (st == RTCAN) return RTCAN;
    if (st == RTNORM) {
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            double level = 0.0;
            if (checkWallEntity(e, "LINE", false, level, false, false)) {
                SsSegment s;
                // Lines whose ends coincide are left out here, so the later stages start from
                // segments that have a direction.
                if (readLineEntity(e, s.a.data(), s.b.data()) && !same(s.a, s.b)) segments.push_back(s);
                return;
            }
            AperturaTag* t = readAperturaTag(e);
            // Only straight openings are kept; a tag of another kind is freed at once, since no
            // list will own it.
            if (t && t->kind == kAperturaStraight)
                openings.push_back(t);
            else if (t)
                freeAperturaTagList(t);
        });
    }
    // Also reached when nothing was selected. Openings alone are not enough, since the overlay is
    // worked out from wall lines.
    if (segments.empty()) {
        gcutPrintf("%s", kNoLines);
        return RTERROR;
    }
    // Bit 1 refuses an empty answer, so the user must give a point or cancel.
    gcedInitGet(1, nullptr);
    return gcedGetPoint(nullptr, originPrompt.c_str(), origin);
}

void cmdSSOVRA()
{
    CStatoSovrap run;
    SsSegments ex, de;
    OpeningList exO, deO;
    GeomPoint oEx, oDe, ins;
    // Leaving during these questions needs no clean-up of the drawing or settings: neither is
    // touched until all the input is in, and the opening lists free themselves.
    if (selectStateLines(run.selectExistingPrompt, run.originExistingPrompt, oEx.data(), exO.items, ex) != RTNORM) return;
    if (selectStateLines(run.selectDesignPrompt, run.originDesignPrompt, oDe.data(), deO.items, de) != RTNORM) return;
    gcedInitGet(1, nullptr);
    if (gcedGetPoint(nullptr, run.insertionPrompt.c_str(), ins.data()) != RTNORM) return;

    DrawnSince drawn;
    bool finished = false;
    {
        NoDetailsScope options(run.noOpeningDetails);
        Superimposition s(run, ex, de, exO, deO, oEx, oDe, ins);
        finished = s.draw();
        // Erased while NoDetailsScope is still alive, so the settings are given back only after
        // the partial drawing has gone.
        if (!finished) drawn.eraseAll();
    }
    if (!finished) gcutPrintf("\nStato sovrapposto non completato: il disegno resta com'era");
}
