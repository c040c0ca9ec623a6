// Hatch tests on a fresh host: rings from point tables, and a support folder of the test
// process's own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/vertexlist.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "common_host_fixture.h"

namespace hatchtest {

struct P3 {
    double x, y, z;
    int edge = 0;
    int index = 0;
};

// Rings from point tables: the first is the outline.
inline PolygonNode* rings(std::initializer_list<std::vector<P3>> rs)
{
    PolygonNode* head = nullptr;
    PolygonNode** tail = &head;
    for (const auto& r : rs) {
        VertexNode* v = nullptr;
        for (const P3& p : r) appendVertex(&v, p.x, p.y, p.z, p.edge, nullptr, p.index);
        *tail = newPolygonNode(v);
        tail = &(*tail)->next;
    }
    return head;
}
struct Rings {
    PolygonNode* p;
    explicit Rings(PolygonNode* r) : p(r) {}
    ~Rings() { freePolygonList(p); }
};

inline const std::vector<P3> kSquare{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
inline const std::vector<P3> kHole{{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}};

class HatchServiceTest : public CommonHostTest {
protected:
    void SetUp() override
    {
        CommonHostTest::SetUp();
        // A folder of this test process's own: tests running side by side write support files.
        dir_ = std::string(EDFX_TEST_SCRATCH) + "/hatch_service_" + std::to_string(getpid());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        gchSetSupportPath(dir_ + ";" + std::string(EDFX_SOURCE_DIR) + "/support");
    }
    void TearDown() override
    {
        gchSetSupportPath("");
        CommonHostTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // The entities of model space, in order, of one type.
    std::vector<OdDbObjectId> modelSpace(const std::string& type = "") const
    {
        std::vector<OdDbObjectId> out;
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db()->getModelSpaceId(), OdDb::kForRead);
        for (OdDbObjectId id : ms->entityIds()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            if (e.openStatus() == eOk && (type.empty() || type == e->isA()->dxfName())) out.push_back(id);
        }
        return out;
    }
    void clearModelSpace()
    {
        for (OdDbObjectId id : modelSpace()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
            e->erase();
        }
    }
    std::string dir_;
};

} // namespace hatchtest
