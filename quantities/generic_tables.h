// Generic data tables: objects of any kind that their definition tags for a named table
// (EDFX6$_$ABGENERICI_OBJ-) listed by a head drawn from a table model, one generated row per
// object (a list table) or per group of objects whose common fields agree (a summary table,
// the model having a CAMPICOMUNI section), and an optional total row. Tables are not tied to a
// storey: they lie on "LABACHI" and every tagged object of the drawing takes part.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parobj/context.h"
#include "projectdata/layer_defs.h"
#include "quantities/schedule_common.h"

inline constexpr const char* kAppGenericHead = "EDFX6$_$ABGENERICI_TAB-";
inline constexpr const char* kAppSummaryHead = "EDFX6$_$ABGENERIEP_TAB-";
inline constexpr const char* kAppGenericRow = "EDFX6$_$ABGENERICI_ETI-";
inline constexpr const char* kAppGenericTotal = "EDFX6$_$ABGENERICI_TOT-";
inline constexpr const char* kAppGenericObject = "EDFX6$_$ABGENERICI_OBJ-";
inline constexpr const char* kGenericTableLayer = "LABACHI";

// One row: the objects merged into it, its fixed position (0 = free) and its variables.
struct GenericTableRecord {
    int count = 1;
    int position = 0;
    int rowNumber = 0;
    ParObjVariableList variables;
};

class CABACHIGENERICI {
public:
    CABACHIGENERICI() = default;
    ~CABACHIGENERICI();
    CABACHIGENERICI(const CABACHIGENERICI&) = delete;
    CABACHIGENERICI& operator=(const CABACHIGENERICI&) = delete;

    std::unique_ptr<ParObjContext> context;
    std::vector<GenericTableRecord> records;
    const GenericTableRecord* current = nullptr;
    ParObjVariableList sums;
    std::vector<int> commonFields;
    std::string headTexts[5];
    double headReals[5]{};
    int rowCount = 0;
    int primarySort = 0, secondarySort = 0;
    bool primaryAscending = true, secondaryAscending = true;
    double insertionPoint[3]{};
    EntityName oldHead{0, 0};
    std::string tableName;
    std::string layer = kGenericTableLayer;
    std::string modelName;
    std::string rowDefinition, totalDefinition;

    bool summary() const { return !commonFields.empty(); }

    int pickGenericTable();
    int insertGenericTableHead(bool recompute);
    int readCommonFields(ParObjContext& c);
    int collectGenericRecords(const std::string& name);
    void setRecordVariables();
    void eraseGenericRows();
    int insertGenericRow();
    void insertGenericTotal();
    // The sort variables from the model's $11103 and $11104.
    void readSortVariables(const ParObjContext& c);
    void purgeReplacedBlocks();

private:
    AAR_LAYERC layers_;
    bool layersRead_ = false;
    DefinitionCache definitions_;
    std::vector<std::string> replacedBlocks_;
    const AAR_LAYERC& layerDefinitions();
    std::unique_ptr<ParObjContext> blockContext(const std::string& definition);
};

// The order of the rows: merged when common fields are given, sorted on the primary and
// secondary variables (0: none; a stable order, ties keeping the earlier record), fixed
// positions placed, rows numbered. The number of the last row. Records come in list order.
int arrangeGenericRecords(std::vector<GenericTableRecord>& records, const std::vector<int>& commonFields,
                          int primary, bool primaryAscending, int secondary, bool secondaryAscending);

// The head of that kind and name (highlighted when found).
bool genericTableExists(const std::string& name, bool summary);
