// Answers that stay the same through one generation of an object, however often its repeated
// insertion runs the drawing section again: the layer each written layer name resolves to and
// whether a hatch pattern can be filled. A generation keeps one cache while it runs; an
// interpretation outside a generation keeps its own for the section.
#pragma once

#include <string>
#include <unordered_map>

struct DisResolvedLayer {
    bool generated = false;
    std::string name;
};

class DisGenerationCache {
public:
    const DisResolvedLayer* layer(const std::string& key) const;
    void keepLayer(const std::string& key, const DisResolvedLayer& resolved);
    // 1 fillable, 0 not, -1 not asked yet.
    int pattern(const std::string& name) const;
    void keepPattern(const std::string& name, bool fillable);

private:
    std::unordered_map<std::string, DisResolvedLayer> layers_;
    std::unordered_map<std::string, bool> patterns_;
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
