// The module's string table: texts by resource identifier.
#pragma once

#include <cstddef>

// "Valore non valido": a numeric box refused its text.
// "Nome del layer non valido": a layer name that the host refuses as a symbol name.
inline constexpr unsigned kIdsInvalidLayerName = 1012;
inline constexpr unsigned kIdsInvalidValue = 1015;
// "\nNon è possibile definire %s": a LISP function could not be defined.
inline constexpr unsigned kIdsCannotDefine = 1040;
// "Nuovo oggetto ( %s )" and "Vecchio oggetto ( %s )": the labels of the replace dialog.
inline constexpr unsigned kIdsReplaceNewObject = 1061;
inline constexpr unsigned kIdsReplaceOldObject = 1062;

// The text of a string of the table, or "" for an identifier it does not hold.
const char* edfxResourceString(unsigned id);

// The whole table in identifier order, for the dialog framework's string table.
struct EdfxStringEntry {
    unsigned id;
    const char* text;
};
const EdfxStringEntry* edfxStringTable(std::size_t& count);
