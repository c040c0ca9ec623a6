// The wall-type library: one text file per wall type (extension mxt, backups mxk) in the
// wall-type folder, which is the folder of edfxDconfig.cfg. In memory a CListMuri of CMuro,
// each with a CListScale of CScala (one per print scale), each with a CListStrati of CStrato
// (the strata from the first face to the second).
//
// The lists hold their entries by value: a copied wall type owns copies of its scale variants
// and strata. An empty list stands for "no list".
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "common/support_files.h"

// The wall-type folder: the folder of edfxDconfig.cfg on the support path; empty (names
// relative to the current folder) when it is not found.
std::string wallTypeFolder(const FindFileFn& find);

class CStrato {
public:
    int32_t itemKey = 0;            // (serial << 16) | 4 once inserted into a CListStrati
    std::string material;           // also the stratum's label in the editor
    std::string hatchPattern = "0"; // "0" for none
    double hatchScale = 1.0;
    std::string thickness; // thickness expression, evaluated where strata are drawn
    std::string layer;

    friend bool operator==(const CStrato&, const CStrato&) = default;
};

class CListStrati : public std::list<CStrato> {
public:
    enum InsertMode : int16_t { kHead = 0, kTail = 1, kBefore = 2, kAfter = 3 };

    uint16_t insertionCounter = 0;

    iterator findByItemKey(int32_t key);
    // Advances the counter, gives the stratum its item key and inserts a copy (at the head, at
    // the tail, before or after `pos`); end() and nothing inserted for another mode.
    iterator insertStratum(iterator pos, const CStrato& stratum, int16_t mode);
    void removeStratum(iterator pos) { erase(pos); }
    void removeAllStrata() { clear(); }
};

class CScala {
public:
    int32_t scale = 0; // denominator of the print scale (100 for 1:100)
    CListStrati strata;
};

class CListScale : public std::list<CScala> {
public:
    void removeScale(iterator pos) { erase(pos); }
    void removeAllScales() { clear(); }
    iterator findByScale(int32_t scale);
    const_iterator findByScale(int32_t scale) const;
};

class CMuro {
public:
    std::string name;           // what wall faces carry; the library's key
    std::string fileName;       // base name of the type's file, no folder or extension
    std::string storedFileName; // second line of the file; names the type's picture
    int32_t colour = 2;
    int32_t priority = 0;
    std::string wallLayer = "2DMURI";
    CListScale scales;

    // Writes the type to fileName + ".mxt" in `folder`: false when the file name is not a
    // plain file name (isValidMxtFileName) or the file cannot be written. The old file stays
    // as it was when the write fails.
    bool writeMxtFile(const std::string& folder) const;
};

// Where a wall-type file could not be read.
struct MxtProblem {
    std::string fileBaseName;
    int line = 0;       // 1-based line of the fault, 0 when the file could not be opened
    std::string reason; // Italian, for the user
};

// "Muro30, riga 6: il file finisce dentro un blocco STRATIFICAZIONE": where a bad file went
// wrong, for the command line next to the message box "Errore nel file: Muro30".
std::string describeMxtProblem(const MxtProblem& problem);

// What loading the library found.
struct MxtLoadReport {
    bool foundFiles = false;             // the folder held at least one .mxt file
    std::vector<std::string> wallLayers; // to append to EDFX_LAYERMURI, in order, no repeats
    std::vector<std::string> messages;   // message boxes to show, in order
    std::vector<MxtProblem> problems;    // one per bad file
};

// What saving the library did.
struct MxtSaveReport {
    bool ok = true;                        // every type was written
    bool nothingWritten = false;           // a write failed: every file is as it was
    std::vector<std::string> failed;       // names of the types not written
    std::vector<std::string> renamedFiles; // "Nome: vecchio -> nuovo" for types given a new file
    std::vector<std::string> messages;     // message boxes to show
};

class CListMuri : public std::list<CMuro> {
public:
    void removeAllWallTypes() { clear(); }
    void removeWallType(iterator pos) { erase(pos); }
    // Exact, case-sensitive.
    iterator findByName(std::string_view name);
    const_iterator findByName(std::string_view name) const;

    // Appends every readable wall type of `folder` (in name order). False only when the
    // folder holds no .mxt file. A bad file is skipped with the message "Errore nel file: NAME"
    // and its fault in the report; the other files load.
    bool loadFromMxtFolder(const std::string& folder, MxtLoadReport& report);

    // Writes every type to its .mxt file, the old .mxt files kept as .mxk; afterwards the folder
    // holds exactly the list's types as .mxt files. All of it or nothing: when a file cannot be
    // written every file stays as it was and the report says so. Two types that would share
    // one file (names equal without regard to case) never overwrite each other: the later one
    // gets a file name of its own. A type whose file name is no file name is reported and its
    // old file, if any, left alone.
    MxtSaveReport saveAllMxtFiles(const std::string& folder);

    // A copy of `source` for the editor's "Copia": its own scale variants and strata, the name
    // followed by " Copia", and a file name (and stored file name) that no type of the list
    // uses, so that saving keeps both types.
    CMuro makeCopy(const CMuro& source) const;

    // `wanted`, or wanted + "_N" with the smallest N that no type of the list uses as file name
    // (without regard to case); at most 40 characters. `self` is left out of the comparison.
    std::string uniqueFileName(std::string_view wanted, const CMuro* self = nullptr) const;
};

// A name the user may type for a wall-type file: not empty, no folder part ("/", "\\", ":",
// ".."), none of the characters Windows refuses in file names, no control character, no
// trailing point or space, not a device name (CON, NUL, COM1 ...).
bool isValidMxtFileName(std::string_view baseName);

// Reads a wall type from the file's bytes. Sets every field but the file name. `wallLayer`
// receives line 5 as soon as the five header lines are read (also when the rest is bad).
// False when the file is bad; `problem` (when given) then says where and why.
bool parseMxtText(std::string_view fileBytes, CMuro& type, std::string* wallLayer = nullptr,
                  MxtProblem* problem = nullptr);
// The same on type.fileName + ".mxt" in `folder`.
bool parseMxtFile(const std::string& folder, CMuro& type, std::string* wallLayer = nullptr,
                  MxtProblem* problem = nullptr);

// The file's bytes: Windows-1252, CR LF line ends.
std::string formatMxt(const CMuro& type);

// Base names of the .mxt files of a folder (extension without regard to case), in name order.
std::vector<std::string> listMxtFiles(const std::string& folder);

// The path of a wall-type file: folder (with or without trailing separator) + base + ext.
std::string mxtPath(const std::string& folder, std::string_view baseName, std::string_view ext);

// Loads the wall-type library of the support path (messages as message boxes) and appends each
// type's wall layer to the drawing's wall-layer list. False when the folder holds no file.
bool loadWallTypeLibraryForDrawing(CListMuri& library);
