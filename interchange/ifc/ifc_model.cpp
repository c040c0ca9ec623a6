/*
 * Turns drawing data into the records of an IFC model: it hands out entity numbers and GlobalIds,
 * puts texts and reals into their STEP written form, and builds the frame, storeys, shapes and
 * property sets that elements hang on. All records draw their numbers from one global counter, so
 * the order in which the code builds things is also the numbering of the file. The CIfcFile
 * constructor lays out the fixed frame first; settings and units come next, because storeys and
 * points store finished texts with the length factor already multiplied in. A later change of unit
 * does not reach records already built.
 */
#include "interchange/ifc/ifc_model.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "common/geom.h"
#include "interchange/ifc/ifc_setup.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"

// Shared by every record built, including those of const member functions, which change it
// although the model itself stays untouched. It must stand at 0 before a CIfcFile is constructed,
// or the frame does not start at number 1.
int gIfcEntityCounter = 0;

// Increments first, so 0 is never handed out from a fresh counter and can mean "no entity" in
// fields such as relativeTo.
int nextIfcEntityNumber() { return ++gIfcEntityCounter; }

// ---- GlobalIds -----------------------------------------------------------------------------------

namespace {

// The position of a character is its digit value, 0 to 63; reordering the alphabet would change
// every identifier and break expandIfcGlobalId, which searches the same table.
constexpr char kIfcDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";

// Appends `value` in base 64, most significant digit first, by filling the buffer from the right.
// With 2 digits, 255 gives 255 % 64 = 63, '$', then 3, '3', so "3$". Nothing is appended on
// failure, so `out` never holds half a number.
bool toIfcBase64Digits(std::uint32_t value, int digits, std::string& out)
{
    // The buffer has four places, enough for the 24-bit groups of a GUID.
    if (digits > 4) return false;
    char buf[4];
    for (int i = digits - 1; i >= 0; --i) {
        buf[i] = kIfcDigits[value % 64];
        value /= 64;
    }
    if (value != 0) return false; // bits left beyond the last digit
    out.append(buf, static_cast<std::size_t>(digits));
    return true;
}

} // namespace

std::string compressIfcGuid(const GUID& g)
{
    // The null GUID yields an empty text, which makeIfcGlobalId reads as "ask again".
    if (g == GUID{}) return {};
    const std::uint8_t* d = g.Data4;
    // The 128 bits are cut into one group of 8 and five of 24, across the borders of the GUID's
    // fields: n[2] is Data2 with the high byte of Data3, and n[3] is the low byte of Data3 with
    // the first two bytes of Data4. expandIfcGlobalId undoes exactly this cut, so the two must
    // change together.
    const std::uint32_t n[6] = {
        g.Data1 >> 24,
        g.Data1 & 0xFFFFFFu,
        (static_cast<std::uint32_t>(g.Data2) << 8) | (g.Data3 >> 8u),
        (static_cast<std::uint32_t>(g.Data3 & 0xFFu) << 16) | (static_cast<std::uint32_t>(d[0]) << 8) | d[1],
        (static_cast<std::uint32_t>(d[2]) << 16) | (static_cast<std::uint32_t>(d[3]) << 8) | d[4],
        (static_cast<std::uint32_t>(d[5]) << 16) | (static_cast<std::uint32_t>(d[6]) << 8) | d[7],
    };
    std::string id;
    id.reserve(22);
    // 8 bits need two digits and 24 bits need four, which gives 2 + 5 * 4 = 22 characters.
    for (int i = 0; i < 6; ++i)
        if (!toIfcBase64Digits(n[i], i == 0 ? 2 : 4, id)) return {};
    return id;
}

