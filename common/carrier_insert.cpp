/*
 * Defines an empty anonymous block, asks the host which name it got, and inserts that block with
 * the caller's xdata attached.
 */
#include "common/carrier_insert.h"

#include <string>

#include "common/entutil.h"
#include "host/gced.h"

int makeXdataCarrierInsert(resbuf* xdata, ads_name made)
{
    // Owning the list from the start frees it on each early return.
    OdRbList values(xdata);
    const double origin[3] = {0, 0, 0};
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 70, 1, 8, "0", 10, origin, RTNONE));
    int status = gcdbEntMake(block.get());
    if (status != RTNORM) return status;
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
    status = gcdbEntMake(end.get());
    if (status != RTNORM && status != RTKWORD) {
        gcdbEntMake(nullptr); // the half-made block is abandoned
        return status;
    }
    // The host answers the anonymous block's name as its last input.
    std::string name;
    gcedGetInput(name);
    if (name.empty()) return RTERROR;
    // The -3 marker comes last because the xdata items must follow it directly; release then hands
    // them to the INSERT's list.
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, name.c_str(), 8, "0", 10, origin, 50, 0.0, -3, RTNONE));
    insert.append(values.release());
    ads_name ent{0, 0};
    status = gcdbEntMakeX(insert.get(), ent);
    if (status != RTNORM) {
        purgeUnreferencedAnonymousBlocks({name});
        return status;
    }
    if (made) {
        made[0] = ent[0];
        made[1] = ent[1];
    }
    return status;
}
