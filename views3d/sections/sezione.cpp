/*
 * Reads the section settings, derives the engine's tolerances and start matrices, and keeps the
 * view-layer list and status-bar meter used while a view is made. The constructor does all the
 * reading, so a setup item changed later does not reach a running engine. A layer name goes
 * through layerMap_ to its view name and then to a position in viewLayers_, with two maps
 * remembering the answers. The progress functions share progressPosition, and a user break reaches
 * the callers through cancelled.
 */
#include "views3d/sections/sezione.h"

#include "common/geom.h"
#include "projectdata/settings_link.h"
#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"

namespace sections {

namespace {

// A stored 0 is a real false; the fallback counts only when the item cannot be read.
bool flagItem(int item, bool fallback)
{
    int v = 0;
    return getSetupShort(item, v) ? v != 0 : fallback;
}

int intItem(int item, int fallback)
{
    int v = 0;
    return getSetupShort(item, v) ? v : fallback;
}

} // namespace

SectionSettings readSectionSettings()
{
    // The struct's own defaults go in as the fallbacks, so an unreadable item keeps the value
    // declared there.
    SectionSettings s;
    s.intersectionLines = intItem(kSetupCALC_INT_SEZ, s.intersectionLines);
    s.wallGap = getSetupRealOr(kSetupDISCMURO, s.wallGap);
    s.unitFactor = getSetupRealOr(kSetupSFTMTCM, s.unitFactor);
    s.layerColours = flagItem(kSetupSETSEZ_COLLAYER, s.layerColours);
    s.asBlock = flagItem(kSetupSETSEZ_GENESPLO, s.asBlock);
    s.shadowColour = intItem(kSetupSETOMBRE_COLOR, s.shadowColour);
    s.shadowFills = flagItem(kSetupSETOMBRE_GHATCH, s.shadowFills);
    s.shadowPattern = getSetupStringOr(kSetupSETOMBRE_MHATCH, s.shadowPattern);
    s.shadowPatternScale = getSetupRealOr(kSetupSETOMBRE_FSHATCH, s.shadowPatternScale);
    s.shadowPatternAngle = getSetupRealOr(kSetupSETOMBRE_ANGHATCH, s.shadowPatternAngle);
    SetupPoint light{s.lightDirection.x, s.lightDirection.y, s.lightDirection.z};
    getSetupPoint(kSetupSETOMBRE_DIRLUCE, light);
    s.lightDirection = OdGeVector3d(light.x, light.y, light.z);
    s.shadowGradient = flagItem(kSetupSETOMBRE_SFUMA, s.shadowGradient);
    s.shadowSecondColour = intItem(kSetupSETOMBRE_SECONDOCOL, s.shadowSecondColour);
    s.cleanCutLines = flagItem(kSetupSETSEZRIPULSEZ, s.cleanCutLines);
    s.hatchCutAreas = flagItem(kSetupSETSEZTRATTSEZ, s.hatchCutAreas);
    s.cutHatchScale = getSetupRealOr(kSetupSETSEZSCALAHSEZ, s.cutHatchScale);
    s.cutHatchAngle = getSetupRealOr(kSetupSETSEZANGHSEZ, s.cutHatchAngle);
    s.cutHatchLayer = getSetupStringOr(kSetupSETSEZLAYERHSEZ, s.cutHatchLayer);
    s.cutHatchPattern = getSetupStringOr(kSetupSETSEZMODHSEZ, s.cutHatchPattern);
    s.extraSegments = flagItem(kSetupSETSEZAGGIUNGITRAT, s.extraSegments);
    s.steppedOverhang = getSetupRealOr(kSetupSETSEZSPORGSPEZZATA, s.steppedOverhang);
    s.curveApproximation = getSetupRealOr(kSetupSETSEZAPPROXCURVI, s.curveApproximation);
    return s;
}

CSezione::CSezione(std::unique_ptr<ViewStages> stages) : settings(readSectionSettings()), stages_(std::move(stages))
{
    // With u = 10 the distance tolerance is 0.001 and the cell size 1.0; collinearCornerTolerance
    // comes from gTolerance and does not follow the unit.
    const double u = settings.unitFactor;
    distanceTolerance = u * 0.0001;
    cellSize = u * 0.1;
    collinearCornerTolerance = gTolerance * 0.1;
    parallelPointTolerance = parallelVectorTolerance = distanceTolerance;
    noBlock = !settings.asBlock;
    for (Matrix4x4* m : {&V, &W, &Vinv, &P, &S}) setIdentityMatrix(m);
    // S negates z and keeps x and y: depth 5 becomes -5.
    S.m[2][2] = -1.0;
    // The wall layers are read once for the whole view, not for each face.
    layerMap_.setWallLayers(commonWallLayers(), storeyLayersOff());
    readFluLayerPairs();
}

CSezione::~CSezione() { restoreStatusBar(); }

void CSezione::readFluLayerPairs() { layerMap_.readFluLayerPairs(); }

int CSezione::mapViewLayerName(std::string& name) const { return layerMap_.mapViewLayerName(name); }

// The spelling as met is looked up first; an unknown one is mapped and searched by its case-folded
// view name, so spellings with one view name share an entry and its number.
int CSezione::viewLayerNumber(const std::string& entityLayer)
{
    const auto known = sourceLayerNumbers_.find(entityLayer);
    if (known != sourceLayerNumbers_.end()) return known->second;
    std::string name = entityLayer;
    const int sign = mapViewLayerName(name);
    const std::string key = foldCaseUtf8(name);
    auto at = viewLayerIndex_.find(key);
    if (at == viewLayerIndex_.end()) {
        // The index takes the list size before the push_back, which is the new entry's position. A
        // wall layer arriving third gets position 2 and number -2.
        at = viewLayerIndex_.emplace(key, viewLayers_.size()).first;
        viewLayers_.push_back({name, static_cast<int>(viewLayers_.size()) * sign, sign < 0});
    }
    const int number = viewLayers_[at->second].number;
    sourceLayerNumbers_.emplace(entityLayer, number);
    return number;
}

// Adds nothing to the list, unlike viewLayerNumber. A remembered number gives the position once
// its sign is dropped: -2 is position 2.
int CSezione::findViewLayerIndex(const std::string& entityLayer) const
{
    const auto known = sourceLayerNumbers_.find(entityLayer);
    if (known != sourceLayerNumbers_.end()) return known->second < 0 ? -known->second : known->second;
    std::string name = entityLayer;
    mapViewLayerName(name);
    const auto at = viewLayerIndex_.find(foldCaseUtf8(name));
    return at == viewLayerIndex_.end() ? -1 : static_cast<int>(at->second);
}

void CSezione::startProgress(const char* label)
{
    gcedSetStatusBarProgressMeter(label, 0, 100);
    meterShown_ = true;
    progressPosition = 0;
}

bool CSezione::setProgress(int position)
{
    // The break is polled only when the position changes, so a caller that repeats a value neither
    // redraws nor polls.
    if (position != progressPosition) {
        progressPosition = position;
        gcedSetStatusBarProgressMeterPos(position);
        if (gcedUsrBrk()) cancelled = true;
    }
    return !cancelled;
}

void CSezione::showProgress(int position)
{
    if (position == progressPosition) return;
    progressPosition = position;
    gcedSetStatusBarProgressMeterPos(position);
}

void CSezione::restoreStatusBar()
{
    // The flag lets the bar be restored early; the destructor's call then does nothing.
    if (!meterShown_) return;
    gcedRestoreStatusBar();
    meterShown_ = false;
}

} // namespace sections
