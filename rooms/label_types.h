// Room label types: the ".UA" file of a type (which object definitions draw its label and its
// room table) and the shared file UA_DEF.DLC (the fields its label dialog asks for), held in
// memory as CDefEti / CArrayDefEti / CArrayUnitaAmb; and the names of the older label format.
// Both files are 8-bit text found on the support path; in memory every text is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kLabelFieldsFile = "UA_DEF.DLC";
inline constexpr const char* kMsgFileNotFound = "Non trovo il File";

// Longest lines the two formats promise; longer ones are cut there when read.
inline constexpr std::size_t kLabelTypeLineChars = 79;
inline constexpr std::size_t kLabelFieldLineChars = 258;

enum class LabelFieldKind { Edit = 0, List = 1 }; // "T_EDIT", "T_LIST"

// One field of a label type.
struct CDefEti {
    std::string code = "$72"; // the field's code line as written ("$" + variable number)
    int variable = 72;        // the label definition's variable the field feeds
    LabelFieldKind kind = LabelFieldKind::Edit;
    std::string prompt;
    std::vector<std::string> choices;
    std::string value; // the current text
};

// One label type: its fields in file order, its name and the header line of its dialog.
struct CArrayDefEti {
    std::vector<CDefEti> fields;
    std::string name;
    std::string header;

    // The first field feeding that variable; null when the type has none.
    const CDefEti* findField(int variable) const;
    CDefEti* findField(int variable);
};

// Every label type of a UA_DEF.DLC, in file order. Names are compared without regard to case.
class CArrayUnitaAmb {
public:
    std::vector<CArrayDefEti> types;

    // The first type of that name; -1 when there is none.
    int findByName(std::string_view name) const;
    // Empties the array, then reads the file found on the support path: true when at least one
    // type was read.
    bool loadFromFile(std::string_view fileName);
    // The first type of that name removed; false when there is none.
    bool removeByName(std::string_view name);
    // Rewrites the file found on the support path with every type: 1, or 0 when it is not
    // found or cannot be written (then said on the command line and the file is left as it was).
    int saveToFile(std::string_view fileName) const;

    // The types of a file's lines (without their line ends) into the array, emptied first.
    void parse(const std::vector<std::string>& lines);
    // The file's lines, without line ends.
    std::vector<std::string> format() const;
};

// The four definitions a ".UA" file names (empty when it does not).
struct LabelTypeDefinitions {
    std::string label, tableHead, tableRow, tableTotal;
};
// Reads the lines of a ".UA" file: false when it has no "end" line (the label definition is
// then empty).
bool parseLabelTypeFile(const std::vector<std::string>& lines, LabelTypeDefinitions& out);

// The section of one label type in the lines of UA_DEF.DLC.
enum class LabelSectionResult { Read, Missing, Broken };
LabelSectionResult parseLabelFieldSection(const std::vector<std::string>& lines, std::string_view typeName,
                                          CArrayDefEti& out);

// The lines of an 8-bit support file found on the support path, each cut at `maxChars`
// characters; false when the file is not found or cannot be read (`path` gets where it was
// looked for or found).
bool readSupportFileLines(std::string_view fileName, std::size_t maxChars, std::vector<std::string>& lines,
                          std::string* path = nullptr);

// The current tag or label-type name for one of the older label format, compared without
// regard to case; any other text unchanged.
std::string mapOldLabelAttributeTag(std::string_view tag);
