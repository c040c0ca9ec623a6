// A grid of object pictures, as a menu macro hands it to the command line: the picked object is
// inserted, inserted after its parameters, its typologies edited, or objects replaced by it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/afxwin.h"

inline constexpr int kMenuObjMaxPictures = 20;

class CDlgMenuObj : public CDialog {
public:
    enum Action { kNone = 0, kTypologies = 1, kParameters = 2, kInsert = 3, kReplace = 4 };

    explicit CDlgMenuObj(CWnd* parent = nullptr);
    ~CDlgMenuObj() override;

    void setup(const std::string& caption, int rows, int columns, const std::vector<std::string>& names);
    // The selected name; empty when the selection is past the names.
    std::string getSelectedName() const;
    int action = kNone;
    int selectedIndex = 0;

    // The control id of picture k: 101 + k, the last one 121.
    static int pictureId(int k) { return k == 19 ? 121 : 101 + k; }
    // The window size the grid asks for.
    static void windowSize(int rows, int columns, int& width, int& height);

protected:
    BOOL OnInitDialog() override;

private:
    void onPicture(int k);
    void moveFrame();

    std::vector<std::string> names_;
    std::string caption_;
    int rows_ = 0, columns_ = 0;
    int pictureWidth_ = 230, pictureHeight_ = 140, gapX_ = 6, gapY_ = 6;
    std::vector<std::unique_ptr<CStatic>> pictures_;
    std::unique_ptr<CStatic> frame_;
    RECT rects_[kMenuObjMaxPictures]{};
};

void cmdCMD_EDF_S();
