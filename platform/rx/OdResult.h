// Result codes of the drawing-database library and its exception type.
#pragma once
#include <exception>
#include <string>

// The numbers are given explicitly and have gaps, and a few entries stand out of numeric order, so
// check the whole list before adding a value. The enum is unscoped with eOk at 0, so a result used
// as a condition is true on failure.
enum OdResult : int {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eAmbiguousInput = 4,
    eOutOfMemory = 6,
    eBufferTooSmall = 7,
    eInvalidOpenState = 8,
    eEntityInList = 9,
    eNotInList = 10,
    eOnLockedLayer = 11,
    eKeyNotFound = 12,
    eInvalidKey = 13,
    eInvalidIndex = 14,
    eEndOfObject = 15,
    eEndOfFile = 16,
    eWrongObjectType = 17,
    eInvalidExtents = 18,
    eInvalidOwnerObject = 19,
    eNullObjectPointer = 20,
    eNullObjectId = 21,
    eNullHandle = 22,
    eInvalidDxfCode = 23,
    eInvalidResBuf = 24,
    eBadDxfSequence = 25,
    eFilerError = 26,
    eNotOpenForRead = 30,
    eNotOpenForWrite = 31,
    eNotThatKindOfClass = 63,
    eWasErased = 80,
    eWasOpenForRead = 81,
    eWasOpenForWrite = 82,
    eWasOpenForNotify = 83,
    eWasNotifying = 84,
    eAtMaxReaders = 85,
    ePermanentlyErased = 86,
    eAlreadyInDb = 90,
    eWrongDatabase = 95,
    eNotInDatabase = 91,
    eNoDatabase = 92,
    eHandleInUse = 93,
    eUnknownHandle = 94,
    eRegappIdNotFound = 100,
    eIllegalReplacement = 101,
    eSelfReference = 102,
    eCannotBeErasedByCaller = 103,
    eInvalidXData = 104,
    eXdataSizeExceeded = 105,
    eDegenerateGeometry = 120,
    eCannotScaleNonUniformly = 121,
    eNoModeler = 130,
    eDuplicateRecordName = 150,
    eDuplicateDxfField = 151,
    eDuplicateKey = 313,
    eNotRegistered = 314,
    eHatchTooDense = 315,
};

// Returns a string literal that needs no freeing; a code without a case of its own gives
// "OdError".
const char* odResultText(OdResult r);

class OdError : public std::exception {
public:
    explicit OdError(OdResult code) : m_code(code) {}
    OdError(OdResult code, std::string what) : m_code(code), m_text(std::move(what)) {}
    OdResult code() const { return m_code; }
    // An empty text counts as none, so the code's name is given instead.
    std::string description() const { return m_text.empty() ? std::string(odResultText(m_code)) : m_text; }
    // The pointer may lead into m_text, so it is good only while this exception object lives.
    const char* what() const noexcept override { return m_text.empty() ? odResultText(m_code) : m_text.c_str(); }

private:
    OdResult m_code;
    std::string m_text;
};

// Thrown by the checked OdSmartPtr conversions; a handler for OdError catches it too.
class OdError_NotThatKindOfClass : public OdError {
public:
    OdError_NotThatKindOfClass() : OdError(eNotThatKindOfClass) {}
};
