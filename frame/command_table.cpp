/*
 * Builds the application's command table at compile time and answers lookups on it at run time.
 * One macro list is expanded three times, in an order that matters: first into handler
 * declarations, then into constants holding the global names, and last into the rows of kCommands,
 * which point at the other two. The static assertions then hold the row count and the spread of
 * flags to fixed numbers, so an edit to the list that changes either does not compile until they
 * are updated. At run time nothing is registered or modified: the public functions hand out a view
 * of the table, derive a global name from a local one, or search the rows by either name.
 */
#include "frame/command_table.h"

#include <cstddef>
#include <iterator>

// Every command once: local name, flags, owning subsystem. The global name follows from the
// local one; the handler is cmd + local name, defined by the owning subsystem (or, until it
// lands, in unavailable_commands.cpp).
#define EDFX_COMMANDS(C)                                                                                               \
    /* 1 Module frame and common library */                                                                            \
    C(EDFHELP, 0, Frame)                                                                                               \
    /* 2 Project data */                                                                                               \
    C(EDFPREF, 0, ProjectData)                                                                                         \
    C(OPZAPER, 0, ProjectData)                                                                                         \
    C(FSCALA, 0, ProjectData)                                                                                          \
    C(EDFAUDIT, 0, ProjectData)                                                                                        \
    C(SEZIONI, 0, ProjectData)                                                                                         \
    C(PRT, 0, ProjectData)                                                                                             \
    C(PRTOFF, 0, ProjectData)                                                                                          \
    C(PROSP, 0, ProjectData)                                                                                           \
    C(QZ, 0, ProjectData)                                                                                              \
    C(CZ, 0, ProjectData)                                                                                              \
    C(VXD, 1, ProjectData)                                                                                             \
    C(TRASLAP, 0, ProjectData)                                                                                         \
    C(PREFPIANI, 0, ProjectData)                                                                                       \
    C(PCORRENTE, 0, ProjectData)                                                                                       \
    C(DISPIANO, 0, ProjectData)                                                                                        \
    C(SELPIANO, 0, ProjectData)                                                                                        \
    C(VSOLAI, 1, ProjectData)                                                                                          \
    C(VTETTI, 1, ProjectData)                                                                                          \
    C(EDFXSETVAR, 1, ProjectData)                                                                                      \
    C(PSUPIANO, 6, ProjectData)                                                                                        \
    /* 3 Walls */                                                                                                      \
    C(TLFUN, 0, Walls)                                                                                                 \
    C(LTETTI, 0, Walls)                                                                                                \
    C(MURO, 0, Walls)                                                                                                  \
    C(MUROD, 0, Walls)                                                                                                 \
    C(LMURO, 0, Walls)                                                                                                 \
    C(DEFMURI, 0, Walls)                                                                                               \
    C(ATTMURI, 0, Walls)                                                                                               \
    C(DEFMXT, 0, Walls)                                                                                                \
    C(DMURI, 0, Walls)                                                                                                 \
    C(CMURO, 0, Walls)                                                                                                 \
    C(EMURO, 2, Walls)                                                                                                 \
    C(ANGOLO, 0, Walls)                                                                                                \
    C(T, 0, Walls)                                                                                                     \
    C(CROCE, 0, Walls)                                                                                                 \
    C(INTERROMPI, 0, Walls)                                                                                            \
    C(CTESTA, 0, Walls)                                                                                                \
    C(MRET, 0, Walls)                                                                                                  \
    C(DDMURO, 4, Walls)                                                                                                \
    C(MFORO, 0, Walls)                                                                                                 \
    C(LFUN, 0, Walls)                                                                                                  \
    C(XLM3D, 0, Walls)                                                                                                 \
    C(DDFMURO, 4, Walls)                                                                                               \
    C(SSOVRA, 2, Walls)                                                                                                \
    C(PREFSSOVRA, 2, Walls)                                                                                            \
    C(VSSOVRA, 1, Walls)                                                                                               \
    C(MLMURI, 1, Walls)                                                                                                \
    C(ASSEGNAIDM, 0, Walls)                                                                                            \
    C(RIMUOVIIDM, 0, Walls)                                                                                            \
    C(LNMURO, 6, Walls)                                                                                                \
    C(ANTEMURI, 0, Walls)                                                                                              \
    C(DEMOMURO, 0, Walls)                                                                                              \
    C(RIPRIAPER, 0, Walls)                                                                                             \
    /* 4 Parametric objects and libraries */                                                                           \
    C(CMD_EDF_S, 0, ParametricObjects)                                                                                 \
    C(OGGETTO, 0, ParametricObjects)                                                                                   \
    C(MODIFICA, 4, ParametricObjects)                                                                                  \
    C(LIBRERIA, 0, ParametricObjects)                                                                                  \
    C(GRUPPIG, 0, ParametricObjects)                                                                                   \
    C(OGGETTOF, 0, ParametricObjects)                                                                                  \
    C(TIPOF, 0, ParametricObjects)                                                                                     \
    C(SOSTF, 0, ParametricObjects)                                                                                     \
    C(COPIAOGG, 4, ParametricObjects)                                                                                  \
    C(SQUOTA, 0, ParametricObjects)                                                                                    \
    C(DETLUCE, 0, ParametricObjects)                                                                                   \
    C(SCALE2D, 0, ParametricObjects)                                                                                   \
    C(APROP, 0, ParametricObjects)                                                                                     \
    C(PFISSION, 1, ParametricObjects)                                                                                  \
    C(PFISSIOFF, 1, ParametricObjects)                                                                                 \
    C(RINETI, 0, ParametricObjects)                                                                                    \
    C(CATBLOCCHI, 0, ParametricObjects)                                                                                \
    C(ETINF, 0, ParametricObjects)                                                                                     \
    C(METINF, 0, ParametricObjects)                                                                                    \
    C(DEFINF, 0, ParametricObjects)                                                                                    \
    C(OGGETTOSOST, 4, ParametricObjects)                                                                               \
    C(SETPFISSO, 1, ParametricObjects)                                                                                 \
    C(DDLCOLOR, 0, ParametricObjects)                                                                                  \
    C(ATESTOQ, 0, ParametricObjects)                                                                                   \
    C(EDFIMNU, 0, ParametricObjects)                                                                                   \
    /* 5 Roofs, slabs, vaults and sweeps */                                                                            \
    C(SOLAIO, 0, Roofs)                                                                                                \
    C(T3D, 0, Roofs)                                                                                                   \
    C(TPAD, 0, Roofs)                                                                                                  \
    C(TCOP, 0, Roofs)                                                                                                  \
    C(TCAP, 0, Roofs)                                                                                                  \
    C(ECOP, 2, Roofs)                                                                                                  \
    C(TRAVETTI, 0, Roofs)                                                                                              \
    C(RTRAVETTI, 0, Roofs)                                                                                             \
    C(VBOTTE, 0, Roofs)                                                                                                \
    C(VCROCIERA, 0, Roofs)                                                                                             \
    C(TPFALDA, 0, Roofs)                                                                                               \
    C(ECOPP, 2, Roofs)                                                                                                 \
    C(CREAP, 0, Roofs)                                                                                                 \
    C(GENRS, 0, Roofs)                                                                                                 \
    C(GPROF, 0, Roofs)                                                                                                 \
    C(U3F, 1, Roofs)                                                                                                   \
    C(PROFZ, 0, Roofs)                                                                                                 \
    C(EPROFZ, 2, Roofs)                                                                                                \
    C(TEGOLE3D, 0, Roofs)                                                                                              \
    C(COLMI3D, 0, Roofs)                                                                                               \
    C(EPERP, 6, Roofs)                                                                                                 \
    /* 6 Stairs and ramps */                                                                                           \
    C(CREASCALA, 0, Stairs)                                                                                            \
    C(MODELSCALA, 0, Stairs)                                                                                           \
    C(ESCALA, 2, Stairs)                                                                                               \
    C(DEFSCALA, 0, Stairs)                                                                                             \
    C(CORRIMANO, 0, Stairs)                                                                                            \
    C(GENSC, 0, Stairs)                                                                                                \
    /* 7 Rooms, schedules and quantities */                                                                            \
    C(VPIANO, 0, Rooms)                                                                                                \
    C(ESTRAIV, 0, Rooms)                                                                                               \
    C(UNITAMB, 0, Rooms)                                                                                               \
    C(UNITAMBR, 0, Rooms)                                                                                              \
    C(MTABELLA, 0, Rooms)                                                                                              \
    C(TOTAB, 0, Rooms)                                                                                                 \
    C(DDCOMP, 0, Rooms)                                                                                                \
    C(MODETI, 0, Rooms)                                                                                                \
    C(DEFETI, 0, Rooms)                                                                                                \
    C(UNITAMBV, 0, Rooms)                                                                                              \
    C(INFOVANO, 0, Rooms)                                                                                              \
    C(CNOMETAB, 0, Rooms)                                                                                              \
    C(ETIFIX, 0, Rooms)                                                                                                \
    C(RINETIVANI, 0, Rooms)                                                                                            \
    C(TABDATI, 0, Rooms)                                                                                               \
    C(XDATI, 0, Rooms)                                                                                                 \
    C(FABC, 0, Rooms)                                                                                                  \
    C(PABC, 0, Rooms)                                                                                                  \
    C(ABC, 0, Rooms)                                                                                                   \
    C(INDABC, 0, Rooms)                                                                                                \
    C(TOTABC, 0, Rooms)                                                                                                \
    C(XABC, 0, Rooms)                                                                                                  \
    C(SREPTRIANG, 1, Rooms)                                                                                            \
    C(DETRAIPOLI, 1, Rooms)                                                                                            \
    C(XTERMO, 0, Rooms)                                                                                                \
    C(INFOTERMO, 0, Rooms)                                                                                             \
    /* 8 Annotation and drafting tools */                                                                              \
    C(LAYEROFF, 0, Drafting)                                                                                           \
    C(LAYERFRZ, 0, Drafting)                                                                                           \
    C(CANCL, 0, Drafting)                                                                                              \
    C(LAYERISO, 0, Drafting)                                                                                           \
    C(EDFINB, 0, Drafting)                                                                                             \
    C(SLA, 0, Drafting)                                                                                                \
    C(LINV, 0, Drafting)                                                                                               \
    C(TRATT3D, 0, Drafting)                                                                                            \
    C(TPAV, 0, Drafting)                                                                                               \
    C(TMURO, 0, Drafting)                                                                                              \
    C(QE, 0, Drafting)                                                                                                 \
    C(QI, 0, Drafting)                                                                                                 \
    C(QPUNTO, 0, Drafting)                                                                                             \
    C(QA, 0, Drafting)                                                                                                 \
    C(QV, 0, Drafting)                                                                                                 \
    C(QSPEZ, 0, Drafting)                                                                                              \
    C(ADIST, 0, Drafting)                                                                                              \
    C(CAMBIAT, 0, Drafting)                                                                                            \
    C(CAMBIATL, 0, Drafting)                                                                                           \
    C(CAMBIAC, 0, Drafting)                                                                                            \
    C(CAMBIAL, 0, Drafting)                                                                                            \
    C(OFFSETCL, 0, Drafting)                                                                                           \
    C(ROTUGUALE, 0, Drafting)                                                                                          \
    C(SNAPR, 1, Drafting)                                                                                              \
    C(CRASTER, 0, Drafting)                                                                                            \
    C(ULINEE, 0, Drafting)                                                                                             \
    C(SCALAF, 0, Drafting)                                                                                             \
    C(PSUP, 0, Drafting)                                                                                               \
    C(TRIANG1, 0, Drafting)                                                                                            \
    C(TRIANG2, 0, Drafting)                                                                                            \
    C(RETTANGL, 0, Drafting)                                                                                           \
    C(BREAKA, 0, Drafting)                                                                                             \
    C(BREAKX, 0, Drafting)                                                                                             \
    C(MAGLIA, 0, Drafting)                                                                                             \
    C(EDFINS, 0, Drafting)                                                                                             \
    C(EDFRIQ, 0, Drafting)                                                                                             \
    C(CLOGGETTO, 1, Drafting)                                                                                          \
    C(NLUNG, 4, Drafting)                                                                                              \
    C(RTLINEA, 4, Drafting)                                                                                            \
    C(RTPUNTI, 4, Drafting)                                                                                            \
    C(RPLINEA, 4, Drafting)                                                                                            \
    C(ROLINEA, 4, Drafting)                                                                                            \
    C(TRIMOGGETTI, 0, Drafting)                                                                                        \
    C(IMPORT2D, 0, Drafting)                                                                                           \
    /* 9 3-D model, sections, shadows and rendering export */                                                          \
    C(M3D, 0, Views3d)                                                                                                 \
    C(M3DF, 0, Views3d)                                                                                                \
    C(ST3D, 0, Views3d)                                                                                                \
    C(GENSEZ, 0, Views3d)                                                                                              \
    C(SELSEZ, 0, Views3d)                                                                                              \
    C(SEZVISTA, 0, Views3d)                                                                                            \
    C(GOMBRE, 0, Views3d)                                                                                              \
    C(PREFOMBRE, 0, Views3d)                                                                                           \
    C(PDTM, 0, Views3d)                                                                                                \
    C(TDTM, 0, Views3d)                                                                                                \
    C(CDTM, 0, Views3d)                                                                                                \
    C(DDTM, 0, Views3d)                                                                                                \
    C(PIANADTM, 0, Views3d)                                                                                            \
    C(POVRAYD, 1, Views3d)                                                                                             \
    C(POVRAYF, 1, Views3d)                                                                                             \
    C(POVMAT, 1, Views3d)                                                                                              \
    C(WRLOUT, 1, Views3d)                                                                                              \
    C(WRLMAT, 1, Views3d)                                                                                              \
    C(PREFPOV, 1, Views3d)                                                                                             \
    C(DEFMATPOV, 1, Views3d)                                                                                           \
    C(GENPROSP, 0, Views3d)                                                                                            \
    /* 10 Interchange */                                                                                               \
    C(IMPORTASU, 0, Interchange)                                                                                       \
    C(CREADOCFA, 0, Interchange)                                                                                       \
    C(SALVADOCFA, 0, Interchange)                                                                                      \
    C(DOCFAPOLIG, 0, Interchange)                                                                                      \
    C(IFCOUT, 0, Interchange)                                                                                          \
    C(IFCGEN, 0, Interchange)                                                                                          \
    C(ESPORTASU, 0, Interchange)                                                                                       \
    C(IMPORTAIFC, 0, Interchange)                                                                                      \
    C(PROPSET, 0, Interchange)                                                                                         \
    C(PROPOGGETTO, 6, Interchange)                                                                                     \
    C(CREAIFC, 6, Interchange)

