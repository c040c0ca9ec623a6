// Opening schedules: a table head placed by the object engine (EDFX6$_$ABINFISSI_TAB-) that
// lists the openings of one family on its storey, one generated row per opening
// (EDFX6$_$ABINFISSI_ETI-) and an optional total row (EDFX6$_$ABINFISSI_TOT-), drawn from the
// definitions that the layout file <schedule name>.OA names. Rows are found again by the handle
// of their head, so two schedules of one family on a storey keep their own rows.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "db/resbuf.h"
#include "parobj/context.h"
#include "projectdata/layer_defs.h"
#include "projectdata/services/opening_schedule_service.h"
#include "quantities/schedule_common.h"

inline constexpr const char* kAppScheduleRow = "EDFX6$_$ABINFISSI_ETI-";
inline constexpr const char* kAppScheduleTotal = "EDFX6$_$ABINFISSI_TOT-";
inline constexpr const char* kAppScheduleHead = "EDFX6$_$ABINFISSI_TAB-";
inline constexpr const char* kAppScheduledOpening = "EDFX6$_$ABINFISSI_OBJ-";
inline constexpr const char* kScheduleLayer = "2DDATIABC";

class CABACHI {
public:
    CABACHI();
    ~CABACHI();
    CABACHI(const CABACHI&) = delete;
    CABACHI& operator=(const CABACHI&) = delete;

    double floorLevel = 0.0;
    std::unique_ptr<ParObjContext> context;
    std::array<double, 3> sums{};
    int rowCount = 0;
    int tableNumber = 0;
    const resbuf* openingXdata = nullptr; // the opening's group after its 1001; the caller's
    double insertionPoint[3]{};
    std::array<std::string, 6> texts; // head variables 79 to 84; the first is the family
    std::array<double, 3> reals{};    // head variables 85 to 87
    std::string layer;
    std::string scheduleName;
    std::string headDefinition, rowDefinition, totalDefinition;
    std::string headHandle; // the head's handle once known: its rows and total carry it

    int readScheduleDefinitionFile();
    int pickScheduleTable(const char* prompt);
    // The head's data from its entity (as pickScheduleTable loads it): 1, or 0 after saying why.
    int loadScheduleTable(const ads_name head);
    int insertScheduleTableHead();
    void eraseScheduleRows();
    void setScheduleRowVariables(int mode);
    int insertScheduleRow();
    void insertScheduleTotal();
    // The layer of rows and total at the table's floor level, made when missing.
    bool prepareLayer();
    // The blocks of the rows and totals erased, purged once no INSERT names them.
    void purgeReplacedBlocks();

    const std::string& family() const { return texts[0]; }

private:
    AAR_LAYERC layers_;
    bool layersRead_ = false;
    DefinitionCache definitions_;
    std::vector<std::string> replacedBlocks_;
    const AAR_LAYERC& layerDefinitions();
    std::unique_ptr<ParObjContext> rowContext(const std::string& definition);
};

// The openings of a storey with their group read once: item 3 as stored (the family) and the
// three summed items.
struct ScheduledOpening {
    EntityName entity;
    std::string family;
    double summed[3]{};
};
std::vector<ScheduledOpening> openingsOnFloor(double floorLevel);

// For the print-scale update of the settings.
class OpeningScheduleServiceImpl : public OpeningScheduleService {
public:
    bool readScheduleDefinitionFile(OpeningScheduleContext& ctx) override;
    void setScheduleRowVariables(OpeningScheduleContext& ctx) override;
    void eraseScheduleRows(OpeningScheduleContext& ctx) override;
    void insertScheduleRow(OpeningScheduleContext& ctx, const ads_name opening) override;
    bool readOpeningScheduleXdata(const ads_name opening, int& number, std::string& kind) override;
    void finishSchedule(OpeningScheduleContext& ctx) override;

private:
    std::unique_ptr<CABACHI> schedule_;
};
