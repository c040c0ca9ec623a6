// A saved drawing made over again with a layout current that holds floating viewport 2 (the
// model seen around 250,100), for the tests of what storeys do in a layout.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"

namespace pdtest {

inline ::testing::AssertionResult writeWithLayoutViewport(const std::string& model, const std::string& layout)
{
    OdDbDatabasePtr db;
    OdDxfError err;
    if (odDxfReadFile(model, db, &err) != eOk) return ::testing::AssertionFailure() << err.message;
    OdSmartPtr<OdDbViewport> vp = OdDbViewport::createObject();
    vp->setNumber(2);
    vp->setCenterPoint(OdGePoint3d(148, 105, 0));
    vp->setViewCenter(OdGePoint2d(250, 100));
    vp->setViewHeight(400);
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForWrite);
        if (!ps.object()) return ::testing::AssertionFailure() << "no paper space";
        ps->appendOdDbEntity(vp.get());
    }
    vp->close();
    db->setHeaderInt("TILEMODE", 0);
    if (odDxfWriteFile(db.get(), layout, &err) != eOk) return ::testing::AssertionFailure() << err.message;
    return ::testing::AssertionSuccess();
}

} // namespace pdtest
