// The hatching commands (TMURO wall faces, TPAV room floors, TRATT3D free 3-D polygons) and
// their option dialogs, filled from the drawing's settings and writing them back on OK.
#pragma once

#include <string>

#include "ui/afxwin.h"

inline constexpr const char* kMsgNotAWallFace = "\nOggetto non è una linea o un arco di muro";
inline constexpr const char* kMsgNoCoveringPlanes = "\nNel disegno non ci sono elementi di copertura validi";
inline constexpr const char* kMsgPointNotInClosedRoom = "\nIl punto selezionato non è interno ad un vano chiuso";
inline constexpr const char* kMsgTooFewPoints = "\nNumero punti insufficienti";
inline constexpr const char* kMsgCollinearStart = "\nI primi tre punti non possono essere allineati";
inline constexpr const char* kMsgUpperNotAboveLower = "La quota superiore deve essere maggiore di quella inferiore";
inline constexpr const char* kMsgScaleNotPositive = "La scala del tratteggio deve essere maggiore di zero";

// Wall-face hatch options.
class CDlgTMuro : public CDialog {
public:
    explicit CDlgTMuro(CWnd* parent = nullptr);
    void loadSettings();
    void saveSettings() const;

    double angle = 0.0;
    std::string pattern;
    HBITMAP picture = nullptr;
    double lower = 0.0;
    double upper = 0.0;
    int variableHeight = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void refreshPreview();
    void choosePattern();
};

// Floor (TPAV) and free 3-D (TRATT3D) hatch options.
class CDlgTratt : public CDialog {
public:
    explicit CDlgTratt(CWnd* parent = nullptr);
    void loadFloorSettings();
    void load3DSettings();
    void saveFloorSettings() const;
    void save3DSettings() const;

    double angle = 0.0;
    std::string layer;
    std::string pattern;
    double scale = 0.0;
    std::string title;
    HBITMAP picture = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void load(int first);
    void save(int first) const;
    void refreshPreview();
    void choosePattern();
};
