// The category tree of the rendering dialogs: a root for every row, a node per category and per
// sub-category of the rows' category paths ("category" or "category%sub"), in the order the
// rows name them, and the filter the selected node sets on the rows.
#pragma once

#include <string>
#include <vector>

#include "ui/afxwin.h"

struct PovCategoryNode {
    HTREEITEM item = nullptr;
    std::string name;
    std::vector<PovCategoryNode> children; // the sub-categories of a category
};

class PovCategoryTree {
public:
    // Fills the tree control anew under a root of that label, expanded.
    void build(CTreeCtrl& tree, const std::string& rootLabel, const std::vector<std::string>& paths);
    // The selection's category and sub-category (both empty for the root or nothing).
    void select(HTREEITEM item);
    // A row of that category path passes the current selection.
    bool passes(const std::string& path) const;
    const std::string& category() const { return category_; }
    const std::string& subcategory() const { return subcategory_; }
    // The path a row added under the current selection gets.
    std::string currentPath() const { return subcategory_.empty() ? category_ : category_ + "%" + subcategory_; }

private:
    HTREEITEM root_ = nullptr;
    std::vector<PovCategoryNode> categories_;
    std::string category_, subcategory_;
};
