// The POV-Ray scene of the drawing: the standard includes and the project's own, radiosity,
// the camera (a camera object or the current view, with a photo behind its target), the light
// objects, ambient light, sky or background, a ground plane, and one polygon per face with the
// material of its layer. A CPovRay reads its options when it is made and lives for one command.
#pragma once

#include <string>
#include <unordered_map>

#include "common/entutil.h"
#include "db/resbuf.h"
#include "projectdata/layerpov.h"

class OdDbEntity;

// The layer-material rows, found by layer base name (the first row of a name, whatever its
// case), and the colour of each layer base name (the first layer of the table with that base).
class PovMaterialTable {
public:
    explicit PovMaterialTable(AAR_LAYERPOV rows);
    const AA_LAYERPOV* rowOf(const std::string& layerBase) const;
    // "Red" ... "White", "Gray" for other indexes, "Red" for a name no layer has.
    const char* colourName(const std::string& layerBase);

private:
    AAR_LAYERPOV rows_;
    std::unordered_map<std::string, size_t> first_;
    std::unordered_map<std::string, int> colours_;
    bool coloursRead_ = false;
};

class CPovRay {
public:
    CPovRay(); // reads the settings, host variables and per-user values it needs
    virtual ~CPovRay() = default;

    // Asks for the camera object ("" for the current view); false when the user cancels.
    bool chooseCamera();
    // Writes the scene to `file`. False when the camera is refused, the user breaks off or the
    // file cannot be written (then with a message); nothing half-written is left.
    bool writeScene(const std::string& file);
    // The scene's text without writing it (what writeScene writes, LF line ends).
    bool buildScene(std::string& text);

    bool writeRadiosity();
    bool writeCamera();
    void writeLights();
    // The ground plane and every face; false when the user broke off.
    bool writeGeometry(PovMaterialTable& table);
    // The material text of a polygon on the plane a x + b y + c z + d = 0.
    std::string faceMaterial(const double plane[4], const std::string& layerBase, PovMaterialTable& table);

    // What the scene is written from (public so the commands and tests can set up a case).
    double unitFactor = 1.0;    // SFTMTCM, drawing units in a centimetre
    double unitsPerMetre = 100; // unitFactor / 0.01
    double photoDistance = 3000.0;
    double targetSegment = 40.0;
    double viewDir[3] = {0, 0, 1}, viewCtr[3] = {0, 0, 0}, target[3] = {0, 0, 0};
    double viewSize = 1.0, sceneSize = 1.0, lensLength = 50.0, aspect = 0.75;
    int viewMode = 0;
    int photoOn = 0;
    std::string photoFile;
    ads_name cameraObject = {0, 0};
    bool cameraChosen = false;
    double ambientIntensity = 1.0, groundHeight = 0.0, brightness = 0.0, grayThreshold = 0.0;
    int groundOn = 0, skyOn = 0, radiosityQuality = 2;
    int ambient[3] = {0, 0, 0}, background[3] = {0, 0, 0}, zenith[3] = {0, 0, 0}, horizon[3] = {0, 0, 0};
    bool radiosityOn = false, radiosityNoLights = false;
    long polygonsWritten = 0; // the 3DFACEs' polygons of the last scene (solids not counted)

private:
    std::string out_;
};

inline constexpr const char* kMsgNotCamera = "\nOggetto non è un apparecchio fotografico";
inline constexpr const char* kMsgBadOpening = "\nValore angolo apertura non valido";
inline constexpr const char* kMsgIgnoreLights =
    "In preferenze è impostato Radiosity senza luci.\nTrascuro le luci presenti nel disegno?";
inline constexpr const char* kMsgBadRadiosityQuality = "\nQualità radiosity %d non valida: usata la qualità Media.";
inline constexpr const char* kMsgSceneNotWritten = "\nNon è possibile scrivere il file %s";
inline constexpr const char* kMsgSceneCancelled = "\nScrittura della scena interrotta.";

// The kind of a light object (class 49 with item 34 among the leading pairs of its
// EDFX5$_$PARASPEC- xdata, truncated): 1 point, 2 spot, 3 directional; -1 for no light.
int parametricLightKind(const ads_name ent);

// A light object's settings, each scene writer's missing values alike: full intensity and white,
// a cone of 30 (radius) and 45 (falloff) degrees without tightness, aimed level one metre ahead.
struct LightSettings {
    double position[3]; // raised by its height parameter
    double cone = 30, falloff = 45, tightness = 0, elevation = 0, distance = 0, intensity = 1.0;
    double rgb[3] = {255, 255, 255};
};
LightSettings lightSettingsOf(const ParametricObjectData& data, double unitFactor);

// Splits a packed colour value (red in the lowest byte) into three 0..255 components.
void unpackPovColour(int value, int rgb[3]);
