// WRLOUT: the 3-D faces of the drawing as a VRML 2.0 world. One shape per layer base name within
// each block reference and within model space, vertices merged within the drawing tolerance, a
// material from the layer's colour and its row of LAYERVRML.DEF; the current view and the
// picked camera objects as viewpoints, the light objects as lights. The file is written whole
// or not at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ge/OdGePoint3d.h"

// One row of LAYERVRML.DEF: a layer base name (a category when it begins with "**"; the rows
// "CieloAlto", "CieloBasso" and "ColoreBase" give the background), three values in tenths and a
// packed colour (method byte, then red, green, blue) used as the specular colour.
struct AA_LAYERVRML {
    std::string name;
    int reflection = 0;
    int shininess = 0;
    int transparency = 0;
    uint32_t colour = 0;
    bool isCategory() const;
};

class AAR_LAYERVRML : public std::vector<AA_LAYERVRML> {
public:
    // Found on the support path; false when it is not there. A file found but unreadable leaves
    // the table empty and still answers true.
    bool readLayerVrmlDefFile();
    bool readLayerVrmlDefFile(const std::string& path);
    void parseLayerVrmlDef(std::string_view fileBytes);
    // Rewrites the file found on the support path (never creates one); false when none was
    // found or it could not be written.
    bool writeLayerVrmlDefFile() const;
    bool writeLayerVrmlDefFile(const std::string& path) const;
    // The file's bytes: one byte per character, CR LF line ends.
    std::string layerVrmlDefBytes() const;
    // The first row of that name, without regard to case.
    const AA_LAYERVRML* find(std::string_view name) const;
};

inline constexpr const char* kLayerVrmlDef = "LAYERVRML.DEF";

// One shape being collected: the distinct vertices in order of first use and the faces (up to
// four vertex numbers, -1 for none) in the order read.
struct VrmlLayerGroup {
    std::string name;
    std::vector<OdGePoint3d> vertices;
    std::vector<std::array<int, 4>> faces;
    // Vertices by tolerance cell (the newest vertex of each cell, then a chain through the
    // older ones): the first vertex within the tolerance is found among the cells the point is
    // near, without a scan of the list.
    std::unordered_map<uint64_t, int> cells;
    std::vector<int> nextInCell;
};

class CVrmlOut {
public:
    CVrmlOut(); // reads the settings and view variables it needs and LAYERVRML.DEF
    virtual ~CVrmlOut() = default;

    // Header, background, viewpoints (asking for cameras), lights and shapes to `file`. False
    // when the user cancelled or broke off (nothing written) or the file could not be written
    // (with a message).
    bool writeFile(const std::string& file);
    // The same text without writing it (LF line ends); false when the user cancelled.
    bool buildWorld(std::string& text);

    void writeHeader();
    // 1 go on, 0 the user cancelled.
    int writeViewpoints();
    static void lookAtOrientation(const double eye[3], const double target[3], double axis[3], double& angle);
    void writeLights();
    // False when the user broke off.
    bool writeModelSpace();
    void writeShape(const VrmlLayerGroup& group);
    void getLayerMaterial(const std::string& name, double& ambient, double& shininess, double& transparency,
                          double diffuse[3], double specular[3]);
    static VrmlLayerGroup& findOrAddLayerGroup(const std::string& name, std::vector<VrmlLayerGroup>& groups,
                                               std::unordered_map<std::string, size_t>& byName);
    static int findOrAddVertex(const OdGePoint3d& p, VrmlLayerGroup& group);

    double unitFactor = 1.0;
    double viewDir[3] = {0, 0, 1}, viewCtr[3] = {0, 0, 0};
    double viewSize = 1.0;
    int headlight = 0;
    AAR_LAYERVRML layers;
    long shapesWritten = 0;

private:
    std::string out_;
    std::unordered_map<std::string, std::array<double, 3>> diffuse_;
    bool diffuseRead_ = false;
};

inline constexpr const char* kMsgVrmlCameraPrompt = "\nSelezionare apparecchio fotografico o INVIO per terminare:";

void cmdWRLOUT();
