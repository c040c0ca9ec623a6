// The support files we ship, read with the module's own readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/dconfig.h"
#include "common/support_files.h"
#include "common/textline.h"
#include "projectdata/layer_defs.h"
#include "projectdata/view_lists.h"
#include "walls/types/walltype_library.h"

namespace {

// File names are appended directly, so the closing slash has to stay.
const std::string kSupport = std::string(EDFX_SOURCE_DIR) + "/support/";

// Matches the whole text against a pattern with '*' and '?', case-sensitively. An empty pattern
// fits only an empty text, which ends the recursion.
bool simpleMatch(std::string_view s, std::string_view p)
{
    if (p.empty()) return s.empty();
    // The star first stands for nothing, then swallows one character and stays in the pattern. For
    // "AB" against "*B": "AB" against "B" fails, then "B" against "*B" succeeds with an empty
    // star.
    if (p[0] == '*') return simpleMatch(s, p.substr(1)) || (!s.empty() && simpleMatch(s.substr(1), p));
    return !s.empty() && (p[0] == '?' || p[0] == s[0]) && simpleMatch(s.substr(1), p.substr(1));
}

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// with a result. After a failed read the calling test therefore goes on with whatever the table
// holds.
AAR_LAYERC loadLayerc()
{
    AAR_LAYERC table;
    EXPECT_TRUE(table.readLayercDefFile(kSupport + "LAYERC.DEF"));
    return table;
}

} // namespace

TEST(ShippedSupport, EveryTextFileHasCrLfLineEnds)
{
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(kSupport)) {
        if (!e.is_regular_file() || e.path().filename() == ".gitattributes") continue;
        if (e.path().extension() == ".chm") continue; // the compiled help is no text file
        std::string bytes;
        ASSERT_TRUE(readFileBytes(e.path().string(), bytes)) << e.path();
        ASSERT_FALSE(bytes.empty()) << e.path();
        EXPECT_TRUE(bytes.ends_with("\r\n")) << e.path();
        // The check above covers just the last line, so here every LF must have a CR right before
        // it. The test i > 0 keeps an LF in first place from reading before the buffer.
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n') {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << e.path() << " byte " << i;
            }
        // Text saved as UTF-16 would show up here, since its ASCII letters carry zero bytes.
        EXPECT_EQ(bytes.find('\0'), std::string::npos) << e.path();
        ++files;
    }
    // Without a minimum the test would pass on a nearly empty folder, having checked next to
    // nothing.
    EXPECT_GE(files, 12);
}

