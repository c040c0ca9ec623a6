// A storey drawing for dimension chains: the tolerance and the drawing unit of centimetres,
// and vertex lists of points.
#pragma once

#include <array>
#include <vector>

#include "common/dimchain.h"
#include "common/geom.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/storey_fixture.h"

class DimensionChain : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupSFTMTCM, 1.0);
    }
    static VertexNode* points(const std::vector<std::array<double, 3>>& pts)
    {
        VertexNode* head = nullptr;
        for (const auto& p : pts) appendVertex(&head, p, 0, nullptr, 0);
        return head;
    }
    static std::vector<std::array<double, 4>> dump(const VertexNode* l)
    {
        std::vector<std::array<double, 4>> out;
        for (; l; l = l->next) out.push_back({l->x, l->y, l->z, double(dimensionPointNumber(l))});
        return out;
    }
};
