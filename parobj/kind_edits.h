// One property of many objects of a kind changed at once: the dimension-text height of
// openings, the lighting deductions of windows, the plan view of stair symbols, the numbers or
// letters of progressive labels.
#pragma once

#include <string>

// The label text a counter gives: its digits when numbers were asked for, else its character
// (a counter that is no printable character gives the digits too).
std::string progressiveLabelText(int counter, bool numbers);

void cmdATESTOQ();
void cmdDETLUCE();
void cmdSCALE2D();
void cmdRINETI();
