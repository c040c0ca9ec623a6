#include "tests/rooms/room_fixture.h"

using namespace roomtest;

namespace {

class HouseRooms : public RoomDrawing {};

TEST_F(HouseRooms, Explore)
{
    open(houseDrawing());
    setSetupShort(130, 1);
    for (const char* p : {"250,200", "250,600", "750,400", "1250,400", "2000,2000"})
        run({"VANOPROVA", "@set 155 270", "@ok", p, "", ""});
    std::cout << output() << std::endl;
    save(cadhost_test::scratchDir() + "/explore.dxf");
}

} // namespace