// These declarations stand outside the unnamed namespace because the handlers are defined in other
// translation units. Inside it, each would become a separate function with internal linkage, and
// the table's reference to it would have no definition. The flags and subsystem arguments are
// accepted but not used here, since every expansion of the list passes the same three.
#define EDFX_DECLARE_HANDLER(local, flags, subsystem) void cmd##local();
// The semicolon comes from the macro body, so none follows the expansion. A row such as C(MURO, 0,
// Walls) becomes void cmdMURO(); and because the table takes that address, a row whose handler is
// defined nowhere fails when the program is linked.
EDFX_COMMANDS(EDFX_DECLARE_HANDLER)
#undef EDFX_DECLARE_HANDLER

namespace {

// Fixed-size storage for one global name, so that the text can be assembled in a constant
// expression and then live in static memory without allocation. N is the size of the local name's
// string literal, terminator included, which makes every length of name a type of its own.
template <std::size_t N>
struct GlobalName {
    // Four more characters make room for the EDFX prefix, while N already counts the terminator.
    // MURO has N = 5 and gets 9 characters: 8 for EDFXMURO and one zero. The initializer fills the
    // array with zeros, and that is what terminates the text, because makeGlobalName writes no
    // terminator itself. A longer prefix would need a larger number here.
    char text[N + 4] = {};
};

// Prefix test usable in constant expressions on plain C strings. Both arguments must be non-null
// and zero-terminated, and the comparison is case-sensitive. An empty prefix matches everything,
// since the loop body never runs.
constexpr bool startsWith(const char* s, const char* prefix)
{
    // Only the prefix's terminator ends the loop, yet a shorter s is not read past its end: its
    // terminator differs from the current prefix character, which is not zero, so the function
    // returns there. With ETINF against EDF, the first characters agree and T against D gives
    // false.
    for (; *prefix; ++s, ++prefix)
        if (*s != *prefix) return false;
    return true;
}

// Whole-string, case-sensitive comparison for constant expressions. It is needed because == on two
// C strings would compare their addresses and not their characters.
constexpr bool equal(const char* a, const char* b)
{
    // Testing *a first stops the walk at the end of a. The end of b needs no test of its own:
    // while *a is not zero, a terminator in b counts as a difference and also stops the loop.
    for (; *a && *a == *b; ++a, ++b) {}
    // Equal here means that both strings reached their terminators together. For CAMBIAT against
    // CAMBIATL the loop stops after seven equal characters with zero against L, so the shorter
    // name is not taken for the longer one.
    return *a == *b;
}

// Where the local name's own text starts in the global name "EDFX" + text.
constexpr std::size_t ownTextStart(const char* local) { return startsWith(local, "EDF") ? 3 : 0; }

// Compile-time form of the naming rule that edfxGlobalCommandName applies at run time. The two
// must change together, otherwise the names stored in the table and the names computed from a
// local name would no longer agree. N is deduced from the literal, so the argument has to be an
// array and not a pointer.
template <std::size_t N>
constexpr GlobalName<N> makeGlobalName(const char (&local)[N])
{
    // The member initializer zeroes the whole buffer here. That gives the constant evaluation
    // defined values to work with, and it leaves a terminator behind whatever is copied in.
    GlobalName<N> g;
    // Next free position in the buffer, shared by the copying loops below so that the local text
    // continues directly after the prefix.
    std::size_t o = 0;
    // This name already begins with EDFX and is kept unchanged, so its local and global names are
    // the same. Under the general rule it would lose EDF, keep XSETVAR and come out as
    // EDFXXSETVAR. The test therefore has to come before the prefix is written.
    if (equal(local, "EDFXSETVAR")) {
        for (std::size_t i = 0; local[i]; ++i) g.text[o++] = local[i];
        return g;
    }
    // The prefix takes positions 0 to 3 and its own terminator is not copied, so o is 4 when the
    // local text begins.
    for (const char* p = "EDFX"; *p; ++p) g.text[o++] = *p;
    // Starting at ownTextStart drops a leading EDF, so that the prefix is not doubled. EDFHELP
    // starts at index 3 and gives EDFXHELP, while MURO starts at 0 and gives EDFXMURO. CMD_EDF_S
    // also starts at 0, because EDF counts only at the beginning, and gives EDFXCMD_EDF_S. A
    // stripped name leaves three extra zeros at the end of its buffer.
    for (std::size_t i = ownTextStart(local); local[i]; ++i) g.text[o++] = local[i];
    return g;
}

// One named constant for each command, at namespace scope, so that its characters have static
// storage and the table may hold pointers to them; a temporary built inside the row could not be
// pointed to in this way. The type is auto because it varies with the length of the name. Listing
// a local name twice defines the same constant twice, which the compiler rejects.
#define EDFX_GLOBAL_NAME(local, flags, subsystem) constexpr auto kGlobal_##local = makeGlobalName(#local);
// This expansion must stay ahead of kCommands, whose rows take the address of the text inside
// these constants. Since they are constexpr, an index past the end of a name buffer would be a
// compile error and not a memory overwrite at run time.
EDFX_COMMANDS(EDFX_GLOBAL_NAME)
#undef EDFX_GLOBAL_NAME

#define EDFX_ENTRY(local, flags, subsystem)                                                                            \
    {kGlobal_##local.text, #local, flags, &cmd##local, EdfxSubsystem::subsystem},
constexpr EdfxCommand kCommands[] = {EDFX_COMMANDS(EDFX_ENTRY)};
#undef EDFX_ENTRY

// Counts the rows whose flags equal the given value exactly. It is not a bit test: a row with
// flags 6 is counted for 6 alone, and not for 2 or 4, so no row falls into two of the counts
// asserted below.
constexpr int countFlags(int32_t flags)
{
    int n = 0;
    // The comparison yields a bool that is added as 0 or 1. The whole walk can run in a static
    // assertion because kCommands is itself constexpr.
    for (const EdfxCommand& c : kCommands) n += c.flags == flags;
    return n;
}

// The same constant is the fixed extent of the span returned by edfxCommandTable, so the declared
// size and the list cannot drift apart. Adding or removing a command means changing this constant
// and also the count below that matches the command's flags.
static_assert(std::size(kCommands) == kEdfxCommandCount);
// These are the rows with flags 0. The five counts, 164 + 21 + 7 + 10 + 5, add up to 207, the
// number of rows in the list, so every row has one of these five flag values. A row given a
// different combination leaves one count short and stops the build.
static_assert(countFlags(kEdfxCmdModal) == 164);
// Rows written with a literal 1, for example VXD and SNAPR. The list uses bare numbers, and these
// assertions are what ties the numbers to the named flags.
static_assert(countFlags(kEdfxCmdTransparent) == 21);
// Rows with 2 alone, such as EMURO and ESCALA. Rows that combine this flag with the redraw flag
// are left to the last assertion.
static_assert(countFlags(kEdfxCmdUsePickSet) == 7);
// Rows with 4 alone, such as MODIFICA and NLUNG. Changing one of them from 4 to 6 would break this
// count and the next one together.
static_assert(countFlags(kEdfxCmdRedraw) == 10);
// The combined value is 2 | 4 = 6, carried by PSUPIANO, LNMURO, EPERP, PROPOGGETTO and CREAIFC.
static_assert(countFlags(kEdfxCmdUsePickSet | kEdfxCmdRedraw) == 5);

// Folds only the 26 ASCII letters and ignores the locale, so a lookup gives the same result on
// every system. Digits, underscores and bytes above 127 pass through unchanged. The arithmetic is
// done in int, hence the cast: m is 109 - 97 + 65 = 77, which is M.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Lets a command be found however its name is typed, so that muro matches MURO. It takes views, so
// neither string is copied and the name being looked up need not be zero-terminated.
bool equalNoCase(std::string_view a, std::string_view b)
{
    // The length check has to come first: the loop below is bounded by a.size() alone and would
    // read past the end of a shorter b. It also keeps a name from matching one that merely begins
    // with it, as MURO and MUROD do.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

} // namespace

// Gives callers the rows in the order of the list, grouped by subsystem as they are written there.
// The view is read-only and does not own the rows, but they have static storage, so it stays valid
// for the whole run.
std::span<const EdfxCommand, kEdfxCommandCount> edfxCommandTable()
{
    // The extent is part of the type, and the conversion compiles only when the array has exactly
    // that many elements.
    return std::span<const EdfxCommand, kEdfxCommandCount>(kCommands);
}

// Run-time counterpart of makeGlobalName. It applies the rule to the text alone and does not check
// that such a command exists, so an empty name gives just EDFX. The argument must be a local name
// in capitals: both tests are case-sensitive, and a name that is already global, such as EDFXMURO,
// would come back as EDFXXMURO.
std::string edfxGlobalCommandName(std::string_view localName)
{
    // Must precede the removal of EDF below, for the same reason as in the compile-time version.
    if (localName == "EDFXSETVAR") return std::string(localName);
    // Only the local view is shortened, because the parameter is passed by value; the caller's
    // text is untouched. EDFPREF becomes PREF here and EDFXPREF on return.
    if (localName.starts_with("EDF")) localName.remove_prefix(3);
    // The view is turned into a std::string first because a string literal and a string_view
    // cannot be joined with +.
    return "EDFX" + std::string(localName);
}

// Finds a row by its local or its global name, ignoring case, so muro and edfxmuro lead to the
// same command. The result points into the static table: the caller must not free it, and it stays
// valid for the whole run.
const EdfxCommand* edfxFindCommand(std::string_view name)
{
    // The loop variable has to be a reference, because its address is returned; a copy would leave
    // the caller with a dangling pointer. The rows are tried in list order and the first match
    // wins, so a new row must not yield a global name that another already has. A command named
    // HELP, for instance, would give EDFXHELP just as EDFHELP does, and the assertions above do
    // not compare names.
    for (const EdfxCommand& c : kCommands)
        if (equalNoCase(c.globalName, name) || equalNoCase(c.localName, name)) return &c;
    // Unknown and empty names both end here, so callers have to test for null before using the
    // row.
    return nullptr;
}
