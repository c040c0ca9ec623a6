// A drawing bound to the current document with the settings classes registered, a queue for
// the command line, and readers of the entities the wall code made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"

// One entity list flattened into plain values. A group the entity lacks leaves its default, so a
// LINE keeps radius and angles at 0.
struct EntityData {
    std::string type, layer, wallType;
    double p10[3]{}, p11[3]{};
    double radius = 0, startAngle = 0, endAngle = 0;
    int color = 256; // absent from the list: BYLAYER
    double thickness = 0;
    bool erased = false;
};

class WallsDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is reset before the session is made, so each test starts from a fresh document
        // and the session belongs to that state.
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        // The host's own drawing of the document: entity lists and settings see the same one.
        db = gchDocumentDatabase(gcDocManager->curDocument());
        ASSERT_TRUE(db);
    }
    void TearDown() override { session.reset(); }

    static EntityData read(const ads_name e)
    {
        EntityData d;
        resbuf apps{nullptr, RTSTR, {}};
        // The name "*" asks for the extended data of every application; the loop below picks out
        // the one that holds the wall type.
        apps.resval.rstring = const_cast<char*>("*");
        resbuf* list = gcdbEntGetX(e, &apps);
        // No list is taken to mean an erased entity, and all() leaves such entries out.
        if (!list) {
            d.erased = true;
            return d;
        }
        bool inTypeApp = false;
        for (resbuf* p = list; p; p = p->rbnext) {
            switch (p->restype) {
            case 0:
                d.type = p->resval.rstring;
                break;
            case 8:
                d.layer = p->resval.rstring;
                break;
            case 10:
                std::copy(p->resval.rpoint, p->resval.rpoint + 3, d.p10);
                break;
            case 11:
                std::copy(p->resval.rpoint, p->resval.rpoint + 3, d.p11);
                break;
            case 40:
                d.radius = p->resval.rreal;
                break;
            case 50:
                d.startAngle = p->resval.rreal;
                break;
            case 51:
                d.endAngle = p->resval.rreal;
                break;
            case 62:
                d.color = p->resval.rint;
                break;
            case 39:
                d.thickness = p->resval.rreal;
                break;
            // Strings of other applications share code 1000, so each 1001 decides again whether
            // the strings that follow count.
            case 1001:
                inTypeApp = std::string(p->resval.rstring) == "EDFX5$_$DATITIPOMURO-";
                break;
            case 1000:
                // A later string of the same application replaces an earlier one: "Nuovo" followed
                // by "altro" reads as "altro".
                if (inTypeApp) d.wallType = p->resval.rstring;
                break;
            default:
                break;
            }
        }
        // The list belongs to the caller and is released here. Texts and points were copied out
        // before, so the result does not depend on it.
        odutRelRb(list);
        return d;
    }
    // Every live entity of model space, in drawing order.
    static std::vector<EntityData> all()
    {
        std::vector<EntityData> v;
        ads_name e{0, 0}, n;
        bool first = true;
        // A null name asks for the first entity and a given one for its successor, so e must hold
        // the entity just visited before the next turn.
        while (gcdbEntNext(first ? nullptr : e, n) == RTNORM) {
            first = false;
            e[0] = n[0];
            e[1] = n[1];
            EntityData d = read(e);
            if (!d.erased) v.push_back(d);
        }
        return v;
    }
    // Filters the result of all(), so erased entities are left out and drawing order is kept.
    static std::vector<EntityData> ofType(const std::string& type)
    {
        std::vector<EntityData> v;
        for (auto& d : all())
            if (d.type == type) v.push_back(d);
        return v;
    }

    std::unique_ptr<gch::ScriptedSession> session;
    // Not owned: the document keeps the database, and SetUp fetches it again for each test.
    OdDbDatabase* db = nullptr;
};

// Compares x and y within 1e-9 and ignores z. The do-while makes the two checks one statement, so
// the macro can follow an if without braces; p is evaluated twice.
#define EXPECT_PT(p, x, y)                                                                                             \
    do {                                                                                                               \
        EXPECT_NEAR((p)[0], (x), 1e-9);                                                                                \
        EXPECT_NEAR((p)[1], (y), 1e-9);                                                                                \
    } while (0)