std::string makeIfcGlobalId()
{
    // A source that keeps giving the null GUID would make the file invalid: a few tries, then a
    // GUID of our own from the counter, never a null identifier.
    for (int attempt = 0; attempt < 8; ++attempt) {
        GUID g;
        if (CoCreateGuid(&g) != 0) continue;
        std::string id = compressIfcGuid(g);
        if (!id.empty()) return id;
    }
    GUID g;
    // The high bit pattern keeps Data1 from being zero whatever the counter holds, so
    // compressIfcGuid does not take this for the null GUID. The counter is what tells such
    // identifiers apart: two calls with no entity number taken between them would start from the
    // same Data1.
    g.Data1 = 0x40000000u | static_cast<std::uint32_t>(gIfcEntityCounter);
    g.Data4[0] = 0x80;
    g.Data4[7] = 1;
    return compressIfcGuid(g);
}

// Reads the digits back into the six groups of compressIfcGuid and puts the fields together again.
// `out` is written only after all 22 characters have passed, so it is unchanged when the result is
// false.
bool expandIfcGlobalId(std::string_view id, GUID& out)
{
    if (id.size() != 22) return false;
    std::uint32_t n[6] = {};
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        const int digits = i == 0 ? 2 : 4;
        for (int k = 0; k < digits; ++k, ++at) {
            const char* p = std::strchr(kIfcDigits, id[at]);
            // strchr also finds the terminating zero of the table, so a zero character inside `id`
            // would otherwise count as digit 64.
            if (!p || !*p) return false;
            n[i] = n[i] * 64 + static_cast<std::uint32_t>(p - kIfcDigits);
        }
        // Two digits can hold up to 4095 but the first group has only 8 bits: "3$" is 255 and
        // passes, "40" is 256 and is refused. Four digits cannot exceed 0xFFFFFF.
        if (n[i] > (i == 0 ? 0xFFu : 0xFFFFFFu)) return false;
    }
    out.Data1 = (n[0] << 24) | n[1];
    out.Data2 = static_cast<std::uint16_t>(n[2] >> 8);
    out.Data3 = static_cast<std::uint16_t>(((n[2] & 0xFF) << 8) | (n[3] >> 16));
    out.Data4[0] = static_cast<std::uint8_t>(n[3] >> 8);
    out.Data4[1] = static_cast<std::uint8_t>(n[3]);
    for (int k = 0; k < 3; ++k) {
        out.Data4[2 + k] = static_cast<std::uint8_t>(n[4] >> (16 - 8 * k));
        out.Data4[5 + k] = static_cast<std::uint8_t>(n[5] >> (16 - 8 * k));
    }
    return true;
}

// ---- texts and numbers ---------------------------------------------------------------------------

std::string stepQuoted(std::string_view s)
{
    std::string out = "'";
    out.reserve(s.size() + 2);
    // Neighbouring characters beyond Latin-1 share one run, so the opening and closing marks are
    // written once for the whole run.
    bool wide = false; // inside a \X2\ run
    auto closeWide = [&] {
        if (wide) out += "\\X0\\";
        wide = false;
    };
    // Decodes one UTF-8 character per turn; `i` moves on by the length of the sequence. A lead
    // byte with too few bytes left after it falls through to the last branch and becomes a
    // question mark of length 1, so the loop never reads beyond the text.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp = c;
        std::size_t len = 1;
        if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size()) cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu), len = 2;
        else if (c >= 0xE0 && c < 0xF0 && i + 2 < s.size())
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), len = 3;
        else if (c >= 0xF0 && i + 3 < s.size())
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu),
            len = 4;
        else if (c >= 0x80)
            cp = '?'; // a stray byte of a broken text
        i += len;
        // Everything above 0xFF goes into the run as four hex digits per unit: U+20AC comes out as
        // \X2\20AC\X0\.
        if (cp > 0xFF) {
            if (!wide) out += "\\X2\\";
            wide = true;
            char buf[16];
            auto hex4 = [&](unsigned v) {
                std::snprintf(buf, sizeof buf, "%04X", v);
                out += buf;
            };
            // For U+1F600 the remainder is 0xF600; its upper ten bits, 0x3D, give D83D and its
            // lower ten, 0x200, give DE00.
            if (cp > 0xFFFF) { // as the two halves of UTF-16
                cp -= 0x10000;
                hex4(0xD800 + (cp >> 10));
                hex4(0xDC00 + (cp & 0x3FF));
            } else {
                hex4(cp);
            }
            // Skips closeWide so that the run stays open for the next character.
            continue;
        }
        // The run must end before any narrower character, since plain letters inside it would be
        // read as hex digits.
        closeWide();
        if (cp == '\'') out += "''";
        else if (cp == '\\') out += "\\\\";
        else if (cp < 0x20) out += ' '; // control characters have no place in a STEP string
        else if (cp < 0x7F) out += static_cast<char>(cp);
        else { // the upper half of Latin-1 in the exchange form, which every reader decodes
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\X\\%02X", cp);
            out += buf;
        }
    }
    // A text ending in a wide character still has its run open here; it has to be closed before
    // the final apostrophe.
    closeWide();
    out += '\'';
    return out;
}

