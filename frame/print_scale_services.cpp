#include "frame/print_scale_services.h"

#include <memory>

#include "projectdata/print_scale_hooks.h"
#include "walls/model/wall_model.h"
#include "walls/strata/wall_strata.h"

namespace {

// One wall model and one load of the wall-type library serve every storey of an update.
class WallModelStrata : public WallStrataService {
public:
    void begin() override
    {
        m_model = std::make_unique<C_WALLMODELDEFMURI>();
        m_model->readDrawingSettings();
    }
    bool drawStoreyStrata(double level) override
    {
        if (!m_model) return false;
        m_model->floorLevel = level;
        WallModelLevel* lv = m_model->addFloorLevelModel(level);
        if (!lv) return false;
        int faces = 0;
        for (WallModelFace* f = lv->faces; f && faces < 2; f = f->next) ++faces;
        if (faces < 2) { // a storey without walls: nothing to draw, nothing said
            freeWallModelLevel(lv);
            return false;
        }
        lv->next = m_model->levels;
        m_model->levels = lv;
        m_model->pairFacesIntoWalls(level);
        return drawWallModelStrata(*m_model, *lv);
    }
    void end() override { m_model.reset(); }

private:
    std::unique_ptr<C_WALLMODELDEFMURI> m_model;
};

WallModelStrata g_strata;

} // namespace

void connectPrintScaleServices(bool connect)
{
    setWallStrataService(connect ? &g_strata : nullptr);
    // The rooms and the internal dimension symbols have no owner yet: their updates say so.
    setRoomsService(nullptr);
    setInternalDimensionInserter(nullptr);
}
