// Dialog templates of the parametric objects: the parameter dialog (150) and the picture
// preview "Anteprima" (148), the choice of parameters to copy (263), the picture
// menu of objects (105), the image menus (359).
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddParObj = 150,
    kIddSlide = 148,
    kIdcParObjPicture = 1374,
    kIdcParObjRows = 1070,
    kIdcParObjMainOnly = 1024,
    kIdcParObjTypologies = 1025,
    kIdcParObjFromDrawing = 3,
    kIdcParObjFromObject = 4,
    kIdcParObjAll = 5,
    kIdcParObjSelect = 6,
    kIdcParObjApply = 7,
    kIdcParObjDescription = 101, // seven slots each: description, current, new, current box, new box
    kIdcParObjCurrent = 108,
    kIdcParObjNew = 115,
    kIdcParObjCurrentCheck = 122,
    kIdcParObjNewCheck = 129,
    kIdcParObjScroll = 136,
    kIdcParObjHeader = 137,
    // "Selezione parametri" (263): the parameters whose values are handed to other objects.
    kIddAPropPar = 263,
    // The picture menu of objects (105): its pictures are made when it opens.
    kIddMenuObj = 105,
    // An image menu of EDFIMNU.LST (359): its labels and a page of 20 pictures.
    kIddAddMnu = 359,
    // The block catalogue: the groups and slots (214), one slot (216), the drawing's layers (218).
    kIddCatSel = 214,
    // "Componente infisso" (267): one component label of a user opening.
    kIddInfissi = 267,
    // "Definizione infissi" (269): name, group and switches of a user opening being written.
    kIddDefInfissi = 269,
    kIddCatDef = 216,
    kIddCatLayer = 218,
    kIdcCatLayerList = 1131,
    kIdcAddMnuList = 1001,
    kIdcAddMnuFirstPicture = 1394,
    kIdcAPropParList = 1232,
    kIdcAPropParAll = 1233,
    kIdcAPropParNone = 1234,
};

HINSTANCE parObjResourceModule();