std::string quoteIfcText(std::string_view s)
{
    // The bare dollar is STEP's mark for an unset attribute, so an empty text is written as
    // missing and not as an empty string. A caller may also pass "$" through without it turning
    // into a quoted dollar.
    if (s.empty() || s == "$") return "$";
    return stepQuoted(s);
}

// STEP tells a real from an integer by the point, and %G drops it from whole numbers: "12" becomes
// "12." and "1E-05" becomes "1.E-05".
std::string forceDecimalPoint(std::string t)
{
    if (t.find('.') != std::string::npos) return t;
    const std::size_t e = t.find_first_of("Ee");
    if (e == std::string::npos) t += '.';
    else t.insert(e, ".");
    return t;
}

// `digits` is raised by the number of digits before the point, so the decimals kept do not shrink
// as coordinates grow. For 123456 and 5 digits, log10 is about 5.09, mag is 6 and p is 11, giving
// "123456."; for 0.00123 mag is -2 and p stays 5.
std::string formatIfcReal(double v, int digits)
{
    // Zero has no logarithm, and STEP has no form for infinity or NaN, so all of them are written
    // as zero.
    if (!std::isfinite(v) || v == 0.0) return "0.";
    int p = digits;
    const double mag = std::floor(std::log10(std::fabs(v))) + 1;
    if (mag > 0) p += static_cast<int>(mag);
    // 17 significant digits already identify a double; more would print only noise.
    if (p > 17) p = 17;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", p, v);
    return forceDecimalPoint(buf);
}

std::string makeIfcTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

// ---- object classes ------------------------------------------------------------------------------

const IfcObjectClass gIfcObjectClasses[kIfcObjectClassCount] = {
    {"IFCPROXY", "Generico", ".PRODUCT., $"},
    {"IFCWALL", "Muro", " $"},
    {"IFCSLAB", "Falda", " $, $"},
    {"IFCSTAIR", "Scala", " $, .USERDEFINED."},
    {"IFCDOOR", "Porta", " $, $, $"},
    {"IFCWINDOW", "Finestra", " $, $, $"},
    {"IFCOPENINGELEMENT", "Foratura", " $"},
    {"IFCBEAM", "Trave", " $"},
    {"IFCCOLUMN", "Pilastro", " $"},
    {"IFCCURTAINWALL", "Parete", " $"},
    {"IFCMEMBER", "Strutturale", " $"},
    {"IFCRAMP", "Rampa", " $, .USERDEFINED."},
    {"IFCRAMPFLIGHT", "Scivolo", " $"},
    {"IFCWALLSTANDARDCASE", "Muro Standard", " $"},
    {"IFCSTAIRFLIGHT", "Rampa di scala", " $, $, $, $, $"},
    {"IFCROOF", "Tetto", " $, .NOTDEFINED."},
    {"IFCFOOTING", "Pavimento", " $, .USERDEFINED."},
    {"IFCPLATE", "Piastra", " $"},
    {"IFCRAILING", "Ringhiera", " $, .USERDEFINED."},
    {"IFCFURNISHINGELEMENT", "Arredamento", " $"},
    {"IFCELECTRICALELEMENT", "Apparecchio elettrico", " $"},
    {"IFCFLOWFITTING", "Collegamento conduttura", " $"},
    {"IFCFLOWSEGMENT", "Conduttura", " $"},
    {"IFCFLOWCONTROLLER", "Controllo flusso", " $"},
    {"IFCFLOWTERMINAL", "Elemento terminale", " $"},
    {"IFCFLOWMOVINGDEVICE", "Generatore flusso", " $"},
    {"IFCENERGYCONVERSIONDEVICE", "Trasduttore", " $"},
    {"IFCFLOWSTORAGEDEVICE", "Accumulatore", " $"},
    {"IFCFLOWTREATMENTDEVICE", "Trattamento", " $"},
    {"IFCDISTRIBUTIONCHAMBERELEMENT", "Ispezione", " $"},
    {"IFCDISTRIBUTIONCONTROLELEMENT", "Controllo", " $"},
    {"IFCTRANSPORTELEMENT", "Spostamento", " $, $, $, $"},
    {"IFCELEMENTASSEMBLY", "Assemblato", " $, $, .NOTDEFINED."},
    {"IFCBUILDINGELEMENTPROXY", "Generico", " $, $"},
};

