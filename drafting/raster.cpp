// CRASTER attaches a picture file as a raster image (its definition in the image dictionary, the
// image in model space, the reactor that ties them); SCALAF gives paper-space viewports the
// scale of a print scale.
#include "drafting/raster.h"

#include <cstdlib>
#include <filesystem>

#include "common/hostutil.h"
#include "common/sysvars.h"
#include "db/OdDb.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbImages.h"
#include "db/OdDbLayouts.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "rx/OdRxDynamicLinker.h"

namespace {

// The definitions of the image dictionary are switched off while the command links them.
class ImageReactorsOff {
public:
    // The switch is static and so affects the whole class; the destructor always sets it to true,
    // whatever it was before.
    ImageReactorsOff() { OdDbRasterImageDefReactor::setEnable(false); }
    ~ImageReactorsOff() { OdDbRasterImageDefReactor::setEnable(true); }
};

} // namespace

bool createImageDefinition(const std::string& path, const std::string& fileName, OdDbObjectId& defId, double& scale,
                           OdGePoint3d& insertionPoint)
{
    // The object stays outside the database through loading and prompting, so each early return
    // simply drops it.
    OdDbRasterImageDefPtr def = OdDbRasterImageDef::createObject();
    if (def->setSourceFileName(path) != eOk) {
        gcutPrintf("\nFile non esiste: %s", path.c_str());
        return false;
    }
    if (def->load() != eOk) {
        gcutPrintf("\nNon riesco ad aprire il file: %s", path.c_str());
        return false;
    }
    const double pixels = def->size().x;
    OdDbDatabase* db = getWorkingDatabase();
    const OdDbObjectId dictId = db ? db->getImageDictionaryId(true) : OdDbObjectId();
    if (dictId.isNull()) return false;
    {
        // This read-only opening ends with the block, so the dictionary is not held open during
        // the prompts and can be opened for write afterwards.
        OdDbObjectPointer<OdDbDictionary> dict(dictId, OdDb::kForRead);
        if (!dict.object()) return false;
        // setAt replaces an entry whose key is already in use, so the name is refused here to
        // protect the other picture's definition.
        if (dict->has(fileName)) {
            gcutPrintf("\nNome file immagine già in uso, non è possibile caricare l'immagine: %s", fileName.c_str());
            return false;
        }
    }
    double at[3];
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetPoint(nullptr, "\nPunto inserimento immagine:", at) != RTNORM) return false;
    double width = 0;
    gcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    if (gcedGetDist(at, "\nLarghezza immagine:", &width) != RTNORM) return false;
    if (pixels <= 0) return false;
    // Nothing enters the drawing before both answers are in.
    OdDbObjectPointer<OdDbDictionary> dict(dictId, OdDb::kForWrite);
    if (!dict.object() || dict->setAt(fileName, def, defId) != eOk) return false;
    // setAt has made the definition part of the database; it is closed here so that later steps
    // can open it by its id.
    def->close();
    // A width of 20 drawing units over 1000 pixels gives 0.02 units per pixel.
    scale = width / pixels;
    insertionPoint = OdGePoint3d(at[0], at[1], at[2]);
    return true;
}

bool createRasterImage(OdDbObjectId& imageId, const OdDbObjectId& defId, const OdGePoint3d& insertionPoint,
                       double scale)
{
    OdDbRasterImagePtr image = OdDbRasterImage::createObject();
    image->setDatabaseDefaults(getWorkingDatabase());
    if (image->setImageDefId(defId) != eOk) return false;
    OdGeMatrix3d scaling, move;
    scaling.setToScaling(scale);
    move.setToTranslation(insertionPoint - OdGePoint3d(0, 0, 0));
    // The right-hand matrix acts first, so the image is scaled about the origin and then moved. In
    // the other order a scale of 0.02 would also shrink the insertion point, taking (100,50) to
    // (2,1).
    if (image->transformBy(move * scaling) != eOk) return false;
    OdDbDatabase* db = getWorkingDatabase();
    OdDbObjectPointer<OdDbBlockTableRecord> model(db->getModelSpaceId(), OdDb::kForWrite);
    if (!model.object() || model->appendOdDbEntity(imageId, image) != eOk) return false;
    // The image must be closed before linkImageReactor opens the same id for write.
    image->close();
    return true;
}

