// Replacing selected objects by another definition of the same class.
#pragma once

#include "db/resbuf.h"
#include "parobj/context.h"

// How a syntax error in a section is said: "Errore di sintassi nella sezione: VAR(n)" by the
// object commands, "NAME: VAR(n) Errore di sintassi nella sezione" by the typology editor.
enum class SectionErrorWording { kMessageFirst, kNameFirst };
// The context's definition loaded (unless it holds one) with its VAR section, class and TIPO
// section; false after the message.
bool loadDefinitionSections(ParObjContext& context, bool takeDefaults,
                            SectionErrorWording wording = SectionErrorWording::kMessageFirst);
// newContext: made for the new definition, reserved variables filled.
void replaceParObjs(ParObjContext& newContext);
void copyPlacementToNewContext(ParObjContext& newContext, ParObjContext& oldContext, const ads_name entity);
// 1 the old object removed and its host found again; 0 after a message, with the object, its walls
// and roofs put back as they were.
int refindHostAfterRemoval(ParObjContext& context, const ads_name entity);