// ---- the frame -----------------------------------------------------------------------------------

namespace {

// Takes coordinates already in written form, so they bypass the length factor; fit for the zeros
// of an origin, which are the same in every unit.
IfcPointRec fixedPoint(const char* x, const char* y, const char* z)
{
    IfcPointRec p;
    p.number = nextIfcEntityNumber();
    p.x = x, p.y = y, p.z = z;
    return p;
}

IfcDirectionRec fixedDirection(const char* x, const char* y, const char* z)
{
    IfcDirectionRec d;
    d.number = nextIfcEntityNumber();
    d.c[0] = x, d.c[1] = y, d.c[2] = z;
    return d;
}

// Takes two entity numbers without directions and four with them, in the order placement,
// location, axis, reference direction. The constructor's numbering depends on these counts.
IfcAxisPlacementRec originPlacement(bool withDirections)
{
    IfcAxisPlacementRec a;
    a.number = nextIfcEntityNumber();
    a.location = fixedPoint("0.", "0.", "0.");
    if (withDirections) {
        a.axis = fixedDirection("0.", "0.", "1.");
        a.refDirection = fixedDirection("1.", "0.", "0.");
    }
    return a;
}

// Also the source of realDigits, so the precision in this text and the digits of written reals
// move together.
constexpr const char* kContextPrecision = "1.000E-5";

} // namespace

