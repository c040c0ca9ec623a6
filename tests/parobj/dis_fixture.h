// A drawing section interpreted into the document's drawing, and readers of the block it made.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "db/OdDb.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "parobj/dis_interp.h"
#include "parobj_fixture.h"
#include "projectdata/setup_access.h"

// One entity of the block as its entity list gives it.
struct DisEntity {
    std::string type, layer;
    std::vector<std::pair<int, std::vector<double>>> numbers; // code -> value(s)
    std::vector<std::pair<int, std::string>> texts;
    // Gives the first entry with this code, or null. The pointer leads into numbers and is good
    // only while the entity lives unchanged.
    const std::vector<double>* find(int code) const
    {
        for (const auto& [c, v] : numbers)
            if (c == code) return &v;
        return nullptr;
    }
    // The NaN fallback equals nothing, not even itself, so an equality check on a missing code
    // fails instead of passing by chance.
    double real(int code, double fallback = NAN) const
    {
        const auto* v = find(code);
        return v ? (*v)[0] : fallback;
    }
    // Component k of a value, for example 1 for the y of a point. A missing code or a k beyond the
    // stored values gives NaN.
    double at(int code, int k) const
    {
        const auto* v = find(code);
        return v && v->size() > static_cast<std::size_t>(k) ? (*v)[k] : NAN;
    }
    // A missing code and a stored empty text both come back as an empty string.
    std::string text(int code) const
    {
        for (const auto& [c, t] : texts)
            if (c == code) return t;
        return {};
    }
};

// Collects what the export target is handed.
struct RecordingTarget : DisExportTarget {
    std::vector<std::string> calls;
    // Values nearer to zero than 1e-9 print as 0, which keeps rounding noise and "-0" out of the
    // expected texts. %g leaves six significant digits, so 1.5707963 reads 1.5708.
    static std::string num(double v)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
        return b;
    }
    static std::string pt(const double* p) { return num(p[0]) + "," + num(p[1]) + "," + num(p[2]); }
    void addLine(const std::string& l, const ParObjContext&, const double* a, const double* b) override
    {
        calls.push_back("LINE " + l + " " + pt(a) + " " + pt(b));
    }
    void addArc(const std::string& l, const ParObjContext&, const double* c, double r, double s, double e) override
    {
        calls.push_back("ARC " + l + " " + pt(c) + " " + num(r) + " " + num(s) + " " + num(e));
    }
    void addCircle(const std::string& l, const ParObjContext&, const double* c, double r) override
    {
        calls.push_back("CIRCLE " + l + " " + pt(c) + " " + num(r));
    }
    // Records the number of vertices but not their positions.
    void addPolyline(const std::string& l, const ParObjContext&, const std::vector<PolylineVertex>& v) override
    {
        calls.push_back("PLINE " + l + " " + std::to_string(v.size()));
    }
    void addText(const std::string& l, const ParObjContext&, const Text& t) override
    {
        calls.push_back("TEXT " + l + " " + t.text + " " + pt(t.point) + " " + num(t.rotation));
    }
};

class DisTest : public ParObjTest {
protected:
    void SetUp() override
    {
        ParObjTest::SetUp();
        setSetupShort(261, 0); // no fixed-point marker unless a test asks for it
    }

    // Interprets "DIS\n" + section; `prepare` sets variables and switches first.
    int interpret(const std::string& section, const std::function<void(ParObjContext&)>& prepare = {},
                  DisExportTarget* target = nullptr)
    {
        writeFile("oggetto.txt", "VAR\nEND_VAR\nDIS\n" + section);
        ctx = load("oggetto");
        // Runs after loading, so its variables and switches are in the context by the time the
        // section is interpreted.
        if (prepare) prepare(*ctx);
        // The section must be found first: interpretDisSection is given no position and reads on
        // from where the definition file stands.
        EXPECT_EQ(findDefinitionSection("DIS", *ctx->definitionFile, true), 1);
        return interpretDisSection(*ctx, layers, target);
    }
    // A non-empty text forces type 'S' whatever type is passed. Needs a context, so interpret()
    // has to come first.
    void var(int n, double v, const std::string& text = "", char type = 'R')
    {
        setVariable(n, kVarUser, 1, text.empty() ? type : 'S', "", v, text, 0, 0, ctx->variables);
    }

    static OdDbDatabase* database() { return gcdbHostApplicationServices()->workingDatabase(); }
    bool blockExists(const std::string& name) const { return !database()->getBlockId(name).isNull(); }
    // Counts all records of the block table, not just those of the tests, so callers compare the
    // count before and after a run.
    int blockCount() const
    {
        OdDbObjectPointer<OdDbBlockTable> bt(database()->getBlockTableId(), OdDb::kForRead);
        return static_cast<int>(bt->numRecords());
    }

    // The entities of the block just made, in order.
    std::vector<DisEntity> entities() const
    {
        // No context, no block name or a block that cannot be opened gives an empty list.
        std::vector<DisEntity> out;
        if (!ctx || ctx->blockName.empty()) return out;
        OdDbObjectIdArray ids;
        {
            // The inner scope closes the block record before the entities are read one by one.
            OdDbObjectPointer<OdDbBlockTableRecord> b(database()->getBlockId(ctx->blockName), OdDb::kForRead);
            if (!b.object()) return out;
            ids = b->entityIds();
        }
        for (const OdDbObjectId& id : ids) {
            ads_name n;
            gcdbGetAdsName(n, id);
            // The list owns the entity data and frees it at the end of the round, so texts are
            // copied into the DisEntity.
            OdRbList list(gcdbEntGet(n));
            DisEntity e;
            for (const resbuf* r = list.get(); r; r = r->rbnext) {
                const int c = r->restype;
                if (c == 0) e.type = r->resval.rstring;
                if (c == 8) e.layer = r->resval.rstring;
                // resval is a union: the kind of the group code decides which member may be read.
                // Integers are widened to double, so real() serves them too.
                switch (odGroupValueKind(c)) {
                case kGvPoint:
                    e.numbers.push_back({c, {r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]}});
                    break;
                case kGvReal:
                    e.numbers.push_back({c, {r->resval.rreal}});
                    break;
                case kGvShort:
                    e.numbers.push_back({c, {static_cast<double>(r->resval.rint)}});
                    break;
                case kGvLong:
                    e.numbers.push_back({c, {static_cast<double>(r->resval.rlong)}});
                    break;
                case kGvString:
                    if (r->resval.rstring) e.texts.push_back({c, r->resval.rstring});
                    break;
                default:
                    break;
                }
            }
            out.push_back(std::move(e));
        }
        return out;
    }
    // Reads the whole block again on each call and returns copies in drawing order.
    std::vector<DisEntity> ofType(const std::string& type) const
    {
        std::vector<DisEntity> r;
        for (auto& e : entities())
            if (e.type == type) r.push_back(e);
        return r;
    }

    // Stays after interpret() so that tests can look at the block name, variables and lists; the
    // next interpret() replaces it.
    std::unique_ptr<ParObjContext> ctx;
    AAR_LAYERC layers;
};
