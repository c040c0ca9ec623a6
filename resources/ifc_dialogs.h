// Dialog templates of the IFC export settings sheet "Dati generali file IFC" (IFCGEN): the pages
// "File e utente" (360), "Dati progetto" (361) and "Unità di misura" (362); the property-set
// editor "Gestione Proprietà IFC" (364); the objects' IFC data "Gestione oggetti" (366).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIdsIfcSetupCaption = 1018,
    kIddIfcFile = 360,
    kIddIfcProgetto = 361,
    kIddIfcUnita = 362,
    kIdcIfcFolder = 1501,
    kIdcIfcFileName = 1502,
    kIdcIfcAuthor = 1503,
    kIdcIfcOrganisation = 1504,
    kIdcIfcAuthorisation = 105,
    kIdcIfcPickFolder = 1505,
    kIdcIfcPersonCode = 1506,
    kIdcIfcPersonTitle = 1507,
    kIdcIfcPersonGiven = 1508,
    kIdcIfcPersonFamily = 1509,
    kIdcIfcOrgName = 105,
    kIdcIfcOrgDescription = 106,
    kIdcIfcProjectName = 107,
    kIdcIfcProjectDescription = 1510,
    kIdcIfcProjectPhase = 1511,
    kIdcIfcBuildingName = 1512,
    kIdcIfcBuildingDescription = 1513,
    kIdcIfcLengthMm = 1514,
    kIdcIfcLengthCm = 1496,
    kIdcIfcLengthM = 1515,
    kIdcIfcAreaMm = 1516,
    kIdcIfcAreaCm = 1517,
    kIdcIfcAreaM = 1518,
    kIdcIfcVolumeMm = 1519,
    kIdcIfcVolumeCm = 1520,
    kIdcIfcVolumeM = 1521,
    kIddPropertySet = 364,
    kIdcPsetSets = 1528,
    kIdcPsetProperties = 1529,
    kIdcPsetRemoveSet = 1530,
    kIdcPsetNewSet = 1531,
    kIdcPsetRemoveProperty = 1053,
    kIdcPsetNewProperty = 4,
    kIddIfcObjects = 366,
    kIdcIfcObjClass = 1533,
    kIdcIfcObjName = 1534,
    kIdcIfcObjDescription = 1535,
    kIdcIfcObjType = 1536,
    kIdcIfcObjSetList = 1537,
    kIdcIfcObjAttributes = 1538,
    kIdcIfcObjSets = 1539,
    kIdcIfcObjUpdate = 1540,
    kIdcIfcObjValues = 1542,
};

// The resource module holding them (registered on first use).
HINSTANCE ifcResourceModule();