// The statements are ordered by the entity numbers they take, from the project at 1 to the
// building containment at 24; moving or adding one renumbers all that follow. The world placement
// must exist before the building placement, which stores its number.
CIfcFile::CIfcFile()
{
    double s = 0.0;
    // A missing, zero or negative setting falls back to 1, because unitCodeFactor divides by this
    // value.
    unitFactor = getSetupReal(kSetupSFTMTCM, s) && s > 0 ? s : 1.0;
    // The small addition guards the cast: should the logarithm come out as 4.9999999999,
    // truncation would give 4 digits instead of 5.
    realDigits = static_cast<int>(-std::log10(std::atof(kContextPrecision)) + 1e-9);
    header.timestamp = makeIfcTimestamp();
    creationDate = static_cast<long long>(std::time(nullptr));

    projectNumber = nextIfcEntityNumber();
    projectGlobalId = makeIfcGlobalId();
    ownerHistory = nextIfcEntityNumber();
    personAndOrganisation = nextIfcEntityNumber();
    person.number = nextIfcEntityNumber();
    organisation.number = nextIfcEntityNumber();
    application = nextIfcEntityNumber();
    developer.number = nextIfcEntityNumber();
    unitAssignment = nextIfcEntityNumber();
    const char* types[4][2] = {{"PLANEANGLEUNIT", "RADIAN"},
                               {"LENGTHUNIT", "METRE"},
                               {"AREAUNIT", "SQUARE_METRE"},
                               {"VOLUMEUNIT", "CUBIC_METRE"}};
    // The index is fixed by the unit setters: 1 is length, 2 is area and 3 is volume. Prefixes
    // stay "$", the plain metre, until a setter is called.
    for (int i = 0; i < 4; ++i) {
        units[i].number = nextIfcEntityNumber();
        units[i].type = types[i][0];
        units[i].name = types[i][1];
    }
    context = nextIfcEntityNumber();
    contextPlacement = originPlacement(false);
    // Relation names are held in written form, so these literals carry their own apostrophes.
    projectAggregation = newRelation("'Progetto'", "'Contenitore della costruzione'", projectNumber);
    worldPlacement = originPlacement(true);
    buildingNumber = nextIfcEntityNumber();
    buildingGlobalId = makeIfcGlobalId();
    buildingPlacement.number = nextIfcEntityNumber();
    // The building gets no placement of its own and no parent, so it stands at the world origin.
    buildingPlacement.shared = worldPlacement.number;
    buildingAggregation = newRelation("'Costruzione'", "'Contenitore piani della costruzione'", buildingNumber);
    buildingContainment =
        newRelation("'Costruzione'", "'Contenitore degli oggetti relativi alla costruzione'", buildingNumber);
    projectAggregation.related.push_back(buildingNumber);

    // Comes last and takes no entity numbers here; when the object cannot be opened, the frame is
    // already complete and the model simply has no templates.
    if (EDFX_IFCPROPERTYSET* sets = openIfcPropertySetObject()) {
        propertySetTemplates = sets->sets();
        sets->close();
    }
}

// Expects name and description already quoted. The number is taken before the GlobalId, so the
// fallback identifier made from the counter differs between relations. `related` starts empty and
// is filled as elements are added.
IfcRelationRec CIfcFile::newRelation(std::string name, std::string description, int relating) const
{
    IfcRelationRec r;
    r.number = nextIfcEntityNumber();
    r.globalId = makeIfcGlobalId();
    r.name = std::move(name);
    r.description = std::move(description);
    r.relating = relating;
    return r;
}

namespace {

// Factor of a unit code for a quantity of dimension `dim` (1 length, 2 area, 3 volume).
double unitCodeFactor(int code, int dim, double s)
{
    // Metres in one drawing unit, raised to the dimension; `s` is the number of drawing units in a
    // centimetre. With s = 1 a unit is 0.01 m, with s = 10 it is 0.001 m.
    const double perMetre = std::pow(0.01 / s, dim);
    // Output units in a metre for millimetres, centimetres and metres. A drawing in centimetres (s
    // = 1) exported in millimetres gets 0.01 * 1000 = 10 for lengths and 0.0001 * 1000000 = 100
    // for areas.
    const double scale[3] = {std::pow(1000.0, dim), std::pow(100.0, dim), 1.0};
    // `code` indexes the table unchecked; the three setters refuse anything outside 0 to 2 first.
    return perMetre * scale[code];
}

// The prefix belongs to the metre before it is squared or cubed, which is why unitCodeFactor
// raises the scale to the dimension as well.
const char* unitPrefix(int code) { return code == 0 ? ".MILLI." : code == 1 ? ".CENTI." : "$"; }

} // namespace

// Prefix and factor change together, so the unit declared in the file matches the numbers written.
// Call it before any storey or face is added, since those store texts already multiplied by
// lengthFactor.
void CIfcFile::setLengthUnit(int code)
{
    if (code < 0 || code > 2) return;
    units[1].prefix = unitPrefix(code);
    lengthFactor = unitCodeFactor(code, 1, unitFactor);
}

void CIfcFile::setAreaUnit(int code)
{
    if (code < 0 || code > 2) return;
    units[2].prefix = unitPrefix(code);
    areaFactor = unitCodeFactor(code, 2, unitFactor);
}

