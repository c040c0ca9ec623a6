// In-place editing of the cells of a report-view list: the list that opens an edit box over a
// cell, the edit box that reports every change to the dialog, and the pop-up value-type chooser.
// The owning dialog forwards its double-click notifications to one of the three entries and
// writes the reported text into the cell when kEditCellMessage arrives.
#pragma once

#include <cstdint>
#include <string>

#include "ui/afxwin.h"

// Sent to the list's parent while a cell is edited: wParam = the list's control id, lParam =
// an NMLVDISPINFO (code LVN_ENDLABELEDITW, item = row, sub-item = column, text = the text).
inline constexpr UINT kEditCellMessage = WM_APP + 1;

class CEditOnReport;

class CEditListCtrl : public CListCtrl {
public:
    // Returns the new edit box, or null when the cell cannot be edited.
    CEditOnReport* editCell(int row, int column, UINT id);
    // The row under a point of the list's client area (column in `column`), or -1.
    int hitTestCell(CPoint point, int& column) const;
    void editCellOnDoubleClick(UINT flags, CPoint point, UINT id);
    void editValueCellOnDoubleClick(UINT flags, CPoint point, UINT id);
    // Column 3 opens the value-type chooser, any other column is edited in place.
    void editPropertyCellOnDoubleClick(UINT flags, CPoint point, UINT id);
    int getFirstSelectedItem() const;

    int32_t firstEditableColumn = 0;

private:
    bool cellUnder(CPoint point, int& row, int& column);
};

class CEditOnReport : public CEdit {
public:
    CEditOnReport(int row, int column, const std::string& initialText);

    int row() const { return row_; }
    int column() const { return column_; }
    const std::string& initialText() const { return initial_; }

    // After creation: the list's font, the initial text, the focus, the whole text selected.
    void start();

    BOOL PreTranslateMessage(MSG* msg) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;

protected:
    void PostNcDestroy() override;

private:
    void widenToText();
    void reportText();

    int32_t row_;
    int32_t column_;
    std::string initial_;
    int32_t cancelled_ = 0;
};

class CDlgComboTipo : public CDialog {
public:
    explicit CDlgComboTipo(CWnd* parent = nullptr);

    std::string resultText;
    int32_t posX = 0;
    int32_t posY = 0;
    CComboBox combo;
    std::string comboText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onSelChange();
};
