/*
 * Runs two list dialogs, one for a lineweight and one for a linetype. The caller presets a value,
 * the dialog fills its list and selects the matching row, and OK turns the selected row's text
 * back into a value for the caller to fetch. The row text is thus the link between list and value
 * in both directions.
 */
#include "projectdata/line_pickers.h"

#include <cstdio>
#include <iterator>

#include "common/supportutil.h"
#include "common/textline.h"
#include "resources/projectdata_dialogs.h"

namespace {

// Rows must read exactly as lineweightText writes them, or a preset value finds no row to select.
const char* const kLineweightRows[] = {
    "Default", "0.00 mm", "0.05 mm", "0.09 mm", "0.13 mm", "0.15 mm", "0.18 mm", "0.20 mm", "0.25 mm",
    "0.30 mm", "0.35 mm", "0.40 mm", "0.50 mm", "0.53 mm", "0.60 mm", "0.70 mm", "0.80 mm", "0.90 mm",
    "1.00 mm", "1.06 mm", "1.20 mm", "1.40 mm", "1.58 mm", "2.00 mm", "2.11 mm",
};

// Shaped like a linetype file header, name first and then a comma, so getLinetype reduces it to
// "Continuous".
const char* const kContinuousRow = "Continuous, Continua ________________";
// Longest line of the linetype file taken, and longest name handed back.
constexpr size_t kLinMaxLine = 254;
constexpr size_t kLinetypeMax = 259;

std::string selectedRowText(const CListBox& list)
{
    std::string text;
    int row = list.GetCurSel();
    if (row >= 0) list.GetText(row, text);
    return text;
}

} // namespace

CDlgSpessLinea::CDlgSpessLinea(CWnd* parent) : CDialog(kIddSpessLinea, parent) {}

void CDlgSpessLinea::setLineweight(int16_t value) { lineweight = value; }

bool CDlgSpessLinea::getLineweight(int16_t& value) const
{
    if (!chosen_) return false;
    value = lineweight;
    return true;
}

std::string CDlgSpessLinea::lineweightText(int16_t value)
{
    if (value == kLineweightDefault) return "Default";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f mm", value / 100.0);
    return buf;
}

bool CDlgSpessLinea::parseLineweightText(const std::string& text, int16_t& value)
{
    if (text == "Default") {
        value = kLineweightDefault;
        return true;
    }
    // The digits after the point are read as a whole number, which relies on two decimals: "1.06
    // mm" gives 1 * 100 + 6 = 106. On failure the caller's value is untouched.
    int whole = 0, hundredths = 0;
    if (std::sscanf(text.c_str(), "%d.%d mm", &whole, &hundredths) != 2) return false;
    value = static_cast<int16_t>(whole * 100 + hundredths);
    return true;
}

void CDlgSpessLinea::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcSpessLineaList, listBox);
}

BOOL CDlgSpessLinea::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const char* row : kLineweightRows) listBox.AddString(row);
    listBox.SelectString(-1, lineweightText(lineweight));
    return TRUE;
}

void CDlgSpessLinea::OnOK()
{
    selectedText = selectedRowText(listBox);
    // Parsing goes into a scratch value so that the preset survives when no row is selected. The
    // dialog still ends with IDOK, and chosen_ carries the difference to getLineweight.
    int16_t value = lineweight;
    chosen_ = !selectedText.empty() && parseLineweightText(selectedText, value);
    if (chosen_) lineweight = value;
    EndDialog(IDOK);
}

CDlgTipoLinea::CDlgTipoLinea(CWnd* parent) : CDialog(kIddTipoLinea, parent) {}

void CDlgTipoLinea::setLinetype(const std::string& name) { linetypeText = name; }

void CDlgTipoLinea::getLinetype(std::string& name) const
{
    // Cut by characters, never inside a UTF-8 sequence.
    size_t end = 0, chars = 0;
    // Each pass takes one lead byte and its continuation bytes (10xxxxxx), counting them as one
    // character. The comma cut comes afterwards.
    while (end < linetypeText.size() && chars < kLinetypeMax) {
        ++end;
        while (end < linetypeText.size() && (static_cast<unsigned char>(linetypeText[end]) & 0xC0) == 0x80) ++end;
        ++chars;
    }
    name = linetypeText.substr(0, end);
    size_t comma = name.find(',');
    if (comma != std::string::npos) name.resize(comma);
}

void CDlgTipoLinea::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcTipoLineaList, listBox);
}

BOOL CDlgTipoLinea::OnInitDialog()
{
    CDialog::OnInitDialog();
    listBox.AddString(kContinuousRow);
    std::string path;
    std::vector<std::string> lines;
    if (hostFindFile()("gcad.lin", path) && readTextFileLines(path, lines)) {
        for (std::string& line : lines) {
            // In a linetype file a line starting with '*' holds a name and description; pattern
            // lines are skipped. Without the file the list has just the Continuous row.
            if (line.empty() || line[0] != '*') continue;
            if (line.size() > kLinMaxLine) line.resize(kLinMaxLine);
            listBox.AddString(line.substr(1));
        }
    }
    listBox.SelectString(-1, linetypeText);
    return TRUE;
}

void CDlgTipoLinea::OnOK()
{
    // With no row selected this empties the preset, unlike the lineweight dialog, which keeps it.
    linetypeText = selectedRowText(listBox);
    EndDialog(IDOK);
}