void CIfcFile::setVolumeUnit(int code)
{
    if (code < 0 || code > 2) return;
    units[3].prefix = unitPrefix(code);
    volumeFactor = unitCodeFactor(code, 3, unitFactor);
}

// Call it before addStorey, which uses both the length unit and the project description set here.
// When the object cannot be opened it returns before touching any member.
bool CIfcFile::loadSettings()
{
    EDFX_IFC_SETUP* s = openIfcSetupObject(true);
    if (!s) return false;
    const IfcPathParts folder = splitIfcPath(s->text(kIfcFolder));
    const std::string typed = s->text(kIfcFileName);
    const IfcPathParts file = splitIfcPath(typed);
    // The header keeps the name as typed, while the output path takes drive and folder only from
    // the folder setting and name and extension only from this text. A folder typed along with the
    // name therefore does not move the output.
    header.fileName = typed;
    // Without a folder (a drawing never saved) the user is asked where the file goes.
    if (!folder.dir.empty() && !file.name.empty())
        header.outputPath = folder.drive + folder.dir + file.name + (file.ext.empty() ? ".ifc" : file.ext);
    header.author = s->text(kIfcAuthor);
    header.organisation = s->text(kIfcOrganisation);
    header.authorisation = s->text(kIfcAuthorisation);
    person.id = s->text(kIfcPersonCode);
    person.prefix = s->text(kIfcPersonTitle);
    person.given = s->text(kIfcPersonGiven);
    person.family = s->text(kIfcPersonFamily);
    organisation.name = s->text(kIfcOrgName);
    organisation.description = s->text(kIfcOrgDescription);
    projectName = s->text(kIfcProjectName);
    projectDescription = s->text(kIfcProjectDescription);
    projectPhase = s->text(kIfcProjectPhase);
    buildingName = s->text(kIfcBuildingName);
    buildingDescription = s->text(kIfcBuildingDescription);
    setLengthUnit(s->code(kIfcLengthUnit));
    setAreaUnit(s->code(kIfcAreaUnit));
    setVolumeUnit(s->code(kIfcVolumeUnit));
    s->close();
    return true;
}

// Fills in only the number and the links; with `own` left empty the placement coincides with its
// parent. A caller that needs an offset, as addStorey does, adds its own axis placement.
IfcLocalPlacementRec CIfcFile::relativePlacement(int relativeTo) const
{
    IfcLocalPlacementRec p;
    p.number = nextIfcEntityNumber();
    p.relativeTo = relativeTo;
    p.shared = worldPlacement.number;
    return p;
}

// The storeys are kept in a deque, so the reference returned stays valid when further storeys are
// appended.
IfcStoreyRec& CIfcFile::addStorey(double floorLevel, double storeyHeight)
{
    IfcStoreyRec& s = storeys.emplace_back();
    // The level in output units, used for the elevation, the placement and the name alike. A floor
    // at 300 with a factor of 0.01 gives "3.", shown as "3".
    std::string level = real(floorLevel * lengthFactor);
    // The name shows the level as a person reads it: no point after a whole number.
    std::string shown = level.back() == '.' ? level.substr(0, level.size() - 1) : level;
    s.name = "Quota Pavimento " + shown;
    s.description = "Piano a quota pavimento: " + shown;
    s.number = nextIfcEntityNumber();
    s.globalId = makeIfcGlobalId();
    // Kept in drawing units, unlike the elevation text, because findStorey compares it with levels
    // from the drawing.
    s.floorLevel = floorLevel;
    s.storeyHeight = storeyHeight;
    s.elevation = level;
    s.aggregation = newRelation(stepQuoted(s.name), "'Contenitore dei dati vani'", s.number);
    // Relative to the building; the height of the floor enters through the z of the own placement
    // below, so geometry on this storey must have its z measured from the floor.
    s.placement = relativePlacement(buildingPlacement.number);
    IfcAxisPlacementRec& a = s.placement.own.emplace();
    a.number = nextIfcEntityNumber();
    a.location.number = nextIfcEntityNumber();
    a.location.x = "0.";
    a.location.y = "0.";
    a.location.z = level;
    a.axis = fixedDirection("0.", "0.", "1.");
    a.refDirection = fixedDirection("1.", "0.", "0.");
    // The project description is copied into the relation now, so loading settings afterwards
    // would not change it.
    s.containment = newRelation(stepQuoted(projectDescription), stepQuoted("Contenuto del " + s.description), s.number);
    buildingAggregation.related.push_back(s.number);
    return s;
}

