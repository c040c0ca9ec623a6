// Where a read sends each group of a table-driven kind: the per-class plan must agree with a
// plain walk over the levels' fields, and a hook that names its codes must take no other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbCurves.h"
#include "db/OdDbDimensions.h"
#include "db/OdDbEntities.h"
#include "db/OdDbFieldsRead.h"
#include "db/OdDbHatch.h"
#include "db/OdDbImages.h"
#include "db/OdDbLayouts.h"
#include "db/OdDbLines.h"
#include "db/OdDbPolylines.h"
#include "db/OdDbTexts.h"
#include "dxf/OdDxfTextFiler.h"

namespace {

using Levels = std::vector<const OdDbFieldTable*>;

// One row of the table that the first and last tests loop over: a label for failure messages, the
// levels to check and a maker of new objects.
struct Kind {
    const char* name;
    // Held by reference, so whatever T::levels() refers to must outlive the Kind.
    const Levels& levels;
    std::function<OdDbObjectPtr()> make;
};

template <class T>
Kind kind(const char* name)
{
    return {name, T::levels(), [] { return OdDbObjectPtr(T::createObject().get()); }};
}

std::vector<Kind> kinds()
{
    return {kind<OdDbLine>("LINE"),
            kind<OdDbPolyline>("LWPOLYLINE"),
            kind<OdDbHatch>("HATCH"),
            kind<OdDbText>("TEXT"),
            kind<OdDbAttribute>("ATTRIB"),
            kind<OdDbMText>("MTEXT"),
            kind<OdDbBlockReference>("INSERT"),
            kind<OdDb2dPolyline>("POLYLINE"),
            kind<OdDb2dVertex>("VERTEX"),
            kind<OdDbSpline>("SPLINE"),
            kind<OdDbLeader>("LEADER"),
            kind<OdDbCircle>("CIRCLE"),
            kind<OdDbRasterImage>("IMAGE"),
            kind<OdDbLayout>("LAYOUT")};
}

// A null inCodes means the hook names no codes, so it may be offered whatever group comes.
// Otherwise the list is read up to kOdDbCodesEnd, and a list lacking that end mark would be read
// past its end.
bool declares(const OdDbField& h, int code)
{
    if (!h.inCodes) return true;
    for (const int16_t* c = h.inCodes; *c != kOdDbCodesEnd; ++c)
        if (*c == code) return true;
    return false;
}

// Table order decides when two plain fields of a level share a code: the first wins. Fields
// flagged kFfNoRead are passed over, so a code held by such a field alone counts as not found.
const OdDbField* firstPlain(const OdDbFieldTable& t, int code)
{
    for (const OdDbField& f : t.fields)
        if (f.kind != OdFk::Hook && f.code == code && !(f.flags & kFfNoRead)) return &f;
    return nullptr;
}

// The level-by-level walk: the current level's plain field, another level's (last first), else
// the current level's hooks, then the other levels' (last first).
void walk(const Levels& L, int cur, int code, const OdDbField*& plain, std::vector<const OdDbField*>& hooks)
{
    const int n = static_cast<int>(L.size());
    hooks.clear();
    plain = cur >= 0 ? firstPlain(*L[cur], code) : nullptr;
    // With three levels and cur 1, the plain field is looked for in level 1, then 2, then 0. With
    // cur -1 no level has precedence and the order is 2, 1, 0.
    for (int k = n - 1; k >= 0 && !plain; --k)
        if (k != cur) plain = firstPlain(*L[k], code);
    if (plain) return;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = n - 1; k >= 0; --k) {
            // Pass 0 keeps the current level and pass 1 the others, so three levels with cur 1
            // give hooks in the order 1, 2, 0. With cur -1, pass 0 matches nothing and pass 1
            // takes 2, 1, 0.
            if ((pass == 0) != (k == cur)) continue;
            for (const OdDbField& f : L[k]->fields)
                if (f.kind == OdFk::Hook && f.hookIn && declares(f, code)) hooks.push_back(&f);
        }
}