TEST(ShippedSupport, LayerDefinitionsAreWellFormed)
{
    const AAR_LAYERC table = loadLayerc();
    // Has to be an ASSERT, as front() on the next line needs at least one row.
    ASSERT_GT(table.size(), 100u);
    EXPECT_TRUE(table.front().isCategoryLine());
    // Holds the case-folded generic names, so two rows that differ only in case count as a
    // duplicate.
    std::set<std::string> seen;
    const std::set<std::string> linetypes = {"Continuous", "DASHED", "HIDDEN", "CENTER", "DASHDOT"};
    const std::set<int> weights = {-3, -2, -1, 0,  5,  9,  13,  15,  18,  20,  25,  30,  35, 40,
                                   50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    for (const AA_LAYERC& r : table) {
        // A category line keeps its text in genericName and leaves category empty. The checks
        // after the continue apply to real definitions alone, which must name their category.
        if (r.isCategoryLine()) {
            EXPECT_TRUE(r.category.empty());
            EXPECT_GT(r.genericName.size(), 2u);
            continue;
        }
        EXPECT_FALSE(r.category.empty()) << r.genericName;
        EXPECT_FALSE(r.layerName.empty()) << r.genericName;
        EXPECT_TRUE(r.colour >= 1 && r.colour <= 255) << r.genericName;
        // The material is one blank, not an empty string.
        EXPECT_EQ(r.material, " ") << r.genericName;
        EXPECT_TRUE(linetypes.count(r.linetype)) << r.genericName << " " << r.linetype;
        EXPECT_TRUE(weights.count(r.lineweight)) << r.genericName << " " << r.lineweight;
        // insert() reports false in second when the folded name is already there.
        EXPECT_TRUE(seen.insert(foldCaseUtf8(r.genericName)).second) << "twice: " << r.genericName;
        // Some of these characters have a meaning in composed names: '$' separates the level in
        // "EDFX2DMURI$300", '|' ends an xref prefix, and '*' and '?' are wildcards in the view
        // lists. A layer name containing one would be split or matched wrongly.
        for (char c : r.layerName) EXPECT_EQ(std::string("<>/\\\":;?*|=`$,").find(c), std::string::npos) << r.layerName;
    }
    // What we write is what we ship.
    std::string bytes;
    ASSERT_TRUE(readFileBytes(kSupport + "LAYERC.DEF", bytes));
    // Compares byte for byte, so a change to the formatter's spacing or row order needs the
    // shipped file changed with it, and the other way round.
    EXPECT_EQ(table.formatLayercDef(), bytes);
}

// A command that asks for a new generic name needs a row in LAYERC.DEF and an entry here.
TEST(ShippedSupport, EveryGenericLayerNameTheCommandsAskForIsDefined)
{
    const AAR_LAYERC table = loadLayerc();
    const char* const generic[] = {
        // walls, strata, functional and construction lines
        "2DMURI",
        "3DMURI",
        "2DLMURI",
        "2DLFUN",
        "LCOSTRUZIONE",
        "2DPILASTRI",
        "2DPILASTRI_X",
        "2DCONTORNI",
        "BLOCCHI_DI_STRAT",
        "3DMURIT",
        "3DMPIEDI",
        "3DCOLONNA",
        "3DPARETI",
        // openings
        "2DFINESTRE_M",
        "2DFINESTRE_S",
        "2DPORTE_M",
        "2DAPERTURE_M",
        "3DFINESTRE",
        "3DFINESTRE_V",
        "3DPORTE",
        "3DPORTE_V",
        "3DAPERTURE",
        "3DAPERTURE_M",
        "3DAPERTURE_V",
        // slabs, roofs, vaults, joists, parapets
        "2DSOLAI",
        "3DSOLAI",
        "3DSOLAI_L",
        "3DSOLAI_S",
        "3DSOLAI_I",
        "3DSOLAI_H",
        "2DTETTI",
        "3DTETTI",
        "3DTETTI_L",
        "3DTETTI_S",
        "3DTETTI_I",
        "3DTETTI_H",
        "3DTETTO",
        "3DCOPERTURA",
        "3DTEGOLE",
        "3DCOLMO",
        "3DCORNICIONI",
        "3DVOLTE",
        "3DTRAVETTI",
        "3DTAVOLATI",
        "3DLISTELLI",
        "PARAPETTI",
        "3DLRINGHIERE",
        "TRATTPAV",
        "TRATT3D",
        // stairs and ramps
        "SCALE",
        "2DSCALE",
        "2DSCALE_SEZ",
        "2DSCALE_F",
        "2DSCALE_ALZ",
        "3DSCALE",
        "3DSCALE_PE",
        "3DSCALE_AL",
        "3DSCALE_CO",
        "3DSCALE_RI",
        "SCIVOLI",
        // rooms, tables, dimensions, grid, cuts
        "2DDATIVANI",
        "2DDATIABC",
        "LABACHI",
        "2DARREDI",
        "2DQ_E",
        "2DQ_I",
        "2DQUOTE_ALZATO",
        "EDFX_PFISSI_X",
        "2DMAGLIA",
        "2DTAGLIATO",
        "3DTAGLIATO",
        // sections, shadows, superimposed state, terrain, interchange
        "EDFXSEZIONE",
        "EDFXSEZIONE_SEZ",
        "EDFXSEZIONI_H",
        "PROSP_SEZ",
        "2DOMBRE_H",
        "2DOMBRE_L",
        "2DSSTRAT_SA",
        "2DSSTRAT_SP",
        "2DSSLINE_SA",
        "2DSSLINE_SP",
        "2DSSLINE_SS",
        "2DSSAPER_SA",
        "2DSSAPER_SP",
        "2DSSAPER_SS",
        "EDFXPDTM",
        "EDFXCDTM",
        "EDFXPUNTODTM",
        "EDFXDDTM",
        "3DMODELLODTM_L",
        "3DMODELLODTM_I",
        "DISTRIANGOLI",
        "2DDISTRIANGOLI",
        "2DDISTRIANGOLI_VAL",
        "2DDISTRIANGOLI_COD",
        "IFC_OGGETTI",
        "DOCFA_POLIGONI",
        "3DSU0",
    };
    // EXPECT keeps the loop going, so one run reports all the absent names.
    for (const char* g : generic) EXPECT_NE(table.findGeneric(g), nullptr) << g;
}

TEST(ShippedSupport, ViewListsCoverTheLayerFamilies)
{
    VxdList vxd;
    ASSERT_TRUE(readVxdListFile(kSupport + "VXD.LST", vxd));
    EXPECT_TRUE(vxd.hasV2d && vxd.hasV3d && vxd.hasEnd);
    // Every defined layer of a family, bare and as a storey layer, is in that family.
    for (const AA_LAYERC& r : loadLayerc()) {
        if (r.isCategoryLine()) continue;
        const std::string& n = r.layerName;
        // The || binds tighter than the ?:, so BLOCCHI_DI_STRAT counts as 2D although it lacks the
        // prefix. A name of neither family must give -1.
        int expected = startsWithNoCase(n, "2D") || n == "BLOCCHI_DI_STRAT" ? 2 : startsWithNoCase(n, "3D") ? 3 : -1;
        EXPECT_EQ(getLayerFamilyVisibility(vxd, n, 2, 3, simpleMatch, true), expected) << n;
        // Builds the storey form, for example "EDFX" + "2DMURI" + "$300", which must land in the
        // same family as the bare name.
        EXPECT_EQ(getLayerFamilyVisibility(vxd, "EDFX" + n + "$300", 2, 3, simpleMatch, true), expected) << n;
    }

    const AAR_LAYERC table = loadLayerc();
    for (const char* file : {"VLSOLAI.LST", "VLTETTI.LST"}) {
        std::vector<std::string> wildcards;
        ASSERT_TRUE(readLayerListFile(kSupport + file, wildcards)) << file;
        ASSERT_FALSE(wildcards.empty()) << file;
        // Works the other way round from the check above: each wildcard has to catch at least one
        // defined layer, either bare or in storey form such as "EDFX3DSOLAI$0". A pattern that
        // catches nothing fails and is named in the message.
        for (const std::string& wc : wildcards) {
            bool any = false;
            for (const AA_LAYERC& r : table)
                if (!r.isCategoryLine() &&
                    (simpleMatch(r.layerName, wc) || simpleMatch("EDFX" + r.layerName + "$0", wc)))
                    any = true;
            EXPECT_TRUE(any) << file << ": " << wc;
        }
    }
}

TEST(ShippedSupport, ConfigurationMarksTheWallTypeFolder)
{
    const FindFileFn find = makeFolderSearch({kSupport});
    std::string folder;
    ASSERT_EQ(getDconfigFolder(find, folder), 1);
    // Compared as paths, so a different spelling of the separators does not matter.
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::path(kSupport));
    ASSERT_EQ(getVxdLstFolder(find, folder), 1);
    EXPECT_EQ(getDconfigInt(find, "NUM_INF_VANI"), -1);
    EXPECT_EQ(getDconfigInt(find, "STR_INF_VANI"), -1);
    std::string cat;
    EXPECT_FALSE(getDconfigString(find, "PATHCATALOG", cat));
}

