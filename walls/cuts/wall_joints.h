// Joints between walls drawn separately: an L corner, a T junction, a crossing and a closed
// wall end, made by rewriting the wall LINEs where they meet. A face keeps its layer,
// properties and every application's xdata; a new piece is a copy of the face it comes from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "db/resbuf.h"

inline constexpr const char* kMsgTooManyJointLines = "\nNumero linee eccessive:%ld";
inline constexpr const char* kMsgTooFewJointLines = "\nNumero linee insufficienti:%ld";
inline constexpr const char* kMsgJointLinesError = "\nErrore nelle linee";
inline constexpr const char* kMsgCapFirstLine = "\nSelezionare la prima linea del muro vicino alla chiusura:";
inline constexpr const char* kMsgCapSecondLine = "\nSelezionare la seconda linea del muro:";
inline constexpr const char* kMsgCapSameLine = "\nLa seconda linea deve essere diversa dalla prima";
inline constexpr const char* kMsgCapNotOrthogonal = "\nLe linee selezionate non possono essere ortogonali tra loro";

// One joint command run: the wall LINEs picked and the joint made of them.
class GESTINNESTO {
public:
    enum Mode : int32_t { kCorner = 0, kTee = 1, kCross = 2 };

    explicit GESTINNESTO(int32_t jointMode);
    GESTINNESTO(const GESTINNESTO&) = delete;
    GESTINNESTO& operator=(const GESTINNESTO&) = delete;

    // Asks for the lines; true when the pair and the other lines are set (the fourth stays
    // empty with three lines).
    bool selectJointLines();
    // Each returns true when it changed the drawing; false leaves it as it was.
    bool solveCornerJoint();
    bool solveTeeJoint();
    bool solveCrossJoint();
    // The zero-length wall lines met by the selection go once a joint was made.
    void eraseDegenerateLines();

    int32_t mode;
    resbuf xdataRequest;  // every application's xdata: 1001 "*"
    ads_name pairFirst{}; // the two most nearly parallel lines
    ads_name pairSecond{};
    ads_name otherFirst{}; // the other lines in selection order
    ads_name otherSecond{};

private:
    std::vector<std::array<int64_t, 2>> degenerate_;
};

// Runs one joint command of that mode: selection, then the solver of the mode.
void runJointCommand(int32_t mode);

void cmdANGOLO();
void cmdT();
void cmdCROCE();
void cmdCTESTA();
