// Inserting a parametric object of a definition found on the support path, which the wall holes
// ask of the object engine (parobj/).
#pragma once

#include <string>

class ParObjInsertionService {
public:
    virtual ~ParObjInsertionService() = default;
    // The object commands' interactive insertion: the definition's parameters with their
    // defaults, the host asked for where the class needs one.
    virtual void insertParObjByName(const std::string& definitionName) = 0;
};
