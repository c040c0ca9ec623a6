// What opening schedules and generic data tables share: names of definitions taken from files
// and drawings checked before they reach the file search, the one-line extraction templates and
// their fields, definitions loaded once for the many rows of a table, a drawing section joined
// in from another definition, and selections of the drawing by application.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/entutil.h"
#include "db/resbuf.h"
#include "parobj/context.h"
#include "rooms/room_tables.h" // EntityName, writeGeneratedInsert

inline constexpr const char* kMsgFileNotFoundShort = "Non trovo il File";
inline constexpr const char* kMsgSyntax = "Errore di sintassi nella sezione";
inline constexpr const char* kMsgNoDefinition = "Non trovo il file di definizione dell'oggetto";
// Characters of a template's first line that are read, its line end included.
inline constexpr std::size_t kTemplateLineChars = 257;

// A file name without any folder part (no separator, drive or parent step), so that a name
// stored in a drawing or a support file is looked up only where the host searches.
bool isBareFileName(std::string_view name);

// The entity names of every entity that carries the application, in selection order.
std::vector<EntityName> entitiesWithApplication(const char* app);
bool drawingHasApplication(const char* app);

// The items of one application after its 1001 in a list read with its xdata; null when absent.
const resbuf* applicationItems(const resbuf* list, std::string_view app);
std::string itemText(const resbuf* r);

// The entity's handle as text (empty when it cannot be read).
std::string entityHandle(const ads_name entity);
// The INSERT's insertion point (group 10); false without one.
bool insertionPointOf(const resbuf* list, double point[3]);

// Floor levels of two storeys compared within the drawing's tolerance.
bool sameFloorLevel(double a, double b);

// The first line of a template found on the support path, decoded, with its line end ("\n")
// when it has one. False after "\n<name>: Non trovo il File" or "\n<name>: Errore nel file".
bool readExtractionTemplate(const char* name, std::string& line);

// A field's value as the templates write it: the truncated value for B and I, the text for S,
// the value with `decimals` decimals otherwise. Inside a quoted csv field a quote is doubled.
std::string formatTemplateValue(const ParObjVariable& variable, int decimals, bool quoted);
// Reads "%d.%d" at the start of `text`: both numbers, or false.
bool readVariableAndDecimals(std::string_view text, int& variable, int& decimals);
// True while an odd number of double quotes has been written since the line began.
bool insideQuotes(std::string_view line);

// A definition read from disk once and handed to each new context as a copy of its lines.
class DefinitionCache {
public:
    // 1 the context holds the definition, 0 not found, -1 an include failed or the name is no
    // bare name (the caller prints its message).
    int load(ParObjContext& context, const std::string& name);

private:
    std::map<std::string, std::unique_ptr<DefinitionFileLines>> files_; // by folded name; null: missing
};

// The drawing records between the first "DIS" and the "END" after it of an included definition
// moved into the row's definition, just after its own first "DIS" line; the included
// definition's variables go to the end of the row's list. 1 done; 0 after its message when the
// included definition is missing or its VAR section is wrong, or silently when either has no
// drawing section.
int joinIncludedDrawing(ParObjContext& row, const std::string& includeName, DefinitionCache& cache);

// Variables of a context read by number.
std::string variableText(const ParObjContext& c, int number);
double variableValue(const ParObjContext& c, int number);
