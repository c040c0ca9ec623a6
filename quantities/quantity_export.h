// The bill of quantities handed to estimating programs as 8-bit text files in their import
// formats. The writers append one item's lines to a buffer of file bytes (Windows-1252, one byte
// a character, every line ended by CR LF); the export checks every item first and writes the
// file whole or not at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quantities/quantity_items.h"

enum class ExportFormat { TXT, FMT, ECplus, CasapWin, Concant, PWE, Quorvo, IlMetro };

// The longest pending comment each format carries (cut beyond, with a message).
inline constexpr std::size_t kPweCommentLimit = 129;
inline constexpr std::size_t kIlMetroCommentLimit = 259;
// The longest format name and filter the extraction dialog takes.
inline constexpr std::size_t kExportTextLimit = 259;

inline constexpr const char* kMsgNoItemsToExtract = "Non ci sono voci da estrarre";
inline constexpr const char* kMsgFormatNotSupported = "\nIl formato non è supportato";

// The format of a name (without regard to case), none for an unknown name.
std::optional<ExportFormat> findExportFormat(std::string_view name);
const char* exportExtension(ExportFormat format);

// Why the item cannot be written in the format (a character the format cannot carry in one of
// its texts), empty when it can.
std::string exportRefusal(const AA_VOCECOMPUTO& item, ExportFormat format);

// What the writers met that the file could not hold as typed: comments cut to the format's
// limit, characters without a byte in the code page written as "?".
struct ExportNotes {
    int cutComments = 0;
    int replacedTexts = 0;
};

void writeItemTXT(const AA_VOCECOMPUTO& item, double quantity, std::string& out, ExportNotes& notes);
void writeItemFMT(const AA_VOCECOMPUTO& item, const std::string& quantity, std::string& out, ExportNotes& notes);
void writeItemECplus(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes);
void writeItemCasapWin(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes);
void writeItemConcant(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes);
void writePWEHeader(std::string& out);
void writeItemPWE(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes);
void writeItemQuorvo(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes);
void writeItemIlMetro(const AA_VOCECOMPUTO& item, std::string& out, ExportNotes& notes);

// The file bytes of the live items passing the filters; false (with `refusal` set) when an item
// cannot be written in the format. `count` is the number of items passed to the writer.
bool buildExportFile(CDDCOMP& q, ExportFormat format, const std::string& quorvoHeader, std::string& bytes,
                     int& count, ExportNotes& notes, std::string& refusal);

// The whole export of `q.exportFormat`: the file asked, written whole, the count reported.
void exportComputo(CDDCOMP& q);