bool linkImageReactor(OdDbObjectId& reactorId, const OdDbObjectId& defId, const OdDbObjectId& imageId)
{
    // Declared first and therefore destroyed last: the reactors come back on only after the
    // definition and the image have been closed.
    ImageReactorsOff off;
    OdDbObjectPointer<OdDbRasterImageDef> def(defId, OdDb::kForWrite);
    OdDbObjectPointer<OdDbRasterImage> image(imageId, OdDb::kForWrite);
    if (!def.object() || !image.object()) return false;
    OdDbRasterImageDefReactorPtr reactor = OdDbRasterImageDefReactor::createObject();
    // The reactor needs an id before the two objects can refer to it: the image stores that id,
    // and the definition lists it among its persistent reactors.
    reactorId = getWorkingDatabase()->addOdDbObject(reactor, imageId);
    if (reactorId.isNull()) return false;
    reactor->close();
    image->setReactorId(reactorId);
    def->addPersistentReactor(reactorId);
    return true;
}

// The steps depend on each other's ids: definition, then image, then the reactor between them. A
// cancelled prompt ends the command with nothing added.
void cmdCRASTER()
{
    // Raster images are supported by a module of the library; a host without it still tries.
    odrxDynamicLinker()->loadModule("acismobj19.dbx", true);
    resbuf rb{};
    if (gcedGetFileD("Scegliere il file di immagine", "", "", 4, &rb) != RTNORM) return;
    if (rb.restype != RTSTR || !rb.resval.rstring) return;
    std::string path = rb.resval.rstring;
    // The dialog's string belongs to the caller; it is released once the path has been copied.
    std::free(rb.resval.rstring);
    if (path.size() > 259) path.resize(259);
    // The dictionary key is the name without folder or extension, so plan.png and plan.jpg share
    // the key "plan" and the second is refused.
    const std::string fileName = std::filesystem::path(path).stem().string();
    OdDbObjectId defId, imageId, reactorId;
    double scale = 1;
    OdGePoint3d at;
    if (!createImageDefinition(path, fileName, defId, scale, at)) return;
    if (!createRasterImage(imageId, defId, at, scale)) {
        // The definition stood in the dictionary for this image alone.
        OdDbObjectPointer<OdDbRasterImageDef> def(defId, OdDb::kForWrite);
        if (def.object()) def->erase();
        return;
    }
    linkImageReactor(reactorId, defId, imageId);
}

void cmdSCALAF()
{
    // TILEMODE 1 means the model tab is current, where there are no paper-space viewports to
    // scale.
    if (sysVarInt("TILEMODE", 1) == 1) {
        gcutPrintf("\nNon è possibile usare questo comando nella scheda modello");
        return;
    }
    bool back = false;
    // CVPORT is 1 in paper space itself; another number means the user is working inside a
    // viewport, from where the viewport objects cannot be selected.
    if (sysVarInt("CVPORT", 1) != 1) {
        gcutPrintf("\nPassaggio temporaneo allo spazio carta");
        gcedCommand(RTSTR, "_PSPACE", RTNONE);
        back = true;
    }
    // Each exit after the switch has to go through this, or the user would be left in paper space.
    const auto leave = [&] {
        if (back) gcedCommand(RTSTR, "_MSPACE", RTNONE);
    };
    double s = 0;
    gcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    if (gcedGetReal("\nFattore di scala stampa per la finestra:", &s) != RTNORM) {
        leave();
        return;
    }
    const double unit = getSetupRealOr(kSetupSFTMTCM, 1.0);
    // With a unit of 1, print scale 50 gives 10 / 50 = 0.2; a unit that is zero or negative counts
    // as 1. The prompt refuses zero for s, so the divisor cannot vanish.
    const double custom = 10.0 / ((unit > 0 ? unit : 1.0) * s);
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids, "Selezionare le finestre alle quali assegnare il fattore di scala:",
                      "Selezionare le finestre che si vogliono rimuovere dalla selezione:") == RTNORM)
        for (const OdDbObjectId& id : ids) {
            OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForWrite);
            // Selected entities that are not viewports yield no object and are passed over.
            if (vp.object()) vp->setCustomScale(custom);
        }
    leave();
}
