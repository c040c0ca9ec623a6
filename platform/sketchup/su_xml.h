// A small XML reader for the documents the model library loads: elements, attributes and text,
// the five predefined entities and character references. Document type declarations are refused
// (no entity of the file's own is ever expanded), as are nesting deeper than 200 levels and
// anything not well formed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace suxml {

struct Element {
    std::string name; // without a namespace prefix
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Element>> children;
    std::string text; // the element's own character data, joined

    const std::string* attribute(std::string_view key) const;
    const Element* child(std::string_view name) const;
    std::vector<const Element*> childrenNamed(std::string_view name) const;
};

// The root element, or null with the reason in *error.
std::unique_ptr<Element> parse(std::string_view text, std::string* error);

// Text with &, <, >, " escaped for an attribute or character data.
std::string escape(std::string_view text);

} // namespace suxml
