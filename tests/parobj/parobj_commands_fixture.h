// Parametric objects written into the drawing as an insertion writes them (the definition's
// block, the INSERT with its xdata), for the tests of the commands, the regeneration and the
// modify driver.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "dis_fixture.h"
#include "parobj/expr.h"
#include "parobj/parobj_insert.h"
#include "parobj/varsection.h"

class ParObjPlacedTest : public DisTest {
protected:
    struct Placement {
        double x = 0, y = 0, rotation = 0;
        bool mirrored = false;
        double flagBits = 0; // 2: $5001, 4: 3-D only
    };
    // The object of the definition file `name` (written first when `text` is given); its name
    // in `e`. `prepare` sets further variables before the drawing section runs.
    void placeObject(const std::string& name, const std::string& text, const Placement& p, ads_name e,
                     const std::function<void(ParObjContext&)>& prepare = {})
    {
        if (!text.empty()) writeFile(name + ".txt", text);
        auto c = load(name);
        fillSystemVariables(*c);
        ASSERT_EQ(readVarSection(true, *c), 0) << output();
        deriveObjectClass(*c);
        c->only3D = p.flagBits >= 4;
        setVariable(5001, kVarReserved, 0, 'R', "", std::fmod(p.flagBits, 4) >= 2, "", 0, 0, c->variables);
        setVariable(16, kVarReserved, 0, 'R', "", 0, "", 0, 0, c->variables);
        if (prepare) prepare(*c);
        ASSERT_TRUE(evaluateCalculatedVariables(c->variables, 1.0)) << output();
        if (p.mirrored) {
            c->scale[0] = -1;
            c->mirrored = 1;
        }
        ASSERT_EQ(findDefinitionSection("DIS", *c->definitionFile, true), 1);
        interpretDisSection(*c, layers, nullptr);
        ASSERT_FALSE(c->blockName.empty()) << output();
        c->insertLayer = "0";
        c->insertionPoint[0] = p.x;
        c->insertionPoint[1] = p.y;
        c->rotation = p.rotation;
        ASSERT_EQ(writeParObjInsert(*c), 1) << output();
        ASSERT_EQ(gcdbEntLast(e), RTNORM);
    }
};
