/*
 * Exercises a class registry and the casts that rest on it: classes are registered under a name,
 * found again by name or DXF name, asked for their ancestors and deleted. One test follows a
 * registration through a refused duplicate to its removal, the next checks casts and smart pointer
 * conversions between a line, its bases and a circle. The last attaches an extension object to a
 * base class and finds it through an instance of a derived one. The classes that the tests
 * register are deleted before the test ends, because the names live in a registry that outlasts a
 * single test.
 */
#include <gtest/gtest.h>

#include "db/OdDbEntities.h"
#include "rx/OdRxObject.h"

namespace {

OdRxObjectPtr makeLine() { return OdRxObjectPtr(new OdDbLine()); }

TEST(Rx, RegisterTwiceRaises313AndRegistersNothing)
{
    OdRxClass* c = newOdRxClass("TEST_RX_A", OdDbEntity::desc(), &makeLine, 1, 0, 0, "TEST_RX_A", "EDFX7");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(odrxClassByName("TEST_RX_A"), c);
    // The lookup by DXF name ignores case: the name was registered in capitals.
    EXPECT_EQ(odrxClassByDxfName("test_rx_a"), c);
    EXPECT_EQ(c->appName(), "EDFX7");
    EXPECT_EQ(c->dwgVersion(), 1);
    size_t before = odrxAllClasses().size();
    try {
        // Parent, version and DXF name all differ from the first call, so a half-done registration
        // would show as OTHER_DXF or as a larger class count.
        newOdRxClass("TEST_RX_A", OdDbObject::desc(), nullptr, 2, 0, 0, "OTHER_DXF", "X");
        FAIL() << "no error";
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), 313);
    }
    EXPECT_EQ(odrxAllClasses().size(), before);
    EXPECT_EQ(odrxClassByDxfName("OTHER_DXF"), nullptr);
    EXPECT_TRUE(c->isDerivedFrom(OdDbEntity::desc()));
    EXPECT_TRUE(c->isDerivedFrom(OdRxObject::desc()));
    EXPECT_FALSE(c->isDerivedFrom(OdDbLine::desc()));
    deleteOdRxClass(c);
    EXPECT_EQ(odrxClassByName("TEST_RX_A"), nullptr);
    // After deletion the name can be registered again.
    OdRxClass* again = newOdRxClass("TEST_RX_A", OdDbObject::desc());
    EXPECT_NE(again, nullptr);
    deleteOdRxClass(again);
    deleteOdRxClass(nullptr);
}

TEST(Rx, PlatformClassesAndCasts)
{
    EXPECT_NE(odrxClassByName("OdDbLine"), nullptr);
    EXPECT_EQ(odrxClassByDxfName("LWPOLYLINE"), OdDbPolyline::desc());
    OdDbLinePtr l = OdDbLine::createObject();
    EXPECT_TRUE(l->isKindOf(OdDbEntity::desc()));
    EXPECT_TRUE(l->isKindOf(OdDbCurve::desc()));
    EXPECT_FALSE(l->isKindOf(OdDbCircle::desc()));
    EXPECT_EQ(l->isA(), OdDbLine::desc());
    EXPECT_EQ(l->isA()->dxfName(), "LINE");
    EXPECT_TRUE(OdDbCircle::cast(l.get()).isNull());
    EXPECT_FALSE(OdDbEntity::cast(l.get()).isNull());
    OdDbEntityPtr asEntity = l;
    // Both smart pointers share one object, which makes two references.
    EXPECT_EQ(asEntity->numRefs(), 2);
    // A conversion between unrelated kinds throws as the library does.
    OdRxObjectPtr any = l;
    EXPECT_THROW({ OdDbCirclePtr c(any); }, OdError);
    try {
        OdDbCirclePtr c(any);
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
    OdDbLinePtr back(any);
    EXPECT_EQ(back.get(), l.get());
    OdDbLinePtr assigned;
    assigned = any;
    EXPECT_EQ(assigned.get(), l.get());
    OdDbCirclePtr wrong;
    EXPECT_THROW(wrong = any, OdError);
    // The failed assignment leaves the target null.
    EXPECT_TRUE(wrong.isNull());
    // The created object comes from the class's pseudo-constructor.
    OdRxObjectPtr made = OdDbCircle::desc()->create();
    EXPECT_FALSE(OdDbCircle::cast(made.get()).isNull());
}

TEST(Rx, ProtocolExtensionThroughQueryX)
{
    struct Ext : OdRxObject {};
    OdRxClass* proto = newOdRxClass("TEST_RX_PROTO", OdRxObject::desc());
    OdRxObjectPtr ext(new Ext());
    OdDbEntity::desc()->addX(proto, ext.get());
    OdDbLinePtr l = OdDbLine::createObject();
    // Attaching takes over the reference that queryX hands out instead of adding another.
    OdRxObjectPtr got(l->queryX(proto), kOdRxObjAttach);
    EXPECT_EQ(got.get(), ext.get());
    // The extension is keyed by the protocol class, so it goes first, while that class still
    // exists.
    OdDbEntity::desc()->delX(proto);
    EXPECT_EQ(l->queryX(proto), nullptr);
    deleteOdRxClass(proto);
}

} // namespace