// Compares in drawing units. Null means no storey at that level, and containmentOf and placementOf
// both accept that null and answer with the building.
IfcStoreyRec* CIfcFile::findStorey(double level)
{
    for (IfcStoreyRec& s : storeys)
        if (isNearlyEqual(s.floorLevel, level, gTolerance)) return &s;
    return nullptr;
}

IfcRelationRec& CIfcFile::containmentOf(IfcStoreyRec* storey)
{
    return storey ? storey->containment : buildingContainment;
}

// Use it with the same storey as containmentOf, so that an element is placed relative to the
// structure that contains it.
int CIfcFile::placementOf(IfcStoreyRec* storey) const
{
    return storey ? storey->placement.number : buildingPlacement.number;
}

// ---- points, faces, shapes, property sets -------------------------------------------------------

IfcPointRec CIfcFile::formatIfcPoint(const OdGePoint3d& p, double factor) const
{
    IfcPointRec r;
    r.number = nextIfcEntityNumber();
    auto coord = [&](double v) -> std::string {
        // The limit is 2 to the power -23, about 0.00000012, and applies to the drawing value
        // before the factor. It turns rounding residue such as 1E-12 into a plain zero.
        if (!std::isfinite(v) || std::fabs(v) < 1.0 / 8388608.0) return "0.0";
        return real(v * factor);
    };
    r.x = coord(p.x);
    r.y = coord(p.y);
    r.z = coord(p.z);
    return r;
}

// Takes three numbers and then one for each vertex, so a quadrilateral uses seven. Points are not
// shared: a corner common to three faces is written three times.
IfcFaceRec CIfcFile::makeIfcFace(const IfcPolygon& polygon) const
{
    IfcFaceRec f;
    f.number = nextIfcEntityNumber();
    f.boundNumber = nextIfcEntityNumber();
    f.loopNumber = nextIfcEntityNumber();
    f.points.reserve(polygon.size());
    for (const OdGePoint3d& p : polygon) f.points.push_back(formatIfcPoint(p, lengthFactor));
    return f;
}

// Numbers run shape, representation, item, shell or face set, then the faces. Any kind other than
// FacetedBrep is labelled as a surface model.
IfcShapeRec CIfcFile::bodyShape(IfcItemKind kind, const std::vector<IfcPolygon>& faces) const
{
    IfcShapeRec shape;
    shape.number = nextIfcEntityNumber();
    IfcShapeRepRec& rep = shape.reps.emplace_back();
    rep.number = nextIfcEntityNumber();
    rep.context = context;
    rep.identifier = "Body";
    rep.type = kind == IfcItemKind::FacetedBrep ? "Brep" : "SurfaceModel";
    IfcShapeItem& item = rep.items.emplace_back();
    item.kind = kind;
    item.number = nextIfcEntityNumber();
    item.setNumber = nextIfcEntityNumber();
    item.faces.reserve(faces.size());
    // Polygons with fewer than three vertices are left out before they take a number; if none
    // remains, the item has an empty face list.
    for (const IfcPolygon& f : faces)
        if (f.size() > 2) item.faces.push_back(makeIfcFace(f));
    return shape;
}

