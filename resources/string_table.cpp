/*
 * Keeps the module's texts in one constant table, which can be searched by identifier or handed
 * out whole with its length.
 */
#include "resources/string_table.h"

#include <iterator>

namespace {

// In identifier order.
constexpr EdfxStringEntry kStrings[] = {
    {kIdsInvalidLayerName, "Nome del layer non valido"},
    {kIdsInvalidValue, "Valore non valido"},
    {kIdsCannotDefine, "\nNon è possibile definire %s"},
    {kIdsReplaceNewObject, "Nuovo oggetto ( %s )"},
    {kIdsReplaceOldObject, "Vecchio oggetto ( %s )"},
};

} // namespace

const char* edfxResourceString(unsigned id)
{
    for (const EdfxStringEntry& s : kStrings)
        if (s.id == id) return s.text;
    // An unknown identifier gives an empty text and not null, so the result can be printed without
    // a check.
    return "";
}

const EdfxStringEntry* edfxStringTable(std::size_t& count)
{
    count = std::size(kStrings);
    return kStrings;
}