TEST(FieldDispatch, EveryPlannedGroupGoesWhereTheLevelWalkSendsIt)
{
    for (const Kind& k : kinds()) {
        const Levels& L = k.levels;
        OdDbLevelsPlan* plan = oddbfld::planFor(L);
        ASSERT_NE(plan, nullptr) << k.name;
        EXPECT_EQ(oddbfld::planFor(L), plan) << k.name << ": one plan per levels";
        std::vector<const OdDbField*> start;
        // Start hooks are expected from the first level to the last, unlike the walk, which goes
        // backwards. A hook that names no codes counts here too.
        for (const OdDbFieldTable* t : L)
            for (const OdDbField& f : t->fields)
                if (f.kind == OdFk::Hook && f.hookIn && declares(f, kOdDbReadStart)) start.push_back(&f);
        EXPECT_EQ(plan->startHooks, start) << k.name;
        int mismatches = 0;
        for (int cur = -1; cur < static_cast<int>(L.size()); ++cur) {
            int16_t* at = oddbfld::planActions(*plan, cur);
            for (int code = oddbfld::kFirstCode; code <= oddbfld::kLastCode; ++code) {
                const OdDbField* plain = nullptr;
                std::vector<const OdDbField*> hooks;
                walk(L, cur, code, plain, hooks);
                const int16_t a = oddbfld::planAction(*plan, at, L, cur, code);
                // A positive action is a one-based index into plan->plain, a negative one is the
                // negated index into hookLists, and 0 stands for neither: 3 picks plain[2], -3
                // picks hookLists[3].
                const OdDbField* planned = a > 0 ? plan->plain[static_cast<size_t>(a - 1)] : nullptr;
                std::vector<const OdDbField*> plannedHooks;
                if (a < 0) plannedHooks = plan->hookLists[static_cast<size_t>(-a)];
                if (planned != plain || plannedHooks != hooks) {
                    ++mismatches;
                    ADD_FAILURE() << k.name << " level " << cur << " code " << code;
                }
                // Codes no plan indexes are chosen alike.
                std::vector<const OdDbField*> chosen;
                EXPECT_EQ(oddbfld::choose(L, cur, code, chosen).plain, plain);
                EXPECT_EQ(chosen, hooks);
                // The sixth mismatch ends the whole test, so later kinds are not looked at in that
                // run.
                if (mismatches > 5) return;
            }
        }
    }
}

// Levels made for one read (a table record's) get their own plan, also when a later table takes
// the address of one gone.
TEST(FieldDispatch, LevelsOfTablesMadeLaterGetTheirOwnPlan)
{
    for (int round = 0; round < 3; ++round) {
        auto a = std::make_unique<OdDbFieldTable>("AcDbA", std::vector<OdDbField>{});
        // b is rebuilt in each round with code 10, 11 or 12, possibly at the same address. A plan
        // kept from round 0 would still take 10 in round 1, which the checks below would show.
        OdDbFieldTable b("AcDbB", {OdDbField{static_cast<int16_t>(10 + round), OdFk::Double, 0, nullptr, {0, 0, 0}, nullptr, nullptr,
                                             nullptr, nullptr, nullptr}});
        Levels L{a.get(), &b};
        OdDbLevelsPlan* p = oddbfld::planFor(L);
        ASSERT_NE(p, nullptr);
        int16_t* at = oddbfld::planActions(*p, 1);
        for (int code : {10, 11, 12}) {
            const int16_t act = oddbfld::planAction(*p, at, L, 1, code);
            EXPECT_EQ(act > 0, code == 10 + round) << "round " << round << " code " << code;
        }
        a.reset();
        auto c = std::make_unique<OdDbFieldTable>("AcDbC", std::vector<OdDbField>{});
        Levels M{c.get(), &b};
        // c may get the address a had, so M can hold the same pointers as L. p is compared here,
        // not read through.
        EXPECT_NE(oddbfld::planFor(M), p) << "round " << round;
    }
}

TEST(FieldDispatch, AHookThatNamesItsCodesTakesNoOther)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    int checked = 0;
    for (const Kind& k : kinds())
        for (const OdDbFieldTable* t : k.levels)
            for (const OdDbField& h : t->fields) {
                if (h.kind != OdFk::Hook || !h.hookIn || !h.inCodes) continue;
                for (int code = oddbfld::kFirstCode; code <= oddbfld::kLastCode; ++code) {
                    if (declares(h, code) || code == 0) continue;
                    // A new object and filer for each code keep one hook call from affecting the
                    // next.
                    OdDbObjectPtr o = k.make();
                    const std::string text = std::to_string(code) + "\n1\n  0\nEOF\n";
                    OdDxfTextFiler f(db.get());
                    f.setText(text);
                    ASSERT_EQ(f.nextItem(), code);
                    EXPECT_FALSE(h.hookIn(o.get(), &f, code)) << k.name << " takes group " << code;
                    ++checked;
                }
            }
    // Guards against an empty pass: if no hook named its codes, the loops would check nothing and
    // still succeed.
    EXPECT_GT(checked, 10000);
}

} // namespace