// For each set the numbers run set, values, relation, and the relation ties the set to `element`.
std::vector<IfcPropertySetRec> CIfcFile::makePropertySets(const IfcPropertySetList& sets, int element) const
{
    std::vector<IfcPropertySetRec> out;
    for (const IfcPropertySetNode& set : sets) {
        if (set.properties.empty()) continue; // a set needs one property at least
        IfcPropertySetRec r;
        r.setGlobalId = makeIfcGlobalId();
        r.setNumber = nextIfcEntityNumber();
        r.name = quoteIfcText(set.name);
        r.description = quoteIfcText(set.description);
        for (const IfcPropertyNode& p : set.properties) {
            IfcSingleValueRec v;
            v.number = nextIfcEntityNumber();
            v.name = quoteIfcText(p.name);
            v.description = quoteIfcText(p.description);
            // Any type other than integer, real or logical is treated as text. All three value
            // fields are copied below, and the kind tells which one counts.
            v.kind = p.type == kIfcInteger   ? IfcNominalKind::Integer
                     : p.type == kIfcReal    ? IfcNominalKind::Real
                     : p.type == kIfcLogical ? IfcNominalKind::Logical
                                             : IfcNominalKind::Text;
            v.intValue = p.intValue;
            v.realValue = p.realValue;
            v.textValue = quoteIfcText(p.textValue);
            r.values.push_back(std::move(v));
        }
        r.relGlobalId = makeIfcGlobalId();
        r.relNumber = nextIfcEntityNumber();
        r.relatedElement = element;
        // Numbers were taken in list order before this reversal, so for sets A and B the result is
        // B, A, with B holding the higher numbers.
        out.insert(out.begin(), std::move(r)); // the last set is written first
    }
    return out;
}

std::vector<IfcPolygon> prismFaces(const IfcPolygon& a, const IfcPolygon& b, PrismCaps caps)
{
    std::vector<IfcPolygon> faces;
    const std::size_t n = std::min(a.size(), b.size());
    // The first outline is reversed so that the two caps look in opposite directions. Each side
    // runs from a[i] to a[j] and the reversed cap from a[j] to a[i], so neighbouring faces cross
    // their shared edge in opposite senses.
    IfcPolygon capA(a.rbegin(), a.rend());
    // The choice affects only the place of the caps in the list, and with it the entity numbers
    // the faces later get.
    if (caps == PrismCaps::First) {
        faces.push_back(capA);
        faces.push_back(b);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Wraps round, so the last vertex is joined to the first and the outline need not repeat
        // its starting point.
        const std::size_t j = (i + 1) % n;
        IfcPolygon side{a[i], a[j], b[j], b[i]};
        // Vertices lying on the line of their neighbours (a side of no height at one end).
        IfcPolygon kept;
        for (std::size_t k = 0; k < side.size(); ++k) {
            const OdGePoint3d& p = side[(k + side.size() - 1) % side.size()];
            const OdGePoint3d& q = side[k];
            const OdGePoint3d& r = side[(k + 1) % side.size()];
            if ((q - p).crossProduct(r - q).length() > gTolerance * std::max(1.0, (r - p).length()) &&
                q.distanceTo(p) > gTolerance)
                kept.push_back(q);
        }
        if (kept.size() > 2) faces.push_back(std::move(kept));
    }
    if (caps == PrismCaps::Last) {
        faces.push_back(capA);
        faces.push_back(b);
    }
    // Every face turned outwards: the shell's signed volume decides.
    double volume = 0.0;
    // Sums the triple products of each face's triangle fan, six times the volume enclosed. A unit
    // cube gives 6 when its faces look outwards and -6 when they look inwards; only the sign is
    // used, so the division is left out.
    for (const IfcPolygon& f : faces)
        for (std::size_t k = 1; k + 1 < f.size(); ++k)
            volume += (f[0] - OdGePoint3d::kOrigin).dotProduct((f[k] - OdGePoint3d::kOrigin).crossProduct(f[k + 1] - OdGePoint3d::kOrigin));
    // Turning all faces at once is enough because they already agree with one another; turning
    // them singly would break that.
    if (volume < 0)
        for (IfcPolygon& f : faces) std::reverse(f.begin(), f.end());
    return faces;
}
