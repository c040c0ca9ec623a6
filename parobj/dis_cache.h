// Answers that stay the same through one generation of an object, however often its repeated
// insertion runs the drawing section again: the layer each written layer name resolves to,
// whether a hatch pattern can be filled, the width factor and oblique angle of a text style and
// the drawing's layer groups. A generation keeps one cache while it runs; an
// interpretation outside a generation keeps its own for the section.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

struct DisResolvedLayer {
    bool generated = false;
    std::string name;
};

struct DisTextStyle {
    double widthFactor = 1.0, oblique = 0.0;
};

class DisGenerationCache {
public:
    const DisResolvedLayer* layer(const std::string& key) const;
    void keepLayer(const std::string& key, const DisResolvedLayer& resolved);
    // 1 fillable, 0 not, -1 not asked yet.
    int pattern(const std::string& name) const;
    void keepPattern(const std::string& name, bool fillable);
    // Read from the style table the first time a style is asked for.
    const DisTextStyle& textStyle(const std::string& name);
    // Read from the drawing the first time.
    void layerGroups(std::vector<std::string>& generate, std::vector<std::string>& exclude);

private:
    std::unordered_map<std::string, DisResolvedLayer> layers_;
    std::unordered_map<std::string, bool> patterns_;
    std::unordered_map<std::string, DisTextStyle> styles_;
    bool groupsKnown_ = false;
    std::vector<std::string> generate_, exclude_;
};

// The cache of the generation running now while it lives; the one before it afterwards.
class DisGenerationScope {
public:
    DisGenerationScope();
    ~DisGenerationScope();
    DisGenerationScope(const DisGenerationScope&) = delete;
    DisGenerationScope& operator=(const DisGenerationScope&) = delete;
    // Null outside a generation.
    static DisGenerationCache* current();

private:
    DisGenerationCache cache_;
    DisGenerationCache* previous_;
};
