/*
 * Keeps a two-level copy of the category tree beside the control, so that a selected item can be
 * turned back into names and used to filter rows. build fills both and resets the filter, select
 * looks the item up in the copy, and passes compares a row's path with the names found.
 */
#include "views3d/render/pov_category_tree.h"

#include "views3d/render/pov_tables.h"

void PovCategoryTree::build(CTreeCtrl& tree, const std::string& rootLabel, const std::vector<std::string>& paths)
{
    tree.DeleteAllItems();
    categories_.clear();
    category_.clear();
    subcategory_.clear();
    root_ = tree.InsertItem(rootLabel);
    for (const std::string& path : paths) {
        std::string cat, sub;
        splitPovCategory(path, cat, sub);
        if (cat.empty()) continue; // a header row
        PovCategoryNode* node = nullptr;
        for (PovCategoryNode& c : categories_)
            if (c.name == cat) node = &c;
        if (!node) {
            categories_.push_back({tree.InsertItem(cat, root_), cat, {}});
            // Taken after the push_back, which may move the elements; node is looked up afresh for
            // each path for the same reason.
            node = &categories_.back();
        }
        if (sub.empty()) continue;
        bool known = false;
        for (const PovCategoryNode& s : node->children) known = known || s.name == sub;
        if (!known) node->children.push_back({tree.InsertItem(sub, node->item), sub, {}});
    }
    tree.Expand(root_, TVE_EXPAND);
}

void PovCategoryTree::select(HTREEITEM item)
{
    // Cleared first, so the root or an unknown item leaves both names empty and passes lets all
    // rows through.
    category_.clear();
    subcategory_.clear();
    for (const PovCategoryNode& c : categories_) {
        if (c.item == item) {
            category_ = c.name;
            return;
        }
        for (const PovCategoryNode& s : c.children)
            if (s.item == item) {
                category_ = c.name;
                subcategory_ = s.name;
                return;
            }
    }
}

bool PovCategoryTree::passes(const std::string& path) const
{
    if (category_.empty() && subcategory_.empty()) return true;
    std::string cat, sub;
    splitPovCategory(path, cat, sub);
    if (cat != category_) return false;
    // A selected category without a sub-category accepts its rows whatever their sub-category.
    return subcategory_.empty() || sub == subcategory_;
}
