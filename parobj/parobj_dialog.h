// The parameter dialog of an object (its user parameters in scrolling rows of description,
// current and new value, its typologies and its picture) and the picture preview.
#pragma once

#include <string>
#include <vector>

#include "parobj/context.h"
#include "ui/afxwin.h"

// One parameter as the dialogs show it.
struct CInfoParametri {
    uint8_t typologyFlag = 0;
    int position = -1;
    char type = 'R';
    double currentValue = 0.0;
    std::string currentText;
    double newValue = 0.0;
    std::string newText;
    std::string description;
    int main = 0;
    int sourceNumber = -1;
    int variableNumber = 0;
};
using CArrayInfoParametri = std::vector<CInfoParametri>;
int findParameterByDescription(const CArrayInfoParametri& rows, const std::string& description);

struct CTipologia {
    std::string name;
    CArrayInfoParametri rows;
    // The display order: positions 0.. first, then the rows without a usable position.
    void sortParameters(bool freeOpenings, bool codePrefix, int mode);
};
using CArrayTipologie = std::vector<CTipologia>;
int findTypology(const CArrayTipologie& typologies, const std::string& name);

// The typologies of a context: "Parametri dell'ultimo inserimento" from the variables, then
// each named typology with its rows flagged (and, with `mark`, their descriptions after "~").
CArrayTipologie buildTypologies(const ParObjContext& context, bool mark = true);
// A value as its row shows it.
std::string parameterValueText(char type, double value, int luprec, int unitDigits);
// What the rows' values are written with: LUPREC and the decimals of the unit factor.
void readParameterTextFormat(int& luprec, int& unitDigits);
// A row's current value as its row shows it (its text for type S).
std::string currentValueText(const CInfoParametri& row, int luprec, int unitDigits);
// Text typed for a row read as its type reads it, into `text` for type S and into `value`
// otherwise: nothing is refused, a non-number is 0, type B is true only for "Si" (any case).
void parseParameterText(char type, const std::string& typed, double& value, std::string& text);

class CDlgParObj;

// The new-value field of a row slot: Tab and Down go to the next row, Up to the previous one,
// Enter is swallowed.
class CEditParametri : public CEdit {
public:
    int slot = -1;
    CDlgParObj* owner = nullptr;
    BOOL PreTranslateMessage(MSG* msg) override;
};

class CDlgParObj : public CDialog {
public:
    explicit CDlgParObj(CWnd* parent = nullptr);
    void setInsertMode(int flag) { insertMode_ = flag; }
    void fillFromContext(const ParObjContext& context, int focusRow);
    void setPictureName(const std::string& name) { pictureName_ = name; }
    INT_PTR DoModal() override;
    int getResult() const { return result_; }
    int applyToContext(ParObjContext& context);
    int getFocusedParameter(int& row);

    // Seen by tests.
    const CArrayInfoParametri& displayedRows() const { return shown_; }
    int firstVisibleRow() const { return firstRow_; }
    int offeredRows() const { return offered_; }
    const std::string& title() const { return title_; }
    // Reads the visible rows back and moves the focus one row (scrolling at the ends).
    void moveRowFocus(int slot, int step);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    BOOL DestroyWindow() override;

private:
    void buildDisplayed(const CTipologia& t);
    void countOffered();
    void setUpScrollBar();
    void showRows();
    void readRow(int slot);
    void readRows();
    void finish(int code);
    void onFocusSlot(int slot);
    void onTypologyChanged();
    void onMainOnlyChanged();
    void scrollTo(int first);
    void onHeaderTrack(int column, int width);

    std::string pictureName_, title_;
    int firstRow_ = 0, offered_ = 0, mainOnly_ = 1, currentRow_ = 0, selected_ = 0, result_ = 0;
    int insertMode_ = 0, focusRow_ = 0, luprec_ = 4, unitDigits_ = 0, mode_ = 0;
    CArrayTipologie typologies_;
    CArrayInfoParametri shown_;
    CComboBox combo_;
    CScrollBar scroll_;
    CEditParametri edits_[7];
};

// "Anteprima": one picture at its size with an optional title.
class CDlgSlide : public CDialog {
public:
    explicit CDlgSlide(CWnd* parent = nullptr);
    void setBitmapName(const std::string& name) { bitmapName_ = name; }
    INT_PTR DoModal() override;
    char title[100]{};

protected:
    BOOL OnInitDialog() override;

private:
    std::string bitmapName_;
};