TEST(ShippedSupport, WallTypeLibraryLoadsWhole)
{
    const FindFileFn find = makeFolderSearch({std::string(EDFX_SOURCE_DIR), kSupport});
    const std::string folder = wallTypeFolder(find);
    ASSERT_FALSE(folder.empty());
    CListMuri lib;
    MxtLoadReport report;
    ASSERT_TRUE(lib.loadFromMxtFolder(folder, report));
    EXPECT_TRUE(report.messages.empty());
    EXPECT_TRUE(report.problems.empty());
    std::set<std::string> names;
    for (const CMuro& m : lib) names.insert(m.name);
    // A set makes the load order irrelevant, but a wall type that is absent or extra fails. Adding
    // a wall type to the library means adding its name here.
    EXPECT_EQ(names, (std::set<std::string>{"Muro esterno 30", "Muro esterno 40", "Tramezzo 8", "Tramezzo 10",
                                            "Tramezzo 12", "Muro in c.a. 30", "Muro a cassa vuota 40",
                                            "Muro in pietra 50"}));
    // Here order and repetition do count: the eight wall types share four wall layers, each listed
    // once.
    EXPECT_EQ(report.wallLayers, (std::vector<std::string>{"2DMURICA", "2DMURICAV", "2DMURIEST", "2DTRAMEZZI"}));

    const AAR_LAYERC table = loadLayerc();
    for (const CMuro& m : lib) {
        EXPECT_EQ(m.storedFileName, m.fileName);
        EXPECT_TRUE(isValidMxtFileName(m.fileName));
        EXPECT_LE(m.name.size(), 40u);
        EXPECT_NE(table.findGeneric(m.wallLayer), nullptr) << m.name;
        // Swaps the leading "2D" for "3D", so "2DMURICA" needs "3DMURICA" in the table as well.
        // substr(2) throws if the layer name is shorter than two characters.
        EXPECT_NE(table.findGeneric("3D" + m.wallLayer.substr(2)), nullptr) << m.name;
        std::vector<int> scales;
        for (const CScala& s : m.scales) {
            scales.push_back(s.scale);
            // Stops the test on an empty list, because back() is called on it below.
            ASSERT_FALSE(s.strata.empty()) << m.name << " " << s.scale;
            for (const CStrato& st : s.strata) {
                EXPECT_NE(table.findGeneric(st.layer), nullptr) << m.name << ": " << st.layer;
                EXPECT_GT(st.hatchScale, 0.0);
                EXPECT_FALSE(st.thickness.empty());
                // The thickness is text that may hold a formula, so this checks its alphabet and
                // not its value: digits, point, '$', the four operators, blank and 's'.
                EXPECT_EQ(st.thickness.find_first_not_of("0123456789.$+-*/ s"), std::string::npos);
            }
            // The last stratum reaches the second face whatever it says: "$" or a length.
            EXPECT_FALSE(s.strata.back().material.empty());
        }
        // Every wall type carries exactly these three scales, in ascending order.
        EXPECT_EQ(scales, (std::vector<int>{50, 100, 200})) << m.name;
        std::string bytes;
        ASSERT_TRUE(readFileBytes(mxtPath(folder, m.fileName, "mxt"), bytes));
        // The formatted wall type must equal its shipped file to the byte, so whatever the reader
        // fails to keep shows up as a difference.
        EXPECT_EQ(formatMxt(m), bytes) << m.name;
    }
}
